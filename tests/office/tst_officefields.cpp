// Fields and numbers as the word processor shows them in its PDFs: cross-references with the
// result the document saved where their bookmark is gone, citations of its bibliography, page
// numbers as the header formats them, and list numbers counted over the items it hides.

#include "OfficeTestSupport.h"

#include <QTest>

using namespace officetest;

class OfficeFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void brokenReferencesShowTheirSavedResult();
    void citationsAsWordShowsThem();
    void skippedNumbersCountAsWordCountsThem();
    void pageNumbersFormattedAsTheHeaderSaysAfterContents_data();
    void pageNumbersFormattedAsTheHeaderSaysAfterContents();
    void cleanupTestCase();

private:
    QString exportPdf(const QString& name, const WordXml& document) {
        return m_pdfs.exportPdf(name, document);
    }

    DocumentPdfs m_pdfs;
};

void OfficeFieldsTest::initTestCase() {
    QVERIFY(m_pdfs.start());
}

void OfficeFieldsTest::cleanupTestCase() {
    m_pdfs.finish();
}

namespace {

// A reference field as Word writes it inside a paragraph, with the result it saved.
QByteArray reference(const QByteArray& instruction, const QByteArray& result, bool bold = false) {
    return R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> )" +
           instruction +
           R"( </w:instrText></w:r><w:r></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r>)" +
           (bold ? QByteArray("<w:rPr><w:b/><w:bCs/></w:rPr>") : QByteArray()) + "<w:t>" + result +
           R"(</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)";
}

QByteArray text(const QByteArray& words) {
    return R"(<w:r><w:t xml:space="preserve">)" + words + "</w:t></w:r>";
}

} // namespace

// References to bookmarks the document no longer has, as Word saved them with its error text of
// the day, one in German (bold, as Word sets it) and one in English; a third finds its bookmark.
// Word's PDF shows the saved results; the office on its own works them out anew and shows its own
// error text.
void OfficeFieldsTest::brokenReferencesShowTheirSavedResult() {
    const QByteArray german = "Fehler! Verweisquelle konnte nicht gefunden werden.";
    const QByteArray english = "Error! Reference source not found.";
    WordXml document;
    document.body = R"(<w:p><w:bookmarkStart w:id="7" w:name="_Ref100"/>)" +
                    text("Abschnitt Sieben") + R"(<w:bookmarkEnd w:id="7"/></w:p><w:p>)" +
                    text("Siehe ") + reference(R"(REF _Ref404 \r \h)", german, true) +
                    text(" und ") + reference(R"(REF _Ref405 \h)", english) + text(" sowie ") +
                    reference(R"(REF _Ref100 \h)", "Abschnitt Alt") + text(".") + "</w:p>";
    const QString pdf = exportPdf(QStringLiteral("Verweise"), document);
    const QString ours = pdfText(pdf).simplified();
    QCOMPARE(ours, QStringLiteral("Abschnitt Sieben Siehe %1 und %2 sowie Abschnitt Sieben.")
                       .arg(QString::fromUtf8(german), QString::fromUtf8(english)));
    // Bold as Word saved it.
    QVERIFY2(pdfFonts(pdf).filter(QStringLiteral("Bold")).size() == 1,
             qPrintable(pdfFonts(pdf).join(u' ')));
    // The control: the office on its own shows neither saved result.
    PlainOffice plain;
    const QString shown =
        pdfText(plain.open(m_pdfs.filePath(QStringLiteral("Verweise.docx")))).simplified();
    QVERIFY2(!shown.contains(QString::fromUtf8(german)) &&
                 !shown.contains(QString::fromUtf8(english)),
             qPrintable(shown));
}

