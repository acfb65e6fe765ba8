// Pages laid out as the word processor lays them out: the fonts documents name set in their
// twins or measured stand-ins, hyphenation where a document asks for it, and PDFs tagged with
// language and title as the word processor's own are. Lines and pages: tst_officelines.

#include "OfficeTestSupport.h"
#include "PdfLayout.h"
#include "WordXml.h"

#include "fonts/FontTable.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace officetest;

class OfficeLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fontsKeepTheirWidths_data();
    void fontsKeepTheirWidths();
    void noLigaturesWhereWordSetsNone_data();
    void noLigaturesWhereWordSetsNone();
    void hyphenationWhereAsked_data();
    void hyphenationWhereAsked();
    void pdfIsTagged();
    void cleanupTestCase();

private:
    QString exportPdf(const QString& name, const WordXml& document) {
        return m_pdfs.exportPdf(name, document);
    }

    DocumentPdfs m_pdfs;
};

namespace {

// The family fontconfig falls back on for a name it knows nothing of: what every font that
// documents name and the machine lacks would come out in without the office's table.
QString fallbackFamily() {
    QProcess p;
    p.start(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{family[0]}"),
                                         QStringLiteral("Kolvent Keine Schrift")});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

void OfficeLayoutTest::initTestCase() {
    QVERIFY(m_pdfs.start());
}

void OfficeLayoutTest::cleanupTestCase() {
    m_pdfs.finish();
}

// A line of running text; in each font its advance, in thousandths of an em, summed from the
// glyph widths that the word processor's own PDFs embed of the original.
const QString sentence =
    QStringLiteral("This is a normal left-aligned paragraph under the main heading.");

void OfficeLayoutTest::fontsKeepTheirWidths_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shownAs");
    QTest::addColumn<int>("advance");
    const QString english = QStringLiteral("en-US");
    // Twins: Carlito by Debian (without its ligatures), Caladea as the program brings it.
    QTest::newRow("Calibri") << QStringLiteral("Calibri") << false << english << sentence
                             << QStringLiteral("Kolvent Sans") << 25807;
    QTest::newRow("Cambria") << QStringLiteral("Cambria") << false << english << sentence
                             << QStringLiteral("Caladea") << 27156;
    // Only the characters whose widths Word's PDFs give, and of them those where fontconfig's
    // usual picks differ most.
    QTest::newRow("Century") << QStringLiteral("Century") << false << english
                             << QStringLiteral("Open one page on the go 2006.")
                             << QStringLiteral("Kolvent Century") << 14059;
    // Windows' Century has no bold: Word makes it from the regular, at the regular's widths.
    QTest::newRow("Century, bold") << QStringLiteral("Century") << true << english
                                   << QStringLiteral("Open one page on the go 2006.")
                                   << QStringLiteral("Kolvent Century") << 14059;
    // No twin: the stand-ins whose widths were measured closest.
    QTest::newRow("Aptos") << QStringLiteral("Aptos") << false << english << sentence
                           << QStringLiteral("Kolvent FreeSans") << 27078;
    QTest::newRow("Georgia") << QStringLiteral("Georgia") << false << english << sentence
                             << QStringLiteral("Kolvent Georgia") << 28271;
    QTest::newRow("Lucida Fax") << QStringLiteral("Lucida Fax") << false << english << sentence
                                << QStringLiteral("DejaVu Serif") << 32550;
    // A narrow face by its twin; a monospaced one in bold, whose advances Word's PDFs give apart.
    QTest::newRow("Arial Narrow") << QStringLiteral("Arial Narrow") << false << english
                                  << QStringLiteral("Price list for faded carpets")
                                  << QStringLiteral("Liberation Sans Narrow") << 9480;
    QTest::newRow("Consolas, bold") << QStringLiteral("Consolas") << true << english
                                    << QStringLiteral("while (a <= b) { print(c[15]); }")
                                    << QStringLiteral("Kolvent Mono") << 17600;
    // East Asian documents name their fonts in their own language. MS Mincho sets Latin letters
    // at half an em each; Malgun Gothic's Hangul syllables are an em wide.
    QTest::newRow("MS Mincho, by its Japanese name")
        << QStringLiteral("ＭＳ 明朝") << false << QStringLiteral("ja-JP") << sentence
        << QStringLiteral("Kolvent Mincho") << int(sentence.size()) * 500;
    QTest::newRow("Malgun Gothic, by its Korean name")
        << QStringLiteral("맑은 고딕") << false << QStringLiteral("ko-KR")
        << QStringLiteral("이문서는오픈체인프로젝트의공식번역본입니다")
        << QStringLiteral("Kolvent Gothic") << 21000;
    // Symbol's stand-in draws Word's bullet by Symbol's own code, from the office's OpenSymbol;
    // a bullet's width is the tab's business, so only the font is checked.
    QTest::newRow("Symbol") << QStringLiteral("Symbol") << false << english << QString()
                            << QStringLiteral("Kolvent Symbol") << 0;
}

