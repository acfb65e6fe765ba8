#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace office {
class OfficeProcess;
class Bridge;
} // namespace office

namespace officetest {

// An office of the tests' own that writes the documents the tests feed to the server.
class DocumentMaker {
public:
    DocumentMaker();
    ~DocumentMaker();

    // A Writer document holding text, in the format the suffix names (.docx, .doc, .odt),
    // encrypted when a password is given.
    void writeText(const QString& path, const QString& text, const QString& password = {});
    // A document of about pages pages in few, page-long paragraphs, ending in marker: the
    // office needs seconds to lay it out (which it does while loading it).
    void writeLong(const QString& path, int pages, const QString& marker = {});
    // A formula document (the office's own format), whatever the file is called: a document the
    // office opens, but not in Writer.
    void writeFormula(const QString& path);
    // The document at from, saved in the format target's suffix names.
    void convert(const QString& from, const QString& target);

private:
    std::unique_ptr<office::OfficeProcess> m_process;
    std::unique_ptr<office::Bridge> m_connection;
};

// The CRC-32 that zip archives and PNG chunks carry.
quint32 crc32(const QByteArray& data);

// A zip archive whose entries are stored uncompressed, as Office Open XML packages may be.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& entries);

} // namespace officetest
