/*
 * Checks the camera tool's helper functions. These build the stream-output option for each
 * recording mode and the capture source options, and check the bitrate, address, port and
 * storage-folder inputs. They also make the recording base names and read the video and audio
 * device lists from sysfs-like and proc-like files. Expected chains come from the three template
 * strings by plain substitution, so each table row compares the function's result with the
 * template text, TAB for TAB. Tests that touch files build them in a QTemporaryDir.
 */
#include "common/OutputFiles.h"
#include "platform/CaptureDevices.h"
#include "support/LogicSupport.h"
#include "tools/CameraCommands.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace CameraCommands;

namespace {

// The chains as they stand, TABs included; B base name, V bitrate, N network part.
const char *const kChainMode0 =
    ":sout=#duplicate{\t\t\tdst=display,\t\t\tdst='transcode{vcodec=mp2v,fps=25,vb=V,scale=1,"
    "acodec=mpga,ab=128,channels=2,samplerate=44100}:duplicate{dst=standard{access=file,dst=B.mpg}N'}";
// Differs from mode 0 only in the mp4v video codec and the .avi file name.
const char *const kChainMode1 =
    ":sout=#duplicate{\t\t\tdst=display,\t\t\tdst='transcode{vcodec=mp4v,fps=25,vb=V,scale=1,"
    "acodec=mpga,ab=128,channels=2,samplerate=44100}:duplicate{dst=standard{access=file,dst=B.avi}N'}";
// Mode 2 has h264 at 29 fps with x264 options and an mp4 muxer, yet still an .avi name, and one
// TAB then a blank before the second dst.
const char *const kChainMode2 =
    ":sout=#duplicate{\t\t\tdst=display,\t\t dst='transcode{vcodec=h264,fps=29,vb=V,venc=x264{"
    "vbv-maxrate=12000, vbv-bufsize=4000, bpyramid=none, weightp=0},scale=1,acodec=mp4a,ab=128,"
    "channels=2,samplerate=44100}:duplicate{dst=standard{access=file,mux=mp4,dst=B.avi}N'}";

// Fills the placeholders by plain replacement; mode must be 0, 1 or 2. Example: mode 0, v "2000",
// b "/rec/x", n "" gives "vb=2000" and "dst=/rec/x.mpg}'}". Only the file stage holds "dst=B.", so
// "dst=display" is untouched.
QString expectedChain(int mode, const QString &v, const QString &b, const QString &n)
{
    const char *chains[] = {kChainMode0, kChainMode1, kChainMode2};
    QString s = QString::fromUtf8(chains[mode]);
    s.replace(QStringLiteral("vb=V"), QStringLiteral("vb=") + v);
    s.replace(QStringLiteral("dst=B."), QStringLiteral("dst=") + b + QLatin1Char('.'));
    // The network part goes after the file stage's closing brace, inside the inner duplicate and
    // before the closing quote.
    s.replace(QStringLiteral("}N'}"), QLatin1Char('}') + n + QStringLiteral("'}"));
    return s;
}

// One table row: a recording mode and whether the network stream is added.
struct ChainCase
{
    int mode;
    bool network; // "Record+Network Stream" rather than "Record"
};

class ChainTable : public ::testing::TestWithParam<ChainCase>
{
};

} // namespace

// The base name holds blanks, colons-free hyphens and "AM UTC", so the chain must carry it through
// unchanged.
TEST_P(ChainTable, ModeAndButtonGiveTheChainAsWritten)
{
    const ChainCase c = GetParam();
    // Without the network button the network part is empty; with it, it is an rtp stage with a ts
    // muxer, the address and the port.
    const QString n = networkPart(c.network, QStringLiteral("10.0.0.2"), QStringLiteral("5004"));
    EXPECT_EQ(n, c.network ? QStringLiteral(",dst=rtp{mux=ts,dst=10.0.0.2,port=5004}") : QString());
    const QString base = QStringLiteral("/rec/2026-01-02-03-04-05-3-04-05 AM UTC");
    EXPECT_EQ(streamOutputOption(c.mode, QStringLiteral("2000"), base, n),
              expectedChain(c.mode, QStringLiteral("2000"), base, n));
}

// Every mode, each with and without the network stream: six rows.
INSTANTIATE_TEST_SUITE_P(Camera, ChainTable,
                         ::testing::Values(ChainCase{0, false}, ChainCase{0, true}, ChainCase{1, false},
                                           ChainCase{1, true}, ChainCase{2, false}, ChainCase{2, true}));

