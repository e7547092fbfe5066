#pragma once
#include <QString>
#include <QStringList>

// The downloads' file names and yt-dlp's download run.

// The longest download name in bytes of UTF-8 (file systems allow 255).
constexpr int kMaxDownloadNameBytes = 200;

// A file name yt-dlp proposed, made safe to lie in the output folder: no
// '/', NUL or control characters, not "." or "..", at most 200 bytes,
// keeping its " [id].ext" tail (or at least its extension) when cut.
QString safeDownloadName(const QString &name);

// The head of `text` within `maxBytes` bytes of UTF-8, never cutting a
// character in two. Linear in the length: names may come from megabytes of
// a tool's output.
QString cutToUtf8Bytes(const QString &text, qsizetype maxBytes);

// yt-dlp reads "-o" as a template: every '%' of a path is doubled.
QString outputTemplateOf(const QString &path);

// The download run: the output path after "-o", the address last after "--".
QStringList downloadArguments(const QString &path, const QString &webpageUrl);
