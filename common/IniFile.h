#pragma once
#include <QString>

// Small INI file access with the rules of the Windows profile functions:
// section and key names ignore letter case, a value read back loses the
// blanks around it and one pair of enclosing quotes, a read never creates the
// file, and a write replaces the value in place and keeps the other lines.
// Every call opens the file anew, so each read sees the last write.
namespace IniFile {

// A file larger than this counts as unreadable: it is neither read (every
// read gives its fallback) nor replaced.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// Returns the value of `key` in `section`, or `fallback` when the file, the
// section or the key is missing or the file cannot be read.
QString read(const QString &path, const QString &section, const QString &key,
             const QString &fallback);

// Stores `value` under `key`. Line breaks and NULs in the value become blanks
// so that no value can add lines. The file is replaced atomically; an existing
// file that cannot be read is never replaced, and one whose key already reads
// as `value` is left as it is. Returns false on failure, with the reason in
// `failure` when given; the earlier file then stays byte for byte.
bool write(const QString &path, const QString &section, const QString &key,
           const QString &value, QString *failure = nullptr);

// The value as the writer stores it (line breaks and NULs made blanks).
QString sanitizedValue(const QString &value);

} // namespace IniFile
