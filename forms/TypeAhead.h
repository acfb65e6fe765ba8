#pragma once

#include <QString>

// The list box's incremental search text: typed characters extend it, Backspace shortens it, and
// it starts afresh once 500 ms have passed since the previous key that reached it.
class TypeAhead {
public:
    static constexpr qint64 ResetMs = 500;

    // The search text after a typed character at time nowMs.
    const QString& type(QChar c, qint64 nowMs);
    // The search text after Backspace at time nowMs.
    const QString& backspace(qint64 nowMs);
    // Any other key that reached the list at time nowMs: it adds nothing but restarts the
    // interval.
    void touch(qint64 nowMs);

    const QString& text() const { return m_text; }

private:
    void age(qint64 nowMs);

    QString m_text;
    qint64 m_lastMs = 0;
    bool m_hasLast = false;
};
