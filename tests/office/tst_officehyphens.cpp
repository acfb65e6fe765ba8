// Words hyphenated as the word processor hyphenates them: English words with two letters after
// the hyphen and words of four letters, by the American points in British text too, and the last
// line of a page hyphenated where the document's layout has it so. Compounds: tst_officepages.

#include "OfficeTestSupport.h"

#include "office/process/HyphenationPatterns.h"

#include <QSet>
#include <QTest>

using namespace officetest;

class OfficeHyphensTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void patternsLeaveTwoLetters_data();
    void patternsLeaveTwoLetters();
    void englishWordsBrokenAsWordBreaksThem();
    void pageEndsHyphenatedAsTheLayoutHasThem_data();
    void pageEndsHyphenatedAsTheLayoutHasThem();
    void cleanupTestCase();

private:
    DocumentPdfs m_pdfs;
};

namespace {

// The words a line's end breaks, as "Ja-va": the line's last word and the next line's first,
// where the one ends in a hyphen and the two make one of words.
QStringList brokenWords(const QString& pdf, const QStringList& words) {
    QStringList broken;
    for (const PdfPage& page : pdfPages(pdf)) {
        for (qsizetype i = 0; i + 1 < page.size(); ++i) {
            if (page[i].words.isEmpty() || page[i + 1].words.isEmpty())
                continue;
            const QString end = page[i].words.last().text;
            const QString start = page[i + 1].words.first().text;
            if (end.endsWith(u'-') && words.contains(end.chopped(1) + start))
                broken << end + start;
        }
    }
    return broken;
}

// How many pages but the last end in a line whose last word is broken.
int pagesEndingHyphenated(const QString& pdf) {
    const QList<PdfPage> pages = pdfPages(pdf);
    int hyphenated = 0;
    for (qsizetype p = 0; p + 1 < pages.size(); ++p) {
        const QString end = pages[p].isEmpty() || pages[p].last().words.isEmpty()
                                ? QString()
                                : pages[p].last().words.last().text;
        if (end.size() > 1 && end.endsWith(u'-') && end[end.size() - 2].isLetter())
            ++hyphenated;
    }
    return hyphenated;
}

} // namespace

void OfficeHyphensTest::initTestCase() {
    QVERIFY(m_pdfs.start());
}

void OfficeHyphensTest::cleanupTestCase() {
    m_pdfs.finish();
}

void OfficeHyphensTest::patternsLeaveTwoLetters_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("derived");
    QTest::newRow("three after") << QByteArray("UTF-8\nLEFTHYPHENMIN 2\nRIGHTHYPHENMIN 3\n.a2ch4\n")
                                 << QByteArray(
                                        "UTF-8\nLEFTHYPHENMIN 2\nRIGHTHYPHENMIN 2\n.a2ch4\n");
    QTest::newRow("Windows lines") << QByteArray("ISO8859-1\r\nRIGHTHYPHENMIN 3\r\n.ab1\r\n")
                                   << QByteArray("ISO8859-1\r\nRIGHTHYPHENMIN 2\r\n.ab1\r\n");
    QTest::newRow("after a comment") << QByteArray("UTF-8\n% from TeX\nRIGHTHYPHENMIN 3\n.a2ch4\n")
                                     << QByteArray("UTF-8\n% from TeX\nRIGHTHYPHENMIN 2\n.a2ch4\n");
    // The patterns begin with the first line that is no setting: nothing in them is changed.
    QTest::newRow("among the patterns")
        << QByteArray("UTF-8\n.a2ch4\nRIGHTHYPHENMIN 3\n") << QByteArray();
    QTest::newRow("no minimum") << QByteArray("UTF-8\nLEFTHYPHENMIN 2\n.a2ch4\n") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void OfficeHyphensTest::patternsLeaveTwoLetters() {
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, derived);
    QCOMPARE(office::derivedPatterns(source), derived);
}

