#include "RequestLog.h"

#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace officetest {

class RequestLog::Server : public QThread {
public:
    Server() {
        start();
        m_ready.acquire();
    }
    ~Server() override {
        quit();
        wait();
    }

    quint16 port() const { return m_port; }
    QStringList requests() const {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    void clear() {
        QMutexLocker lock(&m_mutex);
        m_requests.clear();
    }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                serve(socket);
        });
        m_ready.release();
        exec();
    }

private:
    void serve(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A client that sends no complete request is dropped rather than held for ever.
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            socket->setProperty("head", head);
            if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
            const QByteArray method = line.value(0);
            const QByteArray path = line.value(1);
            {
                QMutexLocker lock(&m_mutex);
                m_requests.append(QString::fromLatin1(method + ' ' + path));
            }
            socket->write(answer(method, path));
            socket->disconnectFromHost();
        });
    }

    static QByteArray answer(const QByteArray& method, const QByteArray& path) {
        // A 1x1 grey picture.
        static const QByteArray png =
            QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVQI12NgAAA"
                                   "AAgAB4iG8MwAAAABJRU5ErkJggg==");
        QByteArray type = "text/html";
        QByteArray body = "<html><body><p>KolventFremd</p></body></html>";
        if (path.endsWith(".png")) {
            type = "image/png";
            body = png;
        } else if (path.endsWith(".css")) {
            type = "text/css";
            body = "p { color: red; }";
        }
        QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                              "\r\nContent-Length: " + QByteArray::number(body.size()) +
                              "\r\nAllow: GET, HEAD, OPTIONS\r\nConnection: close\r\n\r\n";
        if (method != "HEAD" && method != "OPTIONS")
            response += body;
        return response;
    }

    QSemaphore m_ready;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QStringList m_requests;
};

RequestLog::RequestLog()
    : m_server(std::make_unique<Server>()) {
    if (m_server->port() == 0)
        throw std::runtime_error("the test's web server cannot listen on 127.0.0.1");
}

RequestLog::~RequestLog() = default;

QString RequestLog::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server->port()).arg(path);
}

QStringList RequestLog::requests() const {
    return m_server->requests();
}

void RequestLog::clear() {
    m_server->clear();
}

} // namespace officetest
