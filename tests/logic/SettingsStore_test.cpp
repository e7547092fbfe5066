/*
 * Checks SettingsStore and LangStore against ini files in a temporary program folder. Each read
 * goes to the file as it is then, so writes from another store and edits by hand show at once, a
 * missing key gives its default, and reading never creates the file. Writes report their failures
 * through a handler and keep the earlier file. LangStore looks texts up by language section and
 * key and gives "0" when either is missing, and isSafeCode decides which language codes may go
 * into names. The full-disk test reruns itself inside a small private mount.
 */
#include "core/LangStore.h"
#include "core/SettingsStore.h"
#include "support/LogicSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One key and the text ReadSetting must give while the file lacks it.
struct DefaultCase
{
    const char *key;
    const char *expected;
};

class SettingsDefaults : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(SettingsDefaults, MissingKeyGivesItsDefault)
{
    TempProgramDir dir;
    SettingsStore s(dir.path());
    // Checked twice: first with no file at all, then with a file whose section holds only another
    // key.
    EXPECT_EQ(s.ReadSetting(GetParam().key), GetParam().expected) << GetParam().key;
    dir.writeFile("velantrix.ini", "[Settings]\nOther=1\n");
    EXPECT_EQ(s.ReadSetting(GetParam().key), GetParam().expected) << GetParam().key;
}

// Only the exact spellings of the Checked and ItemIndex keys default to "0". Lowercase spellings
// and the other keys read empty, so the default depends on the case of the key.
INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsDefaults,
    ::testing::Values(DefaultCase{"EditorCheckBoxSendList->Checked", "0"},
                      DefaultCase{"ChBKeplopas->Checked", "0"}, DefaultCase{"CbSampler->ItemIndex", "0"},
                      DefaultCase{"TrackBar1->Position", ""}, DefaultCase{"EditCamDir->Text", ""},
                      DefaultCase{"StartCounter", ""}, DefaultCase{"MyLang", ""},
                      DefaultCase{"CbSampler->itemindex", ""}, DefaultCase{"x->checked", ""}));

TEST(SettingsStore, ReadNeverCreatesTheFile)
{
    TempProgramDir dir;
    SettingsStore s(dir.path());
    s.ReadSetting("MyLang");
    EXPECT_FALSE(QFile::exists(dir.file("velantrix.ini")));
}

TEST(SettingsStore, EveryReadSeesTheLastWriteAndHandEdits)
{
    TempProgramDir dir;
    // Two stores on one folder: each sees what the other wrote, so neither works from a cached
    // copy.
    SettingsStore s(dir.path()), other(dir.path());
    s.WriteSetting("CbSampler->ItemIndex", "4");
    EXPECT_EQ(other.ReadSetting("CbSampler->ItemIndex"), "4");
    other.WriteSetting("CbSampler->ItemIndex", "  6  ");
    // The value written with spaces around it reads back trimmed.
    EXPECT_EQ(s.ReadSetting("CbSampler->ItemIndex"), "6");
    dir.writeFile("velantrix.ini", "[Settings]\nCbSampler->ItemIndex=2\n");
    EXPECT_EQ(s.ReadSetting("CbSampler->ItemIndex"), "2");
}

// A starting file, the counter takeStartCounter returns, and the value it leaves stored.
struct CounterCase
{
    QByteArray file; // empty: no file
    int expected;
    const char *stored;
};

class StartCounter : public ::testing::TestWithParam<CounterCase> {};

