// A chosen logo is copied into a folder of its own, so that no picture can
// replace one of the program's own files, whatever its name.
#include "app/TFrmVelantrix_f.h"
#include "core/ConversionCommands.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// The program's own files in the program folder, each with its content.
QMap<QString, QByteArray> programFiles(const TempProgramDir &dir)
{
    QMap<QString, QByteArray> files;
    for (const char *name : {"velantrix.ini", "lang.ini", "ENGabout.txt", "ZuvoVideoConverter"})
        files[QString::fromUtf8(name)] = fileBytes(dir.file(QString::fromUtf8(name)));
    return files;
}

// The names of the program's own files, each given to a picture.
const QStringList kOwnNames{"velantrix.ini", "lang.ini", "ENGabout.txt", "ZuvoVideoConverter"};

QString pictureNamed(const QTemporaryDir &media, const QString &name)
{
    QImage picture(8, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const QString path = media.filePath(name);
    picture.save(path, "PNG");
    return path;
}

} // namespace

TEST(LogoCopy, PicturesNamedLikeProgramFilesReplaceNone)
{
    TempProgramDir dir(true);
    dir.writeFile("velantrix.ini", "[Settings]\nMyLang=ENG\n");
    dir.writeFile("ZuvoVideoConverter", "\x7f" "ELF program");
    ScriptedDialogs dialogs;
    QTemporaryDir media;
    TFrmVelantrix_f w;
    for (const QString &name : kOwnNames) {
        const auto before = programFiles(dir);
        const QString logo = pictureNamed(media, name);
        dialogs.fileAnswers.push_back({logo});
        w.Button6Click();
        ASSERT_EQ(w.EdLogoPath->text(), logo);
        auto after = programFiles(dir);
        // the settings file holds the new logo path, and nothing else changed
        EXPECT_TRUE(after["velantrix.ini"].contains("EdLogoPath->Text=" + logo.toUtf8())) << name.toStdString();
        after["velantrix.ini"] = before["velantrix.ini"];
        EXPECT_EQ(after, before) << name.toStdString();
        EXPECT_EQ(fileBytes(dir.file("logos/" + name)), fileBytes(logo)) << name.toStdString();
        EXPECT_EQ(logoForEncoder(w.Host.ProgramDir, logo), dir.file("logos/" + name));
    }
}

TEST(LogoCopy, StoredLogoPathNamedLikeTheProgramLeavesItAtStartUp)
{
    TempProgramDir dir(true);
    QTemporaryDir media;
    for (const QString &name : kOwnNames) {
        const QString logo = pictureNamed(media, name);
        dir.writeFile("velantrix.ini", "[Settings]\nEdLogoPath->Text=" + logo.toUtf8() + "\n");
        dir.writeFile("ZuvoVideoConverter", "\x7f" "ELF program");
        const auto before = programFiles(dir);
        {
            ScriptedDialogs dialogs;
            TFrmVelantrix_f w;
            EXPECT_EQ(w.EdLogoPath->text(), logo);
            EXPECT_EQ(fileBytes(dir.file("lang.ini")), before["lang.ini"]) << name.toStdString();
            EXPECT_EQ(fileBytes(dir.file("ZuvoVideoConverter")), before["ZuvoVideoConverter"]) << name.toStdString();
            EXPECT_EQ(fileBytes(dir.file("ENGabout.txt")), before["ENGabout.txt"]) << name.toStdString();
            EXPECT_TRUE(fileBytes(dir.file("velantrix.ini")).startsWith("[Settings]")) << name.toStdString();
        }
        EXPECT_EQ(fileBytes(dir.file("logos/" + name)), fileBytes(logo)) << name.toStdString();
    }
}

TEST(LogoCopy, CopyGoesIntoTheLogoFolder)
{
    EXPECT_EQ(logoFolder("/opt/zvc/"), "/opt/zvc/logos/");
    EXPECT_EQ(logoFolder("/opt/zvc"), "/opt/zvc/logos/");
    EXPECT_EQ(logoCopyPath("/opt/zvc/", "/home/u/velantrix.ini"), "/opt/zvc/logos/velantrix.ini");
    EXPECT_EQ(logoCopyPath("/opt/zvc/", "/home/u/pics/a b.png"), "/opt/zvc/logos/a b.png");
    // no copy yet: the chosen file itself
    EXPECT_EQ(logoForEncoder("/nonexistent/zvc/", "/home/u/a.png"), "/home/u/a.png");
}
