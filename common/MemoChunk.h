#pragma once
#include <QString>

// What an encoder log shows for one chunk of output: `hint` holds the whole
// chunk, `text` the chunk without the "Que input is backward in time"
// warnings (any letter case), less a blank first line when there is more
// than one line, and less its first two lines when more than two remain.
// Lone carriage returns (progress lines) count as line ends.
struct MemoChunk
{
    QString hint;
    QString text;
};
MemoChunk memoChunk(const QString &chunk);

// A run's last output (its tail) as a log shows it under a failure: the
// "Que input is backward in time" warnings (any letter case) left out, and
// each progress line that the tool rewrote with lone carriage returns shown
// once, in its last state, as a terminal shows it. No blank lines at either
// end.
QString memoTail(const QString &output);
