#include "downloader/TDefParams.h"

#include "common/SafeFileWrite.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

namespace {

// One folder made when missing (no parents): "" when it is there, else the
// system's reason.
QString folderMadeOrReason(const QString &path)
{
    if (QFileInfo(path).isDir())
        return QString();
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST)
        return systemText(errno);
    return QFileInfo(path).isDir() ? QString() : systemText(EEXIST);
}

} // namespace

void makeFolderWhenMissing(const QString &path)
{
    const QString reason = folderMadeOrReason(path);
    if (!reason.isEmpty())
        throw DefParamsError(QStringLiteral("Cannot create the folder \"%1\": %2").arg(path, reason).toStdString());
}

TDefParams::TDefParams() : TDefParams(Paths::localAppData(), Paths::documents()) {}

TDefParams::TDefParams(const QString &localAppDataRoot, const QString &documentsRoot)
    : m_localAppDataRoot(withSlash(localAppDataRoot))
{
    LocalAppDataPath(); // the work folder exists from here on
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
    FLocalAppDataPath = work;
    // Without a thumbnail folder the videos are listed without pictures;
    // the settings do not need it.
    const QString tmp = work + QStringLiteral("tmp/");
    const QString reason = folderMadeOrReason(tmp);
    if (!reason.isEmpty())
        report(Problem::NoThumbnailFolder, tmp, reason);
    return FLocalAppDataPath;
}

QString TDefParams::ThumbnailDir()
{
    const QString tmp = LocalAppDataPath() + QStringLiteral("tmp/");
    makeFolderWhenMissing(tmp); // throws with the reason
    return tmp;
}

void TDefParams::report(Problem kind, const QString &path, const QString &reason)
{
    if (!m_report || m_reported.contains(path))
        return;
    m_reported.insert(path);
    m_report(kind, path, reason);
}

QString TDefParams::GetParam(const QString &name)
{
    const QString configs = LocalAppDataPath() + QStringLiteral("Configs");
    const QFileInfo configsInfo(configs);
    if (configsInfo.exists() && !configsInfo.isDir()) {
        report(Problem::UnreadableSetting, configs, systemText(ENOTDIR));
        return QString();
    }
    const QString path = configs + u'/' + name;
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    if (info.isDir()) {
        report(Problem::UnreadableSetting, path, systemText(EISDIR));
        return QString();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report(Problem::UnreadableSetting, path, file.errorString());
        return QString();
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        report(Problem::UnreadableSetting, path, file.errorString());
        return QString();
    }
    return QString::fromUtf8(text).trimmed();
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
    const QString reason = writeFileSafely(dir + name, text);
    if (!reason.isEmpty())
        throw DefParamsError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(dir + name, reason).toStdString());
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
