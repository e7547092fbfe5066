/*
 * Builds canned answers and registers them on a TestHttpServer. addPage serves an HTML watch page,
 * addFeed serves an RSS list whose items link to those pages, and jpegPicture makes image bytes a
 * test can serve at a page's thumbPath. Every address in a body is built from server.base() as
 * read when the helper runs.
 */
#pragma once
// A local video site for the downloader tests: watch pages with Open Graph
// tags (which yt-dlp's generic extractor lists), an RSS playlist of them and
// thumbnail pictures.
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>

// Fills one solid colour and encodes it as JPEG into memory; the defaults give a 320x180 dark cyan
// picture.
inline QByteArray jpegPicture(int w = 320, int h = 180, QColor color = Qt::darkCyan)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG");
    return bytes;
}

struct VideoPage
{
    QString id;
    QString title;     // HTML-escaped already where needed
    QString thumbPath; // "" for a page without og:image
};

// The title is pasted into the HTML without escaping. For id "a1" with no mediaPath, og:video is
// base + "/media/a1.mp4"; a given mediaPath is appended to base as it is.
inline void addPage(TestHttpServer &server, const VideoPage &p, const QByteArray &mediaPath = {})
{
    const QString base = server.base();
    QString html = "<html><head><title>" + p.title + "</title><meta property=\"og:title\" content=\"" + p.title
                   + "\"><meta property=\"og:video\" content=\"" + base
                   + (mediaPath.isEmpty() ? "/media/" + p.id + ".mp4" : QString::fromUtf8(mediaPath))
                   + "\"><meta property=\"og:video:type\" content=\"video/mp4\">";
    // thumbPath is appended to base, so it is a server path.
    if (!p.thumbPath.isEmpty())
        html += "<meta property=\"og:image\" content=\"" + base + p.thumbPath + "\">";
    html += "</head><body>video</body></html>";
    TestHttpServer::Answer a;
    a.body = html.toUtf8();
    a.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8"));
    // The page lives at "/v/<id>", the same path addFeed links to.
    server.set(("/v/" + p.id).toUtf8(), a);
}

inline void addFeed(TestHttpServer &server, const QByteArray &path, const QStringList &ids)
{
    QString rss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>List</title><link>"
                  + server.base() + "/</link><description>d</description>";
    // Ids go into the XML unescaped, each as an item's title and as the tail of its link.
    for (const QString &id : ids)
        rss += "<item><title>" + id + "</title><link>" + server.base() + "/v/" + id + "</link></item>";
    rss += "</channel></rss>";
    TestHttpServer::Answer a;
    a.body = rss.toUtf8();
    a.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/rss+xml"));
    server.set(path, a);
}
