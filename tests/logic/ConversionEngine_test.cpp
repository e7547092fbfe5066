#include "core/ConversionEngine.h"

#include "core/CommandTemplate.h"
#include "core/ConversionCommands.h"
#include "core/ConversionList.h"
#include "core/MainHost.h"
#include "core/Presets.h"
#include "core/SourceStreams.h"
#include "support/FakeProcessJob.h"
#include "support/LogicSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace {

// An encoder template of the form the presets write.
const QString kMp4Template = QStringLiteral(
    "\t    \t-y -i <input_file> \t\t-vcodec mpeg4 \t\t-b 900k  \t\t-r 25 \t\t -acodec aac   "
    "-vsync 1 -async 1  \t\t -ab 128k \t\t -ar 44100 \t\t-ac 2 \t\t \t\t \t\t \t\t \t\t"
    "<logo_string> \t\t<output_file>  \t");

// The host as the engine sees it: texts by key, the usage list, no window.
class EngineHost : public MainHost
{
public:
    TUsageList UsageList;
    QString dir = QStringLiteral("/nonexistent/");
    int StartCounter = 3;

    void AddFileToList(const QString &) override {}
    void appendUsage(const TUsageStat &record) override { UsageList << record; }
    QString ReadSetting(const QString &) const override { return QString(); }
    void WriteSetting(const QString &, const QString &) override {}
    QString LangText(const QString &key) const override { return QStringLiteral("<%1>").arg(key); }
    QString langCode() const override { return QStringLiteral("ENG"); }
    QString programDir() const override { return dir; }
    int startCounter() const override { return StartCounter; }
    QWidget *mainWindow() override { return nullptr; }
    QString currentStyle() const override { return QString(); }
    void applyStyle(const QString &) override {}
};

class Settings : public ConversionSettingsSource
{
public:
    ConversionSettings s;
    ConversionSettings conversionSettings() const override { return s; }
};

// The engine on a list, with a stand-in encoder and what a window would
// show of its reports.
class ConversionEngineTest : public ::testing::Test
{
protected:
    QTemporaryDir media;
    EngineHost host;
    Settings settings;
    ConversionList list;
    ConversionEngine engine{host, list, settings};
    FakeJobScript child;
    int added = 0;
    // what a window shows
    QStringList messages;
    QString panels[3];
    bool convertEnabled = true;
    bool walking = false; // the list area holds only the items

    void SetUp() override
    {
        engine.jobFactory = FakeProcessJob::factory(child);
        QObject::connect(&engine, &ConversionEngine::refused, [this](const QString &key) {
            messages << host.LangText(key);
        });
        QObject::connect(&engine, &ConversionEngine::statusText,
                         [this](int panel, const QString &text) { panels[panel] = text; });
        QObject::connect(&engine, &ConversionEngine::convertEnabled, [this](bool on) { convertEnabled = on; });
        QObject::connect(&engine, &ConversionEngine::listWalk, [this](bool on) { walking = on; });
        settings.s.stillSecond = 1;
    }

    QString mediaPath(const QString &name) const { return media.path() + u'/' + name; }

    // Lists a file (made if missing) with the template; returns its name.
    QString addItem(const QString &file, const QString &commandTemplate = kMp4Template)
    {
        const QString path = mediaPath(file);
        if (!QFile::exists(path)) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write("source");
        }
        const QString name = QStringLiteral("Frmppnl") + QString::number(added++);
        list.add(name, path, commandTemplate);
        return name;
    }
    const ConversionItem &item(const QString &name) const { return *list.item(name); }
    QString source(const QString &name) const { return item(name).SourcePath; }
    QString output(const QString &name) const { return item(name).ConvertedPath; }
    QString log(const QString &name) const
    {
        const ConversionItem &i = item(name);
        return i.failureLine.isEmpty() ? i.logText : i.logText + u'\n' + i.failureLine;
    }
    bool isDone(const QString &name) const { return item(name).ItemFinished(); }
    bool isToDo(const QString &name) const { return item(name).state == ConversionItem::State::ToDo; }
    bool bannerInList() const { return !walking; }
    bool buttonsUsable(const QString &name) const { return !item(name).buttonsLocked; }

    void choosePreset() { settings.s.presetChosen = true, settings.s.extension = QStringLiteral("mp4"); }
    void useExpertMode(const QString &cmd = QStringLiteral(" -y -i <input_file> <logo_string> <output_file> "),
                       const QString &extension = QStringLiteral("mp4"))
    {
        settings.s.expert = true;
        settings.s.expertCommand = cmd;
        settings.s.extension = extension;
        settings.s.cut.reset();
    }
    void useStillFrame(int second = 1)
    {
        settings.s.stillFrame = true;
        settings.s.stillSecond = second;
    }

    void convert() { QCoro::waitFor(engine.convert()); }
    void convertAgain() { QCoro::waitFor(engine.convertAgain()); }
    void awaitPassEnd()
    {
        if (engine.passRunning())
            QCoro::waitFor(qCoro(&engine, &ConversionEngine::passEnded));
    }
    void pressOwnConvert(const QString &name)
    {
        (void)engine.convertItem(name);
        awaitPassEnd();
    }
};

} // namespace

