#include "DocumentMaker.h"

#include "office/process/Bridge.h"
#include "office/process/OfficeProcess.h"
#include "office/writer/Components.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>

#include <QFileInfo>

#include <stdexcept>

namespace officetest {

using namespace office;
template <class T> using Ref = css::uno::Reference<T>;

DocumentMaker::DocumentMaker() {
    m_process = std::make_unique<OfficeProcess>(
        OfficeProcess::Settings{QStringLiteral(KOLVENT_LO_PROGRAM_DIR), false, {}});
    m_connection = std::make_unique<Bridge>(
        *m_process, std::chrono::steady_clock::now() + std::chrono::seconds(60), nullptr);
}

DocumentMaker::~DocumentMaker() {
    try {
        m_connection->desktop()->terminate();
    } catch (const css::uno::Exception&) {
    }
    m_connection.reset();
    m_process->waitForExit(std::chrono::seconds(5));
}

// The office's filter for the format the suffix names (.docx, .doc, otherwise its own).
static const char* filterFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("docx")  ? "MS Word 2007 XML"
           : suffix == QLatin1String("doc") ? "MS Word 97"
                                            : "writer8";
}

static void store(const Ref<css::lang::XComponent>& document, const QString& path,
                  const char* filter, const QString& password) {
    std::vector<css::beans::PropertyValue> props = {
        property("FilterName", css::uno::Any(OUString::createFromAscii(filter))),
        property("Overwrite", css::uno::Any(true)),
    };
    if (!password.isEmpty() && std::string_view(filter) == "MS Word 2007 XML") {
        // The OOXML export encrypts only with the key it reads its password from.
        css::beans::NamedValue key[2];
        key[0].Name = OUString("OOXPassword");
        key[0].Value <<= toOU(password);
        key[1].Name = OUString("CryptoType");
        key[1].Value <<= OUString("Standard");
        props.push_back(property(
            "EncryptionData", css::uno::Any(css::uno::Sequence<css::beans::NamedValue>(key, 2))));
    } else if (!password.isEmpty()) {
        props.push_back(property("Password", css::uno::Any(toOU(password))));
    }
    Ref<css::frame::XStorable>(document, css::uno::UNO_QUERY_THROW)
        ->storeToURL(fileUrl(path), css::uno::Sequence<css::beans::PropertyValue>(
                                        props.data(), sal_Int32(props.size())));
    Ref<css::util::XCloseable>(document, css::uno::UNO_QUERY_THROW)->close(true);
}

void DocumentMaker::writeText(const QString& path, const QString& text,
                              const QString& password) try {
    const char* filter = filterFor(path);
    const auto document =
        Ref<css::frame::XComponentLoader>(m_connection->desktop(), css::uno::UNO_QUERY_THROW)
            ->loadComponentFromURL(OUString("private:factory/swriter"), OUString("_blank"), 0,
                                   properties({property("Hidden", css::uno::Any(true))}));
    Ref<css::text::XTextDocument>(document, css::uno::UNO_QUERY_THROW)
        ->getText()
        ->setString(toOU(text));
    store(document, path, filter, password);
} catch (const css::uno::Exception& e) {
    throw std::runtime_error(("cannot write " + path + ": " + toQ(e.Message)).toStdString());
}

void DocumentMaker::writeLong(const QString& path, int pages, const QString& marker) {
    const QString sentence = QStringLiteral("Ein langer Bericht füllt Seite um Seite mit Text. ");
    QString text;
    for (int page = 0; page < pages; ++page)
        text += sentence.repeated(70) + QLatin1Char('\n');
    writeText(path, text + marker);
}

void DocumentMaker::writeFormula(const QString& path) try {
    const auto document =
        Ref<css::frame::XComponentLoader>(m_connection->desktop(), css::uno::UNO_QUERY_THROW)
            ->loadComponentFromURL(OUString("private:factory/smath"), OUString("_blank"), 0,
                                   properties({property("Hidden", css::uno::Any(true))}));
    store(document, path, "math8", QString());
} catch (const css::uno::Exception& e) {
    throw std::runtime_error(("cannot write " + path + ": " + toQ(e.Message)).toStdString());
}

void DocumentMaker::convert(const QString& from, const QString& target) try {
    const char* filter = filterFor(target);
    const auto document =
        Ref<css::frame::XComponentLoader>(m_connection->desktop(), css::uno::UNO_QUERY_THROW)
            ->loadComponentFromURL(fileUrl(from), OUString("_blank"), 0,
                                   properties({property("Hidden", css::uno::Any(true))}));
    if (!document.is())
        throw std::runtime_error(("cannot read " + from).toStdString());
    store(document, target, filter, QString());
} catch (const css::uno::Exception& e) {
    throw std::runtime_error(("cannot convert " + from + ": " + toQ(e.Message)).toStdString());
}

quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

namespace {

void put16(QByteArray& out, quint32 value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray& out, quint32 value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& entries) {
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(data);
        // Local header and central directory entry share the fields from "version needed" on.
        QByteArray common;
        put16(common, 20);   // version needed
        put16(common, 0);    // flags
        put16(common, 0);    // stored
        put16(common, 0);    // time
        put16(common, 0x21); // date: 1980-01-01
        put32(common, crc);
        put32(common, quint32(data.size()));
        put32(common, quint32(data.size()));
        put16(common, quint32(name.size()));
        put16(common, 0); // extra field
        put32(out, 0x04034b50);
        out += common + name + data;
        put32(directory, 0x02014b50);
        put16(directory, 20); // version made by
        directory += common;
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

} // namespace officetest
