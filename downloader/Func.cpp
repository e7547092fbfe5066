#include "downloader/Func.h"

#include "common/DialogService.h"
#include "common/JobRegistry.h"
#include "downloader/TDefParams.h"
#include "platform/UrlOpener.h"

#include <QObject>
#include <QUrl>
#include <exception>

void OpenUrlWithDefBrowser(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        dialogs().message(nullptr, QStringLiteral("ERROR in upddate progress: only http and https addresses are "
                                                  "opened.")
                                       + QStringLiteral(" Please, try manual download ") + address
                                       + QStringLiteral(" "));
        return;
    }
    UrlOpener::open(url.toString());
}

bool DlnaServerInstalled() { return DlnaServer::installed(); }

void DlnaNotInstalledBox(QWidget *owner) { dialogs().message(owner, DlnaServer::notInstalledMessage()); }

QCoro::Task<DlnaServer::StartResult> Execute_Sdnla(TDefParams *params, QWidget *owner)
{
    DlnaServer::StartResult result;
    if (!DlnaServerInstalled()) {
        DlnaNotInstalledBox(owner);
        result.message = DlnaServer::notInstalledMessage();
        co_return result;
    }
    // The start waits up to a few seconds: the close path knows about it.
    QObject token;
    JobRegistration registration(&token, [] {});
    try {
        DlnaServer::Options options;
        options.workDir = params->LocalAppDataPath();
        options.mediaDir = params->OutPutDir();
        options.port = DlnaServer::portFromSetting(params->GetParam(QStringLiteral("DlnaPort")));
        result = co_await DlnaServer::start(options);
    } catch (const std::exception &e) {
        result.started = false;
        result.message = QStringLiteral("DLNA server not started: ") + QString::fromUtf8(e.what());
    }
    co_return result;
}

QCoro::Task<bool> KillTask(TDefParams *params)
{
    QObject token;
    JobRegistration registration(&token, [] {});
    try {
        const DlnaServer::StopResult r = co_await DlnaServer::stop(params->LocalAppDataPath());
        co_return r.wasRunning && r.stopped;
    } catch (const std::exception &) {
        co_return false;
    }
}
