#include "downloader/TDefParams.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

const QString kModuleFolder = QStringLiteral("VevoRurArodOzururirad/");

QString withSlash(const QString &dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

void makeFolderWhenMissing(const QString &path)
{
    if (QFileInfo(path).isDir())
        return;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST) {
        const int error = errno;
        throw DefParamsError(
            QStringLiteral("Cannot create the folder \"%1\": %2").arg(path, systemText(error)).toStdString());
    }
    if (!QFileInfo(path).isDir())
        throw DefParamsError(
            QStringLiteral("Cannot create the folder \"%1\": %2").arg(path, systemText(EEXIST)).toStdString());
}

TDefParams::TDefParams() : TDefParams(Paths::localAppData(), Paths::documents()) {}

TDefParams::TDefParams(const QString &localAppDataRoot, const QString &documentsRoot)
    : m_localAppDataRoot(withSlash(localAppDataRoot))
{
    LocalAppDataPath(); // the work and thumbnail folders exist from here on
    FOutputDir = withSlash(documentsRoot) + kModuleFolder;
}

QString TDefParams::workDir() const { return m_localAppDataRoot + kModuleFolder; }

QString TDefParams::LocalAppDataPath()
{
    // The data home itself may be missing on a fresh account.
    if (!QFileInfo(m_localAppDataRoot).isDir() && !QDir().mkpath(m_localAppDataRoot))
        makeFolderWhenMissing(m_localAppDataRoot); // throws with the reason
    const QString work = workDir();
    makeFolderWhenMissing(work);
    makeFolderWhenMissing(work + QStringLiteral("tmp/"));
    FLocalAppDataPath = work;
    return FLocalAppDataPath;
}

QString TDefParams::ThumbnailDir() { return LocalAppDataPath() + QStringLiteral("tmp/"); }

QString TDefParams::GetParam(const QString &name)
{
    const QString path = LocalAppDataPath() + QStringLiteral("Configs/") + name;
    QFile file(path);
    if (!file.exists())
        return QString();
    if (!file.open(QIODevice::ReadOnly))
        throw DefParamsError(QStringLiteral("Cannot open file \"%1\". %2")
                                 .arg(path, file.errorString())
                                 .toStdString());
    return QString::fromUtf8(file.readAll()).trimmed();
}

void TDefParams::SaveParam(const QString &name, const QString &value)
{
    // As a string list writes its lines: each one followed by CR LF.
    QStringList lines = value.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a closing line break makes no extra line
    QByteArray text;
    for (const QString &line : std::as_const(lines))
        text += line.toUtf8() + "\r\n";

    const QString dir = ConfigsDir();
    makeFolderWhenMissing(dir);
    QSaveFile file(dir + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw DefParamsError(QStringLiteral("Cannot create file \"%1\". %2")
                                 .arg(dir + name, file.errorString())
                                 .toStdString());
}

void TDefParams::SetOutPutDir(const QString &value)
{
    FOutputDir = value.trimmed();
    // A relative folder would be laid out inside whatever the current
    // folder is; an empty one at the file system's root.
    if (!QDir::isAbsolutePath(FOutputDir))
        throw DefParamsError(
            QStringLiteral("The output folder \"%1\" is not an absolute path.").arg(FOutputDir).toStdString());
    makeFolderWhenMissing(OutPutAudioDir());
    makeFolderWhenMissing(OutPutAudioVideoDir());
    makeFolderWhenMissing(OutPutVideoDir());
    FOutputDir = value.trimmed();
}

QString TDefParams::subFolder(const QString &name) const
{
    return withSlash(OutPutDir()) + name + u'/';
}
