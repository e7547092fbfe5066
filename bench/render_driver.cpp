// Renders five 4-second clips of one source (two fades, a mirror; 800x600,
// 900 kbit/s, 25 fps) through the real editor window, offscreen, and prints
// as one JSON line the render's wall time, the program's own CPU time and its
// children's CPU time during it, and every tool run (program and arguments).
// Usage: bench_render_driver <clip> <program folder> <output folder> <0 DivX | 1 MPEG>
#include "common/Application.h"
#include "common/ProcessJob.h"
#include "common/RadioGroup.h"
#include "editor/EditorJobs.h"
#include "editor/TFormEditorSetupF.h"
#include "editor/TFormVideoEditorF.h"
#include "platform/Paths.h"
#include "support/FakeHost.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <qcoro/qcorotask.h>
#include <sys/resource.h>

namespace {

double seconds(const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

double cpu(int who)
{
    rusage r{};
    getrusage(who, &r);
    return seconds(r.ru_utime) + seconds(r.ru_stime);
}

// The real job, noting what it was asked to run.
class RecordingJob : public ProcessJob
{
public:
    RecordingJob(QJsonArray &runs, QObject *parent) : ProcessJob(999, parent), m_runs(runs) {}
    QCoro::Task<ProcessOutcome> run(QString program, QStringList args) override
    {
        // When each run started and ended, in seconds from the render's start.
        const double start = seconds();
        ProcessOutcome outcome = co_await ProcessJob::run(program, args);
        m_runs.append(QJsonObject{{"program", program},
                                  {"args", QJsonArray::fromStringList(args)},
                                  {"start", start},
                                  {"end", seconds()}});
        co_return outcome;
    }
    static QElapsedTimer clock;
    static double seconds() { return clock.isValid() ? double(clock.nsecsElapsed()) / 1e9 : 0.0; }

private:
    QJsonArray &m_runs;
};

QElapsedTimer RecordingJob::clock;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    const QStringList cli = app.arguments();
    if (cli.size() < 5) {
        QTextStream(stderr) << "usage: bench_render_driver <clip> <program folder> <output folder> <0|1>\n";
        return 2;
    }
    Paths::setProgramDir(cli[2]);
    FakeHost host(Paths::withSlash(cli[2]));
    TFormEditorSetupF setup(host);
    TFormVideoEditorF editor(host);
    editor.setEditorSetup(&setup);
    QJsonArray runs;
    editor.RenderJobs->jobFactory = [&runs](QObject *parent) { return new RecordingJob(runs, parent); };
    editor.RenderJobs->OutputPrefix = QStringLiteral("Bench");

    setup.CbSamplerEditor->setCurrentIndex(setup.CbSamplerEditor->findText(QStringLiteral("800x600")));
    setup.Editorvbr->setCurrentIndex(setup.Editorvbr->findText(QStringLiteral("900")));
    setup.EditorCbFps->setCurrentIndex(setup.EditorCbFps->findText(QStringLiteral("25")));
    setup.RadioGroupProcessType->setItemIndex(cli[4].toInt());
    setup.EditOutPutLocation->setText(cli[3]);

    for (int i = 0; i < 5; ++i) {
        TEditedElement c;
        c.SourceFile = cli[1];
        c.SourceName = QFileInfo(cli[1]).fileName();
        c.StartTenths = i * 40;
        c.EndTenths = c.StartTenths + 40;
        c.DurationTenths = 40;
        c.ClipId = c.SourceName + QStringLiteral("-%1-%2").arg(c.StartTenths).arg(c.EndTenths);
        c.FadeInOn = i == 0;
        c.FadeOutOn = i == 4;
        c.MirrorOn = i == 2;
        editor.AddClipThumbnail(c);
    }
    // The clips joined the timeline long before a user renders: their source
    // is probed by then.
    QCoro::waitFor(editor.RenderJobs->sourceProbes().answerFor(cli[1]));
    const QString output = cli[3] + QStringLiteral("/Bench_1") + (cli[4].toInt() == 0 ? ".avi" : ".mpg");
    QFile::remove(output);

    const double selfBefore = cpu(RUSAGE_SELF), childBefore = cpu(RUSAGE_CHILDREN);
    RecordingJob::clock.start();
    QCoro::waitFor(editor.SpeedButton1Click());
    const double wall = RecordingJob::seconds();
    const double self = cpu(RUSAGE_SELF) - selfBefore, child = cpu(RUSAGE_CHILDREN) - childBefore;

    const bool done = QFileInfo(output).size() > 0;
    QJsonObject out{{"wall", wall},
                    {"self_cpu", self},
                    {"child_cpu", child},
                    {"self_cpu_whole_process", cpu(RUSAGE_SELF)},
                    {"done", done},
                    {"output", output},
                    {"runs", runs}};
    QTextStream(stdout) << QJsonDocument(out).toJson(QJsonDocument::Compact) << "\n";
    return done ? 0 : 1;
}
