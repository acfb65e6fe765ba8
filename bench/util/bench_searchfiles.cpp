// The search part of the folder import against find(1) over the same tree.
#include "Tree.h"

#include "util/SearchFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Each extension gets a list of its own, so the sum holds whether SearchFiles clears the list it
// is given or appends to it.
qsizetype searchDocuments(const QString& root) {
    QStringList doc;
    QStringList docx;
    util::SearchFiles(root, QString(), QString(), QStringLiteral(".DOC"), doc);
    util::SearchFiles(root, QString(), QString(), QStringLiteral(".DOCX"), docx);
    return doc.size() + docx.size();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir dir;
    // With the defaults every tenth round over the 1000 folders makes documents: rounds 0, 10, up
    // to 90, ten times 1000, which is exactly the 10000 checked below.
    const bench::TreeShape shape;
    if (!dir.isValid() || !bench::makeTree(dir.path(), shape)) {
        out << "cannot make the tree\n";
        return 1;
    }
    const QString root = dir.path();
    const QStringList patterns{QStringLiteral("*.doc"), QStringLiteral("*.docx")};

    // Both walks once, so that neither pays for filling the caches.
    const qsizetype searched = searchDocuments(root);
    const qsizetype found = bench::findNames(root, patterns);
    out << "tree: " << shape.folders << " folders, " << shape.files << " files, " << shape.documents
        << " documents\n"
        << "found: SearchFiles " << searched << ", find " << found << "\n";
    // A failed find returns -1 and so ends here too, before anything is timed.
    if (searched != shape.documents || found != shape.documents) {
        out << "the searches disagree with the tree\n";
        return 1;
    }

    constexpr int runs = 3;
    const double search = bench::bestMilliseconds(runs, [&] { searchDocuments(root); });
    // Each run starts two find processes, one per pattern, and their start and the reading of
    // their output count towards the time.
    const double find = bench::bestMilliseconds(runs, [&] { bench::findNames(root, patterns); });
    // A ratio below 1 means SearchFiles was faster: 200 ms against 400 ms prints 0.50.
    out << Qt::fixed << qSetRealNumberPrecision(1) << "SearchFiles .DOC + .DOCX: " << search
        << " ms (best of " << runs << ")\n"
        << "find -iname *.doc + *.docx: " << find << " ms (best of " << runs << ")\n"
        << qSetRealNumberPrecision(2) << "ratio: " << search / find << "\n";
    return 0;
}