TEST_F(ConversionEngineTest, NothingToConvertEndsQuietly)
{
    choosePreset();
    convert();
    const QString a = addItem("A.avi");
    list.setState(a, ConversionItem::State::Done);
    convert();
    EXPECT_TRUE(child.runs.isEmpty());
    EXPECT_TRUE(buttonsUsable(a));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(convertEnabled);
    EXPECT_TRUE(bannerInList());
}

TEST_F(ConversionEngineTest, RefusalsShowTheirMessageAndStartNothing)
{
    const QString a = addItem("A.avi");
    // No preset outside expert mode.
    convert();
    EXPECT_EQ(messages, QStringList{host.LangText("VideoKodekNemLettKivalasztva")});
    // The output folder chosen but empty: refused instead of writing into "/".
    choosePreset();
    settings.s.toChosenFolder = true;
    convert();
    EXPECT_EQ(messages.value(1), host.LangText("KimenetiMappaUres"));
    // Logo on with the output size "auto".
    QDir().mkpath(mediaPath("out"));
    settings.s.outputFolder = mediaPath("out");
    settings.s.logoChoice = 1;
    settings.s.outputSize = "auto";
    convert();
    EXPECT_EQ(messages.value(2), host.LangText("LogoKepMereteNagyobb"));
    EXPECT_TRUE(child.runs.isEmpty());
    EXPECT_TRUE(bannerInList());
    EXPECT_TRUE(isToDo(a));

    // Logo on with no logo picture: any width x height passes, no overlay.
    settings.s.outputSize = "640x480";
    convert();
    ASSERT_EQ(child.runs.size(), 1);
    // No overlay: the one filter is the even size, as this template chooses no size.
    const int vf = int(child.runs[0].indexOf("-vf"));
    ASSERT_GE(vf, 0);
    EXPECT_EQ(child.runs[0][vf + 1], "crop=trunc(iw/2)*2:trunc(ih/2)*2:0:0");
    EXPECT_EQ(child.runs[0].count("-vf"), 1);
    EXPECT_EQ(output(a), mediaPath("out/A.aviTo.mp4"));
    EXPECT_EQ(child.runs[0].last(), temporaryOutputPath(output(a)));
    EXPECT_EQ(messages.size(), 3);
}

TEST_F(ConversionEngineTest, ExpertExtensionWithAPathIsRefused)
{
    const QString a = addItem("A.avi");
    for (const char *text : {"mp4/../../escaped.mp4", "../x", "mp4/x", "..", "a..b"}) {
        const QString extension = QString::fromUtf8(text);
        useExpertMode(QStringLiteral(" -y -i <input_file> <output_file> "), extension);
        convert();
        EXPECT_EQ(messages.last(), host.LangText("KimenetiKiterjesztesHibas")) << extension.toStdString();
        EXPECT_TRUE(child.runs.isEmpty()) << extension.toStdString();
        EXPECT_TRUE(isToDo(a));
        EXPECT_TRUE(bannerInList());
    }
    EXPECT_EQ(messages.size(), 5);
    // a plain extension, also an unusual one, converts
    useExpertMode(QStringLiteral(" -y -i <input_file> <output_file> "), "mp4.part");
    convert();
    ASSERT_EQ(child.runs.size(), 1);
    EXPECT_EQ(output(a), mediaPath("A.aviTo.mp4.part"));
    EXPECT_EQ(messages.size(), 5);
}

