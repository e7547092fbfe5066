#pragma once
// The downloader window's test fixture: a made-up user, a program folder,
// scripted dialogs and a DLNA layer that only records what it is asked.
#include "DownloaderTestSupport.h"
#include "support/TestSupport.h"
#include "downloader/TMain_f.h"
#include "support/FakeHost.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <memory>
#include <qcoro/qcorotask.h>

// A DLNA layer that records what the window asks of it.
struct FakeDlna
{
    QStringList starts;
    int stops = 0;
    bool installed = true;
    bool startWorks = true;

    static QCoro::Task<QString> started(FakeDlna *self, QString folder)
    {
        self->starts << folder;
        co_return self->startWorks ? QString() : QStringLiteral("DLNA server failed: port busy");
    }
    static QCoro::Task<> stopped(FakeDlna *self)
    {
        ++self->stops;
        co_return;
    }
    // The layer to hand to the windows.
    DlnaHooks hooks()
    {
        DlnaHooks hooks;
        hooks.installed = [this] { return installed; };
        hooks.start = [this](QString, QString folder, int) { return started(this, folder); };
        hooks.stop = [this](QString) { return stopped(this); };
        return hooks;
    }
};

struct Fixture
{
    // `withTexts`: the program folder holds the shipped lang.ini.
    explicit Fixture(bool withTexts = false) : prog(withTexts) {}

    TempProgramDir prog;
    FakeHost host{prog.path()};
    UserFolders user;
    ScriptedDialogs dialogs;
    FakeDlna dlna;

    std::unique_ptr<TMain_f> make()
    {
        auto w = std::make_unique<TMain_f>(&host, nullptr, [this] { return user.params().release(); },
                                           dlna.hooks());
        return w;
    }
    QString stored(const QString &key) const
    {
        QFile f(user.work() + "Configs/" + key);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    }
    void store(const QString &key, const QString &value) { user.params()->SaveParam(key, value); }
    QString makeOutput()
    {
        const QString out = user.dir.path() + "/Out put";
        QDir().mkpath(out);
        return out;
    }
};

inline QStringList logLines(const TMain_f &w) { return w.mmLog->toPlainText().split('\n'); }
