#include "GreedyDocument.h"

#include "DocumentMaker.h"

#include <QList>
#include <QPair>

namespace officetest {

namespace {

void putBig32(QByteArray& out, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    QByteArray chunk;
    putBig32(chunk, quint32(data.size()));
    chunk += type + data;
    putBig32(chunk, crc32(type + data));
    return chunk;
}

// A PNG whose header promises width × height pixels of RGBA while its data holds one row:
// LibreOffice makes room for every promised pixel (25,000² are 2.5 GB) before it finds the
// data short. The file has a few hundred bytes.
QByteArray promisingPicture(int width, int height) {
    QByteArray header;
    putBig32(header, quint32(width));
    putBig32(header, quint32(height));
    header +=
        QByteArray("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    // qCompress puts the length in front of a zlib stream, which is what PNG's data is.
    const QByteArray row(1 + 4 * width, '\0');
    const QByteArray data = qCompress(row, 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data) +
           pngChunk("IEND", {});
}

} // namespace

QByteArray greedyDocument(int pictures) {
    QByteArray relations =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> media;
    for (int i = 0; i < pictures; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        relations +=
            R"(<Relationship Id="rIdPic)" + n +
            R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/bild)" +
            n + R"(.png"/>)";
        body +=
            R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="1800000" cy="1800000"/><wp:docPr id=")" +
            n + R"(" name="Bild )" + n +
            R"("/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id=")" +
            n +
            R"(" name="bild.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdPic)" +
            n +
            R"("/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1800000" cy="1800000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
        // Each of its own size, so that the office cannot take one for another.
        media.append({"word/media/bild" + n + ".png", promisingPicture(25000 + i, 25000)});
    }
    relations += "</Relationships>";
    const QByteArray document =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body><w:p><w:r><w:t>Bilder</w:t></w:r></w:p>)" +
        body + "</w:body></w:document>";
    QList<QPair<QByteArray, QByteArray>> entries = {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)"},
        {"word/_rels/document.xml.rels", relations},
        {"word/document.xml", document}};
    entries += media;
    return storedZip(entries);
}

} // namespace officetest
