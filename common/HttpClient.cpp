/*
 * Builds requests from the client's profile, user agent and cookie settings, sends GETs and
 * multipart POSTs, and hands each reply to wait(). wait() counts itself in the shared active
 * count, registers the reply as a job, and reads the answer as it arrives up to the cap. It sleeps
 * on one single-shot timer, which is fired by the reply's end, its destruction, the time-out, an
 * oversized answer or a stop request. It then sorts the outcome in a fixed order: interrupted, too
 * large, timed out, error status, network error, other non-2xx status, success.
 */
#include "common/HttpClient.h"

#include "common/JobRegistry.h"
#include "common/SignalWait.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

int HttpClient::s_active = 0;

HttpClient::HttpClient(Profile profile)
    : m_profile(profile), m_nam(std::make_unique<QNetworkAccessManager>())
{
    if (m_profile == Profile::Named) {
        m_userAgent = QStringLiteral("Mozilla/3.0 (compatible; Indy Library)");
        // The jar is a child of the manager and goes with it.
        m_nam->setCookieJar(new QNetworkCookieJar(m_nam.get())); // cookies are kept for the run
    }
}

HttpClient::~HttpClient() = default;

void HttpClient::setUserAgent(const QString &agent) { m_userAgent = agent; }

void HttpClient::setCookiesKept(bool kept)
{
    m_cookiesKept = kept;
    if (!kept)
        m_nam->setCookieJar(nullptr);
}

void HttpClient::setProxyUsed(bool used)
{
    // DefaultProxy follows the application-wide proxy setting; NoProxy connects directly.
    m_nam->setProxy(used ? QNetworkProxy(QNetworkProxy::DefaultProxy)
                         : QNetworkProxy(QNetworkProxy::NoProxy));
}

void HttpClient::abortAll()
{
    // Live replies are children of the manager; aborting one makes it finish, which wakes its
    // wait().
    for (QNetworkReply *reply : m_nam->findChildren<QNetworkReply *>())
        reply->abort();
}

QNetworkRequest HttpClient::request(const QUrl &url) const
{
    QNetworkRequest req(url);
    if (!m_userAgent.isEmpty())
        req.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    if (m_profile == Profile::Named)
        req.setRawHeader("Accept", "text/html, */*");
    if (!m_cookiesKept) {
        // Manual control keeps the manager from attaching stored cookies or storing received ones.
        req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }
    return req;
}

QCoro::Task<HttpResult> HttpClient::get(QUrl url, int timeoutMs, qint64 maxBytes)
{
    co_return co_await wait(m_nam->get(request(url)), timeoutMs, maxBytes);
}

QCoro::Task<HttpResult> HttpClient::postForm(QUrl url, FormFields fields, int timeoutMs,
                                             qint64 maxBytes)
{
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        form->append(part);
    }
    QNetworkReply *reply = m_nam->post(request(url), form);
    // The form lives as long as the reply that sends it.
    form->setParent(reply);
    co_return co_await wait(reply, timeoutMs, maxBytes);
}

