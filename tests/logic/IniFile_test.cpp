/*
 * Pins down how IniFile reads and writes profile-style INI files in temporary program folders. A
 * table of cases fixes the parsing rules for read. The write tests require that a key is changed
 * in place and that every other line, the byte order mark and the line ends are kept. Further
 * tests cover the edges: a missing file gives the fallback and is not created, a value cannot add
 * lines, writing a value already stored leaves the file and its time alone, and a file that is too
 * big, a folder, junk or unreadable is never replaced.
 */
#include "common/IniFile.h"
#include "support/LogicSupport.h"

#include <QFile>
#include <unistd.h>

namespace {

// Every case passes "dflt" as the fallback, so an expected "dflt" means the key was not found.
struct ReadCase
{
    const char *name;
    QByteArray content;
    const char *section;
    const char *key;
    const char *expected; // fallback is "dflt"
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FollowsTheProfileRules)
{
    const ReadCase &c = GetParam();
    TempProgramDir dir;
    dir.writeFile("t.ini", c.content);
    // The expectation is decoded from UTF-8 so that the byte order mark case compares the accented
    // text and not raw bytes.
    EXPECT_EQ(IniFile::read(dir.file("t.ini"), c.section, c.key, "dflt"), QString::fromUtf8(c.expected))
        << c.name;
}

// Test names come from the index because the case names contain spaces. The junk case has an
// explicit length of 11 because it contains a NUL, and it reads as the fallback even though "[S]"
// and "k=1" are present.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniRead,
    ::testing::Values(
        ReadCase{"plain", "[Settings]\nk=v\n", "Settings", "k", "v"},
        ReadCase{"section and key ignore case", "[settings]\nCbSampler->ItemIndex=3\n", "SETTINGS",
                 "cbsampler->itemindex", "3"},
        ReadCase{"blanks around the value dropped", "[S]\nk =   two words  \n", "S", "k", "two words"},
        ReadCase{"double quotes removed", "[S]\nk=\" padded \"\n", "S", "k", " padded "},
        ReadCase{"single quotes removed", "[S]\nk='x'\n", "S", "k", "x"},
        ReadCase{"only one pair removed", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
        ReadCase{"unmatched quotes stay", "[S]\nk=\"x'\n", "S", "k", "\"x'"},
        ReadCase{"empty value is not missing", "[S]\nk=\n", "S", "k", ""},
        ReadCase{"UTF-8 byte order mark", "\xEF\xBB\xBF[S]\nk=\xC3\xA1rv\xC3\xADz\n", "S", "k",
                 "\xC3\xA1rv\xC3\xADz"},
        ReadCase{"CRLF line ends", "[S]\r\nk=v\r\nj=w\r\n", "S", "j", "w"},
        ReadCase{"missing key", "[S]\nk=v\n", "S", "other", "dflt"},
        ReadCase{"missing section", "[S]\nk=v\n", "T", "k", "dflt"},
        ReadCase{"key of another section", "[A]\nk=1\n[B]\nj=2\n", "B", "k", "dflt"},
        ReadCase{"comment lines", "[S]\n;k=1\n#k=2\nk=3\n", "S", "k", "3"},
        ReadCase{"binary junk", QByteArray("\x00\x01[S]\nk=1\n\xff", 11), "S", "k", "dflt"}),
    [](const auto &info) { return std::to_string(info.index); });

TEST(IniFile, ReadOfMissingFileGivesFallbackAndCreatesNothing)
{
    TempProgramDir dir;
    EXPECT_EQ(IniFile::read(dir.file("none.ini"), "S", "k", "0"), "0");
    // A read never creates the file.
    EXPECT_FALSE(QFile::exists(dir.file("none.ini")));
}

TEST(IniFile, WriteReplacesInPlaceAndKeepsEveryOtherLine)
{
    TempProgramDir dir;
    const QByteArray before = "; kept comment\n"
                              "[Other]\n"
                              "k = other\n"
                              "[settings]\n"
                              "  CbFps->ItemIndex = 2\n"
                              "a line without equals\n"
                              "\n"
                              "Last=1\n"
                              "[Tail]\n"
                              "t=1\n";
    dir.writeFile("t.ini", before);
    // The key matches without regard to case. The line keeps its indent, its key spelling and the
    // blank before '=', and only the text after '=' changes: "  CbFps->ItemIndex = 2" becomes "
    // CbFps->ItemIndex =5".
    ASSERT_TRUE(IniFile::write(dir.file("t.ini"), "Settings", "cbfps->itemindex", "5"));
    // A new key in an existing section goes right before the next header, here "[Tail]".
    ASSERT_TRUE(IniFile::write(dir.file("t.ini"), "Settings", "New->Text", "n"));
    // A missing section is added at the end, after a blank line.
    ASSERT_TRUE(IniFile::write(dir.file("t.ini"), "Fresh", "f", "1"));
    EXPECT_EQ(fileBytes(dir.file("t.ini")), QByteArray("; kept comment\n"
                                                      "[Other]\n"
                                                      "k = other\n"
                                                      "[settings]\n"
                                                      "  CbFps->ItemIndex =5\n"
                                                      "a line without equals\n"
                                                      "\n"
                                                      "Last=1\n"
                                                      "New->Text=n\n"
                                                      "[Tail]\n"
                                                      "t=1\n"
                                                      "\n"
                                                      "[Fresh]\n"
                                                      "f=1\n"));
    EXPECT_EQ(IniFile::read(dir.file("t.ini"), "Settings", "CbFps->ItemIndex", ""), "5");
    EXPECT_EQ(IniFile::read(dir.file("t.ini"), "Other", "k", ""), "other");
}

TEST(IniFile, WriteKeepsByteOrderMarkAndLineEnds)
{
    TempProgramDir dir;
    // The new key line also takes CRLF, following the file's own line ends.
    dir.writeFile("t.ini", "\xEF\xBB\xBF[S]\r\nk=1\r\n");
    ASSERT_TRUE(IniFile::write(dir.file("t.ini"), "S", "k", "2"));
    ASSERT_TRUE(IniFile::write(dir.file("t.ini"), "S", "j", "3"));
    EXPECT_EQ(fileBytes(dir.file("t.ini")), QByteArray("\xEF\xBB\xBF[S]\r\nk=2\r\nj=3\r\n"));
}

TEST(IniFile, WriteCreatesTheFile)
{
    TempProgramDir dir;
    ASSERT_TRUE(IniFile::write(dir.file("new.ini"), "Settings", "StartCounter", "1"));
    // A new file gets no byte order mark and uses LF line ends.
    EXPECT_EQ(fileBytes(dir.file("new.ini")), QByteArray("[Settings]\nStartCounter=1\n"));
}

TEST(IniFile, RepeatedKeyIsReadAndWrittenAsOne)
{
    TempProgramDir dir;
    // "[S]" and "[s]" name the same section, so the write has to reach whichever "k" the read
    // returns.
    dir.writeFile("t.ini", "[S]\nk=1\n[s]\nK=2\n");
    ASSERT_TRUE(IniFile::write(dir.file("t.ini"), "S", "k", "9"));
    EXPECT_EQ(IniFile::read(dir.file("t.ini"), "S", "k", ""), "9");
}

TEST(IniFile, ValueCannotAddLines)
{
    TempProgramDir dir;
    // Each CR, LF and NUL in the value is written as a space: "a\r\n[Settings]" becomes "a
    // [Settings]", so the file holds only the header line and this key line.
    const QString evil = QStringLiteral("a\r\n[Settings]\nStartCounter=99") + QChar(0) + "z";
    ASSERT_TRUE(IniFile::write(dir.file("t.ini"), "Settings", "TeExpertcmd->Text", evil));
    EXPECT_EQ(IniFile::read(dir.file("t.ini"), "Settings", "StartCounter", "none"), "none");
    EXPECT_EQ(IniFile::read(dir.file("t.ini"), "Settings", "TeExpertcmd->Text", ""),
              "a  [Settings] StartCounter=99 z");
    EXPECT_EQ(fileBytes(dir.file("t.ini")).count('\n'), 2);
}

TEST(IniFile, WriteOfTheValueAlreadyStoredChangesNoByte)
{
    TempProgramDir dir;
    // quotes, blanks, CRLF and no final line break: all read as the plain values
    const QByteArray text("[Settings]\r\nA = \"x y\" \r\nB=" + QByteArray(40000, 'b') + "\r\nC=1");
    dir.writeFile("s.ini", text);
    const QDateTime before = QFileInfo(dir.file("s.ini")).lastModified();
    EXPECT_TRUE(IniFile::write(dir.file("s.ini"), "Settings", "A", "x y"));
    EXPECT_TRUE(IniFile::write(dir.file("s.ini"), "settings", "b", QString(40000, 'b')));
    EXPECT_TRUE(IniFile::write(dir.file("s.ini"), "Settings", "C", "1"));
    EXPECT_EQ(fileBytes(dir.file("s.ini")), text);
    // An unchanged modification time shows that the file was not written at all.
    EXPECT_EQ(QFileInfo(dir.file("s.ini")).lastModified(), before);
    // a changed value is written as ever
    EXPECT_TRUE(IniFile::write(dir.file("s.ini"), "Settings", "C", "2"));
    EXPECT_EQ(IniFile::read(dir.file("s.ini"), "Settings", "C", "d"), "2");
    EXPECT_EQ(IniFile::read(dir.file("s.ini"), "Settings", "A", "d"), "x y");
}

TEST(IniFile, FileOverSixteenMebibytesCountsAsUnreadable)
{
    TempProgramDir dir;
    const QByteArray head("[S]\nk=1\n");
    // The total is 8 bytes of head, plus the limit minus 12 semicolons, plus 5 bytes of "\nx=2\n",
    // which is one byte over the limit.
    QByteArray big = head + QByteArray(IniFile::kMaxFileSize - head.size() - 4, ';') + "\nx=2\n";
    ASSERT_EQ(big.size(), IniFile::kMaxFileSize + 1);
    dir.writeFile("big.ini", big);
    EXPECT_EQ(IniFile::read(dir.file("big.ini"), "S", "k", "d"), "d");
    // The write fails and leaves the oversized file exactly as it was.
    EXPECT_FALSE(IniFile::write(dir.file("big.ini"), "S", "k", "2"));
    EXPECT_EQ(QFileInfo(dir.file("big.ini")).size(), big.size());
    EXPECT_EQ(fileBytes(dir.file("big.ini")), big);
    // exactly the limit still reads
    big.chop(1);
    dir.writeFile("limit.ini", big);
    EXPECT_EQ(IniFile::read(dir.file("limit.ini"), "S", "k", "d"), "1");
}

TEST(IniFile, FileThatCannotBeReadIsNeverReplaced)
{
    TempProgramDir dir;
    // a folder in the file's place
    QDir(dir.path()).mkdir("folder.ini");
    EXPECT_EQ(IniFile::read(dir.file("folder.ini"), "S", "k", "d"), "d");
    EXPECT_FALSE(IniFile::write(dir.file("folder.ini"), "S", "k", "v"));
    EXPECT_TRUE(QFileInfo(dir.file("folder.ini")).isDir());
    // binary junk
    const QByteArray junk("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16);
    dir.writeFile("junk.ini", junk);
    EXPECT_FALSE(IniFile::write(dir.file("junk.ini"), "S", "k", "v"));
    EXPECT_EQ(fileBytes(dir.file("junk.ini")), junk);
    // no read right (root reads everything)
    if (geteuid() != 0) {
        dir.writeFile("locked.ini", "[S]\nk=1\n");
        // With only the write right, the read gives the fallback and the write also fails. The
        // read right is restored afterwards so that the contents can be checked.
        QFile::setPermissions(dir.file("locked.ini"), QFileDevice::WriteOwner);
        EXPECT_EQ(IniFile::read(dir.file("locked.ini"), "S", "k", "d"), "d");
        EXPECT_FALSE(IniFile::write(dir.file("locked.ini"), "S", "k", "2"));
        QFile::setPermissions(dir.file("locked.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(fileBytes(dir.file("locked.ini")), QByteArray("[S]\nk=1\n"));
    }
}

} // namespace
