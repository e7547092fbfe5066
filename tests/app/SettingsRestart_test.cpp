// What the start-up restore does to the settings file: it shows every
// stored value whole and stores back nothing it did not change.
#include "app/TFrmVelantrix_f.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLineEdit>

TEST(SettingsRestart, LongTextsComeBackWholeAndTheFileKeepsEveryByte)
{
    TempProgramDir dir(true);
    // Each text runs to tens of thousands of characters, and each must come back whole.
    const QString expert = "-y -i <input_file> " + QString(40000, 'e') + " <output_file>";
    const QString folder = "/videos/" + QString(33000, 'f');
    const QString logo = "/pictures/" + QString(70000, 'l') + ".png";
    // The file is built with CRLF line ends, spaces around one "=" and a quoted value, so the byte
    // compare also checks that this layout survives the rewrite.
    const auto settings = [&](int counter) {
        return "[Settings]\r\nStartCounter=" + QByteArray::number(counter)
               + "\r\nTeExpertcmd->Text=" + expert.toUtf8()
               + "\r\nTeMyVideoDir->Text = \"" + folder.toUtf8() + "\""
               + "\r\nEdLogoPath->Text=" + logo.toUtf8()
               + "\r\nEdExpertExtens->Text=mkv\r\nEditStartCut->Text=5\r\nEditEndCut->Text=30"
                 "\r\nEdKeplopas->Text=7\r\nCheckBoxCutting->Checked=-1\r\nChEnabledExpertMode->Checked=-1"
                 "\r\nRbKonvertaltMappa->ItemIndex=1\r\nMyLang=ENG\r\n";
    };
    dir.writeFile("velantrix.ini", settings(3));
    ScriptedDialogs dialogs;
    // Two starts in a row: each must read the counter as start and leave it at start + 1, with
    // every other line unchanged.
    for (int start = 3; start <= 4; ++start) {
        {
            // The window lives in its own block, so it is gone before the file is read back.
            TFrmVelantrix_f w;
            EXPECT_EQ(w.Host.StartCounter, start);
            EXPECT_EQ(w.TeExpertcmd->text(), expert);
            EXPECT_EQ(w.TeMyVideoDir->text(), folder);
            EXPECT_EQ(w.EdLogoPath->text(), logo);
        }
        // only the start counter moved on
        const QList<QByteArray> got = fileBytes(dir.file("velantrix.ini")).split('\n');
        const QList<QByteArray> want = settings(start + 1).split('\n');
        // Splitting on '\n' keeps each '\r', so the line compare also checks the CRLF ends.
        ASSERT_EQ(got.size(), want.size()) << fileBytes(dir.file("velantrix.ini")).right(400).toStdString();
        for (int i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i] == want[i]) << start << ": " << got[i].left(60).toStdString() << " / "
                                           << got[i].size() << " / " << want[i].size();
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}