TEST_P(StartCounter, IsStoredAlreadyRaised)
{
    TempProgramDir dir;
    if (!GetParam().file.isEmpty())
        dir.writeFile("velantrix.ini", GetParam().file);
    SettingsStore s(dir.path());
    EXPECT_EQ(s.takeStartCounter(), GetParam().expected);
    EXPECT_EQ(s.ReadSetting("StartCounter"), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StartCounter,
    ::testing::Values(CounterCase{"", 0, "1"}, CounterCase{"[Settings]\nStartCounter=\n", 0, "1"},
                      CounterCase{"[Settings]\nStartCounter=3\n", 3, "4"},
                      CounterCase{"[Settings]\nStartCounter= 41 \n", 41, "42"},
                      CounterCase{"[Settings]\nStartCounter=abc\n", 0, "1"},
                      CounterCase{"[Settings]\nStartCounter=-5\n", 0, "1"},
                      CounterCase{"[Settings]\nStartCounter=2147483647\n", 2147483647, "2147483647"},
                      CounterCase{"[Settings]\nStartCounter=99999999999\n", 0, "1"}));

TEST(SettingsStore, FailedWriteIsReportedOnceAndTheProgramGoesOn)
{
    TempProgramDir dir;
    QStringList failed;
    // A folder under the settings file's name makes every write fail.
    QDir(dir.path()).mkdir("velantrix.ini");
    SettingsStore s(dir.path());
    QString why;
    s.setWriteFailedHandler([&](const QString &path, const QString &reason) {
        failed << path;
        why = reason;
    });
    s.WriteSetting("StartCounter", "1");
    s.WriteSetting("MyLang", "HUN");
    // Two failed writes, one report.
    EXPECT_EQ(failed, QStringList({dir.file("velantrix.ini")}));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(s.ReadSetting("MyLang"), "");
}

TEST(SettingsStore, JunkFileIsKeptAndReadsAsDefaults)
{
    TempProgramDir dir;
    int failures = 0;
    // The length is given because the bytes start with a NUL: 3 leading bytes, 11 for the section
    // line and 15 for the counter line make 29.
    const QByteArray junk("\x00\xff\xfe[Settings]\nStartCounter=7\n", 29);
    dir.writeFile("velantrix.ini", junk);
    SettingsStore s(dir.path());
    s.setWriteFailedHandler([&](const QString &, const QString &) { ++failures; });
    // The bytes before the section hide the counter, so it reads as 0. Storing the raised counter
    // fails once and leaves the file as it was.
    EXPECT_EQ(s.takeStartCounter(), 0);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(fileBytes(dir.file("velantrix.ini")), junk);
}

TEST(LangStore, MissingFileSectionOrKeyGivesZero)
{
    TempProgramDir dir;
    LangStore l(dir.path());
    // With no lang file yet, the missing-text marker "0" comes back.
    EXPECT_EQ(l.LangText("ENG", "Konvertal->Caption"), "0");
    dir.writeFile("lang.ini", "[ENG]\nKonvertal->Caption= Convert \n[HUN]\nx=y\n");
    // Values are trimmed, and language and key match regardless of case.
    EXPECT_EQ(l.LangText("ENG", "Konvertal->Caption"), "Convert");
    EXPECT_EQ(l.LangText("eng", "konvertal->caption"), "Convert");
    // RO has no section and HUN lacks the key; both give "0".
    EXPECT_EQ(l.LangText("RO", "Konvertal->Caption"), "0");
    EXPECT_EQ(l.LangText("HUN", "Konvertal->Caption"), "0");
    EXPECT_FALSE(QFile::exists(dir.file("velantrix.ini")));
}

TEST(LangStore, ShippedFileHasEveryKeyInEveryLanguage)
{
    // Reads the lang file shipped in the source tree's data folder.
    LangStore l(QStringLiteral(ZVC_SOURCE_DIR "/data"));
    const QStringList keys = {
        "TabSheet2->Caption", "Konvertal->Caption", "ToolButton1->Caption", "ToolButton2->Caption",
        "ToolButton6->Caption", "ToolButton3->Caption", "ToolButton4->Caption", "ToolButton5->Caption",
        "Button5->Caption", "Button6->Caption", "GroupBox1->Caption", "GroupBox2->Caption",
        "GroupBox3->Caption", "GroupBox4->Caption", "Label1->Caption", "Label2->Caption",
        "Label3->Caption", "Label4->Caption", "Label5->Caption", "Label8->Caption", "Label9->Caption",
        "Label10->Caption", "RendszerBeallitasok->Caption", "TabSheet1->Caption",
        "RbKonvertaltMappa->Caption", "Logo->Caption", "RbKonvertaltMappa->Items->Strings[0]",
        "RbKonvertaltMappa->Items->Strings[1]", "Logo->Items->Strings[0]", "Logo->Items->Strings[1]",
        "ChBKeplopas->Caption", "LbExpert1->Caption", "ChEnabledExpertMode->Caption",
        "LbOutputFormat->Caption", "onlyaudio", "GroupBoxCutVideo->Caption", "ToolButton7->Caption",
        "FrKezelorekordF->BtDelRecord->Caption", "FrKezelorekordF->BtKonvertal->Caption",
        "FrKezelorekordF->BtOsszehasonlit->Caption",
        "FrKezelorekordF->ListView1->Columns->Items[1]->Caption",
        "FrKezelorekordF->ListView1->Columns->Items[2]->Caption",
        "FrKezelorekordF->ListView1->Columns->Items[3]->Caption", "BetoltottElemekSzama",
        "VarakozoElemekSzama", "FeldolgozasAlatt", "VideoKodekNemLettKivalasztva",
        "LogoKepMereteNagyobb", "HaKesobbModositaniSzeretneAKepet", "logohelp", "VideoCutHelpString",
        "UjVerzioErhetoEl", "LetoltsukAzUjVezion", "AJelenlegiALegfrissebb", "NetError", "KimenetiMappaUres",
        "KimenetiKiterjesztesHibas"};
    for (const char *code : {"ENG", "HUN", "RO"})
        for (const QString &key : keys) {
            const QString text = l.LangText(code, key);
            // Either "0" or an empty text would mean a key missing from that language.
            EXPECT_FALSE(text == "0" || text.isEmpty()) << code << " " << key.toStdString();
        }
    // The Hungarian text must come back decoded from UTF-8.
    EXPECT_EQ(l.LangText("HUN", "Konvertal->Caption"), QString::fromUtf8("Konvertálás"));
}

struct CodeCase
{
    const char *code;
    bool safe;
};

class SafeCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(SafeCode, OnlyShortWordCodesGoIntoNames)
{
    EXPECT_EQ(LangStore::isSafeCode(GetParam().code), GetParam().safe) << GetParam().code;
}

// Codes of up to 16 letters, digits and underscores pass. 17 characters, an empty code, and any
// slash, dot, space, ampersand, equals sign or accented letter fail.
INSTANTIATE_TEST_SUITE_P(Codes, SafeCode,
                         ::testing::Values(CodeCase{"ENG", true}, CodeCase{"RO", true},
                                           CodeCase{"my_lang_2", true}, CodeCase{"ABCDEFGHIJKLMNOP", true},
                                           CodeCase{"ABCDEFGHIJKLMNOPQ", false}, CodeCase{"", false},
                                           CodeCase{"../x", false}, CodeCase{"a b", false},
                                           CodeCase{"HUN&x=1", false}, CodeCase{"É", false}));

} // namespace

