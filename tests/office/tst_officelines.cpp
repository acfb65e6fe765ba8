// Lines and pages as the word processor sets them: East Asian lines as high as its own, its
// punctuation compression where a document asks for it, the words of a table that fits its
// content on one line each, as the word processor sized the columns for them. Fields:
// tst_officefields.

#include "OfficeTestSupport.h"

#include "fonts/FontTable.h"

#include <QTest>

#include <algorithm>
#include <utility>

using namespace officetest;

class OfficeLinesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void koreanLinesAsHighAsWords();
    void koreanPagesBreakAsWords();
    void koreanSpacesInTheLatinFont();
    void japaneseLinesAsHighAsWords_data();
    void japaneseLinesAsHighAsWords();
    void latinLinesAsHighAsWords_data();
    void latinLinesAsHighAsWords();
    void bulletsAsHighAsWords();
    void punctuationCompressedWhereAsked();
    void wordsKeepTheColumnsSizedForThem();
    void trackedChangesAsMade();
    void formulasAsWideAsWords();
    void cleanupTestCase();

private:
    QString exportPdf(const QString& name, const WordXml& document) {
        return m_pdfs.exportPdf(name, document);
    }

    DocumentPdfs m_pdfs;
};

void OfficeLinesTest::initTestCase() {
    QVERIFY(m_pdfs.start());
}

void OfficeLinesTest::cleanupTestCase() {
    m_pdfs.finish();
}

