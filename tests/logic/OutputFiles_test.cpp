#include "common/OutputFiles.h"
#include "common/OutputTail.h"
#include "common/SafeFileWrite.h"
#include "core/EncoderJob.h"
#include "support/LogicSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <qcoro/qcorotask.h>

namespace {

// A staged run's files in `dir`: an earlier output holding "earlier", its
// temporary name, and a stand-in tool `name`, a shell script `body`.
struct StagedFiles
{
    QString output, temporary, tool;
};
StagedFiles stagedFiles(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    StagedFiles f{dir.filePath("r1.avi"), temporaryOutputPath(dir.filePath("r1.avi")), dir.filePath(name)};
    EXPECT_TRUE(writeBytes(f.output, "earlier"));
    EXPECT_TRUE(writeProgram(f.tool, "#!/bin/sh\n" + body));
    return f;
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(SafeFileWrite, WritesAndReplacesKeepingTheMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("velantrix.ini");
    EXPECT_EQ(writeFileSafely(path, "first"), QString());
    EXPECT_EQ(fileBytes(path), QByteArray("first"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    EXPECT_EQ(writeFileSafely(path, "second, longer"), QString());
    EXPECT_EQ(fileBytes(path), QByteArray("second, longer"));
    const QFile::Permissions kept = QFile::permissions(path);
    EXPECT_TRUE(kept.testFlag(QFile::ReadOther));
    EXPECT_FALSE(kept.testFlag(QFile::ReadGroup));
    EXPECT_EQ(entries(dir.path()), QStringList{"velantrix.ini"}); // no temporary left
    QDir(dir.path()).mkdir("folder");
    EXPECT_FALSE(writeFileSafely(dir.filePath("folder"), "x").isEmpty());
    EXPECT_FALSE(writeFileSafely(dir.filePath("missing/a.ini"), "x").isEmpty());
}

// A copy gives the same bytes; a source that cannot be read gives the reason
// and leaves the target as it was.
TEST(SafeFileWrite, CopiesOrKeepsTheTarget)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("logo.png");
    const QString target = dir.filePath("copy.png");
    const QByteArray picture("\x89PNG\r\n\x1a\n\0picture", 16);
    ASSERT_TRUE(writeBytes(source, picture));
    EXPECT_EQ(copyFileSafely(source, target), QString());
    EXPECT_EQ(fileBytes(target), picture);

    ASSERT_TRUE(writeBytes(target, "earlier"));
    QDir(dir.path()).mkdir("folder");
    for (const QString &unreadable : {dir.filePath("missing.png"), dir.filePath("folder")}) {
        EXPECT_FALSE(copyFileSafely(unreadable, target).isEmpty()) << unreadable.toStdString();
        EXPECT_EQ(fileBytes(target), QByteArray("earlier"));
    }
    EXPECT_EQ(entries(dir.path()), (QStringList{"copy.png", "logo.png"})); // no temporary left
}

// A disk that fills during the write: the earlier file stays byte for byte,
// the reason comes back and no temporary file is left.
TEST(SafeFileWrite, AFullDiskKeepsTheEarlierFile)
{
    if (!privateMountDir().isEmpty()) {
        const QString path = privateMountDir() + "/velantrix.ini";
        const QByteArray earlier(20 * 1024, 'e');
        ASSERT_TRUE(writeBytes(path, earlier));
        const QString reason = writeFileSafely(path, QByteArray(100 * 1024, 'n'));
        EXPECT_TRUE(reason.contains("No space left on device")) << reason.toStdString();
        EXPECT_EQ(fileBytes(path), earlier);
        EXPECT_EQ(entries(privateMountDir()), QStringList{"velantrix.ini"});
        return;
    }
    QTemporaryDir dir;
    EXPECT_EQ(rerunInPrivateMount(dir.path(), "size=64k", "SafeFileWrite.AFullDiskKeepsTheEarlierFile"), 0);
}

TEST(OutputFiles, NamesOfStagedAndUnusedFiles)
{
    QTemporaryDir dir;
    EXPECT_EQ(temporaryOutputPath(dir.filePath("a.aviTo.mp4")), dir.filePath(".a.aviTo.converting.mp4"));
    EXPECT_EQ(temporaryOutputPath(dir.filePath("noext")), dir.filePath(".noext.converting"));
    const QString render = dir.filePath("VideoEdition_1.avi");
    EXPECT_EQ(unusedFileName(render), render);
    ASSERT_TRUE(writeBytes(render, "x"));
    EXPECT_EQ(unusedFileName(render), dir.filePath("VideoEdition_1-2.avi"));
    ASSERT_TRUE(writeBytes(dir.filePath("VideoEdition_1-2.avi"), "x"));
    EXPECT_EQ(unusedFileName(render), dir.filePath("VideoEdition_1-3.avi"));
    ASSERT_TRUE(writeBytes(dir.filePath("plain"), "x"));
    EXPECT_EQ(unusedFileName(dir.filePath("plain")), dir.filePath("plain-2"));
}

TEST(OutputFiles, PrefixesThatStayInTheOutputFolder)
{
    for (const char *prefix : {"VideoEdition", "", "..", "a b|c", "50%d", "my film "})
        EXPECT_TRUE(outputPrefixAllowed(prefix)) << prefix;
    for (const char *prefix : {"../escaped", "/tmp/x", "a/b", "../x", "/etc/x"})
        EXPECT_FALSE(outputPrefixAllowed(prefix)) << prefix;
}

TEST(OutputFiles, WriteFailuresInToolOutput)
{
    struct Case
    {
        const char *text;
        bool failure;
    };
    const Case cases[] = {
        {"[out#0/avi] Error closing file out.avi: No space left on device", true},
        {"av_interleaved_write_frame(): No space left on device", true},
        {"Error writing trailer of out.mp4: Read-only file system", true},
        {"frame=  100 fps=0.0 q=-1.0 Lsize=  300kB time=00:00:04.00", false},
        {"Writing header...\nVideo stream: 1200.000 kbit/s", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reportsWriteFailure(QString::fromUtf8(c.text)), c.failure) << c.text;
}

// The line that says why a tool failed, as ffmpeg and others write it.
TEST(OutputFiles, TheToolsFailureLine)
{
    struct Case
    {
        const char *output;
        const char *line;
    };
    const Case cases[] = {
        // A full disk: the line naming the file, though more follows it.
        {"av_interleaved_write_frame(): No space left on device\n"
         "Error writing trailer of /o/.a.converting.mp4: No space left on device\n"
         "frame=  265 fps=0.0 q=1.0 Lsize=     256kB time=00:00:10.86 bitrate= 193.0kbits/s\n"
         "video:433kB audio:92kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown\n"
         "[out#0/mp4 @ 0x55bfffded580] Error closing file /o/.a.converting.mp4: No space left on device\n"
         "[aac @ 0x55bfffded580] Qavg: 134.266\nConversion failed!\n",
         "Error closing file /o/.a.converting.mp4: No space left on device"},
        // The line before "Conversion failed!", past the progress and summary.
        {"Stream mapping:\n[mpeg2video @ 0x5] MPEG-1/2 does not support 12/1 fps\n"
         "frame=    0 fps=0.0 q=0.0 size=0kB\rframe=    0 fps=0.0 q=0.0 Lsize=0kB\r\n"
         "    Last message repeated 3 times\r\nConversion failed!\r\n",
         "MPEG-1/2 does not support 12/1 fps"},
        {"Input #0\n/v/bad.avi: Invalid data found when processing input\n", "/v/bad.avi: Invalid data found when processing input"},
        {"MEncoder 1.5\nVideo stream is mandatory!\n\nExiting... (End of file)\n", "Video stream is mandatory!"},
        {"size=     100kB time=00:00:04.00 bitrate= 1.0kbits/s\n", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toolFailureLine(QString::fromUtf8(c.output)), QString::fromUtf8(c.line)) << c.output;
}

namespace {

bool aviBytesWhole(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::ReadOnly) && aviWhole(buffer);
}

// Sets the length field of the chunk whose header starts at `at`.
QByteArray withLength(QByteArray bytes, qsizetype at, quint32 length)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + 4 + i] = char((length >> (8 * i)) & 0xff);
    return bytes;
}

// The file cut to `length` bytes and its RIFF length made to fit, as
// mencoder leaves it when the disk fills before its index is out: it writes
// the lengths at the start last, from where it got to.
QByteArray cutAsMencoderDoes(const QByteArray &whole, qsizetype length)
{
    return withLength(whole.left(length), 0, quint32(length - 8));
}

// An OpenDML file: a "AVI " RIFF chunk and an "AVIX" extension, each with
// its frames and a standard index chunk ("ix00"), named by the stream's
// super index ("indx"); no "idx1". `entryOffsets` replaces where the super
// index says the index chunks are.
QByteArray openDmlAvi(std::optional<QList<qint64>> entryOffsets = std::nullopt)
{
    const QByteArray ix = riffChunk("ix00", QByteArray(32, '\5'));
    auto build = [&](const QList<qint64> &offsets) {
        QByteArray indx;
        auto put32 = [&indx](quint32 v) {
            for (int i = 0; i < 4; ++i)
                indx.append(char((v >> (8 * i)) & 0xff));
        };
        indx += QByteArray::fromHex("0400"); // four longs an entry
        indx += '\0';                        // sub type
        indx += '\0';                        // an index of indexes
        put32(quint32(offsets.size()));
        indx += "00dc";
        indx += QByteArray(12, '\0');
        for (qint64 offset : offsets) {
            put32(quint32(offset));
            put32(quint32(offset >> 32));
            put32(quint32(ix.size()));
            put32(1);
        }
        const QByteArray header =
            riffChunk("avih", QByteArray(56, '\1'))
            + riffList("LIST", "strl", riffChunk("strh", QByteArray(56, '\2')) + riffChunk("indx", indx));
        const QByteArray first = riffList("RIFF", "AVI ", riffList("LIST", "hdrl", header)
                                                               + riffList("LIST", "movi", riffChunk("00dc", "frame 1") + ix));
        const QByteArray second = riffList("RIFF", "AVIX", riffList("LIST", "movi", riffChunk("00dc", "frame 2") + ix));
        return first + second;
    };
    // The index chunks end each "movi" list: find where they landed.
    const QByteArray probe = build({0, 0});
    const qsizetype firstIx = probe.indexOf("ix00");
    const qsizetype secondIx = probe.indexOf("ix00", firstIx + 4);
    return build(entryOffsets.value_or(QList<qint64>{firstIx, secondIx}));
}

} // namespace

// Whether an AVI is whole is read from the file: the RIFF chunks against
// its length, the index inside it.
TEST(AviWhole, CraftedFiles)
{
    const QByteArray whole = wholeAviBytes();
    const qsizetype idx1 = whole.indexOf("idx1");
    const qsizetype hdrl = whole.indexOf("LIST");
    const QByteArray openDml = openDmlAvi();
    const qsizetype avix = openDml.indexOf("RIFF", 4);
    QByteArray notAvi = whole;
    notAvi.replace(8, 4, "WAVE");
    QByteArray noHeader = whole;
    noHeader.replace(whole.indexOf("avih"), 4, "xxxx");
    QByteArray noFrames = whole;
    noFrames.replace(whole.indexOf("movi"), 4, "xxxx");
    const QByteArray oddChunk = riffList("RIFF", "AVI ", riffList("LIST", "hdrl", riffChunk("avih", QByteArray(56, '\1')))
                                                       + riffChunk("JUNK", "odd") + riffList("LIST", "movi", riffChunk("00dc", "abc"))
                                                       + riffChunk("idx1", QByteArray(16, '\4')));
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool whole;
    };
    const QList<Case> cases = {
        {"whole", whole, true},
        {"chunks of odd length with their pad bytes", oddChunk, true},
        {"empty", QByteArray(), false},
        {"truncated in the index", whole.left(whole.size() - 10), false},
        {"truncated in the index, the RIFF length fitted", cutAsMencoderDoes(whole, whole.size() - 10), false},
        {"truncated in the header", whole.left(hdrl + 20), false},
        {"truncated in the header, the RIFF length fitted", cutAsMencoderDoes(whole, hdrl + 20), false},
        {"only the RIFF header", cutAsMencoderDoes(whole, 12), false},
        {"a RIFF length beyond the file", withLength(whole, 0, quint32(whole.size())), false},
        {"a RIFF length short of the file", withLength(whole, 0, quint32(whole.size() - 24)), false},
        {"bytes after the RIFF chunk", whole + "tail", false},
        {"missing idx1", cutAsMencoderDoes(whole, idx1), false},
        {"an idx1 length beyond the RIFF chunk", withLength(whole, idx1, 48), false},
        {"no AVI form", notAvi, false},
        {"no main header", noHeader, false},
        {"no frames list", noFrames, false},
        {"OpenDML: super index, two RIFF chunks", openDml, true},
        {"OpenDML: the extension cut", openDml.left(openDml.size() - 10), false},
        {"OpenDML: the extension cut, its RIFF length fitted",
         withLength(openDml.left(openDml.size() - 40), avix, quint32(openDml.size() - 40 - avix - 8)), false},
        {"OpenDML: the extension missing, the file otherwise whole", openDml.left(avix), false},
        {"OpenDML: an index chunk beyond the file", openDmlAvi(QList<qint64>{openDml.indexOf("ix00"), openDml.size() - 8}), false},
        {"OpenDML: an entry that is no index chunk", openDmlAvi(QList<qint64>{openDml.indexOf("ix00"), avix}), false},
        {"OpenDML: a super index without entries", openDmlAvi(QList<qint64>{}), false},
        {"a second \"AVI \" RIFF chunk", whole + whole, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(aviBytesWhole(c.bytes), c.whole) << c.what;
    // Every cut of a whole file fails, wherever it falls.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        EXPECT_FALSE(aviBytesWhole(whole.left(length))) << length;
        if (length >= 8) {
            EXPECT_FALSE(aviBytesWhole(cutAsMencoderDoes(whole, length))) << length;
        }
    }
}

// Files made by mencoder and ffmpeg pass; a mencoder file cut anywhere in
// its last part, as a full disk leaves it, fails.
TEST(AviWhole, RealFiles)
{
    REQUIRE_TOOL(mencoder, "mencoder");
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mpg"), byMencoder = dir.filePath("m.avi"),
                  byFfmpeg = dir.filePath("f.avi");
    ASSERT_TRUE(makeClip(clip, 2));
    int code = -1;
    const QString log = runTool(mencoder, {clip, "-oac", "mp3lame", "-ovc", "xvid", "-xvidencopts", "fixed_quant=4",
                                           "-o", byMencoder}, &code);
    ASSERT_EQ(code, 0) << log.toStdString();
    runTool(ffmpeg, {"-v", "error", "-i", clip, "-c:v", "mpeg4", "-c:a", "mp3", byFfmpeg}, &code);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(aviFileWhole(byMencoder));
    EXPECT_TRUE(aviFileWhole(byFfmpeg));
    EXPECT_FALSE(aviFileWhole(dir.filePath("missing.avi")));

    const QByteArray whole = fileBytes(byMencoder);
    ASSERT_GT(whole.indexOf("idx1"), 0);
    for (qsizetype cut = 1; cut <= 8192 && cut < whole.size(); cut += cut < 200 ? 1 : 97) {
        EXPECT_FALSE(aviBytesWhole(whole.chopped(cut))) << cut;
        EXPECT_FALSE(aviBytesWhole(cutAsMencoderDoes(whole, whole.size() - cut))) << cut;
    }
}

TEST(OutputTail, KeepsTheLatestLinesAndCapsWhatIsParsed)
{
    OutputTail tail(100);
    for (int i = 0; i < 10000; ++i)
        tail.append(QStringLiteral("line %1\n").arg(i));
    const QString kept = tail.text();
    EXPECT_LE(kept.size(), 100);
    EXPECT_TRUE(kept.endsWith("line 9999\n"));
    EXPECT_TRUE(kept.startsWith("line ")); // a whole line first

    CappedText parsed(10);
    parsed.append(u"12345");
    parsed.append(u"67890");
    EXPECT_FALSE(parsed.overflowed());
    parsed.append(u"x");
    EXPECT_TRUE(parsed.overflowed());
    EXPECT_EQ(parsed.text(), "1234567890");
}

// A tool that exits 0 but says it could not write its file (ffmpeg on a disk
// that fills while it closes the file) has made nothing: the earlier output
// stays, the temporary file goes and the failure names the tool; the tail
// keeps the reason, also when the marker was split between two chunks.
TEST(EncoderJob, AWriteFailureWithExitZeroIsAFailure)
{
    QTemporaryDir dir;
    // The rest of the marker comes once the first part has arrived alone.
    const auto [output, temporary, script] =
        stagedFiles(dir, "mencoder", "printf partial > \"$1\"\nprintf 'muxer: No spa'\n"
                                     "i=0; while [ ! -e \"$1.go\" ] && [ $i -lt 600 ]; do sleep 0.05; "
                                     "i=$((i+1)); done\n"
                                     "printf 'ce left on device\\n'\nexit 0\n");
    EncoderJob job;
    job.setToolName("mencoder");
    QStringList chunks;
    job.setChunkHandler([&](const QString &chunk) {
        chunks << chunk;
        writeBytes(temporary + ".go", "go");
    });
    const EncoderRun run = QCoro::waitFor(job.run(script, {temporary}, output, temporary));
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.succeeded);
    EXPECT_TRUE(run.failure.startsWith("mencoder could not write its output")) << run.failure.toStdString();
    EXPECT_TRUE(run.tail.contains("No space left on device")) << run.tail.toStdString();
    EXPECT_EQ(chunks.value(0), "muxer: No spa");
    EXPECT_EQ(fileBytes(output), QByteArray("earlier"));
    EXPECT_FALSE(QFile::exists(temporary));
}

// A tool that exits 0 when it is stopped has made a cut-off file: it is not
// put over the earlier output.
TEST(EncoderJob, AStoppedRunThatExitsZeroMakesNothing)
{
    QTemporaryDir dir;
    const auto [output, temporary, script] =
        stagedFiles(dir, "tool", "trap 'printf partial > \"$1\"; exit 0' TERM\n"
                                 "echo started\nwhile :; do sleep 0.05; done\n");
    EncoderJob job;
    job.setChunkHandler([&job](const QString &) { job.stop(); });
    const EncoderRun run = QCoro::waitFor(job.run(script, {temporary}, output, temporary));
    EXPECT_TRUE(run.stopped);
    EXPECT_FALSE(run.succeeded);
    EXPECT_EQ(run.failure, "ffmpeg was stopped.");
    EXPECT_EQ(fileBytes(output), QByteArray("earlier"));
    EXPECT_FALSE(QFile::exists(temporary));
}