// British text at a size where each word below comes to a line's end at many places: Word breaks
// "Ja-va" (four letters), "own-er", "current-ly" and "present-ed" (two after the hyphen, by the
// American points), never "presen-ted" as the British patterns do.
void OfficeHyphensTest::englishWordsBrokenAsWordBreaksThem() {
    const QStringList words{QStringLiteral("Java"), QStringLiteral("owner"),
                            QStringLiteral("currently"), QStringLiteral("presented")};
    WordXml document;
    document.language = QStringLiteral("en-GB");
    document.halfPoints = 48;
    document.autoHyphenation = true;
    for (const QString& word : words) {
        for (int shift = 0; shift < 50; ++shift)
            document.body += paragraph(QStringLiteral("The team agreed that %1 %2 was right.")
                                           .arg(QString(shift, u'i'), word));
    }
    const auto tails = [](const QStringList& broken) {
        QSet<QString> twoLetters;
        for (const QString& word : broken) {
            if (const QString tail = word.mid(word.indexOf(u'-') + 1); tail.size() == 2)
                twoLetters.insert(tail);
        }
        return twoLetters;
    };
    const QStringList ours =
        brokenWords(m_pdfs.exportPdf(QStringLiteral("Englisch"), document), words);
    QCOMPARE(tails(ours), (QSet<QString>{QStringLiteral("va"), QStringLiteral("er"),
                                         QStringLiteral("ly"), QStringLiteral("ed")}));
    QVERIFY2(!ours.contains(QStringLiteral("presen-ted")), qPrintable(ours.join(u' ')));
    // The control: the office on its own leaves three letters at least, words of five, and
    // British points.
    PlainOffice plain;
    const QStringList shown =
        brokenWords(plain.open(m_pdfs.filePath(QStringLiteral("Englisch.docx"))), words);
    QVERIFY2(tails(shown).isEmpty(), qPrintable(shown.join(u' ')));
    QVERIFY2(shown.contains(QStringLiteral("presen-ted")), qPrintable(shown.join(u' ')));
}

void OfficeHyphensTest::pageEndsHyphenatedAsTheLayoutHasThem_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("compat");
    QTest::addColumn<bool>("hyphenated");
    const QByteArray allowed =
        R"(<w:compatSetting w:name="allowHyphenationAtTrackBottom" w:uri="http://schemas.microsoft.com/office/word" w:val="1"/>)";
    QTest::newRow("Word 2007") << 12 << QByteArray() << true;
    QTest::newRow("no layout named") << 0 << QByteArray() << true;
    QTest::newRow("Word 2013") << 15 << QByteArray() << false;
    QTest::newRow("Word 2013, allowed") << 15 << allowed << true;
}

// Pages of long words, nearly every line's end broken: Word 2007's layout (and Word's before it)
// hyphenates a page's last line as any other, Word 2013's carries that line over to the next
// page unless the document allows it. The office's .docx import carries it over unless the
// document allows it, whatever the layout.
void OfficeHyphensTest::pageEndsHyphenatedAsTheLayoutHasThem() {
    QFETCH(int, mode);
    QFETCH(QByteArray, compat);
    QFETCH(bool, hyphenated);
    WordXml document;
    document.language = QStringLiteral("en-US");
    document.autoHyphenation = true;
    document.compatibilityMode = mode;
    document.compatSettings = compat;
    document.body =
        paragraph(QStringLiteral("internationalization characterization responsibilities "
                                 "institutionalization incomprehensibility ")
                      .repeated(120));
    const QString name = QStringLiteral("Seitenende %1 %2").arg(mode).arg(compat.isEmpty());
    const int ours = pagesEndingHyphenated(m_pdfs.exportPdf(name, document));
    // The control: the office on its own carries every such line over.
    PlainOffice plain;
    const int shown = pagesEndingHyphenated(plain.open(m_pdfs.filePath(name + ".docx")));
    if (shown > 0) {
        if (!hyphenated)
            QSKIP("this office hyphenates every page's last line: keeping it whole came with 24.8");
        QVERIFY(ours > 0);
        return;
    }
    QCOMPARE(ours > 0, hyphenated);
}

QTEST_GUILESS_MAIN(OfficeHyphensTest)
#include "tst_officehyphens.moc"
