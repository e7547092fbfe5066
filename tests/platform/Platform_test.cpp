#include "platform/Paths.h"
#include "platform/ToolLookup.h"
#include "support/TestSupport.h"

#include <QFile>

namespace {

void makeProgram(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Sets PATH for one test and puts the old one back.
struct PathGuard
{
    QByteArray old = qgetenv("PATH");
    explicit PathGuard(const QByteArray &path) { qputenv("PATH", path); }
    ~PathGuard() { qputenv("PATH", old); }
};

TEST(Paths, WithSlashGivesExactlyOneTrailingSlash)
{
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
    makeProgram(cwd.path() + "/zvc-tool");
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    {
        PathGuard path(":.:zvc-relative:" + bin.path().toUtf8());
        EXPECT_EQ(findTool("zvc-tool"), "") << "the current folder is never searched";
        makeProgram(bin.path() + "/zvc-tool");
        EXPECT_EQ(findTool("zvc-tool"), bin.path() + "/zvc-tool");
        makeProgram(dir.file("zvc-tool"));
        EXPECT_EQ(findTool("zvc-tool"), dir.file("zvc-tool"));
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
    f.close();
    EXPECT_EQ(findTool("zvc-data"), "");
}

} // namespace
