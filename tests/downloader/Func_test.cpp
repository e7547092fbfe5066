#include "DownloaderTestSupport.h"
#include "downloader/Func.h"
#include "support/OwnNetwork.h"
#include "platform/UrlOpener.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

struct OpenedUrls
{
    QStringList opened;
    OpenedUrls()
    {
        UrlOpener::setOpener([this](const QString &u) { opened << u; });
    }
    ~OpenedUrls() { UrlOpener::setOpener({}); }
};

TEST(Func, OnlyWebPagesAreOpened)
{
    ScriptedDialogs boxes;
    OpenedUrls urls;
    OpenUrlWithDefBrowser("https://example.org/en-us/download/details.aspx?id=17851");
    OpenUrlWithDefBrowser(" HTTP://example.org/a ");
    EXPECT_EQ(urls.opened, QStringList({"https://example.org/en-us/download/details.aspx?id=17851",
                                        "http://example.org/a"}));
    EXPECT_TRUE(boxes.messages.isEmpty());

    const QStringList refused = {"file:///etc/passwd", "javascript:alert(1)", "example.org/x", "", "http://",
                                 "smb://host/share"};
    for (const QString &address : refused) {
        boxes.messages.clear();
        OpenUrlWithDefBrowser(address);
        ASSERT_EQ(boxes.messages.size(), 1) << address.toStdString();
        EXPECT_TRUE(boxes.messages[0].startsWith("ERROR in upddate progress: "));
        EXPECT_TRUE(boxes.messages[0].endsWith(" Please, try manual download " + address + " "));
    }
    EXPECT_EQ(urls.opened.size(), 2);
}

TEST(Func, DlnaServerOverTheOutputFolderOnThePortOfItsSetting)
{
    IN_OWN_NETWORK();
    REQUIRE_TOOL(minidlnad, "minidlnad");
    ScriptedDialogs boxes;
    UserFolders user;
    std::unique_ptr<TDefParams> params = user.params();
    const QString out = user.dir.path() + "/my videos";
    QDir().mkpath(out);
    params->SetOutPutDir(out);
    const int port = freePort();
    params->SaveParam("DlnaPort", QString::number(port));

    ASSERT_TRUE(DlnaServerInstalled());
    const DlnaServer::StartResult r = QCoro::waitFor(Execute_Sdnla(params.get(), nullptr));
    ASSERT_TRUE(r.started) << r.message.toStdString();
    const qint64 pid = DlnaServer::runningPid(user.work());
    EXPECT_GT(pid, 0);
    QFile conf(DlnaServer::configPath(user.work()));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    const QByteArray text = conf.readAll();
    EXPECT_TRUE(text.contains("media_dir=" + out.toUtf8() + "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("port=" + QByteArray::number(port) + "\n"));
    EXPECT_FALSE(text.contains("network_interface"));

    EXPECT_TRUE(QCoro::waitFor(KillTask(params.get())));
    EXPECT_FALSE(processRuns(pid));
    EXPECT_FALSE(QCoro::waitFor(KillTask(params.get()))) << "nothing left to stop";
    EXPECT_TRUE(boxes.messages.isEmpty());
}

} // namespace
