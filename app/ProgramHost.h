#pragma once
#include "core/LangStore.h"
#include "core/MainHost.h"
#include "core/SettingsStore.h"
#include "core/UsageStat.h"

#include <QString>

class TFrmVelantrix_f;

// What the program's windows share through the main window: the settings
// and language stores, the usage list, the program folder, the start
// counter, the look, and the one entry into the conversion list.
class ProgramHost : public MainHost
{
public:
    ProgramHost(TFrmVelantrix_f &window, const QString &programDir);

    TUsageList UsageList;
    QString ProgramDir; // with a trailing '/'
    QString LangCode;   // section of lang.ini
    int StartCounter = 0;

    // A new run: the start counter raised and stored, an empty usage list,
    // the stored language (English when none).
    void beginRun();
    // The chosen language, stored.
    void chooseLanguage(const QString &code);

    SettingsStore &settings() { return m_settings; }

    void AddFileToList(const QString &path) override;
    void appendUsage(const TUsageStat &record) override { UsageList.append(record); }
    QString ReadSetting(const QString &key) const override { return m_settings.ReadSetting(key); }
    void WriteSetting(const QString &key, const QString &value) override { m_settings.WriteSetting(key, value); }
    QString LangText(const QString &key) const override { return m_lang.LangText(LangCode, key); }
    QString langCode() const override { return LangCode; }
    QString programDir() const override { return ProgramDir; }
    int startCounter() const override { return StartCounter; }
    QWidget *mainWindow() override;
    QString currentStyle() const override;
    void applyStyle(const QString &name) override;

private:
    TFrmVelantrix_f &m_window;
    SettingsStore m_settings;
    LangStore m_lang;
};
