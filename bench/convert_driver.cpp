// Converts one clip through the real main window (offscreen) and prints, as
// one JSON line, the conversion's wall time, the program's own CPU time and
// its children's CPU time during it, the encoder's program and arguments, and
// what the item's log shows at the end.
// Usage: bench_convert_driver <clip> <program folder>
#include "app/TFrmVelantrix_f.h"
#include "common/Application.h"
#include "common/ProcessJob.h"
#include "platform/Paths.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <sys/resource.h>

namespace {

const QString kMp4Template = QStringLiteral(
    "\t    \t-y -i <input_file> \t\t-vcodec mpeg4 \t\t-b 900k  \t\t-r 25 \t\t -acodec aac   "
    "-vsync 1 -async 1  \t\t -ab 128k \t\t -ar 44100 \t\t-ac 2 \t\t \t\t \t\t \t\t \t\t"
    "<logo_string> \t\t<output_file>  \t");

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
    RecordingJob(QString &program, QStringList &args, QObject *parent)
        : ProcessJob(999, parent), m_program(program), m_args(args)
    {
    }
    QCoro::Task<ProcessOutcome> run(QString program, QStringList args) override
    {
        m_program = program;
        m_args = args;
        const qint64 start = clock.nsecsElapsed();
        ProcessOutcome outcome = co_await ProcessJob::run(program, args);
        toolSeconds += double(clock.nsecsElapsed() - start) / 1e9;
        co_return outcome;
    }
    static QElapsedTimer clock;  // from the conversion's start
    static double toolSeconds; // the tool runs' wall time together

private:
    QString &m_program;
    QStringList &m_args;
};

QElapsedTimer RecordingJob::clock;
double RecordingJob::toolSeconds = 0.0;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    const QStringList cli = app.arguments();
    if (cli.size() < 3) {
        QTextStream(stderr) << "usage: bench_convert_driver <clip> <program folder>\n";
        return 2;
    }
    Paths::setProgramDir(cli[2]);
    TFrmVelantrix_f window;

    // The MP4 (MPEG-4 / AAC) preset when the preset list has it, otherwise
    // the same template by hand.
    int row = -1;
    for (int i = 1; i < window.CmbVideoBeallitas->count(); ++i)
        if (window.CmbVideoBeallitas->itemText(i).startsWith(QStringLiteral("MP4 (MPEG-4")))
            row = i;
    if (row < 0) {
        window.CmbVideoBeallitas->addItem(QStringLiteral("MP4 (MPEG-4 / AAC)"), QStringLiteral("mp4"));
        row = window.CmbVideoBeallitas->count() - 1;
    }
    window.CmbVideoBeallitas->setCurrentIndex(row);
    window.AddFileToList(cli[1]);
    window.BuildCommandTemplates();
    const QString item = window.List->items().last().name;
    if (window.List->item(item)->CommandTemplate.isEmpty())
        window.List->setCommandTemplate(item, kMp4Template);

    QString program;
    QStringList args;
    window.Engine->jobFactory = [&](QObject *parent) { return new RecordingJob(program, args, parent); };

    const double selfBefore = cpu(RUSAGE_SELF), childBefore = cpu(RUSAGE_CHILDREN);
    RecordingJob::clock.start();
    QCoro::waitFor(window.KonvertalClick());
    const double wall = double(RecordingJob::clock.nsecsElapsed()) / 1e9;
    const double self = cpu(RUSAGE_SELF) - selfBefore, child = cpu(RUSAGE_CHILDREN) - childBefore;

    const bool done = window.List->item(item)->ItemFinished();
    const ConversionItem *shown = window.List->items().isEmpty() ? nullptr : &window.List->items().last();
    const QString log = shown ? shown->logText + QLatin1Char('\n') + shown->failureLine : QString();
    QJsonObject out{{"wall", wall},
                    {"tool_wall", RecordingJob::toolSeconds},
                    {"self_cpu", self},
                    {"child_cpu", child},
                    {"self_cpu_whole_process", cpu(RUSAGE_SELF)},
                    {"done", done},
                    {"log", log},
                    {"program", program},
                    {"args", QJsonArray::fromStringList(args)}};
    QTextStream(stdout) << QJsonDocument(out).toJson(QJsonDocument::Compact) << "\n";
    return done ? 0 : 1;
}
