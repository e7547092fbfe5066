// A stored text longer than a line edit's default length limit comes back
// whole through the binding table, and its change handler stores it whole.
#include "common/IniFile.h"
#include "common/SettingsBinding.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLineEdit>

TEST(LongTextRestore, TheTableShowsTheWholeTextAndStoresItUnchanged)
{
    TempProgramDir dir;
    const QString path = dir.file("s.ini");
    const QString longText = "-y -i <input_file> " + QString(100000, 'x') + " <output_file>";
    const QByteArray content = "[Settings]\nA->Text=" + longText.toUtf8() + "\n";
    dir.writeFile("s.ini", content);
    auto read = [&](const QString &key) { return IniFile::read(path, "Settings", key, QString()); };
    auto write = [&](const QString &key, const QString &value) { IniFile::write(path, "Settings", key, value); };

    QLineEdit a;
    ASSERT_LT(a.maxLength(), longText.size());
    // the binding table: its own store connections run as the restore sets the text
    const QList<SettingBinding> table{{"A->Text", &a, SettingBinding::Text}};
    storeBindings(&a, write, table);
    restoreBindings(read, table);
    EXPECT_EQ(a.text(), longText);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == content);
    // a short text keeps the default limit
    QLineEdit c;
    restoreLineEditText(&c, "short");
    EXPECT_EQ(c.maxLength(), 32767);
}
