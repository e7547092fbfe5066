// Settings and language files too large to be what the program wrote, and a
// settings file on a disk that is full.
#include "app/TFrmVelantrix_f.h"
#include "common/IniFile.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

QByteArray digestOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

// A valid INI text padded with a comment line to one byte over the limit.
QByteArray oversized(const QByteArray &text)
{
    return text + QByteArray(IniFile::kMaxFileSize - text.size(), ';') + '\n';
}

} // namespace

TEST(StoreLimits, OversizedSettingsFileGivesDefaultsOneMessageAndStaysAsItIs)
{
    TempProgramDir dir(true);
    dir.writeFile("velantrix.ini", oversized("[Settings]\nMyLang=HUN\nStartCounter=7\nTeMyVideoDir->Text=/x\n"));
    const QByteArray before = digestOf(dir.file("velantrix.ini"));
    ScriptedDialogs dialogs;
    {
        TFrmVelantrix_f w;
        EXPECT_EQ(w.Host.LangCode, "ENG");
        EXPECT_EQ(w.Host.StartCounter, 0);
        EXPECT_TRUE(w.TeMyVideoDir->text().isEmpty());
        EXPECT_EQ(w.EditStartCut->text(), "0");
        w.HUNClick(); // more writes: still one message
        w.TeMyVideoDir->setText("/y");
    }
    EXPECT_EQ(dialogs.messages, QStringList{"Unable to write to " + dir.file("velantrix.ini")});
    EXPECT_EQ(digestOf(dir.file("velantrix.ini")), before);
}

TEST(StoreLimits, OversizedLanguageFileGivesTheMissingText)
{
    TempProgramDir dir(true);
    QFile shipped(dir.file("lang.ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray texts = shipped.readAll();
    shipped.close();
    dir.writeFile("lang.ini", oversized(texts));
    const QByteArray before = digestOf(dir.file("lang.ini"));
    ScriptedDialogs dialogs;
    TFrmVelantrix_f w;
    EXPECT_EQ(w.Konvertal->text(), "0");
    EXPECT_EQ(w.LangText("KimenetiMappaUres"), "0");
    EXPECT_EQ(digestOf(dir.file("lang.ini")), before);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The disk of the program folder fills while the start counter is saved:
// velantrix.ini keeps its counter, language and folder byte for byte, the
// window says "Unable to write to" it once, and the program goes on with the
// stored settings.
TEST(StoreLimits, AFullDiskKeepsTheSettingsAndSaysSo)
{
    if (!privateMountDir().isEmpty()) {
        const QString dir = Paths::withSlash(privateMountDir());
        Paths::setProgramDir(dir);
        const QByteArray earlier = settingsOnAFullDisk(dir);
        ASSERT_FALSE(earlier.isEmpty());
        ScriptedDialogs dialogs;
        {
            TFrmVelantrix_f w;
            EXPECT_EQ(w.Host.StartCounter, 5);
            EXPECT_EQ(w.Host.LangCode, "HUN");
            EXPECT_EQ(w.TeMyVideoDir->text(), "/home/me/videos");
            w.ENGClick(); // another failing write asks nothing more
        }
        EXPECT_EQ(dialogs.messages, QStringList{"Unable to write to " + dir + "velantrix.ini"});
        QFile after(dir + "velantrix.ini");
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), earlier);
        return;
    }
    QTemporaryDir dir;
    EXPECT_EQ(rerunInPrivateMount(dir.path(), "size=64k", "StoreLimits.AFullDiskKeepsTheSettingsAndSaysSo"), 0);
}
