#pragma once
#include <QString>

// `text` without the blanks, line breaks and other control characters at
// both ends (every character up to and including the space).
inline QString trimmedOfControls(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 0x20)
        --to;
    return text.mid(from, to - from);
}

// `text` cut to at most `max` characters by leaving out its middle (marked
// "…"): its start and its end stay, where a tool puts what failed and why.
inline QString elidedInMiddle(const QString &text, qsizetype max)
{
    if (text.size() <= max || max < 3)
        return text;
    const qsizetype tail = (max - 1) / 2;
    return text.left(max - 1 - tail) + QChar(0x2026) + text.right(tail);
}
