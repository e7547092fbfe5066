#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

// Where the program keeps its files.
namespace Paths {

// The program folder, with a trailing '/': the executable's folder when it is
// writable (a build tree), otherwise the per-user data folder
// ~/.local/share/ZuvoVideoConverter/, seeded on first use with the files
// shipped beside the executable. Tests set their own folder with
// setProgramDir().
QString programDir();
void setProgramDir(const QString &dir);

// The per-user local application-data folder (XDG data home), with a
// trailing '/'.
QString localAppData();
// The user's documents folder, with a trailing '/'.
QString documents();

// `dir` with exactly one trailing '/'.
QString withSlash(const QString &dir);

// Keeps the per-user program folder `target` up to date with the files
// shipped in `shipped` (not the executable, no program files): a missing file
// is copied, a file whose shipped copy is newer is replaced by it, and the
// settings file "velantrix.ini" is never replaced. A copy takes the shipped
// file's time, so the next shipped update is seen as newer again. A copy
// that cannot be written (a full disk) leaves the earlier file as it was;
// the result lists those files, each as "Unable to write to <path>: <why>".
QStringList seedShippedFiles(const QString &shipped, const QString &target);

// What seeding does with one shipped file.
enum class SeedStep { Keep, Copy, Refresh };
SeedStep seedStepFor(const QString &fileName, bool copyExists, const QDateTime &shippedTime,
                     const QDateTime &copyTime);

} // namespace Paths
