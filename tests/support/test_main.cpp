#include <QApplication>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include "common/Application.h"

int main(int argc, char **argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform);
    // Offscreen windows get a 1280 x 800 screen, the X tests' virtual display
    // (the platform's own is smaller than the windows' design sizes), or the
    // size in ZVC_TEST_SCREEN ("1000x700") for tests of how a window fits.
    QTemporaryFile screenConfig;
    if (platform.split(':').first() == "offscreen") { // a rerun inherits its parent's choice
        const QList<QByteArray> size = (qgetenv("ZVC_TEST_SCREEN").isEmpty() ? QByteArray("1280x800")
                                                                             : qgetenv("ZVC_TEST_SCREEN"))
                                           .split('x');
        if (size.size() == 2 && screenConfig.open()) {
            screenConfig.write("{\"screens\": [{\"name\": \"TestScreen\", \"x\": 0, \"y\": 0, \"width\": "
                               + size[0] + ", \"height\": " + size[1]
                               + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
            screenConfig.flush();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screenConfig.fileName()));
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}
