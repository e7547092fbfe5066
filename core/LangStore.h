#pragma once
#include <QString>

// "lang.ini" in the program folder: one section per language code. A
// missing file, section or key gives the text "0".
class LangStore
{
public:
    explicit LangStore(QString programDir);
    QString LangText(const QString &langCode, const QString &key) const;

    // A language code may go into a file name or an address only when it is
    // 1 to 16 letters, digits or underscores.
    static bool isSafeCode(const QString &code);

private:
    QString m_path;
};
