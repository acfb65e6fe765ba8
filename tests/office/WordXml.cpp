#include "WordXml.h"

#include "DocumentMaker.h"

#include <QStringList>

namespace officetest {

namespace {

const QByteArray ns =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

QByteArray escaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

QByteArray run(const QString& text) {
    return R"(<w:r><w:t xml:space="preserve">)" + escaped(text) + "</w:t></w:r>";
}

QByteArray contentTypes(const WordXml& d) {
    const QByteArray numbering =
        d.numbering.isEmpty()
            ? QByteArray()
            : QByteArray(
                  R"(<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>)");
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/><Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/><Override PartName="/word/fontTable.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml"/><Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/><Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)" +
           numbering + "</Types>";
}

QByteArray packageRelations() {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/></Relationships>)";
}

QByteArray documentRelations(const WordXml& d) {
    QByteArray link;
    if (!d.linkTarget.isEmpty()) {
        link =
            R"(<Relationship Id="rIdLink" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" TargetMode="External" Target=")" +
            escaped(d.linkTarget) + R"("/>)";
    }
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable" Target="fontTable.xml"/>)" +
           link +
           (d.numbering.isEmpty()
                ? QByteArray()
                : QByteArray(
                      R"(<Relationship Id="rIdNumbering" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>)")) +
           R"(<Relationship Id="rIdHeader" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/></Relationships>)";
}

QByteArray styles(const WordXml& d) {
    const QByteArray font = escaped(d.font);
    const QByteArray eastAsia = d.eastAsiaFont.isEmpty() ? font : escaped(d.eastAsiaFont);
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles )" +
           ns + R"(><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=")" + font +
           R"(" w:hAnsi=")" + font + R"(" w:eastAsia=")" + eastAsia + R"(" w:cs=")" + font +
           R"("/>)" + (d.bold ? "<w:b/>" : "") + R"(<w:sz w:val=")" +
           QByteArray::number(d.halfPoints) + R"("/><w:lang w:val=")" + escaped(d.language) +
           (d.eastAsiaFont.isEmpty() ? QByteArray() : R"(" w:eastAsia=")" + escaped(d.language)) +
           R"("/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style><w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:pPr><w:keepNext/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)" +
           d.moreStyles +
           R"(<w:style w:type="character" w:styleId="Hyperlink"><w:name w:val="Hyperlink"/><w:rPr><w:color w:val="0563C1"/><w:u w:val="single"/></w:rPr></w:style><w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/></w:style></w:styles>)";
}

QByteArray settings(const WordXml& d) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:settings )" +
           ns + ">" + (d.autoHyphenation ? "<w:autoHyphenation/>" : "") +
           R"(<w:defaultTabStop w:val="708"/>)" +
           (d.characterSpacing.isEmpty() ? QByteArray()
                                         : R"(<w:characterSpacingControl w:val=")" +
                                               escaped(d.characterSpacing) + R"("/>)") +
           "<w:compat>" +
           (d.compatibilityMode == 0
                ? QByteArray()
                : R"(<w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val=")" +
                      QByteArray::number(d.compatibilityMode) + R"("/>)") +
           d.compatSettings + "</w:compat></w:settings>";
}

// The fonts the document names, as Word lists them beside its text.
QByteArray fontTable(const WordXml& d) {
    QByteArray fonts = R"(<w:font w:name=")" + escaped(d.font) + R"("/>)";
    if (!d.eastAsiaFont.isEmpty() && d.eastAsiaFont != d.font)
        fonts += R"(<w:font w:name=")" + escaped(d.eastAsiaFont) + R"("/>)";
    for (const QString& font : d.moreFonts)
        fonts += R"(<w:font w:name=")" + escaped(font) + R"("/>)";
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:fonts )" +
           ns + ">" + fonts + "</w:fonts>";
}

QByteArray core(const WordXml& d) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>)" +
           escaped(d.title) + "</dc:title></cp:coreProperties>";
}

// The page, its margins and its header, as every section of the document has them.
QByteArray sectionProperties(const WordXml& d, const QString& type) {
    return R"(<w:sectPr>)" +
           (d.header.isEmpty()
                ? QByteArray()
                : QByteArray(R"(<w:headerReference w:type="default" r:id="rIdHeader"/>)")) +
           R"(<w:type w:val=")" + escaped(type) + R"("/><w:pgSz w:w=")" +
           QByteArray::number(d.pageWidth) + R"(" w:h="16838"/><w:pgMar w:top="1417" w:right=")" +
           QByteArray::number(d.margin) + R"(" w:bottom="1134" w:left=")" +
           QByteArray::number(d.margin) +
           R"(" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>)";
}

QByteArray numbering(const WordXml& d) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:numbering )" +
           ns + ">" + d.numbering + "</w:numbering>";
}

QByteArray header(const WordXml& d) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:hdr )" + ns +
           ">" + d.header + "</w:hdr>";
}

} // namespace

QByteArray sectionBreak(const WordXml& document, const QString& type) {
    return "<w:p><w:pPr>" + sectionProperties(document, type) + "</w:pPr></w:p>";
}

QByteArray field(const QString& instruction, const QString& result) {
    return R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve">)" +
           escaped(instruction) +
           R"(</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)" + run(result) +
           R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)";
}

QByteArray paragraph(const QString& text, const QString& style) {
    const QByteArray properties =
        style.isEmpty() ? QByteArray()
                        : R"(<w:pPr><w:pStyle w:val=")" + escaped(style) + R"("/></w:pPr>)";
    return "<w:p>" + properties + run(text) + "</w:p>";
}

QByteArray tableRow(const QStringList& cells, const QList<int>& widths) {
    auto width = [&](qsizetype i) {
        return QByteArray::number(i < widths.size() ? widths[i] : 2000);
    };
    QByteArray row =
        R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders><w:top w:val="single" w:sz="4"/><w:bottom w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/></w:tblBorders></w:tblPr><w:tblGrid>)";
    for (qsizetype i = 0; i < cells.size(); ++i)
        row += R"(<w:gridCol w:w=")" + width(i) + R"("/>)";
    row += "</w:tblGrid><w:tr>";
    for (qsizetype i = 0; i < cells.size(); ++i)
        row += R"(<w:tc><w:tcPr><w:tcW w:w=")" + width(i) + R"(" w:type="dxa"/></w:tcPr>)" +
               paragraph(cells[i]) + "</w:tc>";
    return row + "</w:tr></w:tbl>";
}

QByteArray hyperlink(const QString& text) {
    return R"(<w:p><w:hyperlink r:id="rIdLink"><w:r><w:rPr><w:rStyle w:val="Hyperlink"/></w:rPr><w:t>)" +
           escaped(text) + "</w:t></w:r></w:hyperlink></w:p>";
}

QByteArray docx(const WordXml& d) {
    const QByteArray document =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document )" +
        ns + "><w:body>" + d.body + sectionProperties(d, d.lastSection) + "</w:body></w:document>";
    QList<QPair<QByteArray, QByteArray>> parts{
        {"[Content_Types].xml", contentTypes(d)},
        {"_rels/.rels", packageRelations()},
        {"word/_rels/document.xml.rels", documentRelations(d)},
        {"word/document.xml", document},
        {"word/styles.xml", styles(d)},
        {"word/settings.xml", settings(d)},
        {"word/fontTable.xml", fontTable(d)},
        {"word/header1.xml", header(d)},
        {"docProps/core.xml", core(d)}};
    if (!d.numbering.isEmpty())
        parts.append({"word/numbering.xml", numbering(d)});
    return storedZip(parts);
}

} // namespace officetest
