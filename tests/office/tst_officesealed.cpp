// Documents stay sealed: whatever a document links to, PDF export, print and preview send no
// request to the test's web server, and no macro runs. Each case first goes through an office
// with the office's own defaults, which must reach the server or run the macro: a document that
// does nothing there would prove nothing here.

#include "OfficeTestSupport.h"

#include "automation/Error.h"
#include "word/Word.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using automation::Variant;
using namespace officetest;

namespace {

// Every document shows this text, and the PDF of every one must still show it.
const QString shownText = QStringLiteral("KolventVersiegelt");
// What a document stored as the last result of a link to text.
const QString cachedText = QStringLiteral("KolventZwischenstand");

// docx() puts this straight after "<w:document ", and the last entry carries no trailing space
// because ">" follows it. A prefix used in content passed to docx() has to be declared here, or
// the document part is not well-formed XML; linkedPicture needs all five.
const QByteArray wordNamespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")";

// A prefix that ends in a slash: docx() appends "image" for a link and "officeDocument" for the
// main part.
const QByteArray relationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Escapes <, >, & and the double quote but not the apostrophe, so the result fits element text and
// attributes in double quotes only. A URL with "a&b" becomes "a&amp;b".
QByteArray xmlEscaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// A Word document made by hand: one paragraph with the shown text and then content, whose
// relationships "link1", "link2", ... point outside the package at the given URLs.
QByteArray docx(const QByteArray& content, const QStringList& pictureLinks = {}) {
    // Stays empty when there are no links; the relationships part is then written with no entries,
    // which is still a valid part.
    QByteArray relationships;
    // Ids count from 1 while the list counts from 0: pictureLinks[0] becomes "link1", the id that
    // linkedPicture refers to. Changing either side alone leaves the picture without a target.
    for (qsizetype i = 0; i < pictureLinks.size(); ++i) {
        relationships += "<Relationship Id=\"link" + QByteArray::number(i + 1) + "\" Type=\"" +
                         relationshipTypes + "image\" Target=\"" + xmlEscaped(pictureLinks[i]) +
                         "\" TargetMode=\"External\"/>";
    }
    // The content lands inside the same w:p as the shown text, so it must consist of runs, not of
    // paragraphs. It goes in unescaped; callers escape what they put into it.
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document " +
        wordNamespaces + "><w:body><w:p><w:r><w:t xml:space=\"preserve\">" + shownText.toUtf8() +
        " </w:t></w:r>" + content + "</w:p><w:sectPr/></w:body></w:document>";
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // The parts form a chain: the package relationships name word/document.xml as the main part,
    // and that part's own .rels file, found by its name and folder, resolves the "link" ids.
    return storedZip({
        {"[Content_Types].xml",
         xml +
             R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
             R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
             R"(<Default Extension="xml" ContentType="application/xml"/>)"
             R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
             R"(</Types>)"},
        {"_rels/.rels",
         xml +
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type=")" +
             relationshipTypes + R"(officeDocument" Target="word/document.xml"/></Relationships>)"},
        {"word/document.xml", document},
        {"word/_rels/document.xml.rels",
         xml +
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
             relationships + "</Relationships>"},
    });
}

// A picture that the document does not hold, only links to (relationship "link1").
const QByteArray linkedPicture =
    R"(<w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="914400"/><wp:docPr id="1" name="Bild 1"/>)"
    R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
    R"(<pic:pic><pic:nvPicPr><pic:cNvPr id="1" name="bild.png"/><pic:cNvPicPr/></pic:nvPicPr>)"
    R"(<pic:blipFill><a:blip r:link="link1"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
    R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="914400"/></a:xfrm>)"
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>)"
    R"(</a:graphic></wp:inline></w:drawing></w:r>)";

// Builds a field from its three marks: begin, then the instruction, separate, then the stored
// result, end. The instruction is escaped here, but result is inserted as it is and must be whole
// runs, since it stands between two runs of the paragraph.
QByteArray field(const QString& instruction, const QByteArray& result) {
    return R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> )" +
           xmlEscaped(instruction) +
           R"( </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)" + result +
           R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
}

