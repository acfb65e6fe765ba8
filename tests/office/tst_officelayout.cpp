// Pages laid out as the word processor lays them out: the fonts documents name set in their
// twins or measured stand-ins, hyphenation where a document asks for it, and PDFs tagged with
// language and title as the word processor's own are.

#include "OfficeTestSupport.h"
#include "PdfLayout.h"
#include "PlainOffice.h"
#include "WordXml.h"

#include "office/process/FontTable.h"
#include "word/Word.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using automation::Variant;
using namespace officetest;

class OfficeLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fontsKeepTheirWidths_data();
    void fontsKeepTheirWidths();
    void koreanLinesAsHighAsWords();
    void koreanPagesBreakAsWords();
    void japaneseLinesAsHighAsWords_data();
    void japaneseLinesAsHighAsWords();
    void punctuationCompressedWhereAsked();
    void hyphenationWhereAsked_data();
    void hyphenationWhereAsked();
    void pdfIsTagged();
    void cleanupTestCase();

private:
    // The document's PDF as a run writes it.
    QString exportPdf(const QString& name, const WordXml& document);

    QTemporaryDir m_dir;
    Variant m_word;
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

// The distance from one line's top to the next's on the first page, averaged over its lines.
double linePitch(const QString& pdf) {
    const auto pages = pdfPages(pdf);
    if (pages.isEmpty() || pages.first().size() < 3)
        return 0;
    const PdfPage& page = pages.first();
    return (page.last().words.first().yMin - page.first().words.first().yMin) / (page.size() - 1);
}

// The first line of the first page holding text.
PdfLine firstLine(const QString& pdf) {
    const auto pages = pdfPages(pdf);
    if (pages.isEmpty() || pages.first().isEmpty())
        return {};
    return pages.first().first();
}

} // namespace

void OfficeLayoutTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP"));
    m_word = createWord();
}

void OfficeLayoutTest::cleanupTestCase() {
    if (!m_word.isEmpty())
        word::quit(m_word, false);
}

QString OfficeLayoutTest::exportPdf(const QString& name, const WordXml& document) {
    const QString source = m_dir.filePath(name + QStringLiteral(".docx"));
    writeFile(source, docx(document));
    word::open(word::documents(m_word), source);
    const Variant opened = word::activeDocument(m_word);
    QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
    word::saveAs(opened, pdf, word::wdFormatPDF);
    word::close(opened, false);
    return pdf;
}

// A line of running text; in each font its advance, in thousandths of an em, summed from the
// glyph widths that the word processor's own PDFs embed of the original.
const QString sentence =
    QStringLiteral("This is a normal left-aligned paragraph under the main heading.");

void OfficeLayoutTest::fontsKeepTheirWidths_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shownAs");
    QTest::addColumn<int>("advance");
    const QString english = QStringLiteral("en-US");
    // Twins: Carlito by Debian, Caladea as the program brings it.
    QTest::newRow("Calibri") << QStringLiteral("Calibri") << english << sentence
                             << QStringLiteral("Carlito") << 25807;
    QTest::newRow("Cambria") << QStringLiteral("Cambria") << english << sentence
                             << QStringLiteral("Caladea") << 27156;
    // Only the characters whose widths Word's PDFs give, and of them those where fontconfig's
    // usual picks differ most.
    QTest::newRow("Century") << QStringLiteral("Century") << english
                             << QStringLiteral("Open one page on the go 2006.")
                             << QStringLiteral("C059") << 14059;
    // No twin: the stand-ins whose widths were measured closest.
    QTest::newRow("Aptos") << QStringLiteral("Aptos") << english << sentence
                           << QStringLiteral("FreeSans") << 27078;
    QTest::newRow("Georgia") << QStringLiteral("Georgia") << english << sentence
                             << QStringLiteral("P052") << 28271;
    // East Asian documents name their fonts in their own language. MS Mincho sets Latin letters
    // at half an em each; Malgun Gothic's Hangul syllables are an em wide.
    QTest::newRow("MS Mincho, by its Japanese name")
        << QStringLiteral("ＭＳ 明朝") << QStringLiteral("ja-JP") << sentence
        << QStringLiteral("Kolvent Mincho") << int(sentence.size()) * 500;
    QTest::newRow("Malgun Gothic, by its Korean name")
        << QStringLiteral("맑은 고딕") << QStringLiteral("ko-KR")
        << QStringLiteral("이문서는오픈체인프로젝트의공식번역본입니다")
        << QStringLiteral("Kolvent Gothic") << 21000;
    // The office draws a symbol font's characters from its own OpenSymbol; a bullet's width is
    // the tab's business, so only the font is checked.
    QTest::newRow("Symbol") << QStringLiteral("Symbol") << english << QString()
                            << QStringLiteral("OpenSymbol") << 0;
}

