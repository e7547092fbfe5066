/*
 * Tests path helpers, program lookup, seeding of shipped files into a per-user folder, and the
 * choice of Qt display platform. PathGuard and TempProgramDir give a test its own PATH and program
 * folder. writeWithTime sets modification times, so the seed steps that compare shipped and copied
 * files can be driven exactly. The full-disk test reruns itself inside a 64 KiB private mount, and
 * only there does it check the failure path.
 */
#include "platform/DisplayPlatform.h"
#include "platform/Paths.h"
#include "platform/ToolLookup.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Sets PATH for one test and puts the old one back.
struct PathGuard
{
    // The member initializer runs before the constructor body, so the old PATH is saved before it
    // is replaced.
    QByteArray old = qgetenv("PATH");
    explicit PathGuard(const QByteArray &path) { qputenv("PATH", path); }
    ~PathGuard() { qputenv("PATH", old); }
};

TEST(Paths, WithSlashGivesExactlyOneTrailingSlash)
{
    // Any run of trailing slashes becomes one, and "/" stays as it is.
    EXPECT_EQ(Paths::withSlash("/a/b"), "/a/b/");
    EXPECT_EQ(Paths::withSlash("/a/b//"), "/a/b/");
    EXPECT_EQ(Paths::withSlash("/"), "/");
}

TEST(Paths, ProgramDirIsTheInjectedFolder)
{
    TempProgramDir dir;
    EXPECT_EQ(Paths::programDir(), dir.path());
    EXPECT_TRUE(Paths::programDir().endsWith('/'));
}

TEST(ToolLookup, ProgramFolderFirstThenPathNeverTheCurrentFolder)
{
    TempProgramDir dir;
    QTemporaryDir cwd, bin;
    EXPECT_TRUE(writeProgram(cwd.path() + "/zvc-tool", "#!/bin/sh\nexit 0\n"));
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    {
        // The empty entry, "." and a relative entry all point into the current folder, so all
        // three must be skipped. Only bin is searched.
        PathGuard path(":.:zvc-relative:" + bin.path().toUtf8());
        EXPECT_EQ(findTool("zvc-tool"), "") << "the current folder is never searched";
        EXPECT_TRUE(writeProgram(bin.path() + "/zvc-tool", "#!/bin/sh\nexit 0\n"));
        EXPECT_EQ(findTool("zvc-tool"), bin.path() + "/zvc-tool");
        EXPECT_TRUE(writeProgram(dir.file("zvc-tool"), "#!/bin/sh\nexit 0\n"));
        // The program folder is searched before PATH.
        EXPECT_EQ(findTool("zvc-tool"), dir.file("zvc-tool"));
        // A name with a slash, and an empty name, give no program.
        EXPECT_EQ(findTool("../zvc-tool"), "");
        EXPECT_EQ(findTool(""), "");
    }
    QDir::setCurrent(oldCwd);
}

TEST(ToolLookup, FileWithoutExecuteRightIsNoProgram)
{
    TempProgramDir dir;
    QTemporaryDir bin;
    PathGuard path(bin.path().toUtf8());
    QFile f(bin.path() + "/zvc-data");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A newly created file has no execute right, so it must not be found.
    f.close();
    EXPECT_EQ(findTool("zvc-data"), "");
}

} // namespace

