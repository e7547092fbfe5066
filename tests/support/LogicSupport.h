#pragma once
// Test helpers that need no widgets (the logic test programs use these).
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

// A fresh program folder for one test: made empty, set as the program
// folder, removed afterwards. `withShippedFiles` copies the files of data/.
class TempProgramDir
{
public:
    explicit TempProgramDir(bool withShippedFiles = false);
    ~TempProgramDir();
    QString path() const; // with trailing '/'
    QString file(const QString &name) const { return path() + name; }
    void writeFile(const QString &name, const QByteArray &content) const;
    // An executable stand-in program `name` (a shell script) in this folder.
    bool writeProgram(const QString &name, const QByteArray &script) const;

private:
    QTemporaryDir m_dir;
};

// Path of an external program, or an empty text. In CI (CI set) a missing
// program fails the test; on a developer's machine the test is skipped.
QString requireTool(const QString &name);
#define REQUIRE_TOOL(var, name)                                                    \
    const QString var = requireTool(name);                                         \
    if (var.isEmpty()) {                                                           \
        if (qEnvironmentVariableIsSet("CI"))                                       \
            FAIL() << "missing program " << (name);                                \
        GTEST_SKIP() << "missing program " << (name);                              \
    }

// Makes a small test clip with ffmpeg's generators: `seconds` long, `size`
// like "160x120", with a sine tone unless `audio` is false. Returns false on
// failure.
bool makeClip(const QString &path, double seconds, const QString &size = QStringLiteral("160x120"),
              bool audio = true);

// Runs a program to its end and returns its standard output (stderr merged).
QString runTool(const QString &program, const QStringList &args, int *exitCode = nullptr,
                int timeoutMs = 60000);

// Pumps the event loop for `ms` milliseconds.
void pumpEvents(int ms);

// Pumps events until `done` holds or `ms` pass; returns `done()`. The
// default is generous: the suite runs in parallel on a busy machine.
bool waitFor(const std::function<bool()> &done, int ms = 30000);

// Whether process `pid` lives and is no zombie (the machine's init may be
// slow to reap).
bool processRuns(qint64 pid);
// The PID a stand-in wrote into `path` ("echo $$ > path"), 0 when none yet.
qint64 pidWrittenTo(const QString &path);

// A file's bytes, empty when it cannot be read.
QByteArray fileBytes(const QString &path);
// Writes `data` as the whole file; false when not all of it was written.
bool writeBytes(const QString &path, const QByteArray &data);
// Writes an executable stand-in program (a shell script) at `path`.
bool writeProgram(const QString &path, const QByteArray &script);

// A RIFF chunk: `id`, the data's length (little-endian) and the data, with
// a pad byte after data of odd length.
QByteArray riffChunk(const QByteArray &id, const QByteArray &data);
// A "RIFF" or "LIST" chunk `id` of the list type `type` holding `chunks`.
QByteArray riffList(const QByteArray &id, const QByteArray &type, const QByteArray &chunks);
// A small whole AVI, laid out as mencoder writes one: the "AVI " RIFF chunk
// with the header list ("avih" and one stream), two frames in "movi" and
// their "idx1" index.
QByteArray wholeAviBytes();

// The peak resident size of this process so far (VmHWM) and its resident
// size now (VmRSS), in KiB; -1 when /proc cannot tell.
qint64 peakMemoryKiB();
qint64 residentKiB();

// Awaits the end of every running job (web requests, passes, waits), also
// of those that one job's end starts; gives up after `ms`.
void settleJobs(int ms = 30000);

// Small or read-only disks without privileges: the test `testName` (as
// "Suite.Name") of this test program runs again in a private mount namespace
// (`unshare -rm`) where `dir` is a fresh tmpfs mounted with `mountOptions`
// ("size=64k" for a disk that fills, "ro" for a read-only one). In that run
// privateMountDir() returns `dir`; there the test does its work, and here it
// checks the run's exit code (0 when every assertion held) and its output.
//
//     if (!privateMountDir().isEmpty()) { ...the work on the small disk...; return; }
//     QTemporaryDir dir;
//     EXPECT_EQ(rerunInPrivateMount(dir.path(), "size=64k", "Suite.Name"), 0);
int rerunInPrivateMount(const QString &dir, const QString &mountOptions, const QString &testName,
                        QString *output = nullptr, int timeoutMs = 120000);
QString privateMountDir();

// On the small disk of a private mount ("size=64k"): a settings file in
// `dir` (start counter 5, Hungarian, a video folder, some 20 KiB in all) and
// a filler that leaves too little room to save it again. Returns the
// settings file's bytes, empty when they could not be written.
QByteArray settingsOnAFullDisk(const QString &dir);

// Runs the test `testName` ("Suite.Name") of this test program again in a
// fresh process with the variables `environment` ("NAME=value") added, for
// work that needs a process of its own (state kept once per run, the screen
// the GUI platform is given, the peak memory of one job); returns its exit
// code (0 when every assertion held). The test tells the two runs apart by
// one of the variables.
int rerunWithEnvironment(const QString &testName, const QStringList &environment,
                         QString *output = nullptr, int timeoutMs = 120000);
