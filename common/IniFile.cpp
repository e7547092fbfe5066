#include "common/IniFile.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Reads the whole file. Returns false when it exists but cannot be read (or
// is not a regular file); a missing file reads as empty.
bool loadBytes(const QString &path, QByteArray &data, bool &exists)
{
    QFileInfo info(path);
    exists = info.exists();
    if (!exists)
        return true;
    if (!info.isFile())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    data = f.readAll();
    return f.error() == QFileDevice::NoError;
}

void prepare(CSimpleIniA &ini)
{
    ini.SetUnicode(true);
    ini.SetSpaces(false);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
}

QString stripQuotes(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2) {
        const QChar first = v.front();
        if ((first == u'"' || first == u'\'') && v.back() == first)
            v = v.mid(1, v.size() - 2);
    }
    return v;
}

QByteArray cleanName(const QString &name)
{
    return IniFile::sanitizedValue(name).trimmed().toUtf8();
}

} // namespace

namespace IniFile {

QString sanitizedValue(const QString &value)
{
    QString v = value;
    for (QChar &c : v)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    return v;
}

QString read(const QString &path, const QString &section, const QString &key,
             const QString &fallback)
{
    QByteArray data;
    bool exists = false;
    if (!loadBytes(path, data, exists) || !exists)
        return fallback;
    CSimpleIniA ini;
    prepare(ini);
    if (ini.LoadData(data.constData(), size_t(data.size())) < 0)
        return fallback;
    const QByteArray s = cleanName(section), k = cleanName(key);
    const char *value = ini.GetValue(s.constData(), k.constData(), nullptr);
    if (!value)
        return fallback;
    return stripQuotes(QString::fromUtf8(value));
}

bool write(const QString &path, const QString &section, const QString &key,
           const QString &value)
{
    QByteArray data;
    bool exists = false;
    if (!loadBytes(path, data, exists))
        return false; // never replace a file we could not read first
    CSimpleIniA ini;
    prepare(ini);
    if (exists && ini.LoadData(data.constData(), size_t(data.size())) < 0)
        return false;
    const QByteArray s = cleanName(section), k = cleanName(key);
    const QByteArray v = sanitizedValue(value).toUtf8();
    if (ini.SetValue(s.constData(), k.constData(), v.constData()) < 0)
        return false;
    std::string out;
    if (ini.Save(out, false) < 0)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(out.data(), qint64(out.size())) != qint64(out.size()))
        return false;
    return file.commit();
}

} // namespace IniFile
