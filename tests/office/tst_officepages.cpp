// Pages as the word processor breaks and heads them: the empty page before a section that must
// begin on an odd page, the chapter that a header takes from the text, headings at the page's
// top, the space between list items, table rows kept whole and tables of contents that show
// where their headings are.

#include "OfficeTestSupport.h"

#include <QHash>
#include <QRegularExpression>
#include <QTest>

using namespace officetest;

class OfficePagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sectionsBeginOnOddPages();
    void headersNameTheChapter();
    void chaptersBeginAtThePageTop();
    void listItemsKeepTheirSpace();
    void shortRowsStayWhole();
    void contentsShowTheirHeadingsPages();
    void compoundsHyphenatedBeforeTheirFirstHyphen_data();
    void compoundsHyphenatedBeforeTheirFirstHyphen();
    void cleanupTestCase();

private:
    DocumentPdfs m_pdfs;
};

namespace {

// Each page's first line, its words joined; an empty page as an empty string.
QStringList firstLines(const QString& pdf) {
    QStringList lines;
    for (const PdfPage& page : pdfPages(pdf)) {
        QStringList words;
        if (!page.isEmpty()) {
            for (const PdfWord& word : page.first().words)
                words << word.text;
        }
        lines << words.join(QLatin1Char(' '));
    }
    return lines;
}

} // namespace

void OfficePagesTest::initTestCase() {
    QVERIFY(m_pdfs.start());
}

void OfficePagesTest::cleanupTestCase() {
    m_pdfs.finish();
}

// A thesis whose chapters each begin on a right-hand (odd) page: Word's PDF holds the empty page
// before each, and every later page numbers and breaks as in print.
void OfficePagesTest::sectionsBeginOnOddPages() {
    WordXml document;
    document.lastSection = QStringLiteral("oddPage");
    document.body = paragraph(QStringLiteral("Vorwort")) +
                    sectionBreak(document, QStringLiteral("nextPage")) +
                    paragraph(QStringLiteral("Kapitel eins")) +
                    sectionBreak(document, QStringLiteral("oddPage")) +
                    paragraph(QStringLiteral("Kapitel zwei"));
    const QStringList words{QStringLiteral("Vorwort"), QString(), QStringLiteral("Kapitel eins"),
                            QString(), QStringLiteral("Kapitel zwei")};
    QCOMPARE(firstLines(m_pdfs.exportPdf(QStringLiteral("Kapitel"), document)), words);
    // The control: an export that leaves the empty pages out, as ours did, puts every chapter
    // on the page before Word's.
    PlainOffice skipping(PlainOffice::Settings{.uiLocale = {}, .skipEmptyPages = true});
    QCOMPARE(firstLines(skipping.open(m_pdfs.filePath(QStringLiteral("Kapitel.docx")))),
             (QStringList{QStringLiteral("Vorwort"), QStringLiteral("Kapitel eins"),
                          QStringLiteral("Kapitel zwei")}));
}

// A German Word names its heading style "Überschrift 1", and a header's style reference asks
// for the text of the last paragraph in it: the chapter's title on each page.
void OfficePagesTest::headersNameTheChapter() {
    WordXml document;
    document.language = QStringLiteral("en-US");
    document.moreStyles =
        R"(<w:style w:type="paragraph" w:styleId="berschrift1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:pPr><w:keepNext/><w:pageBreakBefore/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)";
    document.header = field(QStringLiteral(" STYLEREF  \"Überschrift 1\"  \\* MERGEFORMAT "),
                            QStringLiteral("Introduction"));
    document.body = paragraph(QStringLiteral("Introduction"), QStringLiteral("berschrift1")) +
                    paragraph(QStringLiteral("Why we wrote it.")) +
                    paragraph(QStringLiteral("Architecture"), QStringLiteral("berschrift1")) +
                    paragraph(QStringLiteral("How it is built."));
    const QStringList headed{QStringLiteral("Introduction"), QStringLiteral("Architecture")};
    const QStringList ours = firstLines(m_pdfs.exportPdf(QStringLiteral("Thesis"), document));
    // The control: an office with a German user interface finds its own heading style of that
    // name, which no paragraph uses, and prints its error in the header.
    PlainOffice german(
        PlainOffice::Settings{.uiLocale = QStringLiteral("de-DE"), .skipEmptyPages = false});
    const QStringList shown =
        firstLines(german.open(m_pdfs.filePath(QStringLiteral("Thesis.docx"))));
    // LibreOffice before 7.6 keeps a style reference as the text Word saved, on every page.
    if (shown == QStringList{headed.first(), headed.first()} && ours == shown)
        QSKIP("this LibreOffice has no style references: the header keeps Word's text");
    QCOMPARE(ours, headed);
    QVERIFY2(shown.size() == 2 && shown != headed, qPrintable(shown.join(QStringLiteral(" | "))));
}

