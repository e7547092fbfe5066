/*
 * Serves fixed HTTP answers to the program under test and takes apart what it sent. Each request
 * is parsed off its socket, stored in `requests`, then answered from `m_answers` by its exact
 * target: a plain reply, a 404, a stall or a paced stream. parseMultipart splits a form body into
 * FormPart pieces, and makeCertificate builds the configuration that turns the server into an
 * HTTPS one. An answer is looked up once, when its request is complete, so it must be set before
 * the client sends.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests. It answers from a table of
// paths, records every request and counts connections. It runs on the
// test's thread: the program's requests are awaited in the same event loop,
// which also serves this server.
#include "support/LogicSupport.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

class TestHttpServer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool stall = false; // read the request, never answer
        // A streamed answer of this many bytes ('x'), written as the client
        // reads it; with `announce` its Content-Length is sent, else none.
        qint64 streamBytes = 0;
        bool announce = true;
    };
    struct Request
    {
        QByteArray method;
        QByteArray target;                   // path and query
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray header(const char *name) const { return headers.value(QByteArray(name).toLower()); }
    };

    // With `tls` the server speaks HTTPS with that certificate and key.
    explicit TestHttpServer(const QSslConfiguration *tls = nullptr)
    {
        if (tls) {
            auto *ssl = new QSslServer;
            ssl->setSslConfiguration(*tls);
            // The lambda lives on the server object, so it stops with it; the test reads the count
            // to see whether a client refused the handshake.
            QObject::connect(ssl, &QSslServer::errorOccurred, ssl, [this] { ++failedHandshakes; });
            m_server.reset(ssl);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        // A plain server signals newConnection, while a QSslServer hands a socket over only after
        // its handshake, through pendingConnectionAvailable. Since accept() drains the queue, a
        // second signal for the same socket simply finds nothing.
        QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] { accept(); });
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(),
                         [this] { accept(); });
        // Port 0 lets the system pick a free port, which base() reads back.
        m_server->listen(QHostAddress::LocalHost, 0);
    }
    ~TestHttpServer()
    {
        // Sockets delete themselves after disconnecting, so only those still alive are aborted;
        // this cuts stalled and streaming answers whose lambdas capture `this`.
        for (const QPointer<QTcpSocket> &s : std::as_const(m_sockets))
            if (s)
                s->abort();
    }

    QString base() const
    {
        const bool tls = qobject_cast<QSslServer *>(m_server.get()) != nullptr;
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(m_server->serverPort());
    }

    // The key is the whole target, query included: "/a?x=1" and "/a" are separate entries, and a
    // later set() replaces an earlier one.
    void set(const QByteArray &path, const QByteArray &body, int status = 200)
    {
        Answer a;
        a.status = status;
        a.body = body;
        m_answers[path] = a;
    }
    void set(const QByteArray &path, const Answer &answer) { m_answers[path] = answer; }
    void stall(const QByteArray &path)
    {
        Answer a;
        a.stall = true;
        m_answers[path] = a;
    }

    QList<Request> requests;
    // Each accepted socket counts, and every plain answer closes its connection, so each request
    // of that kind adds one.
    int connections = 0;
    // Connections open at once as this server saw them; a client's close
    // reaches it late, so two requests in a row may count as two.
    int maxOpen = 0;
    int failedHandshakes = 0;

    QList<QByteArray> targets() const
    {
        QList<QByteArray> t;
        for (const Request &r : requests)
            t << r.target;
        return t;
    }

private:
    void accept()
    {
        // nextPendingConnection returns null once the queue is empty, which ends the loop.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++connections;
            ++m_open;
            maxOpen = std::max(maxOpen, m_open);
            m_sockets << socket;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                --m_open;
                socket->deleteLater();
            });
            read(socket); // what arrived before the socket was handed over
        }
    }

    void read(QTcpSocket *socket)
    {
        // The per-socket buffer keeps partial data between readyRead calls, so a request split
        // over several packets is joined.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        // Several requests in one buffer are taken one after another; the loop returns as soon as
        // a head or body is incomplete.
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request r;
            // Lines are split on '\n' and trimmed, which also drops each line's trailing '\r'.
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    r.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
            }
            // No Content-Length header gives 0. With the head ending at 100 and length 10, 114
            // bytes are needed (100 + 4 + 10).
            const qsizetype length = r.header("Content-Length").toLongLong();
            if (buffer.size() < headEnd + 4 + length)
                return;
            r.body = buffer.mid(headEnd + 4, length);
            buffer.remove(0, headEnd + 4 + length);
            requests << r;
            answer(socket, r);
        }
    }

    void answer(QTcpSocket *socket, const Request &r)
    {
        const QByteArray path = r.target;
        const auto it = m_answers.constFind(path);
        Answer a;
        if (it != m_answers.cend())
            a = *it;
        else
            a.status = 404, a.body = "not found";
        if (a.stall)
            return;
        if (a.streamBytes > 0) {
            stream(socket, a);
            return;
        }
        // The reason phrase is a fixed "X"; only the status code carries meaning.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n";
        out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        out += "Connection: close\r\n";
        for (const auto &[name, value] : std::as_const(a.headers))
            out += name + ": " + value + "\r\n";
        out += "\r\n" + a.body;
        // disconnectFromHost waits until the written data has gone out, so the client gets the
        // whole answer before the close.
        socket->write(out);
        socket->disconnectFromHost();
    }

    void stream(QTcpSocket *socket, const Answer &a)
    {
        QByteArray head = "HTTP/1.1 200 X\r\nConnection: close\r\n";
        if (a.announce)
            head += "Content-Length: " + QByteArray::number(a.streamBytes) + "\r\n";
        socket->write(head + "\r\n");
        // The counter sits behind a shared pointer because `more` is copied into the connection;
        // the copy and the direct call below must count down the same number.
        auto left = std::make_shared<qint64>(a.streamBytes);
        const QByteArray block(256 * 1024, 'x');
        // Each pass writes only while less than one block is queued. For 600 KiB, it writes 256
        // KiB, stops, and writes again on each bytesWritten until the count reaches 0.
        auto more = [socket, left, block] {
            // keep about one block queued: the client's reading paces us
            while (*left > 0 && socket->bytesToWrite() < block.size()
                   && socket->state() == QAbstractSocket::ConnectedState) {
                const qint64 n = std::min<qint64>(*left, block.size());
                socket->write(block.constData(), n);
                *left -= n;
            }
            // Without `announce`, this close is what tells the client the body has ended.
            if (*left == 0)
                socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    std::unique_ptr<QTcpServer> m_server;
    QMap<QByteArray, Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_sockets;
    int m_open = 0;
};

// The parts of a multipart/form-data body.
struct FormPart
{
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    // For `form-data; name="file"`, this returns "file": the text between `name="` and the next
    // quote.
    QByteArray name() const
    {
        const QByteArray cd = headers.value("content-disposition");
        const qsizetype at = cd.indexOf("name=\"");
        if (at < 0)
            return {};
        const qsizetype end = cd.indexOf('"', at + 6);
        return cd.mid(at + 6, end - at - 6);
    }
};

// A trace of "--b\r\nH: v\r\n\r\ndata\r\n--b--": the first part gets header "h" and body "data".
// The loop then stops at the closing "--b--".
inline QList<FormPart> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QList<FormPart> parts;
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return parts;
    QByteArray boundary = contentType.mid(at + 9);
    // A quoted boundary is used without its quotes.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        pos += 2; // CRLF after the delimiter
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        // With no further delimiter, the body is cut short; the parts found so far are returned.
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos, next - pos);
        const qsizetype headEnd = chunk.indexOf("\r\n\r\n");
        FormPart part;
        for (const QByteArray &line : chunk.left(headEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                part.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
        }
        part.body = chunk.mid(headEnd + 4);
        parts << part;
        // This skips the CRLF, so that `pos` lands on the next delimiter.
        pos = next + 2;
    }
    return parts;
}

// A self-signed certificate for 127.0.0.1, made with openssl into `dir`, as
// the configuration of a TLS test server. False when openssl failed.
inline bool makeCertificate(const QString &dir, QSslConfiguration &config)
{
    // `dir` is joined with no separator, so it must end in one.
    const QString key = dir + "key.pem", cert = dir + "cert.pem";
    int code = -1;
    // The subjectAltName IP entry lets a TLS client match the certificate against 127.0.0.1.
    runTool("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1"},
            &code);
    QFile k(key), c(cert);
    if (code != 0 || !k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly))
        return false;
    config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(c.readAll()));
    // The key is read as EC, to match the `-newkey ec` above.
    config.setPrivateKey(QSslKey(k.readAll(), QSsl::Ec));
    // Also false when either PEM file did not parse.
    return !config.localCertificate().isNull() && !config.privateKey().isNull();
}
