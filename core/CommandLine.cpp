/*
 * Splits a command template into an argument list, filling in placeholders, and writes an argument
 * list back as text for log lines. tokenize does the quote-aware splitting. splitCommandTemplate
 * then replaces a token that is exactly a placeholder by that placeholder's whole list, and a
 * placeholder inside a longer token by its values joined with blanks.
 */
#include "core/CommandLine.h"

namespace {

struct Token
{
    QString text;
    bool quoted = false; // some part of it stood in double quotes
};

QList<Token> tokenize(const QString &s)
{
    QList<Token> tokens;
    Token cur;
    bool inToken = false, inQuotes = false;
    // A double quote only toggles quoting and is dropped, yet it opens a token, so "" gives one
    // empty argument; after an unclosed quote the rest of the text stays in one token, blanks
    // included.
    for (const QChar c : s) {
        if (c == u'"') {
            inQuotes = !inQuotes;
            inToken = true;
            cur.quoted = true;
        } else if (!inQuotes && (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')) {
            if (inToken) {
                tokens << cur;
                cur = Token();
                inToken = false;
            }
        } else {
            cur.text += c;
            inToken = true;
        }
    }
    if (inToken)
        tokens << cur;
    return tokens;
}

} // namespace

QStringList splitCommandTemplate(const QString &commandTemplate,
                                 const QHash<QString, QStringList> &placeholders)
{
    QStringList args;
    for (const Token &t : tokenize(commandTemplate)) {
        // Checked before the inner scan: a token that is exactly "<logo_string>" with an empty
        // list yields no argument at all, and with two values it yields two arguments.
        const auto whole = placeholders.constFind(t.text);
        if (whole != placeholders.constEnd()) {
            args << whole.value();
            continue;
        }
        QString text = t.text;
        // Replace placeholders inside a token in one left-to-right scan, so a
        // substituted value is never searched again.
        if (!placeholders.isEmpty() && text.contains(u'<')) {
            QString out;
            int i = 0;
            while (i < text.size()) {
                bool replaced = false;
                if (text[i] == u'<') {
                    // At each '<' the keys are tried in turn and the first one that starts there
                    // is used; e.g. "x<second>s" with {"<second>": {"5"}} becomes "x5s", and
                    // scanning goes on after the key.
                    for (auto it = placeholders.constBegin(); it != placeholders.constEnd(); ++it) {
                        if (QStringView(text).mid(i).startsWith(it.key())) {
                            out += it.value().join(u' ');
                            i += int(it.key().size());
                            replaced = true;
                            break;
                        }
                    }
                }
                if (!replaced)
                    out += text[i++];
            }
            text = out;
        }
        args << text;
    }
    return args;
}

QString joinForLog(const QString &program, const QStringList &args)
{
    QStringList parts{program};
    for (const QString &a : args) {
        // Empty arguments and those with blanks, tabs or quotes are put in quotes, with inner
        // quotes written as \"; so a"b is shown as "a\"b".
        if (a.isEmpty() || a.contains(u' ') || a.contains(u'\t') || a.contains(u'"'))
            parts << u'"' + QString(a).replace(u'"', QStringLiteral("\\\"")) + u'"';
        else
            parts << a;
    }
    return parts.join(u' ');
}
