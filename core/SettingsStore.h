#pragma once
#include <QString>
#include <functional>

// "velantrix.ini", section "Settings", in the program folder. Each call
// opens the file anew, so every read sees the last write.
class SettingsStore
{
public:
    explicit SettingsStore(QString programDir);

    QString filePath() const { return m_path; }

    // The stored value, or the key's default: "0" when the key contains
    // "ItemIndex" (letter case counts) or "Checked", else the empty text.
    QString ReadSetting(const QString &key) const;
    // Stores at once. A failed write (a full disk included: the earlier file
    // stays as it was) is reported once per run through the handler, with the
    // reason (the window shows "Unable to write to <path>"), and the program
    // goes on.
    void WriteSetting(const QString &key, const QString &value);
    using WriteFailedHandler = std::function<void(const QString &path, const QString &reason)>;
    void setWriteFailedHandler(WriteFailedHandler handler) { m_onWriteFailed = std::move(handler); }

    static QString defaultFor(const QString &key);

    // The number of earlier starts ("StartCounter"; 0 when missing or not a
    // whole number of 0 or more); stores that number plus one at once.
    int takeStartCounter();

    // Typed reads for the restore: a value that is not a whole number (or,
    // for a check box, not a truth value) counts as missing.
    int readInt(const QString &key, int fallback = 0) const;
    bool readChecked(const QString &key) const;
    static QString checkedText(bool checked) { return checked ? QStringLiteral("-1") : QStringLiteral("0"); }

private:
    QString m_path;
    bool m_writeErrorShown = false;
    WriteFailedHandler m_onWriteFailed;
};
