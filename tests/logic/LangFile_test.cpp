// The shipped language file: every text the program looks up has a text in
// each of the three languages.
#include <QFile>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Section name -> key -> text, as the shipped lang.ini holds them.
QMap<QString, QMap<QString, QString>> readLangFile()
{
    QMap<QString, QMap<QString, QString>> sections;
    // If the file cannot be opened, the map stays empty and the section assertion below fails.
    QFile f(QStringLiteral(ZVC_SOURCE_DIR "/data/lang.ini"));
    if (!f.open(QIODevice::ReadOnly))
        return sections;
    QString section;
    // Lines are split on LF only; trimming removes a CR that is left over.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines with no '=', or with '=' first, are skipped. A repeated key keeps its last text,
        // because insert replaces.
        if (eq > 0)
            sections[section].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return sections;
}

} // namespace

TEST(LangFile, EveryKeyHasATextInEachLanguage)
{
    const auto sections = readLangFile();
    // QMap keys come out sorted, so the three section names must match in this order.
    ASSERT_EQ(sections.keys(), (QStringList{"ENG", "HUN", "RO"}));
    QSet<QString> keys;
    // Keys are collected across every language, so a key that only one language has is reported as
    // missing in the others.
    for (const auto &texts : sections)
        for (auto it = texts.begin(); it != texts.end(); ++it)
            keys.insert(it.key());
    for (const QString &code : sections.keys()) {
        for (const QString &key : keys) {
            const QString text = sections[code].value(key);
            // A text of "0" counts as missing, the same as an empty one.
            EXPECT_FALSE(text.isEmpty() || text == QLatin1String("0"))
                << code.toStdString() << " has no text for " << key.toStdString();
        }
    }
}
