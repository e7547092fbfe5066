#pragma once
// Tests that run a network server which announces itself (the DLNA server)
// run in a network of their own (`unshare -rn`, no root needed): its port,
// its announcements and a busy port touch nothing of the machine's.
// Outside, such a test runs itself again in there and passes on its result:
//
//     TEST(Suite, Name) { IN_OWN_NETWORK(); ... }
#include "support/LogicSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <cstring>
#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

inline bool inOwnNetwork() { return qEnvironmentVariableIsSet("ZVC_OWN_NETWORK"); }

inline void bringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    ASSERT_EQ(::ioctl(fd, SIOCGIFFLAGS, &ifr), 0);
    ifr.ifr_flags |= IFF_UP;
    ASSERT_EQ(::ioctl(fd, SIOCSIFFLAGS, &ifr), 0);
    ::close(fd);
}

inline void runInOwnNetwork()
{
    REQUIRE_TOOL(unshare, "unshare");
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZVC_OWN_NETWORK"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(unshare, QStringList() << QStringLiteral("-rn") << QCoreApplication::applicationFilePath() << filter);
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(p.readAll());
    ASSERT_EQ(p.exitCode(), 0) << out.toStdString();
    ASSERT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
}

#define IN_OWN_NETWORK()                                                                   \
    if (!inOwnNetwork()) {                                                                 \
        runInOwnNetwork();                                                                 \
        return;                                                                            \
    }                                                                                      \
    bringLoopbackUp();

inline int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::Any, 0);
    return s.serverPort();
}