// A technical standard's chapter headings begin a page by their style, with space before them for
// where they would not: Word sets them at the page's top as any page's first line, also in a
// section that began on the same page as the one before (Word's continuous section break).
void OfficePagesTest::chaptersBeginAtThePageTop() {
    WordXml document;
    document.moreStyles =
        R"(<w:style w:type="paragraph" w:styleId="Kapitel"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:pPr><w:pageBreakBefore/><w:spacing w:before="480" w:after="120"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>)";
    document.lastSection = QStringLiteral("continuous");
    document.body = paragraph(QStringLiteral("Vorwort")) +
                    sectionBreak(document, QStringLiteral("nextPage")) +
                    paragraph(QStringLiteral("Text")) +
                    paragraph(QStringLiteral("Kapitel eins"), QStringLiteral("Kapitel")) +
                    paragraph(QStringLiteral("Text")) +
                    paragraph(QStringLiteral("Kapitel zwei"), QStringLiteral("Kapitel"));
    // Each page's first line, how far below the first page's.
    auto below = [](const QString& pdf) {
        const QList<PdfPage> pages = pdfPages(pdf);
        QStringList lines;
        for (const PdfPage& page : pages) {
            if (page.isEmpty() || pages.first().isEmpty())
                continue;
            const PdfWord& first = page.first().words.first();
            lines << QStringLiteral("%1 %2")
                         .arg(first.text)
                         .arg(qRound(first.yMax - pages.first().first().words.first().yMax));
        }
        return lines;
    };
    QCOMPARE(below(m_pdfs.exportPdf(QStringLiteral("Kapitelanfang"), document)),
             (QStringList{QStringLiteral("Vorwort 0"), QStringLiteral("Kapitel 0"),
                          QStringLiteral("Kapitel 0")}));
    // The control: the office on its own sets them 24 pt lower, in the section its import makes.
    PlainOffice plain;
    QCOMPARE(below(plain.open(m_pdfs.filePath(QStringLiteral("Kapitelanfang.docx")))),
             (QStringList{QStringLiteral("Vorwort 0"), QStringLiteral("Kapitel 24"),
                          QStringLiteral("Kapitel 24")}));
}

// A list pasted from a web page, in Word's "Normal (Web)" style, whose automatic space each item
// switches off for 12 pt of its own: Word sets the 12 pt before every item, and forty items take
// two pages.
void OfficePagesTest::listItemsKeepTheirSpace() {
    WordXml document;
    document.moreStyles =
        R"x(<w:style w:type="paragraph" w:styleId="NormalWeb"><w:name w:val="Normal (Web)"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:before="100" w:beforeAutospacing="1" w:after="100" w:afterAutospacing="1"/></w:pPr></w:style>)x";
    document.numbering =
        R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="-"/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    for (int i = 1; i <= 40; ++i) {
        document.body +=
            R"(<w:p><w:pPr><w:pStyle w:val="NormalWeb"/><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr><w:spacing w:before="240" w:beforeAutospacing="0" w:after="0" w:afterAutospacing="0"/></w:pPr><w:r><w:t>Punkt )" +
            QByteArray::number(i) + "</w:t></w:r></w:p>";
    }
    // How far the second item stands below the first, in points, and how many pages there are.
    auto spacing = [](const QString& pdf) {
        const QList<PdfPage> pages = pdfPages(pdf);
        QList<double> items;
        for (const PdfLine& line : pages.value(0)) {
            for (const PdfWord& word : line.words) {
                if (word.text == QLatin1String("Punkt"))
                    items << word.yMax;
            }
        }
        if (items.size() < 2)
            return QStringLiteral("no items");
        return QStringLiteral("%1 pt, %2 pages").arg(qRound(items[1] - items[0])).arg(pages.size());
    };
    QCOMPARE(spacing(m_pdfs.exportPdf(QStringLiteral("Webliste"), document)),
             QStringLiteral("25 pt, 2 pages"));
    // The control: the office on its own sets the items without the space, on one page.
    PlainOffice plain;
    QCOMPARE(spacing(plain.open(m_pdfs.filePath(QStringLiteral("Webliste.docx")))),
             QStringLiteral("13 pt, 1 pages"));
}

