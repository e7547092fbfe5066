/*
 * Parses the trimmed address strictly and hands it to the platform opener only when it is http or
 * https with a host; any other address shows a message box instead.
 */
#include "downloader/Func.h"

#include "common/DialogService.h"
#include "platform/UrlOpener.h"

#include <QUrl>

void OpenUrlWithDefBrowser(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Addresses such as "mailto:" or "file:", and ones without a host, stop here.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        dialogs().message(nullptr, QStringLiteral("ERROR in upddate progress: only http and https addresses are "
                                                  "opened.")
                                       + QStringLiteral(" Please, try manual download ") + address
                                       + QStringLiteral(" "));
        return;
    }
    UrlOpener::open(url.toString());
}