// There must be exactly one colon between the transcode stage's closing brace and the file stage,
// not two.
TEST(CameraCommands, Mode2HasOneColonBeforeTheFileStage)
{
    const QString chain = streamOutputOption(H264, QStringLiteral("1000"), QStringLiteral("/x/b"), {});
    EXPECT_FALSE(chain.contains(QStringLiteral("::")));
    EXPECT_TRUE(chain.contains(QStringLiteral("}:duplicate{dst=standard{access=file,mux=mp4,")));
}

// Modes outside 0 to 2 give no output option and no extension; modes 1 and 2 both record to .avi.
TEST(CameraCommands, UnknownModeAddsNoOutput)
{
    EXPECT_TRUE(streamOutputOption(3, QStringLiteral("2000"), QStringLiteral("/b"), {}).isEmpty());
    EXPECT_TRUE(streamOutputOption(-1, QStringLiteral("2000"), QStringLiteral("/b"), {}).isEmpty());
    EXPECT_EQ(recordingExtension(0), QStringLiteral(".mpg"));
    EXPECT_EQ(recordingExtension(1), QStringLiteral(".avi"));
    EXPECT_EQ(recordingExtension(2), QStringLiteral(".avi"));
    EXPECT_TRUE(recordingExtension(-1).isEmpty());
}

// The source is the v4l2 scheme, not a file. The options are the device, the width and height
// split from "640x480" at the x, and the microphone as an alsa input slave.
TEST(CameraCommands, CaptureSourceOptions)
{
    CaptureSource s = captureSource(QStringLiteral("/dev/video2"), QStringLiteral("plughw:1,0"),
                                    QStringLiteral("640x480"));
    EXPECT_FALSE(s.source.isFile);
    EXPECT_EQ(s.source.text, QStringLiteral("v4l2://"));
    EXPECT_EQ(s.options, QStringList() << QStringLiteral(":v4l2-dev=/dev/video2")
                                       << QStringLiteral(":v4l2-width=640")
                                       << QStringLiteral(":v4l2-height=480")
                                       << QStringLiteral(":input-slave=alsa://plughw:1,0"));
    // "auto", no row and no microphone: no size options, no audio slave
    s = captureSource(QStringLiteral("/dev/video0"), QString(), QStringLiteral("auto"));
    // "auto" gives the same options as an empty size.
    EXPECT_EQ(s.options, QStringList() << QStringLiteral(":v4l2-dev=/dev/video0"));
    s = captureSource(QStringLiteral("/dev/video0"), QString(), QString());
    EXPECT_EQ(s.options, QStringList() << QStringLiteral(":v4l2-dev=/dev/video0"));
}