TEST_F(ConversionEngineTest, StillFrameFollowsTheConversionOutsideExpertMode)
{
    choosePreset();
    useStillFrame(7);
    const QString a = addItem("A.avi");
    convert();
    ASSERT_EQ(child.runs.size(), 2);
    // the picture is staged like the video and then put in place
    const QString picture = stillFramePath(output(a));
    EXPECT_EQ(child.runs[1], stillFrameArguments(output(a), 7, temporaryOutputPath(picture)));
    EXPECT_TRUE(QFile::exists(picture));
    EXPECT_FALSE(QFile::exists(temporaryOutputPath(picture)));
    EXPECT_TRUE(isDone(a));

    useExpertMode();
    convertAgain();
    EXPECT_EQ(child.runs.size(), 3);
}

TEST_F(ConversionEngineTest, AbortLeavesTheItemToDoAndStartsNothingMore)
{
    useExpertMode();
    const QString a = addItem("A.avi"), b = addItem("B.avi");
    child.during = [&](int run, const QStringList &) {
        if (run == 0)
            engine.abort();
    };
    convert();
    ASSERT_EQ(child.runs.size(), 1);
    EXPECT_EQ(child.stops, 1);
    EXPECT_TRUE(isToDo(b));
    EXPECT_TRUE(isToDo(a));
    EXPECT_EQ(host.UsageList.size(), 1); // the aborted run is still booked
    EXPECT_FALSE(engine.ConversionAborted);
    EXPECT_TRUE(engine.RequestedItemName.isEmpty());
    EXPECT_TRUE(convertEnabled);

    // Convert again: the same item first, then the rest.
    child.during = nullptr;
    convert();
    ASSERT_EQ(child.runs.size(), 3);
    EXPECT_EQ(inputOf(child.runs[1]), source(b));
    EXPECT_EQ(inputOf(child.runs[2]), source(a));
    EXPECT_TRUE(isDone(a) && isDone(b));

    // Abort while nothing runs leaves nothing behind for the next pass.
    EXPECT_FALSE(engine.abort());
    EXPECT_FALSE(engine.ConversionAborted);
    EXPECT_TRUE(engine.RequestedItemName.isEmpty());
    convertAgain();
    EXPECT_EQ(child.runs.size(), 5);
    EXPECT_TRUE(isDone(a) && isDone(b));
}

TEST_F(ConversionEngineTest, ARequestWhileAStoppedPassWindsDownStartsNothing)
{
    choosePreset();
    useStillFrame(1);
    const QString a = addItem("A.avi"), b = addItem("B.avi");
    child.during = [&](int run, const QStringList &) {
        if (run == 0) {
            engine.abort();
            (void)engine.convert(); // the abort enabled the button again
        } else {
            (void)engine.convert();
        }
    };
    convert();
    // The aborted item's run and its still frame (from the part written, as
    // nothing earlier stands there); nothing else started, and the part is gone.
    ASSERT_EQ(child.runs.size(), 2);
    EXPECT_EQ(child.runs[1], stillFrameArguments(temporaryOutputPath(output(b)), 1,
                                                 temporaryOutputPath(stillFramePath(output(b)))));
    EXPECT_TRUE(QFile::exists(stillFramePath(output(b))));
    EXPECT_FALSE(QFile::exists(temporaryOutputPath(output(b))));
    EXPECT_EQ(child.stops, 1);
    EXPECT_TRUE(isToDo(a) && isToDo(b));
    EXPECT_TRUE(engine.RequestedItemName.isEmpty());
}

