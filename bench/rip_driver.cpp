// Rips a DVD image through the real DVD rip window (offscreen) with the
// window's own pauses and prints, as one JSON line, title 1's wall time, the
// program's own CPU time and mencoder's CPU time during title 1, the wall
// time of the whole run, the number of titles tried, and title 1's mencoder
// program and arguments.
// Usage: bench_rip_driver <image or disc folder> <program folder> <output folder>
#include "common/Application.h"
#include "common/DialogService.h"
#include "platform/Paths.h"
#include "support/FakeHost.h"
#include "tools/TFrmFileOrDevice_f.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextStream>
#include <QTimer>
#include <sys/resource.h>

namespace {

double seconds(const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

double cpu(int who)
{
    rusage r{};
    getrusage(who, &r);
    return seconds(r.ru_utime) + seconds(r.ru_stime);
}

// Boxes answered without a screen: the prefix box is cancelled (prefix "tmp").
class QuietDialogs : public DialogService
{
public:
    void message(QWidget *, const QString &text) override { QTextStream(stderr) << text << "\n"; }
    bool question(QWidget *, const QString &) override { return false; }
    bool inputBox(QWidget *, const QString &, const QString &, QString &) override { return false; }
    QStringList openFiles(QWidget *, const QString &, const QString &, bool) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &) override { return {}; }
    QString chooseFolder(QWidget *, const QString &) override { return {}; }
};

struct Title1
{
    double wall = 0, self = 0, child = 0;
    int chunks = 0;
    QList<double> selfPerTitle; // the program's own CPU time during each title
    QString program;
    QStringList args;
};

// The real job, timing the first title.
class TimedJob : public ProcessJob
{
public:
    TimedJob(Title1 &first, int &titles, QObject *parent) : ProcessJob(999, parent), m_first(first), m_titles(titles) {}
    QCoro::Task<ProcessOutcome> run(QString program, QStringList args) override
    {
        const bool first = ++m_titles == 1;
        if (first)
            connect(this, &ProcessJob::chunk, this, [this] { ++m_first.chunks; });
        const double self = cpu(RUSAGE_SELF), child = cpu(RUSAGE_CHILDREN);
        QElapsedTimer clock;
        clock.start();
        const ProcessOutcome end = co_await ProcessJob::run(program, args);
        m_first.selfPerTitle << cpu(RUSAGE_SELF) - self;
        if (first) {
            m_first.wall = double(clock.nsecsElapsed()) / 1e9;
            m_first.self = cpu(RUSAGE_SELF) - self;
            m_first.child = cpu(RUSAGE_CHILDREN) - child;
            m_first.program = program;
            m_first.args = args;
        }
        co_return end;
    }

private:
    Title1 &m_first;
    int &m_titles;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    const QStringList cli = app.arguments();
    if (cli.size() < 4) {
        QTextStream(stderr) << "usage: bench_rip_driver <image or disc folder> <program folder> <output folder>\n";
        return 2;
    }
    Paths::setProgramDir(cli[2]);
    QuietDialogs dialogs;
    DialogService::install(&dialogs);
    FakeHost host(Paths::withSlash(cli[2]));
    TFrmFileOrDevice_f window(host);
    window.LbIsoPath->setText(cli[1]);
    window.lbDvdpath->clear();
    window.EdRippedRir->setText(cli[3]);
    window.ChKesobbListahozAd->setChecked(true);

    Title1 first;
    int titles = 0;
    window.jobFactory = [&](QObject *parent) { return new TimedJob(first, titles, parent); };

    QElapsedTimer clock;
    QTimer::singleShot(0, &window, [&] {
        clock.start();
        window.BtRippelesClick();
    });
    QObject::connect(&window, &TFrmFileOrDevice_f::ripEnded, &app, [&] { app.quit(); });
    app.exec();
    const double whole = double(clock.nsecsElapsed()) / 1e9;

    QVariantList perTitle;
    for (double t : first.selfPerTitle)
        perTitle << t;
    QJsonObject out{{"title1_wall", first.wall},
                    {"self_cpu", first.self},
                    {"child_cpu", first.child},
                    {"title1_chunks", first.chunks},
                    {"self_cpu_per_title", QJsonArray::fromVariantList(perTitle)},
                    {"whole_wall", whole},
                    {"titles", titles},
                    {"summary", window.MeRipLog->toPlainText()},
                    {"program", first.program},
                    {"args", QJsonArray::fromStringList(first.args)}};
    QTextStream(stdout) << QJsonDocument(out).toJson(QJsonDocument::Compact) << "\n";
    DialogService::install(nullptr);
    return first.program.isEmpty() ? 1 : 0;
}
