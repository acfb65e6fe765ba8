#include "office/process/ChildEnvironment.h"

#include <QByteArray>
#include <QList>

extern char** environ;

namespace office {

namespace {

bool isUtf8Locale(const QByteArray& name) {
    const QByteArray lower = name.toLower();
    return lower.contains("utf-8") || lower.contains("utf8");
}

} // namespace

std::vector<std::string> childEnvironment(const QHash<QString, QString>& overrides) {
    QHash<QByteArray, QByteArray> env;
    QList<QByteArray> order;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        const qsizetype eq = entry.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = entry.left(eq);
        if (!env.contains(key))
            order.append(key);
        env.insert(key, entry.mid(eq + 1));
    }
    auto set = [&](const QByteArray& key, const QByteArray& value) {
        if (!env.contains(key))
            order.append(key);
        env.insert(key, value);
    };
    // Non-ASCII file names only survive the office's conversions under a UTF-8 character type.
    if (env.contains("LC_ALL") && !env.value("LC_ALL").isEmpty()) {
        if (!isUtf8Locale(env.value("LC_ALL")))
            set("LC_ALL", "C.UTF-8");
    } else {
        const QByteArray ctype = env.value("LC_CTYPE", env.value("LANG"));
        if (!isUtf8Locale(ctype))
            set("LC_CTYPE", "C.UTF-8");
    }
    // On a Wayland session with XWayland the office's frames go through XWayland, as on an X
    // session: one way of showing them, whichever toolkit the office's installation uses.
    if (!env.value("WAYLAND_DISPLAY").isEmpty() && !env.value("DISPLAY").isEmpty()) {
        env.remove("WAYLAND_DISPLAY");
        set("GDK_BACKEND", "x11");
        set("QT_QPA_PLATFORM", "xcb");
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (it.value().isEmpty())
            env.remove(it.key().toUtf8());
        else
            set(it.key().toUtf8(), it.value().toUtf8());
    }
    std::vector<std::string> result;
    for (const QByteArray& key : order) {
        if (env.contains(key))
            result.push_back((key + '=' + env.value(key)).toStdString());
    }
    return result;
}

} // namespace office
