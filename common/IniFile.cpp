#include "common/IniFile.h"

#include "common/SafeFileWrite.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// Reads the whole file. Returns false when it exists but cannot be read (or
// is not a regular file); a missing file reads as empty.
bool loadBytes(const QString &path, QByteArray &data, bool &exists)
{
    QFileInfo info(path);
    exists = info.exists();
    if (!exists)
        return !info.isSymLink(); // a dangling link is not ours to replace
    if (!info.isFile() || info.size() > IniFile::kMaxFileSize)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Read as much as the file holds (a buffer of the largest allowed size
    // for every read costs far more than the read), and on while it grows;
    // one byte more than allowed tells a file that grew too large.
    data = f.read(info.size() + 1);
    while (data.size() <= IniFile::kMaxFileSize) {
        const QByteArray more = f.read(qMin<qint64>(64 * 1024, IniFile::kMaxFileSize + 1 - data.size()));
        if (more.isEmpty())
            break;
        data += more;
    }
    if (data.size() > IniFile::kMaxFileSize)
        return false;
    // A NUL byte means this is no INI text (binary junk, UTF-16): treat it as
    // unreadable, so it is neither half read nor replaced.
    return f.error() == QFileDevice::NoError && !data.contains('\0');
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

// Letter case is ignored for ASCII letters only, as the reader does.
bool sameName(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// The section name of a "[name]" line, or a null array for other lines.
QByteArray sectionOf(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return QByteArray();
    const int end = t.indexOf(']');
    if (end < 0)
        return QByteArray(); // the reader skips such a line
    const QByteArray name = t.mid(1, end - 1).trimmed();
    return name.isNull() ? QByteArray("") : name;
}

// The key of a "key=value" line, or a null array for other lines.
QByteArray keyOf(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#') || t.startsWith('['))
        return QByteArray();
    const int eq = t.indexOf('=');
    if (eq <= 0)
        return QByteArray();
    return t.left(eq).trimmed();
}

// Sets the value in the file's text, changing only the line of the key (the
// last one, which is what the reader returns when a key is repeated) or
// adding one line; every other line stays byte for byte.
QByteArray withValue(QByteArray text, const QByteArray &section, const QByteArray &key,
                     const QByteArray &value)
{
    const QByteArray original = text;
    QByteArray bom;
    if (text.startsWith(kBom)) {
        bom = kBom;
        text.remove(0, kBom.size());
    }
    const QByteArray eol = text.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QList<QByteArray> lines = text.split('\n');
    // split() leaves one empty entry after a final line break
    const bool endedWithBreak = text.isEmpty() || text.endsWith('\n');
    if (endedWithBreak)
        lines.removeLast();
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);

    int keyLine = -1, lastLineOfSection = -1;
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray s = sectionOf(lines[i]);
        if (!s.isNull()) {
            inSection = sameName(s, section);
            if (inSection)
                lastLineOfSection = i;
            continue;
        }
        if (!inSection)
            continue;
        if (!lines[i].trimmed().isEmpty())
            lastLineOfSection = i;
        const QByteArray k = keyOf(lines[i]);
        if (!k.isNull() && sameName(k, key))
            keyLine = i;
    }

    if (keyLine >= 0) {
        const QByteArray &old = lines[keyLine];
        const int eq = old.indexOf('=');
        // A key that already reads as this value is left as it stands, so
        // that storing a value unchanged changes no byte of the file.
        if (stripQuotes(QString::fromUtf8(old.mid(eq + 1))) == QString::fromUtf8(value))
            return original;
        lines[keyLine] = old.left(eq + 1) + value;
    } else if (lastLineOfSection >= 0) {
        lines.insert(lastLineOfSection + 1, key + '=' + value);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QByteArray();
        lines << '[' + section + ']' << key + '=' + value;
    }
    return bom + lines.join(eol) + eol;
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
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    if (ini.LoadData(data.constData(), size_t(data.size())) < 0)
        return fallback;
    const QByteArray s = cleanName(section), k = cleanName(key);
    const char *value = ini.GetValue(s.constData(), k.constData(), nullptr);
    if (!value)
        return fallback;
    return stripQuotes(QString::fromUtf8(value));
}

bool write(const QString &path, const QString &section, const QString &key,
           const QString &value, QString *failure)
{
    auto fail = [failure](const QString &reason) {
        if (failure)
            *failure = reason;
        return false;
    };
    const QByteArray s = cleanName(section), k = cleanName(key);
    if (s.contains(']') || k.isEmpty() || k.contains('=') || k.startsWith('[')
        || k.startsWith(';') || k.startsWith('#'))
        return fail(QStringLiteral("not a name this file format can hold"));
    QByteArray data;
    bool exists = false;
    if (!loadBytes(path, data, exists)) // never replace a file we could not read first
        return fail(QStringLiteral("the file cannot be read as settings"));
    const QByteArray out = withValue(data, s, k, sanitizedValue(value).toUtf8());
    if (exists && out == data)
        return true; // nothing to change
    const QString reason = writeFileSafely(path, out);
    return reason.isEmpty() ? true : fail(reason);
}

} // namespace IniFile
