/*
 * Keeps a search text that every key first ages, so a pause is measured from the previous key, not
 * the first letter.
 */
#include "forms/TypeAhead.h"

void TypeAhead::age(qint64 nowMs) {
    if (!m_hasLast || nowMs - m_lastMs >= ResetMs)
        m_text.clear();
    m_lastMs = nowMs;
    m_hasLast = true;
}

const QString& TypeAhead::type(QChar c, qint64 nowMs) {
    age(nowMs);
    m_text += c;
    return m_text;
}

const QString& TypeAhead::backspace(qint64 nowMs) {
    age(nowMs);
    m_text.chop(1);
    return m_text;
}

void TypeAhead::touch(qint64 nowMs) {
    age(nowMs);
}
