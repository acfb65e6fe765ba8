#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What a PDF shows, as poppler's tools read it: its pages' lines with their words' boxes, its
// fonts and its document information.
namespace officetest {

struct PdfWord {
    QString text;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

struct PdfLine {
    QList<PdfWord> words;
    // The line's text with ligatures spelled out, soft hyphens, bullets and all spacing
    // dropped: two lines with the same key hold the same words in the same order.
    QString key() const;
    double width() const { return words.isEmpty() ? 0 : words.last().xMax - words.first().xMin; }
};

using PdfPage = QList<PdfLine>;

// Every page's lines, in pdftotext's reading order; empty when it is no readable PDF.
QList<PdfPage> pdfPages(const QString& path);

// The first line of the first page that holds text; none where there is none.
PdfLine firstLine(const QString& path);
// The distance from one line's top to the next's on the first page, averaged over its lines; 0
// where it has fewer than three.
double linePitch(const QString& path);

// The fonts whose glyphs a PDF carries, by their base names without the subset tag
// ("Carlito-Bold"). A font it names without embedding it draws nothing but blanks.
QStringList pdfFonts(const QString& path);

// The fonts a PDF draws visible text in, by the bytes of their base names without the subset
// tag (a PDF's maker may write them in any code page), with how many characters each draws.
QHash<QByteArray, int> pdfTextFonts(const QString& path);

// pdfinfo's fields ("Tagged", "Title", "Pages", …).
QHash<QString, QString> pdfInfo(const QString& path);

// The text of a PDF, as pdftotext reads it; empty when it is no readable PDF.
QString pdfText(const QString& path);
// Whether the first page of a PDF shows anything but white.
bool pdfHasInk(const QString& path);

} // namespace officetest
