/*
 * Helpers for the logic tests, with no widgets involved. TempProgramDir points Paths at a
 * temporary folder for its lifetime. Free functions cover whole-file reads and writes, /proc
 * readings, and running a child program with stdout and stderr merged. Others pump the event loop
 * and drain the jobs() registry. The rerun helpers start this same test executable again with a
 * --gtest_filter, under unshare or with extra environment variables, and byte builders assemble
 * RIFF chunks into a small AVI.
 */
#include "support/LogicSupport.h"

#include "common/JobRegistry.h"

#include <QElapsedTimer>
#include <qcoro/qcorotask.h>

#include "platform/Paths.h"
#include "platform/ToolLookup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

TempProgramDir::TempProgramDir(bool withShippedFiles)
{
    // The program folder is switched before copying, so code under test sees this folder even when
    // no shipped files are copied; only plain files of data/ are copied, not subfolders.
    Paths::setProgramDir(m_dir.path());
    if (withShippedFiles) {
        for (const QFileInfo &f : QDir(QStringLiteral(ZVC_SOURCE_DIR "/data")).entryInfoList(QDir::Files))
            QFile::copy(f.absoluteFilePath(), path() + f.fileName());
    }
}

TempProgramDir::~TempProgramDir() = default;

// The trailing slash lets file() and the copy above join a name by plain concatenation.
QString TempProgramDir::path() const { return Paths::withSlash(m_dir.path()); }

