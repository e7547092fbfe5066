/*
 * Builds the lang.ini path once from the program folder and reads each text through IniFile with
 * "0" as the fallback.
 */
#include "core/LangStore.h"

#include "common/IniFile.h"
#include "platform/Paths.h"

#include <QRegularExpression>

LangStore::LangStore(QString programDir)
    : m_path(Paths::withSlash(programDir) + QStringLiteral("lang.ini"))
{
}

QString LangStore::LangText(const QString &langCode, const QString &key) const
{
    return IniFile::read(m_path, langCode, key, QStringLiteral("0"));
}

bool LangStore::isSafeCode(const QString &code)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,16}$"));
    return re.match(code).hasMatch();
}
