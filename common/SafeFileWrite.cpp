/*
 * Writes bytes to a temporary file that mkstemp makes in the target's folder, and renames it over
 * the target only once the writes, mode, sync, size check and close have all succeeded; any
 * failure removes the temporary file and comes back as text, and copyFileSafely reads a whole
 * source before passing it on.
 */
#include "common/SafeFileWrite.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The mode a new file gets (0666 less the umask), or the earlier file's.
mode_t modeFor(const QByteArray &target)
{
    struct stat earlier;
    if (::stat(target.constData(), &earlier) == 0)
        return earlier.st_mode & 07777;
    // The umask can only be read by setting it, so it is put straight back; with a mask of 022 a
    // new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

QString writeFileSafely(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("%1 is a folder").arg(path);
    const QByteArray target = QFile::encodeName(path);
    // The temporary file sits beside the target so the final rename stays on one file system;
    // mkstemp fills in the X's in place, hence the writable buffer.
    QByteArray temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.")
                                             + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return systemError(errno);

    QString failure;
    const char *from = data.constData();
    qint64 left = data.size();
    // A write may take fewer bytes than asked, so the loop advances by what it took, retries after
    // a signal, and treats a write of nothing as a full disk.
    while (left > 0 && failure.isEmpty()) {
        const ssize_t written = ::write(fd, from, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            failure = systemError(written < 0 ? errno : ENOSPC);
        else {
            from += written;
            left -= written;
        }
    }
    // mkstemp makes the file readable only by its owner, so it gets the earlier file's mode, or a
    // new file's, before the rename.
    if (failure.isEmpty() && ::fchmod(fd, modeFor(target)) != 0)
        failure = systemError(errno);
    if (failure.isEmpty() && ::fsync(fd) != 0)
        failure = systemError(errno);
    struct stat made;
    if (failure.isEmpty() && (::fstat(fd, &made) != 0 || made.st_size != data.size()))
        failure = QStringLiteral("the file was not written whole");
    if (::close(fd) != 0 && failure.isEmpty())
        failure = systemError(errno);
    if (failure.isEmpty() && std::rename(temporary.constData(), target.constData()) != 0)
        failure = systemError(errno);
    if (!failure.isEmpty())
        ::unlink(temporary.constData());
    return failure;
}

QString copyFileSafely(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return in.errorString();
    return writeFileSafely(target, bytes);
}
