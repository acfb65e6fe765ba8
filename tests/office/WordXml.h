#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Word documents (.docx) written part by part, for what a test needs exactly: a font by name, a
// language, the document's request for hyphenation, a title.
namespace officetest {

struct WordXml {
    // The body's paragraphs and tables (WordprocessingML inside <w:body>).
    QByteArray body;
    // The document's defaults for every run: font and language.
    QString font = QStringLiteral("Liberation Serif");
    QString language = QStringLiteral("de-DE");
    // East Asian text's own font and language (Word's w:eastAsia), where they differ from the
    // above.
    QString eastAsiaFont;
    // Word's character spacing control ("compressPunctuation"), saved in the document's
    // settings; left out when empty.
    QString characterSpacing;
    int halfPoints = 22;
    // Every run in the bold face.
    bool bold = false;
    // Word's automatic hyphenation, saved in the document's settings.
    bool autoHyphenation = false;
    // The Word whose layout the document asks for (15: 2013 and later; 12: 2007); none is named
    // where 0. More of Word's compatibility settings (<w:compatSetting> elements) besides.
    int compatibilityMode = 15;
    QByteArray compatSettings;
    QString title;
    // Where the body's hyperlink() points.
    QString linkTarget;
    // The page's width and its left and right margins, in twentieths of a point.
    int pageWidth = 11906;
    int margin = 1417;
    // Paragraph styles besides Normal and Heading1 (<w:style> elements).
    QByteArray moreStyles;
    // The lists' definitions (<w:abstractNum> and <w:num> elements); no numbering part when
    // empty.
    QByteArray numbering;
    // Fonts the document names besides the above (its lists', say): its font table lists them,
    // as Word lists every font a document uses.
    QStringList moreFonts;
    // The paragraphs of every page's header; none when empty.
    QByteArray header;
    // How the last section begins (Word's w:type: "nextPage", "oddPage", "evenPage").
    QString lastSection = QStringLiteral("nextPage");
};

// A paragraph of plain text, in the given style when there is one ("Heading1").
QByteArray paragraph(const QString& text, const QString& style = {});
// A table of one row with the given cells, 2000 twips wide each unless widths gives them, as
// Word writes a table that fits its content: its width left to the columns.
QByteArray tableRow(const QStringList& cells, const QList<int>& widths = {});
// A paragraph holding a link to the document's linkTarget.
QByteArray hyperlink(const QString& text);

// A paragraph that ends a section, the next one beginning as type says ("oddPage"): Word's
// section break, with the document's page and header.
QByteArray sectionBreak(const WordXml& document, const QString& type);
// A paragraph holding a field as Word writes it in full (its instruction, then its result).
QByteArray field(const QString& instruction, const QString& result);

QByteArray docx(const WordXml& document);

} // namespace officetest
