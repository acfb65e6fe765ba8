// List labels larger than their text, as the word processor sets them: a label's ascent counts in
// its line's height, its descent does not, so that an item's first line is as deep as the rest.

#include "OfficeTestSupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace officetest;

class OfficeLabelsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstLineAsDeepAsTheNext_data();
    void firstLineAsDeepAsTheNext();
    void cleanupTestCase();

private:
    DocumentPdfs m_pdfs;
};

namespace {

// For each item of three lines (its first line beginning with the label): how much further its
// second line stands below the first than its third below the second, in points. The label's
// own word is left out: its font's top is not the text's.
QList<double> firstLineExcess(const QString& pdf) {
    QList<double> excess;
    for (const PdfPage& page : pdfPages(pdf)) {
        for (qsizetype i = 0; i + 2 < page.size(); ++i) {
            const PdfLine& first = page[i];
            if (first.words.size() < 2 || !first.words[1].text.startsWith(u"Punkt"))
                continue;
            const double y1 = first.words[1].yMin;
            const double y2 = page[i + 1].words.value(0).yMin;
            const double y3 = page[i + 2].words.value(0).yMin;
            excess << (y2 - y1) - (y3 - y2);
        }
    }
    return excess;
}

} // namespace

void OfficeLabelsTest::initTestCase() {
    QVERIFY(m_pdfs.start());
}

void OfficeLabelsTest::cleanupTestCase() {
    m_pdfs.finish();
}

void OfficeLabelsTest::firstLineAsDeepAsTheNext_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("bullet") << QStringLiteral("bullet") << QStringLiteral("-");
    QTest::newRow("number") << QStringLiteral("decimal") << QStringLiteral("%1.");
}

// Labels in Georgia bold at 14 pt before text of 12 pt at one and a half lines, as a thesis sets
// its lists: Word's first line of an item is as deep as its others.
void OfficeLabelsTest::firstLineAsDeepAsTheNext() {
    QFETCH(QString, format);
    QFETCH(QString, text);
    WordXml document;
    document.halfPoints = 24;
    document.moreFonts = {QStringLiteral("Georgia")};
    document.numbering =
        R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val=")" +
        format.toUtf8() + R"("/><w:lvlText w:val=")" + text.toUtf8() +
        R"("/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr><w:rPr><w:rFonts w:ascii="Georgia" w:hAnsi="Georgia"/><w:b/><w:sz w:val="28"/></w:rPr></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    for (int item = 1; item <= 8; ++item)
        document.body +=
            R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr><w:spacing w:line="360" w:lineRule="auto"/></w:pPr><w:r><w:t>)" +
            QStringLiteral("Punkt %1: ").arg(item).toUtf8() +
            QByteArray("Die Liste steht in einer Schrift, deren Zeilen tiefer reichen. ")
                .repeated(4) +
            "</w:t></w:r></w:p>";
    const QString name = QStringLiteral("Liste ") + format;
    const QString pdf = m_pdfs.exportPdf(name, document);
    const QList<double> ours = firstLineExcess(pdf);
    QCOMPARE(ours.size(), 8);
    for (const double excess : ours)
        QVERIFY2(qAbs(excess) < 0.05, qPrintable(QString::number(excess)));
    // Still Georgia's stand-in, bold, in its face for labels (LibreOffice 7.4 names it without
    // the hyphen).
    QVERIFY2(pdfFonts(pdf).join(u' ').contains(
                 QRegularExpression(QStringLiteral("KolventGeorgiaLabel-?Bold"))),
             qPrintable(pdfFonts(pdf).join(u' ')));
    // The control: the office on its own sets each first line deeper by the label's descent.
    PlainOffice plain;
    const QList<double> shown = firstLineExcess(plain.open(m_pdfs.filePath(name + ".docx")));
    QCOMPARE(shown.size(), 8);
    for (const double excess : shown)
        QVERIFY2(excess > 0.2, qPrintable(QString::number(excess)));
}

QTEST_GUILESS_MAIN(OfficeLabelsTest)
#include "tst_officelabels.moc"
