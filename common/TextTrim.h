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