QCoro::Task<HttpResult> HttpClient::wait(QNetworkReply *raw, int timeoutMs, qint64 maxBytes)
{
    // The reply is freed later, never from inside its own signals; a client
    // that goes first takes it along.
    QPointer<QNetworkReply> reply(raw);
    ++s_active;
    // Runs on every exit of the coroutine, including the early interrupted return.
    struct Leave
    {
        QPointer<QNetworkReply> r;
        ~Leave()
        {
            --HttpClient::s_active;
            if (r)
                r->deleteLater();
        }
    } leave{reply};

    struct State
    {
        bool timedOut = false;
        bool tooLarge = false;
        bool stopped = false;
        QByteArray body;
    };
    // Shared so that the callbacks and the coroutine body see the same flags.
    auto state = std::make_shared<State>();
    // The coroutine wakes on `wake`: at the reply's end, when the reply goes,
    // at the time-out, or at once when the answer is too large (a reply
    // aborted from inside its own signals does not always report its end).
    QTimer wake;
    wake.setSingleShot(true);
    QTimer timer;
    timer.setSingleShot(true);
    // The callbacks reach the local timers through these pointers; their connections use `wake` as
    // context, so they end when `wake` does.
    QTimer *wakePtr = &wake;
    QTimer *timerPtr = &timer;
    const bool onSilence = m_timeoutOnSilence;
    // Read as it arrives, so that no more than the cap is ever held.
    auto take = [reply, state, maxBytes, wakePtr] {
        if (!reply || state->tooLarge)
            return;
        const qint64 length =
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // A negative cap means no limit. A missing Content-Length reads as 0 and passes, and the
        // loop below still caps. With a cap of 1000, a header of 5000 fails before any body is
        // read.
        if (maxBytes >= 0 && length > maxBytes) {
            state->tooLarge = true;
            wakePtr->start(0);
            return;
        }
        while (reply->bytesAvailable() > 0) {
            const QByteArray part = reply->read(64 * 1024);
            // With 60000 bytes held, a 50000-byte part and a cap of 100000, the request fails and
            // the partial body is dropped.
            if (maxBytes >= 0 && state->body.size() + part.size() > maxBytes) {
                state->tooLarge = true;
                state->body.clear();
                wakePtr->start(0);
                return;
            }
            state->body += part;
        }
    };
    // metaDataChanged lets the Content-Length check run before any body arrives.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &wake, take);
    QObject::connect(raw, &QNetworkReply::readyRead, &wake, take);
    QObject::connect(raw, &QNetworkReply::finished, &wake, [wakePtr] { wakePtr->start(0); });
    QObject::connect(raw, &QObject::destroyed, &wake, [wakePtr] { wakePtr->start(0); });
    QObject::connect(raw, &QNetworkReply::downloadProgress, &wake,
                     [progress = m_progress, onSilence, timerPtr, state](qint64 received, qint64) {
                         if (state->tooLarge)
                             return;
                         // Restarted only while running, so progress after the time-out changes
                         // nothing; start() without an interval reuses timeoutMs.
                         if (onSilence && timerPtr->isActive())
                             timerPtr->start();
                         if (progress)
                             progress(received);
                     });
    QObject::connect(&timer, &QTimer::timeout, &wake, [state, wakePtr] {
        state->timedOut = true;
        wakePtr->start(0);
    });

    HttpResult result;
    {
        JobRegistration registration(raw, [reply, state, wakePtr] {
            state->stopped = true;
            if (reply)
                reply->abort();
            wakePtr->start(0);
        });
        // A finished reply has already emitted finished, so waiting here would end only at the
        // time-out.
        if (!raw->isFinished()) {
            timer.start(timeoutMs);
            co_await nextEmission(&wake, &QTimer::timeout);
        }
        timer.stop();
    }
    if (!reply) { // the client went with its network access during the wait
        result.error = QStringLiteral("interrupted");
        co_return result;
    }
    // Disconnecting first keeps abort() below from firing the readers and `wake` again.
    QObject::disconnect(raw, nullptr, &wake, nullptr);
    // A finished reply is drained once more for bytes not yet taken.
    if (!reply->isFinished())
        reply->abort(); // timed out, too large or stopped
    else
        take();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (state->stopped) {
        result.error = QStringLiteral("interrupted");
        co_return result;
    }
    if (state->tooLarge) {
        result.tooLarge = true;
        result.error = QStringLiteral("answer too large");
        co_return result;
    }
    if (state->timedOut) {
        result.error = QStringLiteral("timed out");
        co_return result;
    }
    // Checked before reply->error(), which Qt also sets for an error status, so the result keeps
    // the page and names the status, as in "HTTP status 404".
    if (result.status >= 400) { // the server's error page, as far as it was read
        result.body = std::move(state->body);
        result.error = QStringLiteral("HTTP status %1").arg(result.status);
        co_return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
        co_return result;
    }
    // A non-error status outside 2xx, such as 304, still fails.
    if (result.status < 200 || result.status > 299) {
        result.error = QStringLiteral("HTTP status %1").arg(result.status);
        co_return result;
    }
    result.body = std::move(state->body);
    result.ok = true;
    co_return result;
}
