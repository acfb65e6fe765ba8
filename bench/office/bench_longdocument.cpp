// One long document to PDF through the server, as a run makes it, while the offices' memory is
// read every 10 ms: how much of the offices' bound a long document takes, and how long it runs
// under the bound's watch.
//
//   bench_longdocument [pages]   (default 9001)

#include "OfficeTestSupport.h"

#include "automation/Error.h"
#include "office/calls/MemoryWatch.h"
#include "word/Word.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using automation::Variant;

namespace {

// The pages of a PDF, as pdfinfo counts them (reading every page's lines would take minutes).
int pageCount(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                           .match(QString::fromUtf8(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9001;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Handbuch.docx"));
    QElapsedTimer t;
    t.start();
    {
        // Written as Word writes it: an office asked to lay out this much text at once takes
        // more than a quarter of an hour for it.
        const QString sentence =
            QStringLiteral("Ein langer Bericht füllt Seite um Seite mit Text. ");
        officetest::WordXml document;
        for (int page = 0; page < pages; ++page)
            document.body += officetest::paragraph(sentence.repeated(112)); // a page
        document.body += officetest::paragraph(QStringLiteral("KolventEnde"));
        officetest::writeFile(source, officetest::docx(document));
    }
    std::printf("document of about %d pages (11 pt) made in %.1f s\n", pages,
                double(t.elapsed()) / 1000);

    // The bound as a session sets it when a run begins: half of what is available then, on top
    // of what the offices hold (nothing yet).
    const unsigned long long available = office::availableMemory();
    std::printf("available %s, so the offices may hold %s together\n",
                qPrintable(office::sizeText(available)),
                qPrintable(office::sizeText(available / 2)));
    Variant word = officetest::createWord();
    officetest::MemorySampler memory;
    t.restart();
    try {
        word::open(word::documents(word), source);
        const Variant document = word::activeDocument(word);
        QString out = officetest::pdfBeside(source);
        word::saveAs(document, out, word::wdFormatPDF);
        word::close(document, false);
    } catch (const automation::Error& e) {
        std::printf("failed: %s\n", qPrintable(e.text()));
        return 1;
    }
    const double seconds = double(t.elapsed()) / 1000;
    std::printf("PDF of %d pages in %.1f s; the offices held at most %s together\n",
                pageCount(officetest::pdfBeside(source)), seconds,
                qPrintable(office::sizeText(memory.peak())));
    word::quit(word, false);
    return 0;
}