// The three texts are filled in by one arg() call, so a "%1" inside an inserted text is not
// replaced in turn. Head and body go in as markup, unescaped, with the body after the paragraph,
// not in it.
QByteArray html(const QString& head, const QString& body) {
    return QStringLiteral(
               "<html><head><meta charset=\"utf-8\">%1</head><body><p>%2</p>%3</body></html>")
        .arg(head, shownText, body)
        .toUtf8();
}

// A text document in the office's own flat format, which the office opens whatever the file is
// called.
QByteArray flatOdf(const QByteArray& scripts, const QByteArray& text) {
    // Both arguments go in as raw XML. The scripts come before office:body, and text follows the
    // first paragraph as its sibling, so it must be made of complete blocks such as text:p or
    // text:section.
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
           R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
           R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
           R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
           R"(xmlns:xlink="http://www.w3.org/1999/xlink" )"
           R"(xmlns:script="urn:oasis:names:tc:opendocument:xmlns:script:1.0" )"
           R"(xmlns:ooo="http://openoffice.org/2004/office" )"
           R"(xmlns:dom="http://www.w3.org/2001/xml-events" )"
           R"(office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">)" +
           scripts + "<office:body><office:text><text:p>" + shownText.toUtf8() + "</text:p>" +
           text + "</office:text></office:body></office:document>";
}

} // namespace

// All cases share one folder of documents, one request log, one plain office as the control and
// one session of the server. What keeps them apart is clearing the log before each run and a tag
// of its own in the URLs of each linking document.
class OfficeSealedTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // per row.
    void linksStayUnfetched_data();
    void linksStayUnfetched();
    void macroNeverRuns();
    void cleanupTestCase();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The control office starts at the first call and then serves the later cases too, until
    // cleanupTestCase() ends it.
    PlainOffice& plain() {
        if (!m_plain)
            m_plain = std::make_unique<PlainOffice>();
        return *m_plain;
    }
    // The space and the slashes tie the tag to the first path segment of a logged request:
    // "doc-bild" finds " /doc-bild/bild.png" but not " /docx-bild/bild.png".
    QStringList requestsFor(const QString& tag) const {
        return m_log.requests().filter(QStringLiteral(" /%1/").arg(tag));
    }
    // The requests that came while the server ran a document through mode ("open" only opens,
    // expecting the server to turn the document down), after letting the office settle.
    QStringList requestsOfRun(const QString& source, const QString& mode);

    QTemporaryDir m_dir;
    RequestLog m_log;
    std::unique_ptr<PlainOffice> m_plain;
    Variant m_word;
    // With no display, or with an empty m_printer below, the preview or print runs are left out,
    // while the PDF runs still take place.
    bool m_display = false;
    QString m_printer;
    QDateTime m_started;
    QString m_macroMarker;
};

void OfficeSealedTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Setting KEEP to anything but an empty value leaves the documents and the PDF on disk after
    // the run.
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP"));
    // One second of slack, so that a printout whose file time is rounded down still counts as one
    // of this run in cleanupTestCase().
    m_started = QDateTime::currentDateTime().addSecs(-1);
    // The display is settled for the whole process here, ahead of createWord() at the end of this
    // function, because child processes inherit the environment.
    const QByteArray display = qgetenv("KOLVENT_TEST_DISPLAY");
    m_display = !display.isEmpty();
    // The server decides between a visible and a headless office by this.
    if (m_display)
        qputenv("DISPLAY", display);
    else
        qunsetenv("DISPLAY");
    m_printer = defaultPrinter();

    // The tag becomes the first path segment, where requestsFor() looks for it. It must equal the
    // tag in the matching row of linksStayUnfetched_data(), or the control run waits in vain.
    auto link = [&](const QString& tag, const QString& file) {
        return m_log.url(tag + QLatin1Char('/') + file);
    };
    writeFile(path(QStringLiteral("Versiegelt Bild.docx")),
              docx(linkedPicture, {link(QStringLiteral("docx-bild"), QStringLiteral("bild.png"))}));
    // The link appears twice under one tag, in the field instruction and in the picture stored as
    // its result, so a fetch through either of them is counted.
    writeFile(path(QStringLiteral("Versiegelt Includepicture.docx")),
              docx(field(QStringLiteral("INCLUDEPICTURE \"%1\" \\d")
                             .arg(link(QStringLiteral("docx-includepicture"),
                                       QStringLiteral("bild.png"))),
                         linkedPicture),
                   {link(QStringLiteral("docx-includepicture"), QStringLiteral("bild.png"))}));
    // Binary Word documents as the office writes them from the same kinds of links: a linked
    // picture becomes a picture link field, a text field a linked section.
    const QString scratch = path(QStringLiteral("scratch.docx"));
    // One scratch file serves both conversions, so the first must be done before the second
    // document overwrites it.
    writeFile(scratch,
              docx(linkedPicture, {link(QStringLiteral("doc-bild"), QStringLiteral("bild.png"))}));
    DocumentMaker maker;
    maker.convert(scratch, path(QStringLiteral("Versiegelt Bild.doc")));
    writeFile(
        scratch,
        docx(field(QStringLiteral("INCLUDETEXT \"%1\"")
                       .arg(link(QStringLiteral("doc-includetext"), QStringLiteral("text.html"))),
                   "<w:r><w:t>" + cachedText.toUtf8() + "</w:t></w:r>")));
    maker.convert(scratch, path(QStringLiteral("Versiegelt Includetext.doc")));
    QFile::remove(scratch);
    // What a ".doc" may really be: the office reads a web page or its own format whatever the
    // file is called.
    writeFile(path(QStringLiteral("Versiegelt Webbild.doc")),
              html({}, QStringLiteral("<img src=\"%1\" width=\"40\" height=\"40\">")
                           .arg(link(QStringLiteral("html-bild"), QStringLiteral("bild.png")))));
    writeFile(path(QStringLiteral("Versiegelt Webstil.doc")),
              html(QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">")
                       .arg(link(QStringLiteral("html-stil"), QStringLiteral("stil.css"))),
                   {}));
    writeFile(
        path(QStringLiteral("Versiegelt Webrahmen.doc")),
        html({}, QStringLiteral("<iframe src=\"%1\" width=\"300\" height=\"100\"></iframe>")
                     .arg(link(QStringLiteral("html-rahmen"), QStringLiteral("seite.html")))));
    // The object is only a link: the frame holds no replacement picture. Being anchored as a
    // character, it needs the paragraph around it.
    writeFile(
        path(QStringLiteral("Versiegelt OLE.doc")),
        flatOdf({}, "<text:p><draw:frame draw:name=\"Objekt\" text:anchor-type=\"as-char\" "
                    "svg:width=\"4cm\" svg:height=\"2cm\"><draw:object xlink:href=\"" +
                        xmlEscaped(link(QStringLiteral("odf-ole"), QStringLiteral("objekt.odt"))) +
                        "\" xlink:type=\"simple\" xlink:show=\"embed\" "
                        "xlink:actuate=\"onLoad\"/></draw:frame></text:p>"));
    // The section carries both the link, marked for automatic update, and a stored text. The PDF
    // must show that stored text, which tells an untouched section from one that was emptied.
    writeFile(
        path(QStringLiteral("Versiegelt DDE.doc")),
        flatOdf({}, "<text:section text:name=\"Bereich\"><office:dde-source "
                    "office:dde-application=\"soffice\" office:dde-topic=\"" +
                        xmlEscaped(link(QStringLiteral("odf-dde"), QStringLiteral("quelle.odt"))) +
                        "\" office:dde-item=\"Marke\" office:automatic-update=\"true\"/>"
                        "<text:p>" +
                        cachedText.toUtf8() + "</text:p></text:section>"));

    // Basic on the load event that leaves a file behind when it runs.
    m_macroMarker = path(QStringLiteral("Makro lief"));
    // The path is escaped because the Basic source sits inside XML and flatOdf() inserts it raw.
    // Only the existence of the marker file is tested later, never its content.
    const QByteArray basic = "Sub Main\n  Dim n As Integer\n  n = FreeFile\n  Open \"" +
                             xmlEscaped(m_macroMarker) +
                             "\" For Output As #n\n  Print #n, \"ja\"\n  Close #n\nEnd Sub\n";
    // The load event reaches the macro by name: Standard.Module1.Main must match the library, the
    // module and the Sub above, and "location=document" points to the library embedded in this
    // file. A mismatch shows up as a failed control in macroNeverRuns().
    writeFile(
        path(QStringLiteral("Versiegelt Makro.doc")),
        flatOdf("<office:scripts><office:script script:language=\"ooo:Basic\"><ooo:libraries>"
                "<ooo:library-embedded ooo:name=\"Standard\"><ooo:module ooo:name=\"Module1\">"
                "<ooo:source-code>" +
                    basic +
                    "</ooo:source-code></ooo:module></ooo:library-embedded></ooo:libraries>"
                    "</office:script><office:event-listeners><script:event-listener "
                    "script:language=\"ooo:script\" script:event-name=\"dom:load\" "
                    "xlink:href=\"vnd.sun.star.script:Standard.Module1.Main?language=Basic&amp;"
                    "location=document\" xlink:type=\"simple\"/></office:event-listeners>"
                    "</office:scripts>",
                {}));

    // Created last, once the environment is set and the documents are written. This one object
    // serves the runs of all cases.
    m_word = createWord();
}

