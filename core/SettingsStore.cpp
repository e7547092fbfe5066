/*
 * Keeps single keys of the "Settings" section through IniFile, filling in a per-key default for
 * missing values; the typed reads and the start counter are built on ReadSetting and WriteSetting.
 */
#include "core/SettingsStore.h"

#include "common/IniFile.h"
#include "platform/Paths.h"

#include <limits>

namespace {
const QString kSection = QStringLiteral("Settings");
}

SettingsStore::SettingsStore(QString programDir)
    : m_path(Paths::withSlash(programDir) + QStringLiteral("velantrix.ini"))
{
}

QString SettingsStore::defaultFor(const QString &key)
{
    if (key.contains(QStringLiteral("ItemIndex")) || key.contains(QStringLiteral("Checked")))
        return QStringLiteral("0");
    return QString();
}

QString SettingsStore::ReadSetting(const QString &key) const
{
    return IniFile::read(m_path, kSection, key, defaultFor(key));
}

void SettingsStore::WriteSetting(const QString &key, const QString &value)
{
    QString reason;
    if (IniFile::write(m_path, kSection, key, value, &reason))
        return;
    // The flag is set before the handler runs, so a handler that itself writes a setting cannot
    // report a second time, and without a handler later failures stay silent.
    if (!m_writeErrorShown) {
        m_writeErrorShown = true;
        if (m_onWriteFailed)
            m_onWriteFailed(m_path, reason);
    }
}

int SettingsStore::takeStartCounter()
{
    const QString key = QStringLiteral("StartCounter");
    bool ok = false;
    const int stored = ReadSetting(key).toInt(&ok);
    const int earlier = (ok && stored >= 0) ? stored : 0;
    // Stops at the int maximum instead of overflowing. Example: stored "5" writes "6" and returns
    // 5.
    const int raised = earlier < std::numeric_limits<int>::max() ? earlier + 1 : earlier;
    WriteSetting(key, QString::number(raised));
    return earlier;
}

int SettingsStore::readInt(const QString &key, int fallback) const
{
    bool ok = false;
    const int v = ReadSetting(key).toInt(&ok);
    return ok ? v : fallback;
}

bool SettingsStore::readChecked(const QString &key) const
{
    bool ok = false;
    const int v = ReadSetting(key).toInt(&ok);
    // Any nonzero whole number counts as checked, so the "-1" from checkedText and a "1" both read
    // true.
    return ok && v != 0;
}
