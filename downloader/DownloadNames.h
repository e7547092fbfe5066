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

// yt-dlp reads "-o" as a template: every '%' of a path is doubled.
QString outputTemplateOf(const QString &path);

// The download run: the output path after "-o", the address last after "--".
QStringList downloadArguments(const QString &path, const QString &webpageUrl);
