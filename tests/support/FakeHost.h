#pragma once
#include "core/LangStore.h"
#include "core/MainHost.h"
#include "core/SettingsStore.h"

#include <QStringList>
#include <QWidget>

// A main window stand-in for the other windows' tests: real settings and
// language stores in the given program folder, and a record of what the
// window handed over.
class FakeHost : public MainHost
{
public:
    explicit FakeHost(const QString &programDir)
        : dir(programDir), settings(programDir), lang(programDir)
    {
    }

    QString dir;
    SettingsStore settings;
    LangStore lang;
    QString code = QStringLiteral("ENG");
    int counter = 3;
    QStringList addedFiles;   // AddFileToList, in order
    TUsageList usage;         // appendUsage, in order
    QWidget window;           // stands for the main window
    QString style = QStringLiteral("Ruby Graphite");
    QStringList stylesApplied;

    void AddFileToList(const QString &path) override { addedFiles << path; }
    void appendUsage(const TUsageStat &record) override { usage << record; }
    QString ReadSetting(const QString &key) const override { return settings.ReadSetting(key); }
    void WriteSetting(const QString &key, const QString &value) override { settings.WriteSetting(key, value); }
    QString LangText(const QString &key) const override { return lang.LangText(code, key); }
    QString langCode() const override { return code; }
    QString programDir() const override { return dir; }
    int startCounter() const override { return counter; }
    QWidget *mainWindow() override { return &window; }
    QString currentStyle() const override { return style; }
    void applyStyle(const QString &name) override
    {
        style = name;
        stylesApplied << name;
    }
};
