/*
 * Checks the settings object that UserFolders::params() builds. Building it makes the work folder
 * and its tmp folder, with their parents, but not Configs. Each setting is a file under Configs,
 * and GetParam reads it back trimmed. SetOutPutDir stores a folder and then makes Audio,
 * AudioVideo and Video under it. Failures come as DefParamsError, whose text carries the system's
 * own reason.
 */
#include "downloader/DownloaderTestSupport.h"
#include "downloader/TDefParams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(TDefParams, CreationMakesWorkAndThumbnailFoldersWithTheirParents)
{
    UserFolders user; // the data home does not exist yet
    ASSERT_FALSE(QFileInfo::exists(user.data()));
    // Construction alone makes the folders: the checks that follow run straight after it, with no
    // other call.
    auto params = user.params();
    EXPECT_TRUE(QFileInfo(user.work()).isDir());
    EXPECT_TRUE(QFileInfo(user.work() + "tmp").isDir());
    EXPECT_FALSE(QFileInfo::exists(user.work() + "Configs"));
    EXPECT_EQ(params->LocalAppDataPath(), user.work());
    // The default output folder is only a value: it is never made.
    EXPECT_EQ(params->OutPutDir(), user.documents() + "VevoRurArodOzururirad/");
    EXPECT_FALSE(QFileInfo::exists(user.documents()));
}

TEST(TDefParams, SettingsReadBackAsTheyWereStored)
{
    UserFolders user;
    auto params = user.params();
    // A read before any save: empty, and no settings folder is left behind.
    EXPECT_EQ(params->GetParam("EditDestDir"), "");
    EXPECT_FALSE(QFileInfo::exists(user.work() + "Configs"));

    struct Case
    {
        QString stored, read;
        QByteArray file;
    };
    // Each case holds the value saved, what GetParam gives back and the exact bytes of the file.
    // The file holds the value's lines, each ended by CRLF, and \n, \r and \r\n all count as
    // breaks: "one\ntwo\rthree\r\nfour" becomes four lines and so four CRLFs. An empty value makes
    // an empty file. GetParam trims whitespace at both ends, so "\r\n\tvalue\t\r\n" reads back as
    // "value".
    const QList<Case> cases = {
        {"-1", "-1", "-1\r\n"},
        {"0", "0", "0\r\n"},
        {"  /media/Zenék  \n", "/media/Zenék", "  /media/Zenék  \r\n"},
        {"\r\n\tvalue\t\r\n", "value", "\r\n\tvalue\t\r\n"},
        {"one\ntwo\rthree\r\nfour", "one\r\ntwo\r\nthree\r\nfour", "one\r\ntwo\r\nthree\r\nfour\r\n"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        // The same key is saved over in each round, so each file check sees only that round's
        // value.
        params->SaveParam("cbDlnaStarOnBoot", c.stored);
        EXPECT_EQ(params->GetParam("cbDlnaStarOnBoot"), c.read) << c.stored.toStdString();
        QFile f(user.work() + "Configs/cbDlnaStarOnBoot");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.file) << c.stored.toStdString();
    }
    // Another object sees what was written: nothing is cached.
    params->SaveParam("ComboBoxConvertType", "3");
    EXPECT_EQ(user.params()->GetParam("ComboBoxConvertType"), "3");
}

TEST(TDefParams, OutputFolderLayout)
{
    UserFolders user;
    auto params = user.params();
    const QString media = user.dir.path() + "/Media";
    ASSERT_TRUE(QDir().mkdir(media));

    // The stored folder is trimmed first, so the blanks and the tab around it are gone from
    // OutPutDir.
    params->SetOutPutDir("  " + media + " \t");
    EXPECT_EQ(params->OutPutDir(), media);
    // Each sub-folder is the output folder, one '/', the name and a trailing '/'.
    EXPECT_EQ(params->OutPutAudioDir(), media + "/Audio/");
    EXPECT_EQ(params->OutPutAudioVideoDir(), media + "/AudioVideo/");
    EXPECT_EQ(params->OutPutVideoDir(), media + "/Video/");
    for (const char *sub : {"Audio", "AudioVideo", "Video"})
        EXPECT_TRUE(QFileInfo(media + "/" + sub).isDir()) << sub;
    params->SetOutPutDir(media); // again: the folders are there already
    EXPECT_EQ(params->OutPutAudioDir(), media + "/Audio/");

    // The work folder (ending in '/') as output: one separator before AudioVideo.
    params->SetOutPutDir(params->LocalAppDataPath());
    EXPECT_EQ(params->OutPutAudioVideoDir(), user.work() + "AudioVideo/");
    EXPECT_TRUE(QFileInfo(user.work() + "AudioVideo").isDir());
}

TEST(TDefParams, AMissingOutputFolderFailsAtItsFirstSubFolderAndMakesNothing)
{
    UserFolders user;
    auto params = user.params();
    const QString missing = user.dir.path() + "/gone";
    try {
        params->SetOutPutDir(missing);
        FAIL() << "no error";
    } catch (const DefParamsError &e) {
        const QString what = QString::fromUtf8(e.what());
        EXPECT_TRUE(what.contains(missing + "/Audio/")) << e.what();
        EXPECT_TRUE(what.contains("No such file or directory")) << e.what();
    }
    // The first sub-folder already fails, so not even the output folder itself is made.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(params->OutPutDir(), missing); // already stored
    // The object stays usable.
    EXPECT_EQ(params->GetParam("EditDestDir"), "");
}

TEST(TDefParams, ARelativeOrEmptyOutputFolderIsRefused)
{
    UserFolders user;
    auto params = user.params();
    // An empty or blank value would put the sub-folders at the root, as "/Audio", and a relative
    // one would put them under the current folder; each of the three throws instead.
    for (const QString &bad : {QString(), QString("  "), QString("Media")}) {
        EXPECT_THROW(params->SetOutPutDir(bad), DefParamsError) << bad.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists("/Audio"));
}

TEST(TDefParams, FoldersThatCannotBeMadeThrowWithTheSystemsText)
{
    UserFolders user;
    // A file where the data home should be.
    QFile blocker(user.dir.path() + "/data");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        user.params();
        FAIL() << "no error";
    } catch (const DefParamsError &e) {
        // Which of the two texts appears depends on how the system reports making a folder beneath
        // a plain file.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Not a directory")
                    || QString::fromUtf8(e.what()).contains("File exists"))
            << e.what();
    }
}
