#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace officetest {

// A web server on 127.0.0.1, on a port it picks itself, that records the request line of every
// request it gets and answers each with a small picture, style sheet or page. It serves from a
// thread of its own, so it answers while the test waits for an office.
class RequestLog {
public:
    RequestLog();
    ~RequestLog();

    // http://127.0.0.1:<port>/<path>
    QString url(const QString& path) const;
    // "GET /path", in the order they came.
    QStringList requests() const;
    void clear();

private:
    class Server;
    std::unique_ptr<Server> m_server;
};

} // namespace officetest