// A run that made nothing (aborted or failed) keeps the earlier output and
// its still frame; a picture is taken only where none of that name exists:
// from the output that stays beside it, or, after an abort with nothing
// earlier, from the part the aborted run wrote.
TEST_F(ConversionEngineTest, ARunThatMadeNothingNeverReplacesTheStillFrame)
{
    struct Case
    {
        const char *name;
        bool aborted; // else the encoder fails
        bool earlierOutput, earlierPicture;
        bool stillRun;
        bool fromPart = false; // the still frame comes from the aborted run's part
    };
    const Case cases[] = {
        {"aborted, output and picture", true, true, true, false},
        {"aborted, output alone", true, true, false, true},
        {"aborted, nothing earlier", true, false, false, true, true},
        {"aborted, a picture alone", true, false, true, false},
        {"failed, output and picture", false, true, true, false},
        {"failed, output alone", false, true, false, true},
        {"failed, nothing earlier", false, false, false, false},
    };
    choosePreset();
    useStillFrame(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        list.clear();
        child.runs.clear();
        const QString a = addItem(QStringLiteral("%1.avi").arg(added));
        const QString out = source(a) + QStringLiteral("To.mp4");
        const QString picture = stillFramePath(out);
        if (c.earlierOutput) {
            ASSERT_TRUE(writeBytes(out, "earlier video"));
        }
        if (c.earlierPicture) {
            ASSERT_TRUE(writeBytes(picture, "earlier picture"));
        }
        child.during = [&](int run, const QStringList &) {
            if (run == 0 && c.aborted)
                engine.abort();
        };
        child.exitCodeFor = [&](int run) { return run == 0 && !c.aborted ? 1 : 0; };
        convert();
        EXPECT_TRUE(isToDo(a));
        EXPECT_EQ(fileBytes(out), c.earlierOutput ? QByteArray("earlier video") : QByteArray());
        EXPECT_FALSE(QFile::exists(temporaryOutputPath(out)));
        if (c.stillRun) {
            ASSERT_EQ(child.runs.size(), 2);
            EXPECT_EQ(child.runs[1], stillFrameArguments(c.fromPart ? temporaryOutputPath(out) : out, 1,
                                                         temporaryOutputPath(picture)));
            EXPECT_EQ(fileBytes(picture), QByteArray("fake output"));
        } else {
            EXPECT_EQ(child.runs.size(), 1);
            EXPECT_EQ(fileBytes(picture), c.earlierPicture ? QByteArray("earlier picture") : QByteArray());
            EXPECT_EQ(QFile::exists(picture), c.earlierPicture);
        }
    }
}

TEST_F(ConversionEngineTest, OwnButtonConvertsThatItemAlone)
{
    const QString a = addItem("A.avi"), b = addItem("B.avi"), c = addItem("C.avi");
    // No preset: the message; the request stays for the next toolbar convert.
    pressOwnConvert(b);
    EXPECT_EQ(messages, QStringList{host.LangText("VideoKodekNemLettKivalasztva")});
    EXPECT_TRUE(child.runs.isEmpty());
    choosePreset();
    convert();
    ASSERT_EQ(child.runs.size(), 1);
    EXPECT_EQ(inputOf(child.runs[0]), source(b));
    EXPECT_TRUE(isDone(b));
    EXPECT_TRUE(isToDo(a) && isToDo(c));
    EXPECT_TRUE(engine.RequestedItemName.isEmpty());

    // A done item converts again, alone.
    pressOwnConvert(b);
    ASSERT_EQ(child.runs.size(), 2);
    EXPECT_EQ(inputOf(child.runs[1]), source(b));
    EXPECT_TRUE(isDone(b));
    EXPECT_TRUE(isToDo(a) && isToDo(c));
}

TEST_F(ConversionEngineTest, ConvertAgainDuringARunStartsNothingAndRequeuesTheRest)
{
    useExpertMode();
    const QString a = addItem("A.avi"), b = addItem("B.avi"), c = addItem("C.avi");
    convert();
    ASSERT_EQ(child.runs.size(), 3);
    child.during = [&](int run, const QStringList &) {
        if (run == 3)
            (void)engine.convertAgain();
    };
    convertAgain();
    // C runs on and is booked done; B and A are converted again; nothing doubles.
    ASSERT_EQ(child.runs.size(), 6);
    EXPECT_EQ(inputOf(child.runs[3]), source(c));
    EXPECT_EQ(inputOf(child.runs[4]), source(b));
    EXPECT_EQ(inputOf(child.runs[5]), source(a));
    EXPECT_EQ(child.stops, 0);
    EXPECT_TRUE(isDone(a) && isDone(b) && isDone(c));
}

