/*
 * Turns encoder output into what a log shows. memoChunk keeps the whole chunk as its hint and a
 * trimmed text beside it. memoTail shows each line that carriage returns rewrote only in its last
 * state. Both drop the backward-in-time warning before splitting lines.
 */
#include "common/MemoChunk.h"

#include <QStringList>

MemoChunk memoChunk(const QString &chunk)
{
    MemoChunk m;
    m.hint = chunk;
    QString text = chunk;
    text.remove(QStringLiteral("Que input is backward in time"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // Example: "a\nb\n" splits into "a", "b", "", and the empty last entry goes.
    if (text.endsWith(u'\n'))
        lines.removeLast(); // a final line end opens no new line
    if (lines.size() > 1 && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    // Example: "x", "y", "z", "w" leave "z\nw"; two lines stay whole.
    if (lines.size() > 2) {
        lines.removeFirst();
        lines.removeFirst();
    }
    m.text = lines.join(u'\n');
    return m;
}

QString memoTail(const QString &output)
{
    QString text = output;
    text.remove(QStringLiteral("Que input is backward in time"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        // The text after the last carriage return that has any.
        const QStringList states = line.split(u'\r', Qt::SkipEmptyParts);
        lines << (states.isEmpty() ? QString() : states.last());
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    return lines.join(u'\n');
}