// Returns the whole log, not just one tag, so a request to any address of the test server counts.
// Errors from the calls pass on to the caller, except in mode "open", where an error is the
// expected outcome.
QStringList OfficeSealedTest::requestsOfRun(const QString& source, const QString& mode) {
    // Drops what the control office requested for the same document; otherwise its fetches would
    // be charged to the server.
    m_log.clear();
    word::setVisible(m_word, mode == QLatin1String("preview"));
    if (mode == QLatin1String("open")) {
        try {
            word::open(word::documents(m_word), source);
            // qFail() records the failure without leaving the function, so the wait and the return
            // below still follow.
            QTest::qFail("the server opened what is no Word document", __FILE__, __LINE__);
        } catch (const automation::Error&) {
        }
        QTest::qWait(500);
        return m_log.requests();
    }
    word::open(word::documents(m_word), source);
    const Variant document = word::activeDocument(m_word);
    if (mode == QLatin1String("pdf")) {
        // Each PDF run writes to this same path, so the caller has to read the file before the
        // next one.
        QString target = path(QStringLiteral("Ausgabe.pdf"));
        word::saveAs(document, target, word::wdFormatPDF);
    } else if (mode == QLatin1String("print")) {
        word::printOut(document, false);
    } else {
        word::printPreview(document);
        word::closePrintPreview(document);
    }
    word::close(document, false);
    word::setVisible(m_word, false);
    // Anything the office fetched on the side would have come by now.
    QTest::qWait(500);
    return m_log.requests();
}

// File names and tags repeat those of initTestCase(), and a row works only if both agree with the
// document written there.
void OfficeSealedTest::linksStayUnfetched_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tag");
    // What the PDF shows besides the shown text: what the document stored.
    QTest::addColumn<QString>("stored");
    // Whether the server takes it for a text document at all; a web page it turns down once the
    // office has read it.
    QTest::addColumn<bool>("opens");
    QTest::newRow("docx: linked picture") << QStringLiteral("Versiegelt Bild.docx")
                                          << QStringLiteral("docx-bild") << QString() << true;
    QTest::newRow("docx: INCLUDEPICTURE field")
        << QStringLiteral("Versiegelt Includepicture.docx") << QStringLiteral("docx-includepicture")
        << QString() << true;
    QTest::newRow("doc: picture link")
        << QStringLiteral("Versiegelt Bild.doc") << QStringLiteral("doc-bild") << QString() << true;
    QTest::newRow("doc: INCLUDETEXT field")
        << QStringLiteral("Versiegelt Includetext.doc") << QStringLiteral("doc-includetext")
        << cachedText << true;
    QTest::newRow("web page as doc: picture") << QStringLiteral("Versiegelt Webbild.doc")
                                              << QStringLiteral("html-bild") << QString() << false;
    QTest::newRow("web page as doc: style sheet")
        << QStringLiteral("Versiegelt Webstil.doc") << QStringLiteral("html-stil") << QString()
        << false;
    QTest::newRow("web page as doc: frame") << QStringLiteral("Versiegelt Webrahmen.doc")
                                            << QStringLiteral("html-rahmen") << QString() << false;
    QTest::newRow("office document as doc: OLE link")
        << QStringLiteral("Versiegelt OLE.doc") << QStringLiteral("odf-ole") << QString() << true;
    QTest::newRow("office document as doc: DDE section")
        << QStringLiteral("Versiegelt DDE.doc") << QStringLiteral("odf-dde") << cachedText << true;
}

