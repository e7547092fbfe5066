#pragma once
#include "core/UsageStat.h"

#include <QString>

class QWidget;

// What the other windows (editor, camera, cable, DVD rip, downloader) may
// ask of the main window. The main window's host object implements it; the
// program's window set hands it to each window it makes; tests give the
// windows a small stand-in.
class MainHost
{
public:
    virtual ~MainHost() = default;

    // The one entry into the conversion list (a full path).
    virtual void AddFileToList(const QString &path) = 0;
    // Appends a record to the usage list that is uploaded at exit.
    virtual void appendUsage(const TUsageStat &record) = 0;

    // Settings store ("velantrix.ini", section "Settings"), shared by the windows.
    virtual QString ReadSetting(const QString &key) const = 0;
    virtual void WriteSetting(const QString &key, const QString &value) = 0;

    // Language store: the text of `key` in the chosen language ("0" when missing).
    virtual QString LangText(const QString &key) const = 0;
    virtual QString langCode() const = 0;

    // The program folder, with a trailing '/'.
    virtual QString programDir() const = 0;
    // The number of earlier starts ("StartCounter").
    virtual int startCounter() const = 0;

    // The main window itself: shown or hidden by the editor, a parent for boxes.
    virtual QWidget *mainWindow() = 0;
    // The program's look: "Ruby Graphite" or "Windows".
    virtual QString currentStyle() const = 0;
    virtual void applyStyle(const QString &name) = 0;
};