// Citations of Word's bibliography whose tag links to the bibliography's entry, as Word's own
// citation tool writes them: the text reads "[Met17]" and "[Nod17]".
void OfficeFieldsTest::citationsAsWordShowsThem() {
    auto citation = [](const char* tag) {
        return QByteArray(
                   R"(<w:sdt><w:sdtPr><w:citation/></w:sdtPr><w:sdtContent><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> CITATION )") +
               tag +
               R"( \l 1031 </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>[</w:t></w:r><w:hyperlink w:anchor=")" +
               tag + R"(" w:history="1"><w:r><w:t>)" + tag +
               R"(</w:t></w:r></w:hyperlink><w:r><w:t>]</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:sdtContent></w:sdt>)";
    };
    WordXml document;
    document.language = QStringLiteral("en-US");
    document.body = R"(<w:p><w:r><w:t xml:space="preserve">Made with MeteorJS </w:t></w:r>)" +
                    citation("Met17") +
                    R"(<w:r><w:t xml:space="preserve"> and NodeJS </w:t></w:r>)" +
                    citation("Nod17") + "<w:r><w:t>.</w:t></w:r></w:p>";
    const QString ours = pdfText(exportPdf(QStringLiteral("Zitate"), document)).simplified();
    PlainOffice plain;
    const QString shown =
        pdfText(plain.open(m_pdfs.filePath(QStringLiteral("Zitate.docx")))).simplified();
    // LibreOffice 7.4 drops the brackets on import, and nothing left says there were any.
    const QString bare = QStringLiteral("Made with MeteorJS Met17 and NodeJS Nod17.");
    if (shown == bare && ours == bare)
        QSKIP("this LibreOffice drops the citations' brackets: the tags stand alone");
    QCOMPARE(ours, QStringLiteral("Made with MeteorJS [Met17] and NodeJS [Nod17]."));
    // The control: the office on its own shows the brackets alone and the tag behind them.
    QCOMPARE(shown, QStringLiteral("Made with MeteorJS []Met17 and NodeJS []Nod17."));
}

// Word skips list numbers ("advance value") by empty list items whose paragraph mark is hidden:
// they count, and nobody sees them. Here a hidden item on the first level and one on the second
// come before "Unterpunkt", which Word numbers 2.1.1; "Zweiter" then is 3. The office on its own
// leaves them out of the count. The document also holds a tracked change, shown made.
void OfficeFieldsTest::skippedNumbersCountAsWordCountsThem() {
    QByteArray levels;
    for (int level = 0; level < 3; ++level) {
        QByteArray text;
        for (int i = 1; i <= level + 1; ++i)
            text += (i > 1 ? "." : "") + QByteArray("%") + QByteArray::number(i);
        levels +=
            R"(<w:lvl w:ilvl=")" + QByteArray::number(level) +
            R"("><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:suff w:val="space"/><w:lvlText w:val=")" +
            text + R"("/><w:pPr><w:ind w:left=")" + QByteArray::number(720 * (level + 1)) +
            R"(" w:hanging="720"/></w:pPr></w:lvl>)";
    }
    WordXml document;
    document.numbering =
        R"(<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="multilevel"/>)" + levels +
        R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    auto item = [](int level, const QByteArray& words, bool hidden = false) {
        return R"(<w:p><w:pPr><w:numPr><w:ilvl w:val=")" + QByteArray::number(level) +
               R"("/><w:numId w:val="1"/></w:numPr>)" +
               (hidden ? QByteArray("<w:rPr><w:vanish/></w:rPr>") : QByteArray()) + "</w:pPr>" +
               (words.isEmpty() ? QByteArray() : text(words)) + "</w:p>";
    };
    const QByteArray change = R"( w:author="Prüferin" w:date="2024-05-02T10:00:00Z")";
    document.body = item(0, "Erster") + item(0, {}, true) + item(1, {}, true) +
                    item(2, "Unterpunkt") + item(0, "Zweiter") + "<w:p>" + text("Stand: ") +
                    R"(<w:del w:id="1")" + change +
                    R"(><w:r><w:delText>Entwurf</w:delText></w:r></w:del><w:ins w:id="2")" +
                    change + "><w:r><w:t>Fassung</w:t></w:r></w:ins></w:p>";
    // Line by line, sorted: where the office reads the lines of a PDF in differs by version.
    auto lines = [](const QString& pdf) {
        QStringList lines;
        for (const PdfPage& page : pdfPages(pdf)) {
            for (const PdfLine& line : page) {
                QStringList words;
                for (const PdfWord& word : line.words)
                    words << word.text;
                lines << words.join(u' ');
            }
        }
        lines.sort();
        return lines;
    };
    const QStringList word = {QStringLiteral("1 Erster"), QStringLiteral("2.1.1 Unterpunkt"),
                              QStringLiteral("3 Zweiter"), QStringLiteral("Stand: Fassung")};
    const QStringList ours = lines(exportPdf(QStringLiteral("Nummern"), document));
    PlainOffice plain;
    const QStringList shown = lines(plain.open(m_pdfs.filePath(QStringLiteral("Nummern.docx"))));
    // The office shows the numbers before and after the tracked change where it marks them up:
    // "1.1.1[2.1.1]".
    const QString marked = shown.filter(QStringLiteral("Unterpunkt")).value(0);
    // LibreOffice 7.4 still counts them, as Word does.
    if (marked.startsWith(QStringLiteral("2.1.1")) && ours == word)
        QSKIP("this LibreOffice counts the hidden items itself");
    QCOMPARE(ours, word);
    // The control: the office on its own counts as if the hidden items were not there.
    QVERIFY2(marked.startsWith(QStringLiteral("1.1.1")), qPrintable(shown.join(u'|')));
}

