#pragma once
#include <QByteArray>
#include <QString>

// Writes `data` to `path` so that a failure loses nothing: the bytes go to a
// temporary file beside the target, every write, the flush and the final
// size are checked, the file is synced, and only then is it renamed over the
// target. On any failure the temporary file is removed, an earlier file of
// that name stays byte for byte, and the reason comes back (an empty string
// means the file is in place). QSaveFile alone is not enough: with Qt 6.4 its
// commit() reports success after a write that hit a full disk.
QString writeFileSafely(const QString &path, const QByteArray &data);

// Copies `source` over `target` the same way: the whole source is read
// first, then written with writeFileSafely. Returns "" when the copy is in
// place, else the reason (an unreadable source leaves the target as it was).
QString copyFileSafely(const QString &source, const QString &target);