// A table of fifty rows, each a label and a text of two lines: Word's widow and orphan control
// lets neither line stand alone on a page, so no row is cut at a page's end; the office cut the
// row that met it after its first line.
void OfficePagesTest::shortRowsStayWhole() {
    WordXml document;
    QByteArray rows;
    for (int r = 1; r <= 50; ++r) {
        rows +=
            R"(<w:tr><w:tc><w:tcPr><w:tcW w:w="1400" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>Opis</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:tcW w:w="7000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>Anfang )" +
            QByteArray::number(r) +
            " der Beschreibung, die so lang ist, dass sie in dieser Spalte auf eine zweite "
            "Zeile reicht, Ende " +
            QByteArray::number(r) + "</w:t></w:r></w:p></w:tc></w:tr>";
    }
    document.body =
        R"(<w:tbl><w:tblPr><w:tblW w:w="8400" w:type="dxa"/><w:tblBorders><w:insideH w:val="single" w:sz="4"/></w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w="1400"/><w:gridCol w:w="7000"/></w:tblGrid>)" +
        rows + "</w:tbl>" + paragraph(QStringLiteral("Schluss"));
    // The rows whose first and second line stand on different pages.
    auto cut = [](const QString& pdf) {
        QHash<QString, int> begins;
        QStringList rows;
        const QList<PdfPage> pages = pdfPages(pdf);
        for (int p = 0; p < pages.size(); ++p) {
            for (const PdfLine& line : pages[p]) {
                for (qsizetype w = 0; w + 1 < line.words.size(); ++w) {
                    const QString& word = line.words[w].text;
                    const QString row = line.words[w + 1].text;
                    if (word == QLatin1String("Anfang"))
                        begins[row] = p;
                    else if (word == QLatin1String("Ende") && begins.value(row, p) != p)
                        rows << row;
                }
            }
        }
        return pages.size() < 2 ? QStringList{QStringLiteral("one page")} : rows;
    };
    QCOMPARE(cut(m_pdfs.exportPdf(QStringLiteral("Anforderungen"), document)), QStringList());
    // The control: the office on its own cuts a row.
    PlainOffice plain;
    QCOMPARE(cut(plain.open(m_pdfs.filePath(QStringLiteral("Anforderungen.docx")))).size(), 1);
}

// A table of contents as Word writes it, each entry linked to its heading's bookmark and numbered
// by a page reference, whose saved numbers (7, 9, 12) tell where the headings were before the
// last edit: Word works the numbers out anew as it prints, and the headings stand on pages 2, 3
// and 4. Word hyphenates no entry of such a table, though the document hyphenates its text.
void OfficePagesTest::contentsShowTheirHeadingsPages() {
    const QStringList titles{
        QStringLiteral("Einleitung"), QStringLiteral("Ergebnisse"),
        QStringLiteral("Anhang über Donaudampfschifffahrtsgesellschaftskapitänsmützen, "
                       "Rechtsschutzversicherungsgesellschaften und "
                       "Grundstücksverkehrsgenehmigungszuständigkeitsübertragungsverordnungen "
                       "der Länder")};
    const QStringList saved{QStringLiteral("7"), QStringLiteral("9"), QStringLiteral("12")};
    WordXml document;
    document.autoHyphenation = true;
    QByteArray contents;
    QByteArray headings;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QByteArray mark = "_Toc" + QByteArray::number(i + 1);
        const QByteArray title = titles[i].toUtf8();
        const QByteArray proof = "<w:rPr><w:noProof/></w:rPr>";
        const QByteArray begin =
            i == 0
                ? R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> TOC \o "1-3" \h \z \u </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)"
                : QByteArray();
        contents +=
            R"(<w:p><w:pPr><w:tabs><w:tab w:val="right" w:leader="dot" w:pos="9062"/></w:tabs></w:pPr>)" +
            begin + R"(<w:hyperlink w:anchor=")" + mark + R"(" w:history="1"><w:r>)" + proof +
            "<w:t>" + title + "</w:t></w:r><w:r>" + proof +
            R"(<w:tab/></w:r><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGEREF )" +
            mark +
            R"( \h </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r>)" +
            proof + "<w:t>" + saved[i].toUtf8() +
            R"(</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:hyperlink></w:p>)";
        headings +=
            R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/><w:pageBreakBefore/></w:pPr><w:bookmarkStart w:id=")" +
            QByteArray::number(i + 1) + R"(" w:name=")" + mark + R"("/><w:r><w:t>)" + title +
            R"(</w:t></w:r><w:bookmarkEnd w:id=")" + QByteArray::number(i + 1) + R"("/></w:p>)" +
            paragraph(QStringLiteral("Text des Kapitels."));
    }
    document.body =
        contents + R"(<w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)" + headings;
    // The first page's lines: the page each entry names (the figures its last word ends in),
    // and whether a line ends in a broken syllable.
    struct Contents {
        QStringList pages;
        bool hyphenated = false;
    };
    auto contentsOf = [](const QString& pdf) {
        Contents shown;
        const QList<PdfPage> pages = pdfPages(pdf);
        static const QRegularExpression number(QStringLiteral("(\\d+)$"));
        for (const PdfLine& line : pages.value(0)) {
            const QString last = line.words.isEmpty() ? QString() : line.words.last().text;
            if (const auto m = number.match(last); m.hasMatch())
                shown.pages << m.captured(1);
            shown.hyphenated = shown.hyphenated || last.endsWith(QLatin1Char('-'));
        }
        return shown;
    };
    const Contents ours = contentsOf(m_pdfs.exportPdf(QStringLiteral("Inhalt"), document));
    QCOMPARE(ours.pages,
             (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    QVERIFY(!ours.hyphenated);
    // The control: the office on its own prints the numbers Word saved, and breaks the long
    // entry's words.
    PlainOffice plain;
    const Contents shown = contentsOf(plain.open(m_pdfs.filePath(QStringLiteral("Inhalt.docx"))));
    QCOMPARE(shown.pages, saved);
    QVERIFY(shown.hyphenated);
}

void OfficePagesTest::compoundsHyphenatedBeforeTheirFirstHyphen_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("compounds");
    // A .docx asks for hyphenation in its settings, a .doc in what its import makes of it. Words
    // of their own each: the office's session keeps what it learnt of a word.
    QTest::newRow("docx") << QStringLiteral("docx")
                          << QStringList{QStringLiteral("Open-Source-Anwendern"),
                                         QStringLiteral("Compliance-Programme")};
    QTest::newRow("doc") << QStringLiteral("doc")
                         << QStringList{QStringLiteral("Software-Lieferketten"),
                                        QStringLiteral("Lizenz-Verpflichtungen")};
}

