/*
 * Keeps one replaceable opener in a function-local static. open() calls it when it is set, and
 * otherwise hands the text, as a QUrl, to QDesktopServices.
 */
#include "platform/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::function<void(const QString &)> &opener()
{
    static std::function<void(const QString &)> f;
    return f;
}
} // namespace

namespace UrlOpener {

void open(const QString &url)
{
    if (opener())
        opener()(url);
    else
        QDesktopServices::openUrl(QUrl(url));
}

void setOpener(std::function<void(const QString &)> f) { opener() = std::move(f); }

} // namespace UrlOpener