void OfficeLayoutTest::fontsKeepTheirWidths() {
    QFETCH(QString, font);
    QFETCH(bool, bold);
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, shownAs);
    QFETCH(int, advance);
    if (fonts::fontFamilyInstalled(font.toUtf8().constData()))
        QSKIP("the original font is installed here and used as it is");
    auto pdfIn = [&](const QString& family) {
        WordXml document;
        document.font = family;
        document.bold = bold;
        document.language = language;
        // Word writes a symbol font's character as a symbol of its own, as for its bullets.
        document.body = advance ? paragraph(text)
                                : QByteArray(R"(<w:p><w:r><w:sym w:font=")") + family.toUtf8() +
                                      R"(" w:char="F0B7"/></w:r></w:p>)";
        return exportPdf(QStringLiteral("Schrift %1").arg(family), document);
    };
    const QString pdf = pdfIn(font);
    const QStringList fonts = pdfFonts(pdf);
    QVERIFY2(fonts.size() == 1 &&
                 fonts.first().startsWith(QString(shownAs).remove(QLatin1Char(' '))),
             qPrintable(fonts.join(QLatin1Char(' '))));
    QVERIFY2(pdfHasInk(pdf), "nothing drawn");
    if (!advance)
        return;
    const double width = firstLine(pdf).width();
    const double original = advance * 11.0 / 1000;
    QVERIFY2(
        qAbs(width / original - 1) <= 0.02,
        qPrintable(QStringLiteral("%1 pt where the original has %2 pt").arg(width).arg(original)));
    // The control: in the font fontconfig picks for a name it does not know, as it would for
    // any missing font, the same line comes out measurably off.
    const QString fallback = fallbackFamily();
    QVERIFY(!fallback.isEmpty());
    const double fallbackWidth = firstLine(pdfIn(fallback)).width();
    QVERIFY2(qAbs(fallbackWidth / original - 1) > 0.02,
             qPrintable(QStringLiteral("%1 in %2 pt").arg(fallback).arg(fallbackWidth)));
}

void OfficeLayoutTest::noLigaturesWhereWordSetsNone_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("advance");
    // The text's advances in the stand-in's source, letter by letter, in thousandths of an em:
    // Carlito's tt, tti, ff, ffl, ti, fi and ft, P052's Nr. (as №), fl, ffi.
    QTest::newRow("Calibri") << QStringLiteral("Calibri") << QStringLiteral("Carlito")
                             << QStringLiteral("Settings attract effective affluent staff: fifty "
                                               "offices.")
                             << 20720;
    QTest::newRow("Georgia") << QStringLiteral("Georgia") << QStringLiteral("P052")
                             << QStringLiteral("Prüfbericht Nr. 7: flotte Effizienz, fünf Fälle.")
                             << 19420;
}

// Word sets no ligatures where a document does not ask for them, and a line that the stand-in
// sets with its own comes out narrower than Word's: words fit on it that Word breaks.
void OfficeLayoutTest::noLigaturesWhereWordSetsNone() {
    QFETCH(QString, font);
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(int, advance);
    if (fonts::fontFamilyInstalled(font.toUtf8().constData()))
        QSKIP("the original font is installed here and used as it is");
    auto widthIn = [&](const QString& family) {
        WordXml document;
        document.font = family;
        document.language = QStringLiteral("de-DE");
        document.body = paragraph(text);
        return firstLine(exportPdf(QStringLiteral("Ligaturen %1").arg(family), document)).width();
    };
    const double letters = advance * 11.0 / 1000;
    const double width = widthIn(font);
    QVERIFY2(
        qAbs(width / letters - 1) <= 0.003,
        qPrintable(QStringLiteral("%1 pt where the letters take %2 pt").arg(width).arg(letters)));
    // The control: the source itself, named as it is, sets its ligatures.
    const double ligated = widthIn(source);
    QVERIFY2(letters - ligated > 1,
             qPrintable(QStringLiteral("%1 pt in %2").arg(ligated).arg(source)));
}

