#pragma once

#include <QString>

#include <stdexcept>

namespace automation {

// E_FAIL and E_UNEXPECTED, for failures that carry no code of their own.
constexpr quint32 unspecifiedFailure = 0x80004005;
constexpr quint32 unexpectedFailure = 0x8000FFFF;

// A failed automation call as the caller sees it: the text is what the error report shows.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// What a server throws from a member: its own description (may be empty) and an error code.
class ServerError : public std::runtime_error {
public:
    ServerError(const QString& description, quint32 code = unspecifiedFailure)
        : std::runtime_error(description.toStdString())
        , m_description(description)
        , m_code(code) {}
    const QString& description() const { return m_description; }
    quint32 code() const { return m_code; }

private:
    QString m_description;
    quint32 m_code;
};

// The caller's text of a server failure: the description without trailing blanks, line breaks
// and dots, or "OLE-Fehler %.8x" when nothing is left of it.
QString serverErrorText(const QString& description, quint32 code);

// Inside a catch block: throws what the server threw as the caller's Error.
[[noreturn]] void rethrowAsCallerError();

QString unknownMemberText(const QString& member);

QString invalidVariantOperationText();

} // namespace automation
