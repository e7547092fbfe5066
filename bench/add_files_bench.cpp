// Adds N small files to the conversion list of the real main window
// (offscreen, or on the X display in DISPLAY with QT_QPA_PLATFORM=xcb) and
// prints the time taken and the peak memory.
//   bench_add_files [count] [import|single] [preset]
// import: one import of all files (the dialog answers with every name);
// single: one AddFileToList per file, as the other subsystems add;
// preset: with the first format preset chosen, so that every add also
// builds the command template.
// "shown" is when every frame is listed and the window has laid them out;
// counts_seen is how many different counts the status bar showed meanwhile;
// complete_frames how many frames were made complete (those that came into
// view). On X it also prints the time of a resize of the window until it is
// laid out and drawn, how many widgets have X windows of their own, and
// whether a click sent through the X server (xdotool) on the Remove button
// of an item near the end removes that item.
#include "app/Styles.h"
#include "app/TFrmVelantrix_f.h"
#include "common/Application.h"
#include "common/DialogService.h"
#include "core/TFrKezelorekordF.h"
#include "platform/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <cstdio>
#include <sys/resource.h>

namespace {

class AnswerDialogs : public DialogService
{
public:
    QStringList files;
    void message(QWidget *, const QString &) override {}
    bool question(QWidget *, const QString &) override { return false; }
    bool inputBox(QWidget *, const QString &, const QString &, QString &) override { return false; }
    QStringList openFiles(QWidget *, const QString &, const QString &, bool) override { return files; }
    QString saveFile(QWidget *, const QString &, const QString &) override { return {}; }
    QString chooseFolder(QWidget *, const QString &) override { return {}; }
};

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Turns the event loop until `done` holds or `ms` pass.
bool pumpUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

int nativeWidgets(QWidget *window)
{
    int n = 0;
    for (QWidget *w : window->findChildren<QWidget *>())
        n += w->internalWinId() ? 1 : 0;
    return n;
}

// Milliseconds from a resize until the window has it, has laid out the
// list for it, and the X server has drawn it.
qint64 timeResize(TFrmVelantrix_f &window)
{
    const QSize to = window.size() + QSize(120, 80);
    QElapsedTimer t;
    t.start();
    window.resize(to);
    pumpUntil([&] { return window.size() == to && window.ScrollBox1->viewport()->width() == window.ScrollBox1->widget()->width(); },
              60000);
    QCoreApplication::processEvents();
    QGuiApplication::sync(); // every request the X server was sent is done
    return t.elapsed();
}

// A click through the X server on the Remove button of the item `back`
// places from the end: whether that item was removed.
bool clickRemovesAnItemNearTheEnd(TFrmVelantrix_f &window, int back)
{
    const auto frames = window.itemFrames();
    if (frames.size() < back)
        return false;
    QPointer<TFrKezelorekordF> frame = frames[frames.size() - back];
    window.ScrollBox1->verticalScrollBar()->setValue(frame->y() - 50);
    if (!pumpUntil([&] { return frame->controlsMade() && frame->BtDelRecord()->isVisible(); }, 10000))
        return false;
    QPushButton *remove = frame->BtDelRecord();
    const QPoint at = window.geometry().topLeft() + remove->mapTo(&window, remove->rect().center());
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                  QString::number(at.x()), QString::number(at.y()),
                                                  QStringLiteral("click"), QStringLiteral("1")});
    return pumpUntil([&] { return frame && frame->isHidden(); }, 5000);
}

} // namespace

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("import");

    QTemporaryDir programDir, mediaDir;
    Paths::setProgramDir(programDir.path());
    for (const QFileInfo &f : QDir(QStringLiteral(ZVC_SOURCE_DIR "/data")).entryInfoList(QDir::Files))
        QFile::copy(f.absoluteFilePath(), Paths::withSlash(programDir.path()) + f.fileName());

    AnswerDialogs dialogs;
    DialogService::install(&dialogs);
    for (int i = 0; i < count; ++i) {
        const QString path = mediaDir.path() + QStringLiteral("/clip %1.mp4").arg(i, 4, 10, QLatin1Char('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(1024, 'x')) != 1024)
            return 1;
        dialogs.files << path;
    }

    Styles::applyStyle(QStringLiteral("Ruby Graphite")); // as the program starts
    TFrmVelantrix_f window;
    window.show();
    if (onX) {
        pumpUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000);
        // The pointer rests over the list, as after files were dropped on it.
        QCursor::setPos(window.ScrollBox1->viewport()->mapToGlobal(window.ScrollBox1->viewport()->rect().center()));
        pumpUntil([&] { return window.underMouse(); }, 5000);
    }
    if (argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("preset"))
        window.CmbVideoBeallitas->setCurrentIndex(1);
    pump(100);
    const long rssBefore = peakRssKb();

    QTimer countWatch;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    // The count in the status bar while an import runs, each time it changes.
    QStringList counts;
    QObject::connect(&countWatch, &QTimer::timeout, [&] {
        const QString status = window.statusPanel(0);
        if (counts.isEmpty() || counts.last() != status)
            counts << status;
    });
    countWatch.start(100);
    if (mode == QLatin1String("single")) {
        for (const QString &path : dialogs.files)
            window.AddFileToList(path);
    } else {
        window.ToolButton1Click();
    }
    const qint64 addMs = timer.elapsed(); // back from the call (the first slice of an import)
    // An import goes on in slices from the event loop.
    while (window.addingFiles())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Until the window has laid out and painted the new frames; those in
    // view are made complete when first painted, and painted again then.
    const auto complete = [&] {
        int n = 0;
        for (TFrKezelorekordF *frame : window.itemFrames())
            n += frame->controlsMade() ? 1 : 0;
        return n;
    };
    for (int i = 0; i < 100 && complete() == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const qint64 shownMs = timer.elapsed();
    const int completeFrames = complete();
    countWatch.stop();
    const double shownCpu = cpuSeconds() - cpuBefore;
    const int listed = window.itemFrames().size();
    const QString status = window.statusPanel(0);

    QString onDisplay;
    if (onX) {
        const qint64 resizeMs = timeResize(window);
        const int natives = nativeWidgets(&window);
        const bool removed = clickRemovesAnItemNearTheEnd(window, 10);
        onDisplay = QStringLiteral(" resize_ms=%1 native_widgets=%2 click_near_end_removes=%3")
                        .arg(resizeMs)
                        .arg(natives)
                        .arg(removed ? QStringLiteral("yes") : QStringLiteral("no"));
    }

    timer.restart();
    window.ToolButton7Click();
    QCoreApplication::processEvents();
    const qint64 clearMs = timer.elapsed();

    std::printf("platform=%s mode=%s preset=%d items=%lld add_ms=%lld shown_ms=%lld shown_us_per_file=%.0f "
                "shown_cpu_ms=%.0f clear_ms=%lld peak_rss_mb=%.1f window_only_mb=%.1f "
                "counts_seen=%lld complete_frames=%d status=\"%s\"%s\n",
                qPrintable(QGuiApplication::platformName()), qPrintable(mode), window.CmbVideoBeallitas->currentIndex(),
                static_cast<long long>(listed),
                static_cast<long long>(addMs), static_cast<long long>(shownMs),
                count > 0 ? shownMs * 1000.0 / count : 0.0, shownCpu * 1000,
                static_cast<long long>(clearMs), peakRssKb() / 1024.0, rssBefore / 1024.0,
                static_cast<long long>(counts.size()), completeFrames, qPrintable(status),
                qPrintable(onDisplay));
    DialogService::install(nullptr);
    return 0;
}