// A header whose page number stands alone in its paragraph, in 8 pt bold, in a document with a
// table of contents: Word prints it so, the office's import on its own sets it in the header's
// 11 pt. Word formats the number as its instruction's first run, or as its saved result where
// the instruction keeps that (\* MERGEFORMAT).
void OfficeFieldsTest::pageNumbersFormattedAsTheHeaderSaysAfterContents_data() {
    QTest::addColumn<QByteArray>("instruction");
    QTest::addColumn<bool>("onlyResultFormatted");
    QTest::newRow("as its instruction") << QByteArray(" PAGE ") << false;
    QTest::newRow("as its saved result") << QByteArray(" PAGE \\* MERGEFORMAT ") << true;
}

void OfficeFieldsTest::pageNumbersFormattedAsTheHeaderSaysAfterContents() {
    QFETCH(QByteArray, instruction);
    QFETCH(bool, onlyResultFormatted);
    const QByteArray format = R"(<w:rPr><w:b/><w:sz w:val="16"/><w:szCs w:val="16"/></w:rPr>)";
    const QByteArray code = onlyResultFormatted ? QByteArray() : format;
    WordXml document;
    document.header =
        "<w:p><w:pPr>" + code + "</w:pPr><w:r>" + code +
        R"(<w:fldChar w:fldCharType="begin"/></w:r><w:r>)" + code +
        R"(<w:instrText xml:space="preserve">)" + instruction + "</w:instrText></w:r><w:r>" + code +
        R"(<w:fldChar w:fldCharType="separate"/></w:r><w:r>)" + format + "<w:t>1</w:t></w:r><w:r>" +
        code + R"(<w:fldChar w:fldCharType="end"/></w:r></w:p>)";
    document.body = field(QStringLiteral(" TOC \\o \"1-3\" "), QStringLiteral("Einleitung")) +
                    paragraph(QStringLiteral("Der Text der Arbeit."));
    // The page number's height against the body's line, and whether the PDF sets anything bold.
    auto measured = [](const QString& pdf) {
        const auto pages = pdfPages(pdf);
        double number = 0, text = 0;
        for (const PdfLine& line : pages.value(0)) {
            const PdfWord& word = line.words.first();
            if (word.text == QStringLiteral("1"))
                number = word.yMax - word.yMin;
            else if (word.text == QStringLiteral("Der"))
                text = word.yMax - word.yMin;
        }
        return std::pair(text > 0 ? number / text : 0.0,
                         !pdfFonts(pdf).filter(QStringLiteral("Bold")).isEmpty());
    };
    const QString name = QStringLiteral("Kopfzeile %1").arg(onlyResultFormatted);
    const auto [ours, bold] = measured(exportPdf(name, document));
    QVERIFY2(ours > 0.6 && ours < 0.85, qPrintable(QString::number(ours)));
    QVERIFY(bold);
    // The control: the office on its own sets the number as high as the text, and nothing bold.
    PlainOffice plain;
    const auto [shown, shownBold] =
        measured(plain.open(m_pdfs.filePath(name + QStringLiteral(".docx"))));
    QVERIFY2(shown > 0.95 && !shownBold, qPrintable(QString::number(shown)));
}

QTEST_GUILESS_MAIN(OfficeFieldsTest)
#include "tst_officefields.moc"