TEST(CameraCommands, RefusedAndAcceptedInputs)
{
    // Refused: a comma, an empty text, an inner blank, a decimal point, a minus sign and a string
    // of non-ASCII bytes.
    for (const char *bad : {"20,0", "", "2 000", "20.0", "-5", "\xd9\xa3"})
        EXPECT_FALSE(isBitrate(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(isBitrate(QStringLiteral("2000")));

    // Refused: three or five parts, an octet of 256, letters and a trailing blank, so the text is
    // not trimmed first.
    for (const char *bad : {"1.2.3", "1.2.3.256", "", "1.2.3.4.5", "a.b.c.d", "1.2.3.4 "})
        EXPECT_FALSE(isIpv4Address(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(isIpv4Address(QStringLiteral("127.0.0.1")));
    // 255 is accepted as the last octet.
    EXPECT_TRUE(isIpv4Address(QStringLiteral("192.168.1.255")));

    // Refused: 0 and 65536 just outside the range, a trailing letter, a negative number and a
    // six-digit number.
    for (const char *bad : {"0", "65536", "", "-1", "5004x", "999999"})
        EXPECT_FALSE(isPort(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(isPort(QStringLiteral("1")));
    // Both ends of the port range, 1 and 65535, are accepted.
    EXPECT_TRUE(isPort(QStringLiteral("65535")));

}

TEST(CameraCommands, StorageFolderChecks)
{
    // The key of each message stands for its text here.
    const LangLookup key = [](const QString &k) { return k + QStringLiteral(" %1"); };
    QTemporaryDir dir;
    // A folder whose name holds a blank, a colon and a non-ASCII letter, which must be accepted.
    QDir(dir.path()).mkpath(QString::fromUtf8("a b:c\xc3\xbc"));
    // A plain file, to show that a file in the folder's place counts as a missing folder.
    QFile(dir.path() + QStringLiteral("/a file")).open(QIODevice::WriteOnly);
    struct Case
    {
        QString folder;
        QString problem; // the message's key, empty when accepted
    };
    const QList<Case> cases{
        {QString(), QStringLiteral("CamNoStorageFolder")},
        {dir.path() + QStringLiteral("/a,b"), QStringLiteral("CamFolderRefusedChars")},
        {dir.path() + QStringLiteral("/a{b"), QStringLiteral("CamFolderRefusedChars")},
        {dir.path() + QStringLiteral("/a}b"), QStringLiteral("CamFolderRefusedChars")},
        {dir.path() + QStringLiteral("/a'b"), QStringLiteral("CamFolderRefusedChars")},
        {dir.path() + QStringLiteral("/a\"b"), QStringLiteral("CamFolderRefusedChars")},
        // the library unescapes a backslash: the file would go elsewhere
        {dir.path() + QStringLiteral("/a\\b"), QStringLiteral("CamFolderRefusedChars")},
        {dir.path() + QStringLiteral("/a\\\\b"), QStringLiteral("CamFolderRefusedChars")},
        {dir.path() + QStringLiteral("/missing"), QStringLiteral("CamFolderMissing")},
        {dir.path() + QStringLiteral("/a file"), QStringLiteral("CamFolderMissing")},
        {QStringLiteral("/proc/1"), QStringLiteral("CamFolderReadOnly")}, // not writable, even for root
        {dir.path(), QString()},
        {dir.path() + QString::fromUtf8("/a b:c\xc3\xbc"), QString()},
    };
    for (const Case &c : cases) {
        const QString problem = storageFolderProblem(c.folder, key);
        // The first word of the message is its key, since the lookup puts the key before "%1"; an
        // accepted folder gives an empty text and so an empty key.
        EXPECT_EQ(problem.section(u' ', 0, 0), c.problem) << qPrintable(c.folder);
        // Only these two kinds fill "%1" with the folder; the no-folder and refused-character
        // messages are not checked for it.
        if (problem.contains(QStringLiteral("Missing")) || problem.contains(QStringLiteral("ReadOnly"))) {
            EXPECT_TRUE(problem.endsWith(c.folder)) << qPrintable(problem); // names the folder
        }
    }
}

// numberKey takes any Unicode digit and Backspace (0x08). addressKey also takes the dot but not
// the comma.
TEST(CameraCommands, KeyFiltersKeepNumbersAndLetBackspaceThrough)
{
    EXPECT_TRUE(numberKey(QLatin1Char('7')));
    EXPECT_TRUE(numberKey(QChar(0x0663))); // Arabic-Indic three: a number, refused later by the check
    EXPECT_FALSE(numberKey(QLatin1Char('a')));
    EXPECT_FALSE(numberKey(QLatin1Char('.')));
    EXPECT_TRUE(numberKey(QChar(0x08)));   // Backspace
    EXPECT_TRUE(addressKey(QLatin1Char('.')));
    EXPECT_FALSE(addressKey(QLatin1Char(',')));
}

TEST(CameraCommands, BaseNameAndATakenName)
{
    // The time twice: with the name's own separators, then as the long time
    // text, hours, minutes and seconds without a zone.
    struct Case
    {
        QString folder;
        QDateTime at;
        QString base;
    };
    // Month, day and time are zero-padded. A UTC time gives the same digits with no zone, and an
    // empty folder still leaves the leading slash.
    const QList<Case> cases{
        {"/rec", QDateTime(QDate(2026, 12, 13), QTime(19, 9, 9)), "/rec/2026-12-13-19-09-09-19-09-09"},
        {"/rec", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), "/rec/2026-03-04-05-06-07-05-06-07"},
        {"/rec", QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0), Qt::UTC), "/rec/2026-01-01-00-00-00-00-00-00"},
        {"/r b", QDateTime(QDate(2027, 7, 31), QTime(23, 59, 58)), "/r b/2027-07-31-23-59-58-23-59-58"},
        {"", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), "/2026-03-04-05-06-07-05-06-07"}, // no folder
    };
    for (const Case &c : cases)
        EXPECT_EQ(baseName(c.folder, c.at), c.base);

    QTemporaryDir dir;
    const QString b = dir.path() + QStringLiteral("/2026-03-04-05-06-07-x");
    // The name is free while no file with that base and extension exists, so it comes back
    // unchanged.
    EXPECT_EQ(freeBaseName(b, QStringLiteral(".avi")), b);
    QFile(b + QStringLiteral(".avi")).open(QIODevice::WriteOnly);
    // Once it is taken, "-2" is appended to the base.
    EXPECT_EQ(freeBaseName(b, QStringLiteral(".avi")), b + QStringLiteral("-2"));
    EXPECT_EQ(freeBaseName(b, QStringLiteral(".mpg")), b); // another mode's file is no clash
}

// The mux wait is given in milliseconds. Only the library's lost-stream line counts; other mux
// messages and an empty line do not.
TEST(CameraCommands, ARecordingsMuxersWaitForTheStreamsAndALostStreamIsKnown)
{
    // longer than the library's 1.5 s, in which a busy machine lost the picture
    EXPECT_EQ(muxWaitArgument(), "--sout-mux-caching=5000");
    // the library's line as libvlc 3 writes it, and lines that are not it
    EXPECT_TRUE(reportsLostStream("cannot add a new stream (unsupported while muxing to this format). "
                                  "You can try increasing sout-mux-caching value"));
    EXPECT_FALSE(reportsLostStream("no more input streams for this mux"));
    EXPECT_FALSE(reportsLostStream("cannot add this stream"));
    EXPECT_FALSE(reportsLostStream(""));
}

// The cable location joins the rtp scheme, the address and the port.
TEST(CameraCommands, CableLocation)
{
    EXPECT_EQ(cableLocation(QStringLiteral("127.0.0.1"), QStringLiteral("5004")),
              QStringLiteral("rtp://127.0.0.1:5004"));
}

// Builds a fake sysfs tree, one folder per node, each with a name file and, if given, an index
// file.
TEST(CaptureDevices, VideoNodesFromSysfs)
{
    QTemporaryDir root;
    auto node = [&](const QString &entry, const QByteArray &name, const QByteArray &index) {
        QDir(root.path()).mkpath(QStringLiteral("sys/") + entry);
        QFile n(root.path() + QStringLiteral("/sys/") + entry + QStringLiteral("/name"));
        ASSERT_TRUE(n.open(QIODevice::WriteOnly));
        n.write(name + "\n");
        if (!index.isEmpty()) {
            QFile i(root.path() + QStringLiteral("/sys/") + entry + QStringLiteral("/index"));
            ASSERT_TRUE(i.open(QIODevice::WriteOnly));
            i.write(index + "\n");
        }
    };
    // Expected: only video nodes with index 0 or no index file. The subdevice and video3's index 1
    // are left out. The rest are sorted by number, 2, 4, 10, not as text, and the id is the device
    // root plus the entry name.
    node(QStringLiteral("video10"), "USB Cam", "0");
    node(QStringLiteral("video2"), "Integrated Camera", "0");
    node(QStringLiteral("video3"), "Integrated Camera", "1"); // its metadata node
    node(QStringLiteral("v4l-subdev0"), "sensor", "");
    node(QStringLiteral("video4"), "Capture card", ""); // no index file
    const QList<CaptureDevices::Device> found =
        CaptureDevices::videoDevices(root.path() + QStringLiteral("/sys"), QStringLiteral("/devroot"));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].id, QStringLiteral("/devroot/video2"));
    EXPECT_EQ(found[0].name, QStringLiteral("Integrated Camera"));
    EXPECT_EQ(found[1].id, QStringLiteral("/devroot/video4"));
    EXPECT_EQ(found[2].id, QStringLiteral("/devroot/video10"));
    // A missing tree gives an empty list, not an error.
    EXPECT_TRUE(CaptureDevices::videoDevices(root.path() + QStringLiteral("/none")).isEmpty());
}

TEST(CaptureDevices, CapturePcmsFromProcList)
{
    QTemporaryDir root;
    QFile pcm(root.path() + QStringLiteral("/pcm"));
    ASSERT_TRUE(pcm.open(QIODevice::WriteOnly));
    // Only the lines that list capture count, so the HDMI line is skipped. The "card-device"
    // prefix becomes plughw:card,device without leading zeros, so "01-00" gives plughw:1,0.
    pcm.write("00-00: ALC3246 Analog : ALC3246 Analog : playback 1 : capture 1\n"
              "00-03: HDMI 0 : HDMI 0 : playback 1\n"
              "01-00: USB Audio : USB Audio : capture 1\n");
    pcm.close();
    const QList<CaptureDevices::Device> found = CaptureDevices::audioCaptureDevices(pcm.fileName());
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].id, QStringLiteral("plughw:0,0"));
    EXPECT_EQ(found[0].name, QStringLiteral("ALC3246 Analog"));
    EXPECT_EQ(found[1].id, QStringLiteral("plughw:1,0"));
    EXPECT_TRUE(CaptureDevices::audioCaptureDevices(root.path() + QStringLiteral("/none")).isEmpty());
}