void TempProgramDir::writeFile(const QString &name, const QByteArray &content) const
{
    // Failure to open is ignored here; writeBytes is the variant that reports it.
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

bool TempProgramDir::writeProgram(const QString &name, const QByteArray &script) const
{
    // The :: prefix calls the free writeProgram below rather than recursing into this member.
    return ::writeProgram(file(name), script);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A short write counts as failure, so a full disk returns false even after the file was
    // created.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

bool writeProgram(const QString &path, const QByteArray &script)
{
    // The permissions become exactly owner read, write and execute, which the shell needs to run
    // the script.
    return writeBytes(path, script)
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in KiB.
qint64 statusKiB(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Matching on name plus ':' keeps one field from matching a longer name; e.g. "VmHWM:\t  12345
    // kB" leaves "12345 kB" after trimming, and the first word gives 12345.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

qint64 peakMemoryKiB() { return statusKiB("VmHWM"); }

qint64 residentKiB() { return statusKiB("VmRSS"); }

QString requireTool(const QString &name) { return findTool(name); }

QString runTool(const QString &program, const QStringList &args, int *exitCode, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    // If the program cannot start within 10 s, the caller gets exit code -1 and empty text.
    if (!p.waitForStarted(10000)) {
        if (exitCode)
            *exitCode = -1;
        return QString();
    }
    p.waitForFinished(timeoutMs);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

bool makeClip(const QString &path, double seconds, const QString &size, bool audio)
{
    const QString ffmpeg = findTool(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    // With seconds 2 and size "160x120" the video input reads
    // "testsrc=size=160x120:rate=25:duration=2".
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(size).arg(seconds)};
    if (audio)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
    // With -shortest the output ends with the shorter input, and yuv420p keeps the clip playable
    // by common decoders.
    args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-shortest")
         << path;
    int code = -1;
    runTool(ffmpeg, args, &code);
    // Success needs both a zero exit code and the output file on disk.
    return code == 0 && QFile::exists(path);
}

void pumpEvents(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // This keeps looping for the whole time even when no events arrive; each pass processes
        // events for at most 10 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    // done is tested before any pumping, so a condition that already holds returns at once; the
    // final call lets a change during the last pump still count.
    while (!done() && !deadline.hasExpired())
        pumpEvents(20);
    return done();
}

bool processRuns(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    // The command name in parentheses may itself contain ')' or spaces, so the last ')' is used;
    // the state letter sits two bytes after it, e.g. "7 (a) b) Z 1" reads 'Z' and gives false.
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && close + 2 < stat.size() && stat.at(close + 2) != 'Z';
}

qint64 pidWrittenTo(const QString &path)
{
    QFile f(path);
    // A missing file, or text that is not a number yet, gives 0.
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

void settleJobs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The loop re-checks the count because a job's end can start new jobs; each wait gets only the
    // time that is left.
    while (jobs().count() > 0 && clock.elapsed() < ms)
        QCoro::waitFor(jobs().waitIdle(int(ms - clock.elapsed())));
}

namespace {

// Runs `program` with `args` and the variables `extra` added to the
// environment; returns its exit code (-1 when it did not end normally).
int runChildTest(const QString &program, const QStringList &args, const QStringList &extra,
                 QString *output, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &variable : extra) {
        // The text splits at the first '=', so "A=b=c" sets A to "b=c".
        const qsizetype eq = variable.indexOf(u'=');
        env.insert(variable.left(eq), variable.mid(eq + 1));
    }
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    // On timeout the child is killed and given 3 s to be reaped, so the exit status below reflects
    // the kill.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(3000);
    }
    const QString text = QString::fromUtf8(p.readAll());
    if (output)
        *output = text;
    // Printing a failing inner run's output makes its assertion messages visible in the outer test
    // log.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        std::fprintf(stderr, "%s\n", qPrintable(text)); // the inner run's failures
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

int rerunInPrivateMount(const QString &dir, const QString &mountOptions, const QString &testName,
                        QString *output, int timeoutMs)
{
    // The values reach the script as positional parameters $1 to $4 (the "sh" after the script
    // becomes $0), so paths and options need no quoting; unshare -rm maps the user to root in new
    // user and mount namespaces, which lets mount work without privileges.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o \"$1\" tmpfs \"$2\" && exec \"$3\" --gtest_filter=\"$4\"");
    return runChildTest(QStringLiteral("unshare"),
                        {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                         QStringLiteral("sh"), mountOptions, dir,
                         QCoreApplication::applicationFilePath(), testName},
                        {QStringLiteral("ZVC_PRIVATE_MOUNT=") + dir}, output, timeoutMs);
}

int rerunWithEnvironment(const QString &testName, const QStringList &environment, QString *output,
                         int timeoutMs)
{
    return runChildTest(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=") + testName}, environment, output,
                        timeoutMs);
}

QByteArray settingsOnAFullDisk(const QString &dir)
{
    // About 20 KiB of settings plus the 36 KiB filler leaves a 64k tmpfs with too little room for
    // another copy of the settings.
    const QByteArray settings = "[Settings]\nStartCounter=5\nMyLang=HUN\nTeMyVideoDir->Text=/home/me/videos\n"
                                "TeExpertcmd->Text=" + QByteArray(20 * 1024, 'x') + "\n";
    QFile ini(dir + QStringLiteral("/velantrix.ini"));
    QFile filler(dir + QStringLiteral("/filler"));
    const QByteArray rest(36 * 1024, 'f');
    if (!ini.open(QIODevice::WriteOnly) || ini.write(settings) != settings.size()
        || !filler.open(QIODevice::WriteOnly) || filler.write(rest) != rest.size())
        return QByteArray();
    return settings;
}

QString privateMountDir()
{
    return qEnvironmentVariable("ZVC_PRIVATE_MOUNT");
}

QByteArray riffChunk(const QByteArray &id, const QByteArray &data)
{
    // For id "00dc" and the 11-byte "first frame", the result is the id, 0B 00 00 00, the data and
    // one pad byte: 20 bytes, though the size field says 11.
    QByteArray chunk = id;
    const quint32 size = quint32(data.size());
    for (int shift = 0; shift < 32; shift += 8)
        chunk.append(char((size >> shift) & 0xff));
    chunk += data;
    if (data.size() % 2)
        chunk.append('\0');
    return chunk;
}

QByteArray riffList(const QByteArray &id, const QByteArray &type, const QByteArray &chunks)
{
    // The list's size field counts the four-byte type as well as the chunks.
    return riffChunk(id, type + chunks);
}

QByteArray wholeAviBytes()
{
    // The avih, strh and strf bodies are 56, 56 and 40 filler bytes, so only their sizes and the
    // chunk layout are meaningful.
    const QByteArray header = riffChunk("avih", QByteArray(56, '\1'))
                              + riffList("LIST", "strl", riffChunk("strh", QByteArray(56, '\2'))
                                                             + riffChunk("strf", QByteArray(40, '\3')));
    const QByteArray frames = riffChunk("00dc", "first frame") + riffChunk("00dc", "second frame");
    const QByteArray index = QByteArray(32, '\4'); // two entries of 16 bytes
    return riffList("RIFF", "AVI ", riffList("LIST", "hdrl", header) + riffChunk("JUNK", QByteArray(100, '\0'))
                                        + riffList("LIST", "movi", frames) + riffChunk("idx1", index));
}
