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
    if (text.endsWith(u'\n'))
        lines.removeLast(); // a final line end opens no new line
    if (lines.size() > 1 && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (lines.size() > 2) {
        lines.removeFirst();
        lines.removeFirst();
    }
    m.text = lines.join(u'\n');
    return m;
}
