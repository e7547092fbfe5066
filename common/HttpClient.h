#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The outcome of one request.
struct HttpResult
{
    bool ok = false;   // reached the server and got a 2xx answer in time
    QByteArray body;   // the answer; for an error status the (capped) error page
    QString error;     // why it failed, for logs and tests
    int status = 0;    // the HTTP status, 0 when no answer came
    bool tooLarge = false; // the answer passed the request's cap
    QString text() const { return QString::fromUtf8(body); }
};

using FormFields = QList<QPair<QString, QString>>;

// The program's one HTTP client; its requests are awaited. Each request is a
// job of the job registry while it runs (the close path aborts it), ends at
// its time-out, and reads at most `maxBytes` of answer: a larger
// Content-Length or more data while reading fails the request at once, so a
// hostile server cannot fill the memory. Certificates are always checked.
class HttpClient
{
public:
    enum class Profile {
        Named,      // the fixed user agent and accept header of the main window's clients
        QtDefault,  // the library's own defaults
    };

    explicit HttpClient(Profile profile = Profile::QtDefault);
    ~HttpClient();

    // Settings for every later request of this client.
    void setUserAgent(const QString &agent);
    // Without cookies none is sent or kept.
    void setCookiesKept(bool kept);
    // Straight to the host, never through a proxy (for servers on this machine).
    void setProxyUsed(bool used);
    // The time-out counts from the latest data received rather than from the start.
    void setTimeoutOnSilence(bool onSilence) { m_timeoutOnSilence = onSilence; }
    // Told the bytes received so far as the answer arrives.
    void setProgressHandler(std::function<void(qint64 received)> handler)
    {
        m_progress = std::move(handler);
    }

    QCoro::Task<HttpResult> get(QUrl url, int timeoutMs, qint64 maxBytes);
    // A multipart form of plain fields (no file name, content type or
    // character set of their own), in the order given; the answer is read
    // up to `maxBytes` and dropped.
    QCoro::Task<HttpResult> postForm(QUrl url, FormFields fields, int timeoutMs, qint64 maxBytes);

    // Ends every request of this client that still waits.
    void abortAll();

    // True while any client waits for an answer.
    static bool busy() { return s_active > 0; }

private:
    QNetworkRequest request(const QUrl &url) const;
    QCoro::Task<HttpResult> wait(QNetworkReply *reply, int timeoutMs, qint64 maxBytes);

    Profile m_profile;
    QString m_userAgent;
    bool m_cookiesKept = true;
    bool m_timeoutOnSilence = false;
    std::function<void(qint64)> m_progress;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    static int s_active;
};
