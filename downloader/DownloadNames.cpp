#include "downloader/DownloadNames.h"

#include <QRegularExpression>

namespace {

// The head cut to at most `maxBytes` of UTF-8, never inside a character.
QString cutToBytes(QString text, qsizetype maxBytes)
{
    while (!text.isEmpty() && text.toUtf8().size() > maxBytes) {
        text.chop(1);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

} // namespace

QString safeDownloadName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool bad = u == u'/' || u < 0x20 || u == 0x7f || c.category() == QChar::Other_Control;
        out += bad ? QChar(u'_') : c;
    }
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
    if (tail.toUtf8().size() > kMaxDownloadNameBytes / 2)
        tail.clear();
    const QString head = out.left(out.size() - tail.size());
    return cutToBytes(head, kMaxDownloadNameBytes - tail.toUtf8().size()) + tail;
}

QString outputTemplateOf(const QString &path)
{
    QString t = path;
    t.replace(u'%', QStringLiteral("%%"));
    return t;
}

QStringList downloadArguments(const QString &path, const QString &webpageUrl)
{
    QStringList args;
    args << QStringLiteral("--ignore-config") << QStringLiteral("-f") << QStringLiteral("best")
         << QStringLiteral("--no-warnings") << QStringLiteral("--ignore-errors") << QStringLiteral("--newline")
         << QStringLiteral("-o") << outputTemplateOf(path) << QStringLiteral("--") << webpageUrl;
    return args;
}