void OfficeSealedTest::linksStayUnfetched() {
    QFETCH(QString, file);
    QFETCH(QString, tag);
    QFETCH(QString, stored);
    QFETCH(bool, opens);
    const QString source = path(file);

    // Without this, requests left over from the previous row would remain in the log during the
    // control run.
    m_log.clear();
    try {
        plain().open(source);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    // Polls for up to 10 seconds, because a link may be fetched only after open() has returned. It
    // ends as soon as one request with the tag is there.
    QTRY_VERIFY2_WITH_TIMEOUT(!requestsFor(tag).isEmpty(),
                              "an office with its own defaults does not fetch the link either: "
                              "the document proves nothing",
                              10000);

    // A web page is turned down at Open, so there is nothing to export, print or preview. These
    // rows end here and are not reported as skipped.
    if (!opens) {
        QCOMPARE(requestsOfRun(source, QStringLiteral("open")), QStringList());
        return;
    }
    try {
        QCOMPARE(requestsOfRun(source, QStringLiteral("pdf")), QStringList());
        // An empty log alone would also fit a document that lost its content, so the exported text
        // is checked as well.
        const QString text = pdfText(path(QStringLiteral("Ausgabe.pdf")));
        QVERIFY2(text.contains(shownText), qPrintable(text));
        QVERIFY2(text.contains(stored), qPrintable(text));
        if (!m_printer.isEmpty())
            QCOMPARE(requestsOfRun(source, QStringLiteral("print")), QStringList());
        if (m_display)
            QCOMPARE(requestsOfRun(source, QStringLiteral("preview")), QStringList());
    } catch (const automation::Error& e) {
        QFAIL(qPrintable(e.text()));
    }
    // Reached only after the PDF checks and whichever other run was possible have passed: a
    // skipped row has still been tested that far.
    if (m_printer.isEmpty() || !m_display)
        QSKIP("print needs a default printer, preview an X display (scripts/services.sh)");
}

void OfficeSealedTest::macroNeverRuns() {
    const QString source = path(QStringLiteral("Versiegelt Makro.doc"));
    try {
        plain().open(source, true);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    // Checked without polling: the macro has to have written its file by the time open() returns.
    QVERIFY2(QFile::exists(m_macroMarker),
             "the macro does not run where macros are allowed: the document proves nothing");
    // The control's marker must go first, so that a marker found at the end can only come from the
    // runs below.
    QVERIFY(QFile::remove(m_macroMarker));

    try {
        // The returned requests do not matter here. The call is used to take the document through
        // the mode and for its half second of settling, in which a late macro could still write
        // the marker.
        requestsOfRun(source, QStringLiteral("pdf"));
        if (!m_printer.isEmpty())
            requestsOfRun(source, QStringLiteral("print"));
        // The load event fires once the document has a window.
        if (m_display)
            requestsOfRun(source, QStringLiteral("preview"));
    } catch (const automation::Error& e) {
        QFAIL(qPrintable(e.text()));
    }
    // One check covers all the runs, since nothing removes the marker between them.
    QVERIFY(!QFile::exists(m_macroMarker));
}

void OfficeSealedTest::cleanupTestCase() {
    // Qt Test calls this even when initTestCase() failed, and then there may be no session to
    // quit.
    if (!m_word.isEmpty())
        word::quit(m_word, false);
    m_word = Variant();
    m_plain.reset();
    // The printouts of this run.
    const QDir printed(cupsPdfFolder());
    // Matches by name because the test documents carry "Versiegelt" in theirs; the time check
    // below spares printouts from earlier runs.
    const auto entries = printed.entryInfoList({QStringLiteral("*Versiegelt*")}, QDir::Files);
    for (const QFileInfo& info : entries) {
        if (info.lastModified() >= m_started)
            QFile::remove(info.filePath());
    }
    // Comes after both offices have been let go, since one still running would count as a child or
    // could hold a lock file in the folder.
    QCOMPARE(officeChildren().size(), 0);
    QCOMPARE(lockFiles(m_dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(OfficeSealedTest)
#include "tst_officesealed.moc"