void OfficeLayoutTest::fontsKeepTheirWidths() {
    QFETCH(QString, font);
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, shownAs);
    QFETCH(int, advance);
    if (office::fontFamilyInstalled(font.toUtf8().constData()))
        QSKIP("the original font is installed here and used as it is");
    auto pdfIn = [&](const QString& family) {
        WordXml document;
        document.font = family;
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

void OfficeLayoutTest::koreanLinesAsHighAsWords() {
    const QString malgun = QStringLiteral("맑은 고딕");
    const QString source = QStringLiteral("WenQuanYi Zen Hei");
    if (office::fontFamilyInstalled(malgun.toUtf8().constData()))
        QSKIP("the original font is installed here and used as it is");
    if (!office::fontFamilyInstalled(source.toUtf8().constData()))
        QSKIP("no WenQuanYi Zen Hei to derive the stand-in from");
    auto pitchIn = [&](const QString& family) {
        WordXml document;
        document.font = family;
        document.language = QStringLiteral("ko-KR");
        // Single spacing, several lines of one paragraph.
        document.body = paragraph(
            QStringLiteral("이 문서는 오픈체인 프로젝트의 공식 번역본입니다. ").repeated(12));
        return linePitch(exportPdf(QStringLiteral("Zeilen %1").arg(family), document));
    };
    // Word sets Malgun Gothic at 11 pt in lines of 19.0 pt.
    const double pitch = pitchIn(malgun);
    QVERIFY2(qAbs(pitch - 19.0) <= 0.5, qPrintable(QStringLiteral("%1 pt").arg(pitch)));
    // The control: the font it is derived from keeps its own, shorter lines.
    const double sourcePitch = pitchIn(source);
    QVERIFY2(sourcePitch > 0 && qAbs(sourcePitch - 19.0) > 2,
             qPrintable(QStringLiteral("%1 pt").arg(sourcePitch)));
}

// Korean pages hold as many lines as Word's: one line more or less a page and every later page
// breaks elsewhere, as the Korean documents written in Word did before the stand-in had Word's
// line height.
void OfficeLayoutTest::koreanPagesBreakAsWords() {
    const QString malgun = QStringLiteral("맑은 고딕");
    if (office::fontFamilyInstalled(malgun.toUtf8().constData()))
        QSKIP("the original font is installed here and used as it is");
    if (!office::fontFamilyInstalled("WenQuanYi Zen Hei"))
        QSKIP("no WenQuanYi Zen Hei to derive the stand-in from");
    // The first line of each page and the page count, of 100 one-line paragraphs "줄 1" to
    // "줄 100" on the page the document sets.
    auto pagesIn = [&](const QString& family) {
        WordXml document;
        document.font = family;
        document.language = QStringLiteral("ko-KR");
        for (int line = 1; line <= 100; ++line)
            document.body += paragraph(QStringLiteral("줄 %1").arg(line));
        QStringList firsts;
        for (const PdfPage& page :
             pdfPages(exportPdf(QStringLiteral("Seiten %1").arg(family), document)))
            firsts << (page.isEmpty() ? QString() : page.first().words.last().text);
        return firsts;
    };
    // A4, 70.85 pt above and 56.7 pt below the text: 714.35 pt, which Word fills with 37 of its
    // 19.0 pt lines of Malgun Gothic at 11 pt.
    QCOMPARE(pagesIn(malgun),
             (QStringList{QStringLiteral("1"), QStringLiteral("38"), QStringLiteral("75")}));
    // The control: in the font it is derived from, 48 of its 14.85 pt lines.
    QCOMPARE(pagesIn(QStringLiteral("WenQuanYi Zen Hei")),
             (QStringList{QStringLiteral("1"), QStringLiteral("49"), QStringLiteral("97")}));
}

void OfficeLayoutTest::japaneseLinesAsHighAsWords_data() {
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("latin");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::newRow("MS Gothic, by its Japanese name")
        << QStringLiteral("ＭＳ ゴシック") << QStringLiteral("ＭＳ ゴシック")
        << QStringLiteral("IPAGothic")
        << QStringLiteral("本文書は、英文ドキュメントから翻訳された公式翻訳版です。").repeated(8);
    // Word keeps a line that mixes them as high: the office adds the tallest ascent to the
    // deepest descent.
    QTest::newRow("MS Mincho beside Calibri")
        << QStringLiteral("ＭＳ 明朝") << QStringLiteral("Calibri") << QStringLiteral("IPAMincho")
        << QStringLiteral("OpenChain プロジェクトの English text から翻訳された版です。")
               .repeated(8);
}

void OfficeLayoutTest::japaneseLinesAsHighAsWords() {
    QFETCH(QString, original);
    QFETCH(QString, latin);
    QFETCH(QString, source);
    QFETCH(QString, text);
    if (office::fontFamilyInstalled(original.toUtf8().constData()))
        QSKIP("the original font is installed here and used as it is");
    if (!office::fontFamilyInstalled(source.toUtf8().constData()))
        QSKIP("no IPA font to derive the stand-in from");
    auto pitchIn = [&](const QString& eastAsia) {
        WordXml document;
        document.font = latin == original ? eastAsia : latin;
        document.eastAsiaFont = eastAsia;
        document.language = QStringLiteral("ja-JP");
        document.body = paragraph(text);
        return linePitch(exportPdf(QStringLiteral("Zeilen %1").arg(eastAsia), document));
    };
    // Word sets MS Gothic and MS Mincho at 11 pt in lines of 14.3 pt (1.3 em), in the Japanese
    // documents' own PDFs.
    const double pitch = pitchIn(original);
    QVERIFY2(qAbs(pitch - 14.3) <= 0.3, qPrintable(QStringLiteral("%1 pt").arg(pitch)));
    // The control: the font it is derived from keeps its own lines.
    const double sourcePitch = pitchIn(source);
    QVERIFY2(sourcePitch > 0 && qAbs(sourcePitch - 14.3) > 0.6,
             qPrintable(QStringLiteral("%1 pt").arg(sourcePitch)));
}

// Where a document asks for it, Word sets an ideographic comma before the next character half an
// em wide; the office's own import of .docx leaves the request out.
void OfficeLayoutTest::punctuationCompressedWhereAsked() {
    auto pdfAsking = [&](const QString& spacing) {
        WordXml document;
        document.font = QStringLiteral("ＭＳ ゴシック");
        document.language = QStringLiteral("ja-JP");
        document.characterSpacing = spacing;
        document.body = paragraph(QStringLiteral("あい、").repeated(30));
        return exportPdf(QStringLiteral("Satz %1").arg(spacing), document);
    };
    auto firstLineOf = [](const QString& pdf) { return firstLine(pdf).key().size(); };
    // 453.5 pt of line: Word sets 16 of the words on it with their commas half wide, 14 at
    // full width.
    QCOMPARE(firstLineOf(pdfAsking(QStringLiteral("compressPunctuation"))), 48);
    QCOMPARE(firstLineOf(pdfAsking(QStringLiteral("doNotCompress"))), 42);
    // The control: an office left to its own import sets the asked-for document at full width.
    PlainOffice plain;
    QCOMPARE(
        firstLineOf(plain.open(m_dir.filePath(QStringLiteral("Satz compressPunctuation.docx")))),
        42);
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
