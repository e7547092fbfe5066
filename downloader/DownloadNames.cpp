/*
 * Makes download file names fit for the file system and builds the downloader's argument list.
 * Slashes and control characters become '_', and a name too long in UTF-8 is cut in its head while
 * its id-and-extension tail is kept, never splitting a character.
 */
#include "downloader/DownloadNames.h"

#include <QRegularExpression>

QString cutToUtf8Bytes(const QString &text, qsizetype maxBytes)
{
    // Counted as toUtf8() encodes: a lone surrogate becomes U+FFFD (3 bytes).
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t u = text.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        // UTF-8 widths: "é" takes 2 bytes, "€" 3, a surrogate pair 4; the first character that
        // would pass maxBytes ends the cut.
        const int width = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

QString safeDownloadName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool bad = u == u'/' || u < 0x20 || u == 0x7f || c.category() == QChar::Other_Control;
        out += bad ? QChar(u'_') : c;
    }
    // Only the first character is replaced: ".." becomes "_.", "." and an empty name become "_".
    if (out.isEmpty() || out == u"." || out == u"..")
        out = QStringLiteral("_") + out.mid(1);
    if (out.toUtf8().size() <= kMaxDownloadNameBytes)
        return out;
    // The tail names the video and its kind: " [id].ext", else ".ext".
    static const QRegularExpression idTail(QStringLiteral(R"( \[[^\[\]/]*\]\.[^. ]{1,10}$)"));
    static const QRegularExpression extTail(QStringLiteral(R"(\.[^. ]{1,10}$)"));
    QRegularExpressionMatch m = idTail.match(out);
    if (!m.hasMatch())
        m = extTail.match(out);
    QString tail = m.hasMatch() ? m.captured(0) : QString();
    // A tail over half the limit is dropped so the head keeps room.
    if (tail.toUtf8().size() > kMaxDownloadNameBytes / 2)
        tail.clear();
    const QString head = out.left(out.size() - tail.size());
    return cutToUtf8Bytes(head, kMaxDownloadNameBytes - tail.toUtf8().size()) + tail;
}

QString outputTemplateOf(const QString &path)
{
    QString t = path;
    // Doubling '%' keeps the downloader from reading parts of the path as template fields.
    t.replace(u'%', QStringLiteral("%%"));
    return t;
}

QStringList downloadArguments(const QString &path, const QString &webpageUrl)
{
    QStringList args;
    // "--" ends the options, so a URL beginning with '-' is still taken as a URL.
    args << QStringLiteral("--ignore-config") << QStringLiteral("-f") << QStringLiteral("best")
         << QStringLiteral("--no-warnings") << QStringLiteral("--ignore-errors") << QStringLiteral("--newline")
         << QStringLiteral("-o") << outputTemplateOf(path) << QStringLiteral("--") << webpageUrl;
    return args;
}
