// Records with the real camera window (offscreen, dummy outputs) from a clip
// that stands in for a 640x480 camera, in one record mode, and prints the
// recorded file, the time Stop took and the CPU used. bench/camera.sh counts
// the frames.
//   bench_camera CLIP FOLDER MODE SECONDS
#include "common/Application.h"
#include "common/DialogService.h"
#include "common/RadioGroup.h"
#include "platform/Paths.h"
#include "support/FakeHost.h"
#include "tools/TFormCamF.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>
#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void pump(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_camera CLIP FOLDER MODE SECONDS\n");
        return 2;
    }
    int qtArgc = 1;
    Application app(qtArgc, argv);
    const QString clip = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const int mode = QString::fromLocal8Bit(argv[3]).toInt();
    const int seconds = QString::fromLocal8Bit(argv[4]).toInt();

    QTemporaryDir programDir;
    Paths::setProgramDir(programDir.path());
    FakeHost host(Paths::withSlash(programDir.path()));
    host.WriteSetting(QStringLiteral("EditCamDir->Text"), folder);
    host.WriteSetting(QStringLiteral("EditMaxVbr->Text"), QStringLiteral("2400"));
    TFormCamF camera(host);
    camera.testSource = MediaSource::file(clip);
    camera.testSourceOptions = QStringList() << QStringLiteral(":input-repeat=65535");
    camera.RadioGroupRecordMode->setItemIndex(mode);

    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    camera.ToolButton3->click();
    pump(seconds * 1000);
    QElapsedTimer stop;
    stop.start();
    camera.ToolButton2->click();
    const qint64 stopMs = stop.elapsed();
    const double wallS = wall.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf("%s\t%lld\t%.2f\t%.0f\t%d\n", qPrintable(camera.RecordedFilePath), (long long)stopMs, wallS,
                100.0 * cpu / wallS, camera.captureFailed() ? 1 : 0);
    return 0;
}
