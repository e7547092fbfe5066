#pragma once
// The program's windows as start-up makes and wires them, for tests of the
// wiring between the windows.
#include "app/ProgramWindows.h"
#include "app/TFrmVelantrix_f.h"
#include "common/Application.h"
#include "downloader/TDefParams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The user's data and documents folders in a temporary home for one test
// (the downloader window keeps its settings and output there). The user has
// chosen the downloader's output folder, so its start-up asks nothing.
class TempUserHome
{
public:
    TempUserHome()
        : m_savedData(qgetenv("XDG_DATA_HOME")), m_savedConfig(qgetenv("XDG_CONFIG_HOME")),
          m_hadData(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
          m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        QDir().mkpath(path() + "/config");
        QFile dirs(path() + "/config/user-dirs.dirs");
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(path()) + "/docs\"\n");
        dirs.close();
        qputenv("XDG_DATA_HOME", QFile::encodeName(path() + "/data"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path() + "/config"));
        QDir().mkpath(path() + "/docs");
        TDefParams().SaveParam(QStringLiteral("EditDestDir"), path() + "/docs");
    }
    ~TempUserHome()
    {
        restore("XDG_DATA_HOME", m_hadData, m_savedData);
        restore("XDG_CONFIG_HOME", m_hadConfig, m_savedConfig);
    }
    TempUserHome(const TempUserHome &) = delete;
    TempUserHome &operator=(const TempUserHome &) = delete;
    QString path() const { return m_dir.path(); }

private:
    static void restore(const char *name, bool had, const QByteArray &value)
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    QTemporaryDir m_dir;
    QByteArray m_savedData, m_savedConfig;
    bool m_hadData, m_hadConfig;
};

// A DLNA server that is not installed: the hidden downloader window of
// start-up starts none.
inline DlnaHooks dlnaNotInstalled()
{
    DlnaHooks hooks;
    hooks.installed = [] { return false; };
    hooks.stop = [](QString) -> QCoro::Task<> { co_return; };
    return hooks;
}

// Every window of the program, made and wired as at start-up, with the
// user's folders in a temporary home. The program folder is the test's own
// (TempProgramDir, made before this). The hidden downloader window takes the
// program-wide exception hook; it is cleared once the windows are gone.
struct TestProgram
{
    explicit TestProgram(DlnaHooks dlna = dlnaNotInstalled()) : windows(std::move(dlna)) {}
    struct HookClear
    {
        ~HookClear() { Application::setExceptionHandler({}); }
    } hookClear; // first made, last gone
    TempUserHome home;
    ProgramWindows windows;
    TFrmVelantrix_f &main() const { return windows.main(); }
};