void OfficeLayoutTest::hyphenationWhereAsked_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asked");
    const QString german = QStringLiteral(
        "Die Donaudampfschifffahrtsgesellschaft beschäftigte Kapitäne, deren "
        "Rechtsschutzversicherungsgesellschaften die Haftpflichtversicherungsbedingungen und "
        "Grundstücksverkehrsgenehmigungszuständigkeiten der Bundesausbildungsförderung prüften.");
    const QString english = QStringLiteral(
        "Internationalization requirements notwithstanding, the telecommunications "
        "infrastructure's interoperability characteristics demonstrated incomprehensibilities "
        "that counterrevolutionaries considered uncharacteristically disproportionate.");
    QTest::newRow("German, asked") << QStringLiteral("de-DE") << german << true;
    QTest::newRow("German, not asked") << QStringLiteral("de-DE") << german << false;
    QTest::newRow("English, asked") << QStringLiteral("en-US") << english << true;
}

void OfficeLayoutTest::hyphenationWhereAsked() {
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(bool, asked);
    QVERIFY(!text.contains(QLatin1Char('-')));
    WordXml document;
    document.language = language;
    document.autoHyphenation = asked;
    // A narrow column: long words meet the line's end again and again.
    document.pageWidth = 6000;
    document.margin = 1200;
    document.body = paragraph(text);
    const QString pdf =
        exportPdf(QStringLiteral("Silben %1 %2").arg(language).arg(asked), document);
    const auto pages = pdfPages(pdf);
    QVERIFY(!pages.isEmpty());
    QStringList broken;
    for (const PdfLine& line : pages.first()) {
        const QString last = line.words.last().text;
        if (last.endsWith(QLatin1Char('-')) || last.endsWith(QChar(0x2010)))
            broken.append(last);
    }
    if (asked)
        QVERIFY2(!broken.isEmpty(), qPrintable(pdfText(pdf)));
    else
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char(' '))));
}

void OfficeLayoutTest::pdfIsTagged() {
    WordXml document;
    document.title = QStringLiteral("Prüfbericht Nr. 7");
    document.linkTarget = QStringLiteral("https://example.org/bericht");
    document.body = paragraph(QStringLiteral("Ergebnisse"), QStringLiteral("Heading1")) +
                    paragraph(QStringLiteral("Die Prüfung ergab keine Mängel.")) +
                    tableRow({QStringLiteral("Gerät"), QStringLiteral("Befund")}) +
                    hyperlink(QStringLiteral("Der ganze Bericht"));
    const QString pdf = exportPdf(QStringLiteral("Bericht"), document);
    const auto info = pdfInfo(pdf);
    QCOMPARE(info.value(QStringLiteral("Tagged")), QStringLiteral("yes"));
    QCOMPARE(info.value(QStringLiteral("Title")), document.title);
    QVERIFY(!info.value(QStringLiteral("PDF version")).isEmpty());
    QProcess structure;
    structure.start(QStringLiteral("pdfinfo"), {QStringLiteral("-struct"), pdf});
    QVERIFY(structure.waitForFinished(30000));
    const QString tree = QString::fromUtf8(structure.readAllStandardOutput());
    for (const char* role : {"H1", "P", "Table", "TR", "TD", "Link"})
        QVERIFY2(
            tree.contains(QRegularExpression(QStringLiteral("^\\s*%1\\b").arg(QLatin1String(role)),
                                             QRegularExpression::MultilineOption)),
            qPrintable(role + QStringLiteral(" missing in:\n") + tree));
    const QByteArray raw = fileContent(pdf);
    QVERIFY(raw.contains("/Lang(de-DE)"));
    QVERIFY(raw.contains("/URI(https://example.org/bericht)"));
    // Not PDF/A: no output intent or conformance claim.
    QVERIFY(!raw.contains("/OutputIntents"));
}

QTEST_GUILESS_MAIN(OfficeLayoutTest)
#include "tst_officelayout.moc"