void OfficeLinesTest::koreanLinesAsHighAsWords() {
    const QString malgun = QStringLiteral("맑은 고딕");
    const QString source = QStringLiteral("WenQuanYi Zen Hei");
    if (fonts::fontFamilyInstalled(malgun.toUtf8().constData()))
        QSKIP("the original font is installed here and used as it is");
    if (!fonts::fontFamilyInstalled(source.toUtf8().constData()))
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
void OfficeLinesTest::koreanPagesBreakAsWords() {
    const QString malgun = QStringLiteral("맑은 고딕");
    if (fonts::fontFamilyInstalled(malgun.toUtf8().constData()))
        QSKIP("the original font is installed here and used as it is");
    if (!fonts::fontFamilyInstalled("WenQuanYi Zen Hei"))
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

// Word sets a space after Hangul in the run's Latin font, as wide as one after a Latin word; the
// office took the Korean font's wider space, and its Korean lines held fewer words than Word's.
void OfficeLinesTest::koreanSpacesInTheLatinFont() {
    const QString malgun = QStringLiteral("맑은 고딕");
    if (fonts::fontFamilyInstalled(malgun.toUtf8().constData()))
        QSKIP("the original font is installed here and used as it is");
    // The median space after a Hangul word and after a Latin one, on the first line of a Korean
    // paragraph whose Latin text is set in that font.
    auto spaces = [&](const QString& latinFont) {
        WordXml document;
        document.font = latinFont;
        document.eastAsiaFont = malgun;
        document.language = QStringLiteral("ko-KR");
        document.body =
            paragraph(QStringLiteral("이 문서는 OpenChain 프로젝트의 official 번역본 입니다"));
        QList<double> afterHangul, afterLatin;
        const PdfLine line =
            firstLine(exportPdf(QStringLiteral("Abstand %1").arg(latinFont), document));
        for (qsizetype i = 1; i < line.words.size(); ++i) {
            const PdfWord& before = line.words[i - 1];
            const QChar last = before.text.back();
            (last >= u'\uAC00' && last <= u'\uD7AF' ? afterHangul : afterLatin)
                << line.words[i].xMin - before.xMax;
        }
        auto median = [](QList<double> gaps) {
            std::sort(gaps.begin(), gaps.end());
            return gaps.isEmpty() ? 0.0 : gaps[gaps.size() / 2];
        };
        return std::pair{median(afterHangul), median(afterLatin)};
    };
    // Calibri's space at 11 pt: 0.226 em, 2.49 pt.
    const auto [hangul, latin] = spaces(QStringLiteral("Calibri"));
    QVERIFY2(
        qAbs(hangul - 2.49) < 0.2 && qAbs(latin - 2.49) < 0.2,
        qPrintable(QStringLiteral("%1 pt after Hangul, %2 pt after Latin").arg(hangul).arg(latin)));
    // The control: with the Korean font for Latin text too, as Word sets it then, every space is
    // the Korean font's (0.299 em, 3.29 pt), the one the office gave a space after Hangul.
    const auto [korean, koreanLatin] = spaces(malgun);
    QVERIFY2(
        korean > 2.99 && koreanLatin > 2.99,
        qPrintable(
            QStringLiteral("%1 pt after Hangul, %2 pt after Latin").arg(korean).arg(koreanLatin)));
}

void OfficeLinesTest::japaneseLinesAsHighAsWords_data() {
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

void OfficeLinesTest::japaneseLinesAsHighAsWords() {
    QFETCH(QString, original);
    QFETCH(QString, latin);
    QFETCH(QString, source);
    QFETCH(QString, text);
    if (fonts::fontFamilyInstalled(original.toUtf8().constData()))
        QSKIP("the original font is installed here and used as it is");
    if (!fonts::fontFamilyInstalled(source.toUtf8().constData()))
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

// Stand-ins whose widths are the original's and whose lines were not: Word sets a line by the
// original's ascent and descent, and a page of the stand-in's own lines holds more or fewer.
void OfficeLinesTest::latinLinesAsHighAsWords_data() {
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("source");
    QTest::addColumn<double>("pitch");
    // 1.136 em and 1.171 em at 11 pt; P052's own lines are 1.42 em, Anonymous Pro's 1.0.
    QTest::newRow("Georgia") << QStringLiteral("Georgia") << QStringLiteral("P052") << 12.50;
    QTest::newRow("Consolas") << QStringLiteral("Consolas") << QStringLiteral("Anonymous Pro")
                              << 12.88;
}

void OfficeLinesTest::latinLinesAsHighAsWords() {
    QFETCH(QString, original);
    QFETCH(QString, source);
    QFETCH(double, pitch);
    if (fonts::fontFamilyInstalled(original.toUtf8().constData()))
        QSKIP("the original font is installed here and used as it is");
    if (!fonts::fontFamilyInstalled(source.toUtf8().constData()))
        QSKIP("no font to derive the stand-in from");
    auto pitchIn = [&](const QString& family) {
        WordXml document;
        document.font = family;
        document.language = QStringLiteral("en-US");
        document.body =
            paragraph(QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(12));
        return linePitch(exportPdf(QStringLiteral("Zeilen %1").arg(family), document));
    };
    const double measured = pitchIn(original);
    QVERIFY2(qAbs(measured - pitch) <= 0.2, qPrintable(QStringLiteral("%1 pt").arg(measured)));
    // The control: the font it is derived from keeps its own lines.
    const double sourcePitch = pitchIn(source);
    QVERIFY2(sourcePitch > 0 && qAbs(sourcePitch - pitch) > 0.6,
             qPrintable(QStringLiteral("%1 pt").arg(sourcePitch)));
}

// Word sets a line that holds a bullet of its Symbol font as high as Symbol's ascent with the
// deepest descent: an item's first line of Arial at 11 pt 13.43 pt where the next has 12.64 pt.
void OfficeLinesTest::bulletsAsHighAsWords() {
    if (fonts::fontFamilyInstalled("Symbol"))
        QSKIP("the original font is installed here and used as it is");
    WordXml document;
    document.font = QStringLiteral("Arial");
    document.language = QStringLiteral("en-US");
    for (int item = 1; item <= 12; ++item)
        document.body +=
            R"(<w:p><w:r><w:sym w:font="Symbol" w:char="F0B7"/></w:r><w:r><w:t xml:space="preserve"> Item )" +
            QByteArray::number(item) + "</w:t></w:r></w:p>";
    const QString pdf = exportPdf(QStringLiteral("Punkte"), document);
    const double pitch = linePitch(pdf);
    QVERIFY2(qAbs(pitch - 13.43) <= 0.2, qPrintable(QStringLiteral("%1 pt").arg(pitch)));
    QVERIFY2(pdfFonts(pdf).contains(QStringLiteral("KolventSymbol-Regular")),
             qPrintable(pdfFonts(pdf).join(QLatin1Char(' '))));
    // The control: the office on its own draws the bullets from OpenSymbol, in the text's lines.
    PlainOffice plain;
    const double plainPitch = linePitch(plain.open(m_pdfs.filePath(QStringLiteral("Punkte.docx"))));
    QVERIFY2(plainPitch > 0 && qAbs(plainPitch - 13.43) > 0.6,
             qPrintable(QStringLiteral("%1 pt on its own").arg(plainPitch)));
}

// Where a document asks for it, Word sets an ideographic comma before the next character half an
// em wide; the office's own import of .docx leaves the request out.
void OfficeLinesTest::punctuationCompressedWhereAsked() {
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
        firstLineOf(plain.open(m_pdfs.filePath(QStringLiteral("Satz compressPunctuation.docx")))),
        42);
}

// Word sizes the columns of a table that fits its content to the widest word in each and writes
// those widths into the document: the level columns of a requirements table, 402 twips for
// "L1", "L2", "L3" at 10 pt and their margins. The office's import rounds the column positions to
// ten-thousandths of the table's width, and a column that comes out a twip narrower broke its
// word in two.
void OfficeLinesTest::wordsKeepTheColumnsSizedForThem() {
    WordXml document;
    document.font = QStringLiteral("Calibri");
    document.language = QStringLiteral("en-US");
    document.halfPoints = 20;
    document.pageWidth = 12240;
    document.margin = 1440;
    const QStringList header{QStringLiteral("#"),  QStringLiteral("Description"),
                             QStringLiteral("L1"), QStringLiteral("L2"),
                             QStringLiteral("L3"), QStringLiteral("CWE")};
    document.body = tableRow(header, {627, 6905, 402, 402, 402, 622});
    auto words = [](const QString& pdf) {
        QStringList all;
        for (const PdfPage& page : pdfPages(pdf))
            for (const PdfLine& line : page)
                for (const PdfWord& word : line.words)
                    all << word.text;
        return all;
    };
    const QString pdf = exportPdf(QStringLiteral("Anforderungen"), document);
    QCOMPARE(words(pdf), header);
    // The control: the office left to its own import breaks a level in two.
    PlainOffice plain;
    const QStringList broken =
        words(plain.open(m_pdfs.filePath(QStringLiteral("Anforderungen.docx"))));
    QVERIFY2(broken.size() > header.size(), qPrintable(broken.join(QLatin1Char(' '))));
}

// Word prints a document with tracked changes as its text reads with them made (its simple
// markup): what was deleted is gone, what was inserted is plain text.
void OfficeLinesTest::trackedChangesAsMade() {
    WordXml document;
    const QByteArray change = R"( w:author="Prüferin" w:date="2024-05-02T10:00:00Z")";
    document.body =
        R"(<w:p><w:r><w:t xml:space="preserve">Der Befund ist </w:t></w:r><w:del w:id="1")" +
        change + R"(><w:r><w:delText>vorläufig</w:delText></w:r></w:del><w:ins w:id="2")" + change +
        R"(><w:r><w:t>endgültig</w:t></w:r></w:ins><w:r><w:t>.</w:t></w:r></w:p>)";
    auto lineOf = [](const QString& pdf) {
        QStringList words;
        for (const PdfWord& word : firstLine(pdf).words)
            words << word.text;
        return words.join(QLatin1Char(' '));
    };
    QCOMPARE(lineOf(exportPdf(QStringLiteral("Befund"), document)),
             QStringLiteral("Der Befund ist endgültig."));
    // The control: the office on its own marks the changes up, the deleted word among them.
    PlainOffice plain;
    const QString marked = lineOf(plain.open(m_pdfs.filePath(QStringLiteral("Befund.docx"))));
    QVERIFY2(marked.contains(QStringLiteral("vorläufig")), qPrintable(marked));
}

// Word sets an equation in its math font at the size of the text around it, with a fixed space
// around each operator; the office's import hands it to a formula object of its own, 12 pt in
// Liberation Serif, spaced by a tenth of each operator's width.
void OfficeLinesTest::formulasAsWideAsWords() {
    // Word's width at 11 pt: the advances its PDFs embed for its math font's italic f, x, a, x, b,
    // its parentheses, "=" and "+" (5.034 em), and 5/18 em either side of "=", 4/18 of "+".
    const double word = 6.034 * 11;
    WordXml document;
    document.body =
        R"(<w:p><m:oMathPara xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math">)"
        R"(<m:oMath><m:r><w:rPr><w:rFonts w:ascii="Cambria Math" w:hAnsi="Cambria Math"/></w:rPr>)"
        R"(<m:t>f(x)=ax+b</m:t></m:r></m:oMath></m:oMathPara></w:p>)";
    const double width = firstLine(exportPdf(QStringLiteral("Formel"), document)).width();
    PlainOffice plain;
    const double plainWidth =
        firstLine(plain.open(m_pdfs.filePath(QStringLiteral("Formel.docx")))).width();
    // LibreOffice 25.2 comes to Word's width (the office on its own 9.9 % narrower), 7.4, which
    // spaces its operators closer, to 6.2 % (on its own 12.9 %).
    const double off = qAbs(width / word - 1);
    const double plainOff = qAbs(plainWidth / word - 1);
    QVERIFY2(off <= 0.07 && plainOff - off >= 0.05,
             qPrintable(QStringLiteral("%1 pt where Word has %2 pt, the office on its own %3 pt")
                            .arg(width)
                            .arg(word)
                            .arg(plainWidth)));
}

QTEST_GUILESS_MAIN(OfficeLinesTest)
#include "tst_officelines.moc"
