#include "automation/Error.h"

namespace automation {

QString serverErrorText(const QString& description, quint32 code) {
    qsizetype n = description.size();
    while (n > 0) {
        const QChar c = description[n - 1];
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'.')
            break;
        --n;
    }
    if (n > 0)
        return description.left(n);
    return QStringLiteral("OLE-Fehler %1").arg(code, 8, 16, QLatin1Char('0'));
}

void rethrowAsCallerError() {
    try {
        throw;
    } catch (const ServerError& e) {
        throw Error(serverErrorText(e.description(), e.code()));
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(serverErrorText(QString::fromUtf8(e.what()), unspecifiedFailure));
    } catch (...) {
        throw Error(serverErrorText(QString(), unexpectedFailure));
    }
}

QString unknownMemberText(const QString& member) {
    return QStringLiteral("Die Methode '%1' wird vom Automatisierungsobjekt nicht unterstützt")
        .arg(member);
}

QString invalidVariantOperationText() {
    return QStringLiteral("Ungültige Variantenoperation");
}

} // namespace automation
