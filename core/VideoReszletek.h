#pragma once
#include <QString>
#include <QStringList>

// One listed source file.
struct TVideoReszletek
{
    QString VideoName; // file name without its folder
    QString VideoPath; // full path as given
    QString SizeText;  // " < 1 MB" or "<n> MB"
    bool Flag = false;
};

// " < 1 MB" below one mebibyte, else the whole mebibytes and " MB".
QString sizeTextFor(qint64 bytes);
// The record for a path; a size that cannot be read counts as 0 bytes.
TVideoReszletek videoDetailsFor(const QString &path);
// The names that may be listed: not empty and naming an existing file
// (folders and missing names are dropped), in their order.
QStringList listableFiles(const QStringList &names);