// A disk that fills while the settings are saved: the earlier file stays byte
// for byte (its start counter, language and folders are not lost) and the
// failure with its reason reaches the handler.
TEST(SettingsStore, AFullDiskKeepsTheEarlierSettings)
{
    // Set only in the rerun inside the private mount; outside it, the test reruns itself there and
    // expects exit 0.
    if (!privateMountDir().isEmpty()) {
        const QString dir = privateMountDir();
        // earlier holds the settings file's bytes as they stood before this store touches it.
        const QByteArray earlier = settingsOnAFullDisk(dir);
        ASSERT_FALSE(earlier.isEmpty());

        SettingsStore s(dir);
        QStringList failed;
        s.setWriteFailedHandler([&](const QString &path, const QString &reason) {
            failed << path + ": " + reason;
        });
        // The earlier file's counter of 5 is still returned even though storing the raised value
        // fails.
        EXPECT_EQ(s.takeStartCounter(), 5);
        // One report, joined here as the path and the system reason.
        EXPECT_EQ(failed, QStringList{dir + "/velantrix.ini: No space left on device"});
        EXPECT_EQ(fileBytes(dir + "/velantrix.ini"), earlier);
        EXPECT_EQ(s.ReadSetting("MyLang"), "HUN");
        // Hidden files are listed too, so a temporary file left by the failed save would show
        // here.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList({"filler", "velantrix.ini"}));
        return;
    }
    QTemporaryDir dir;
    // size=64k keeps the mount small enough to fill.
    EXPECT_EQ(rerunInPrivateMount(dir.path(), "size=64k", "SettingsStore.AFullDiskKeepsTheEarlierSettings"), 0);
}