namespace {

void writeWithTime(const QString &path, const QByteArray &content, const QDateTime &time)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // setFileTime needs an open file, hence the reopen. A failed ASSERT only returns from this
    // helper.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

TEST(Paths, SeedStepOfEachShippedFile)
{
    const QDateTime older = QDateTime::fromSecsSinceEpoch(1700000000);
    const QDateTime newer = older.addSecs(60);
    struct Case { const char *name; bool exists; QDateTime shipped, copy; Paths::SeedStep step; };
    // lang.ini is copied when missing, refreshed when the shipped file is newer, and kept when the
    // copy is as new or newer. ENGabout.txt follows the same rule. velantrix.ini is only copied
    // when missing, even when its shipped file is newer.
    const Case cases[] = {
        {"lang.ini", false, older, {}, Paths::SeedStep::Copy},
        {"lang.ini", true, newer, older, Paths::SeedStep::Refresh},
        {"lang.ini", true, older, newer, Paths::SeedStep::Keep}, // the user's later copy stays
        {"lang.ini", true, older, older, Paths::SeedStep::Keep},
        {"ENGabout.txt", true, newer, older, Paths::SeedStep::Refresh},
        {"velantrix.ini", true, newer, older, Paths::SeedStep::Keep},
        {"velantrix.ini", false, newer, {}, Paths::SeedStep::Copy},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Paths::seedStepFor(c.name, c.exists, c.shipped, c.copy), c.step) << c.name;
}

TEST(Paths, PerUserFolderGetsNewerShippedFilesButKeepsItsSettings)
{
    QTemporaryDir shipped, user;
    const QString s = shipped.path() + '/', u = user.path() + '/';
    const QDateTime then = QDateTime::fromSecsSinceEpoch(1700000000);
    const QDateTime later = then.addDays(30);
    // the user's folder, seeded a while ago
    writeWithTime(u + "lang.ini", "[ENG]\nold=1\n", then);
    // The user's edit is newer than the shipped file, so it stays.
    writeWithTime(u + "ENGabout.txt", "edited by the user", later.addDays(1));
    writeWithTime(u + "velantrix.ini", "[Settings]\nMyLang=HUN\n", then);
    // the update ships newer files
    writeWithTime(s + "lang.ini", "[ENG]\nnew=1\n", later);
    writeWithTime(s + "ENGabout.txt", "shipped about", later);
    writeWithTime(s + "velantrix.ini", "[Settings]\n", later);
    writeWithTime(s + "HUNabout.txt", "new file", later);
    EXPECT_TRUE(writeProgram(s + "helper", "#!/bin/sh\nexit 0\n"));

    // An empty list means no failures. The executable helper is not seeded.
    EXPECT_EQ(Paths::seedShippedFiles(s, u), QStringList());
    EXPECT_EQ(fileBytes(u + "lang.ini"), "[ENG]\nnew=1\n");
    EXPECT_EQ(QFileInfo(u + "lang.ini").lastModified(), later);
    EXPECT_EQ(fileBytes(u + "ENGabout.txt"), "edited by the user");
    EXPECT_EQ(fileBytes(u + "velantrix.ini"), "[Settings]\nMyLang=HUN\n");
    EXPECT_EQ(fileBytes(u + "HUNabout.txt"), "new file");
    EXPECT_FALSE(QFile::exists(u + "helper"));

    // Nothing newer: a second start changes nothing.
    writeWithTime(u + "lang.ini", "[ENG]\nmine=1\n", later);
    Paths::seedShippedFiles(s, u);
    EXPECT_EQ(fileBytes(u + "lang.ini"), "[ENG]\nmine=1\n");
}

// A disk that fills while a newer shipped file replaces its copy: the copy
// stays as it was, no temporary file is left, and the failure comes back.
TEST(Paths, SeedingOnAFullDiskKeepsTheEarlierCopy)
{
    // privateMountDir is non-empty only inside the rerun, where the user folder is the small
    // mount.
    if (!privateMountDir().isEmpty()) {
        QTemporaryDir shipped;
        const QString s = shipped.path() + '/', u = privateMountDir() + '/';
        const QDateTime then = QDateTime::fromSecsSinceEpoch(1700000000);
        const QByteArray earlier = "[ENG]\nold=1\n" + QByteArray(8 * 1024, ';') + "\n";
        writeWithTime(u + "lang.ini", earlier, then);
        // Of 64 KiB, the 8 KiB copy and the 44 KiB filler leave less than the 20 KiB the newer
        // file needs.
        writeWithTime(u + "filler", QByteArray(44 * 1024, 'f'), then);
        writeWithTime(s + "lang.ini", "[ENG]\nnew=1\n" + QByteArray(20 * 1024, ';') + "\n", then.addDays(30));
        const QStringList failures = Paths::seedShippedFiles(s, u);
        EXPECT_EQ(failures, QStringList{"Unable to write to " + u + "lang.ini: No space left on device"});
        EXPECT_EQ(fileBytes(u + "lang.ini"), earlier);
        // Hidden is included so a leftover temporary dot-file would show.
        EXPECT_EQ(QDir(u).entryList(QDir::Files | QDir::Hidden), QStringList({"filler", "lang.ini"}));
        return;
    }
    QTemporaryDir dir;
    // The test passes only when the rerun in a 64 KiB mount exits with 0.
    EXPECT_EQ(rerunInPrivateMount(dir.path(), "size=64k", "Paths.SeedingOnAFullDiskKeepsTheEarlierCopy"), 0);
}

TEST(DisplayPlatform, XWaylandWhenAnXDisplayIsThere)
{
    // With an X display, an empty request or any request starting with wayland gives xcb. Other
    // requests are kept. Without X, nothing is forced.
    struct Case { const char *asked, *display, *wayland, *chosen; };
    const Case cases[] = {
        {"", ":0", "wayland-0", "xcb"},         // Wayland desktop with XWayland
        {"", ":0", "", "xcb"},                  // X desktop
        {"", "", "wayland-0", ""},              // no X: Qt's choice, dummy player outputs
        {"", "", "", ""},
        {"wayland", ":0", "wayland-0", "xcb"},  // asked for Wayland: the players need X
        {"wayland-egl", ":1", "wayland-1", "xcb"},
        {"wayland;xcb", ":0", "wayland-0", "xcb"},
        {"wayland", "", "wayland-0", "wayland"},
        {"offscreen", ":0", "wayland-0", "offscreen"},
        {"xcb", ":0", "", "xcb"},
        {"vnc", ":0", "", "vnc"},
        {"xcb;wayland", "", "wayland-0", "xcb;wayland"},
    };
    for (const Case &c : cases) {
        QProcessEnvironment env;
        // An empty string in the table means the variable stays unset.
        if (*c.asked)
            env.insert("QT_QPA_PLATFORM", c.asked);
        if (*c.display)
            env.insert("DISPLAY", c.display);
        if (*c.wayland)
            env.insert("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(DisplayPlatform::choose(env), QString::fromLatin1(c.chosen))
            << c.asked << " | " << c.display << " | " << c.wayland;
    }
}

TEST(DisplayPlatform, ChoiceIsMadeForTheApplicationAndUndoneForChildren)
{
    const QByteArray display = qgetenv("DISPLAY"), platform = qgetenv("QT_QPA_PLATFORM");
    const bool platformSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    qputenv("DISPLAY", ":7");
    qputenv("QT_QPA_PLATFORM", "wayland");
    {
        // Building a Choice changes QT_QPA_PLATFORM for this process. restore sets the earlier
        // value back, or unsets it when there was none.
        DisplayPlatform::Choice choice;
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");
        choice.restore();
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "wayland");
    }
    qunsetenv("QT_QPA_PLATFORM");
    {
        DisplayPlatform::Choice choice;
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");
        choice.restore();
        EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    }
    // The test's own DISPLAY and QT_QPA_PLATFORM are put back.
    if (display.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    if (platformSet)
        qputenv("QT_QPA_PLATFORM", platform);
}