TEST_F(ConversionEngineTest, RequestFromAnItemAddedDuringAPassEndsTheRunningItemOnly)
{
    choosePreset();
    useStillFrame(1);
    const QString a = addItem("A.avi"), b = addItem("B.avi");
    QString d;
    bool dButtonUsable = false, bBackToDo = false;
    QString panelAfterRequest = "unset";
    child.during = [&](int run, const QStringList &) {
        if (run == 0) {
            d = addItem("D.avi");
            dButtonUsable = buttonsUsable(d);
            (void)engine.convertItem(d); // handed to the running pass
            panelAfterRequest = panels[2];
        } else if (run == 1) {
            bBackToDo = isToDo(b);
        }
    };
    convert();
    ASSERT_FALSE(d.isEmpty());
    EXPECT_TRUE(dButtonUsable);
    EXPECT_EQ(child.stops, 1);
    EXPECT_TRUE(panelAfterRequest.isEmpty());
    EXPECT_TRUE(bBackToDo);
    // B was cut off: no still frame from its file; the pass goes on newest first.
    ASSERT_EQ(child.runs.size(), 7);
    EXPECT_EQ(inputOf(child.runs[0]), source(b));
    EXPECT_EQ(inputOf(child.runs[1]), source(d));
    EXPECT_EQ(child.runs[2], stillFrameArguments(output(d), 1, temporaryOutputPath(stillFramePath(output(d)))));
    EXPECT_EQ(inputOf(child.runs[3]), source(b));
    EXPECT_EQ(inputOf(child.runs[5]), source(a));
    EXPECT_TRUE(isDone(a) && isDone(b) && isDone(d));
    EXPECT_EQ(host.UsageList.size(), 4);
}

TEST_F(ConversionEngineTest, FailedRunsAreNotMarkedDoneAndNotRetriedInThePass)
{
    useExpertMode();
    const QString a = addItem("A.avi"), b = addItem("B.avi"), c = addItem("C.avi");
    child.exitCodeFor = [](int run) { return run == 0 ? 1 : 0; };
    child.startsFor = [](int run) { return run != 1; };
    convert();
    ASSERT_EQ(child.runs.size(), 3);
    EXPECT_TRUE(isToDo(c));
    EXPECT_TRUE(log(c).contains("exit code 1"));
    // the run's last output stays, whole, above the failure line
    EXPECT_TRUE(log(c).startsWith("line2\nline3\nline4\nlast line\n"));
    EXPECT_TRUE(isToDo(b));
    EXPECT_TRUE(log(b).contains("could not be started"));
    EXPECT_TRUE(isDone(a));
    EXPECT_TRUE(convertEnabled);

    // No output file although the encoder said all was well.
    child.exitCodeFor = nullptr;
    child.startsFor = nullptr;
    child.writeOutput = false;
    QFile::remove(output(c));
    pressOwnConvert(c);
    EXPECT_TRUE(isToDo(c));
    EXPECT_TRUE(log(c).contains("no output file"));
}

TEST_F(ConversionEngineTest, ANextItemRefusedAfterASettingChangeStillEndsThePass)
{
    choosePreset();
    const QString a = addItem("A.avi"), b = addItem("B.avi");
    child.during = [&](int run, const QStringList &) {
        if (run == 0)
            settings.s.presetChosen = false; // no preset for the next item
    };
    convert();
    ASSERT_EQ(child.runs.size(), 1);
    EXPECT_EQ(messages, QStringList{host.LangText("VideoKodekNemLettKivalasztva")});
    EXPECT_TRUE(isDone(b));
    EXPECT_TRUE(isToDo(a));
    EXPECT_TRUE(panels[1].isEmpty());
    EXPECT_TRUE(panels[2].isEmpty());
    EXPECT_TRUE(bannerInList());
    EXPECT_TRUE(convertEnabled);
    EXPECT_TRUE(buttonsUsable(a));
}

// The list's own signals: a view learns of every change.
TEST(ConversionListModel, AnnouncesAddedChangedAndRemovedItems)
{
    ConversionList list;
    QStringList seen;
    QObject::connect(&list, &ConversionList::itemAdded, [&](const QString &n) { seen << "added " + n; });
    QObject::connect(&list, &ConversionList::itemChanged, [&](const QString &n) { seen << "changed " + n; });
    QObject::connect(&list, &ConversionList::itemRemoved, [&](const QString &n) { seen << "removed " + n; });
    list.add("a", "/v/a.avi");
    list.add("b", "/v/b.avi");
    list.setState("a", ConversionItem::State::Done);
    list.showChunk("b", "text", "hint");
    list.setState("gone", ConversionItem::State::Done); // not listed: nothing
    list.remove("a");
    list.clear();
    EXPECT_EQ(seen, (QStringList{"added a", "added b", "changed a", "changed b", "removed a", "removed b"}));
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.item("a"), nullptr);
}

