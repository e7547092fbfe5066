#pragma once
#include <QString>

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

} // namespace Paths
