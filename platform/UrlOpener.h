#pragma once
#include <functional>
#include <QString>

// Opens a web page in the user's default browser. Tests replace the opener
// to see which addresses would be opened.
namespace UrlOpener {
void open(const QString &url);
void setOpener(std::function<void(const QString &)> opener); // empty restores the default
} // namespace UrlOpener
