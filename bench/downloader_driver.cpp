// Bench driver of the downloader (run by bench/downloader_listing.py,
// bench/downloader_frames.py and bench/hostile_output.py):
//   downloader_driver list <address> <watch prefix> <user folder>
//       lists the address with the engine; prints the seconds and the record count
//   downloader_driver window <address> <user folder>
//       lists the address through a downloader window (offscreen, its log
//       included); prints the seconds, the frames made and the log's lines
//   downloader_driver frames <picture> <count>
//       lists <count> records showing that picture in a downloader window
//       (offscreen); prints the seconds, the peak resident size in MB and
//       the frames made
#include "downloader/TDefParams.h"
#include "downloader/TItemFrame_f.h"
#include "downloader/TListProcessor.h"
#include "downloader/TListRecord.h"
#include "downloader/TMain_f.h"
#include "support/FakeHost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QCursor>
#include <QGuiApplication>
#include <QWindow>
#include <cstdio>
#include <memory>
#include <qcoro/qcorotask.h>
#include <sys/resource.h>
#include <vector>

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == "list") {
        TDefParams params(args[4] + "/data", args[4] + "/docs");
        TListProcessor engine;
        engine.SetDefParams(&params);
        engine.WatchAddressPrefix = args[3];
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(engine.GetEntryPoint(args[2]));
        std::printf("%.3f %d\n", t.elapsed() / 1000.0, engine.AVCollectorItemsCount());
        return 0;
    }
    if (args.size() >= 4 && args[1] == "window") {
        const QString user = args[3];
        const QString out = user + QStringLiteral("/out");
        QDir().mkpath(out);
        TDefParams(user + "/data", user + "/docs").SaveParam(QStringLiteral("EditDestDir"), out);
        FakeHost host(user);
        TMain_f window(&host, nullptr, [&user] { return new TDefParams(user + "/data", user + "/docs"); });
        window.EditVideoUrl->setText(args[2]);
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(window.ButtonExecClick());
        std::printf("%.3f %lld %d\n", t.elapsed() / 1000.0, static_cast<long long>(window.frames().size()),
                    window.mmLog->blockCount());
        return 0;
    }
    if (args.size() >= 4 && args[1] == "frames") {
        const int count = args[3].toInt();
        QTemporaryDir user;
        QDir().mkpath(user.path() + QStringLiteral("/out"));
        TDefParams(user.path() + "/data", user.path() + "/docs")
            .SaveParam(QStringLiteral("EditDestDir"), user.path() + QStringLiteral("/out"));
        FakeHost host(user.path());
        TMain_f window(&host, nullptr, [&user] {
            return new TDefParams(user.path() + "/data", user.path() + "/docs");
        });
        window.show();
        app.processEvents();
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // On a display: the pointer rests over the window, as after a click on its button.
            QElapsedTimer wait;
            wait.start();
            while (!(window.windowHandle() && window.windowHandle()->isExposed()) && wait.elapsed() < 10000)
                app.processEvents(QEventLoop::AllEvents, 5);
            QCursor::setPos(window.mapToGlobal(window.rect().center()));
            while (!window.underMouse() && wait.elapsed() < 15000)
                app.processEvents(QEventLoop::AllEvents, 5);
        }
        std::vector<std::unique_ptr<TListRecord>> records;
        QList<TListRecord *> listed;
        for (int i = 0; i < count; ++i) {
            auto record = std::make_unique<TListRecord>();
            record->title = QStringLiteral("Video %1").arg(i);
            record->thumbnailLocalPath = args[2];
            listed << record.get();
            records.push_back(std::move(record));
        }
        QElapsedTimer t;
        t.start();
        window.ListRecords(listed);
        app.processEvents();
        app.processEvents();
        const double seconds = t.elapsed() / 1000.0;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%.3f %.1f %lld\n", seconds, usage.ru_maxrss / 1024.0,
                    static_cast<long long>(window.frames().size()));
        return 0;
    }
    std::fprintf(stderr, "usage: downloader_driver list <address> <prefix> <folder> | window <address> <folder> | "
                         "frames <picture> <count>\n");
    return 2;
}