namespace {

// The PAL-DVD preset's template with every other row on its first choice.
QString palDvdTemplate()
{
    TemplateInputs in;
    in.preset = Presets::presetRows(QStringLiteral("x")).at(9).codecs;
    return buildCommandTemplate(in);
}

// ffprobe's answer about a WAV file.
const QString kSoundOnlyAnswer = QStringLiteral(
    R"({"streams":[{"codec_type":"audio","disposition":{"attached_pic":0}}],"format":{"duration":"1.5"}})");

} // namespace

// Only a preset whose format needs a picture asks ffprobe about the source
// first; a sound-only source then gets the black picture. Expert commands
// run as typed.
TEST_F(ConversionEngineTest, OnlyAFormatThatNeedsAPictureProbesTheSource)
{
    REQUIRE_TOOL(ffprobe, "ffprobe");
    FakeJobScript probes;
    probes.writeOutput = false;
    probes.chunks = {kSoundOnlyAnswer};
    engine.probeFactory = FakeProcessJob::factory(probes);
    choosePreset();
    const QString a = addItem("A.wav");
    convert();
    EXPECT_TRUE(probes.runs.isEmpty());
    ASSERT_EQ(child.runs.size(), 1);
    EXPECT_FALSE(child.runs[0].contains("-shortest"));

    const QString b = addItem("B.wav", palDvdTemplate());
    convert();
    ASSERT_EQ(probes.runs.size(), 1);
    EXPECT_EQ(probes.programs[0], ffprobe);
    EXPECT_EQ(probes.runs[0], probeArguments(source(b)));
    ASSERT_EQ(child.runs.size(), 2);
    EXPECT_EQ(inputOf(child.runs[1]), source(b));
    EXPECT_TRUE(child.runs[1].contains("color=c=black:s=720x576:r=25"));
    EXPECT_TRUE(isDone(a) && isDone(b));

    // An answer that is no probe's: the source is taken as it comes.
    probes.chunks = {QStringLiteral("not json")};
    pressOwnConvert(b);
    ASSERT_EQ(probes.runs.size(), 2);
    ASSERT_EQ(child.runs.size(), 3);
    EXPECT_FALSE(child.runs[2].contains("-shortest"));

    useExpertMode(QStringLiteral(" -y -i <input_file> -target pal-dvd <output_file> "), QStringLiteral("mpg"));
    convertAgain();
    EXPECT_EQ(probes.runs.size(), 2);
    ASSERT_EQ(child.runs.size(), 5);
    EXPECT_FALSE(child.runs[3].contains("-shortest") || child.runs[4].contains("-shortest"));
}

// The probe is the pass's running child: the abort button, the close path
// and a request from a new item end it as they end the encoder, and the
// encoder does not start for that item.
TEST_F(ConversionEngineTest, AStopDuringTheProbeStartsNoEncoder)
{
    REQUIRE_TOOL(ffprobe, "ffprobe");
    FakeJobScript probes;
    probes.writeOutput = false;
    probes.chunks = {kSoundOnlyAnswer};
    engine.probeFactory = FakeProcessJob::factory(probes);
    choosePreset();
    const QString a = addItem("A.wav", palDvdTemplate());

    bool aborted = false;
    probes.during = [&](int, const QStringList &) { aborted = engine.abort(); };
    convert();
    EXPECT_TRUE(aborted);
    EXPECT_EQ(probes.stops, 1);
    EXPECT_TRUE(child.runs.isEmpty());
    EXPECT_TRUE(isToDo(a));
    EXPECT_EQ(host.UsageList.size(), 1); // booked as an aborted run is
    EXPECT_FALSE(engine.ConversionAborted);
    EXPECT_TRUE(convertEnabled);

    probes.during = [&](int, const QStringList &) { engine.stopPass(); }; // the close path
    convert();
    EXPECT_EQ(probes.stops, 2);
    EXPECT_TRUE(child.runs.isEmpty());
    EXPECT_TRUE(isToDo(a));
    EXPECT_FALSE(engine.passRunning());

    QString d;
    probes.during = [&](int run, const QStringList &) {
        if (run == 2) {
            d = addItem("D.wav", palDvdTemplate());
            (void)engine.convertItem(d); // handed to the running pass
        }
    };
    convert();
    EXPECT_EQ(probes.stops, 3);
    // A was cut off before its encoder; the pass goes on with D, then A.
    ASSERT_EQ(child.runs.size(), 2);
    EXPECT_EQ(inputOf(child.runs[0]), source(d));
    EXPECT_EQ(inputOf(child.runs[1]), source(a));
    EXPECT_TRUE(isDone(a) && isDone(d));
}
