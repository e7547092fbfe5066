/*
 * Checks that OpenUrlWithDefBrowser hands only web addresses to the platform opener, trimmed and
 * with a lower-case scheme, and shows exactly one message naming any other address. OpenedUrls
 * records each address instead of opening it.
 */
#include "support/TestSupport.h"
#include "downloader/Func.h"
#include "platform/UrlOpener.h"

#include <gtest/gtest.h>

namespace {

struct OpenedUrls
{
    QStringList opened;
    OpenedUrls()
    {
        UrlOpener::setOpener([this](const QString &u) { opened << u; });
    }
    // Resets the opener so that no later test calls this lambda, which holds a pointer to the
    // destroyed object.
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

    // Other schemes, no scheme, empty text and a scheme with no host are all refused.
    const QStringList refused = {"file:///etc/passwd", "javascript:alert(1)", "example.org/x", "", "http://",
                                 "smb://host/share"};
    for (const QString &address : refused) {
        boxes.messages.clear();
        OpenUrlWithDefBrowser(address);
        ASSERT_EQ(boxes.messages.size(), 1) << address.toStdString();
        EXPECT_TRUE(boxes.messages[0].startsWith("ERROR in upddate progress: "));
        EXPECT_TRUE(boxes.messages[0].endsWith(" Please, try manual download " + address + " "));
    }
    // Only the two web addresses from the start reached the opener.
    EXPECT_EQ(urls.opened.size(), 2);
}

} // namespace