// A German text that hyphenates, its words joined by hyphens shifted to every place at a line's
// end: Word breaks them at their hyphens, or at a syllable of their first part, never at one after
// a hyphen ("Open-Sour-" | "ce-Anwendern").
void OfficePagesTest::compoundsHyphenatedBeforeTheirFirstHyphen() {
    QFETCH(QString, format);
    QFETCH(QStringList, compounds);
    WordXml document;
    document.font = QStringLiteral("Liberation Sans");
    document.autoHyphenation = true;
    for (const QString& compound : compounds) {
        for (int shift = 0; shift < 60; shift += 2)
            document.body +=
                paragraph(QStringLiteral("Die Initiative wurde im Jahr 2013 gerufen, nachdem eine "
                                         "%1 von %2 zwei Muster beobachtet hatte.")
                              .arg(QString(shift, u'i'), compound));
    }
    // How the lines' ends break the words: after a syllable of the first part, at a hyphen,
    // after a syllable of a later part.
    struct Breaks {
        int firstPart = 0;
        int atHyphen = 0;
        int laterPart = 0;
    };
    auto breaksOf = [&](const QString& pdf) {
        QStringList ends;
        QStringList starts;
        for (const PdfPage& page : pdfPages(pdf)) {
            for (const PdfLine& line : page) {
                if (!line.words.isEmpty()) {
                    ends << line.words.last().text;
                    starts << line.words.first().text;
                }
            }
        }
        Breaks breaks;
        for (qsizetype i = 0; i + 1 < ends.size(); ++i) {
            if (!ends[i].endsWith(u'-'))
                continue;
            if (compounds.contains(ends[i] + starts[i + 1]))
                ++breaks.atHyphen;
            else if (compounds.contains(ends[i].chopped(1) + starts[i + 1]))
                ++(ends[i].chopped(1).contains(u'-') ? breaks.laterPart : breaks.firstPart);
        }
        return breaks;
    };
    const QString name = QStringLiteral("Bindestriche ") + format;
    QString source = m_pdfs.filePath(name + QStringLiteral(".docx"));
    writeFile(source, docx(document));
    if (format == QLatin1String("doc")) {
        const QString doc = m_pdfs.filePath(name + QStringLiteral(".doc"));
        DocumentMaker().convert(source, doc);
        source = doc;
    }
    const Breaks ours = breaksOf(m_pdfs.exportFile(source));
    QCOMPARE(ours.laterPart, 0);
    QVERIFY(ours.atHyphen > 0);
    QVERIFY(ours.firstPart > 0);
    // The control: the office on its own hyphenates the parts after a hyphen too.
    PlainOffice plain;
    const Breaks shown = breaksOf(plain.open(source));
    QVERIFY(shown.laterPart > 0);
}

QTEST_GUILESS_MAIN(OfficePagesTest)
#include "tst_officepages.moc"
