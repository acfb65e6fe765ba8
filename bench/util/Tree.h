#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace bench {

struct TreeShape {
    int folders = 1000;    // the root included
    int files = 100000;    // documents included, spread evenly over the folders
    int documents = 10000; // half .doc, half .docx, in mixed case; at most files
};

// Fills the existing folder root with a ten-wide tree of empty files. Returns false when a folder
// or file cannot be made.
inline bool makeTree(const QString& root, const TreeShape& shape = {}) {
    static const char* const others[] = {".txt", ".pdf", ".xls", ".docm", ".doc.bak", ""};
    static const char* const documents[] = {".doc", ".docx", ".DOC", ".Docx"};
    std::vector<QByteArray> folders{QFile::encodeName(root)};
    for (int i = 1; i < shape.folders; ++i) {
        const QByteArray path = folders[size_t(i - 1) / 10] + "/Ordner " + QByteArray::number(i);
        if (mkdir(path.constData(), 0755) != 0)
            return false;
        folders.push_back(path);
    }
    // File i goes to folder i % folders; every few rounds over the folders are documents, so
    // that each folder holds its share of them.
    const int every = shape.documents > 0 ? std::max(1, shape.files / shape.documents) : 0;
    int made = 0;
    for (int i = 0; i < shape.files; ++i) {
        const bool document =
            every > 0 && made < shape.documents && (i / int(folders.size())) % every == 0;
        const QByteArray name = document ? "Brief " + QByteArray::number(i) + documents[made++ % 4]
                                         : "Datei " + QByteArray::number(i) + others[i % 6];
        const QByteArray path = folders[size_t(i) % folders.size()] + '/' + name;
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        close(fd);
    }
    return true;
}

// The best of runs timings of work, in milliseconds.
template <class Work> double bestMilliseconds(int runs, Work&& work) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// The middle of values (the upper one of an even count).
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `find root -iname pattern` for each pattern in turn; the number of names found, or -1 when
// find failed.
inline qsizetype findNames(const QString& root, const QStringList& patterns) {
    qsizetype found = 0;
    for (const QString& pattern : patterns) {
        QProcess find;
        find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), pattern});
        if (!find.waitForFinished(-1) || find.exitStatus() != QProcess::NormalExit ||
            find.exitCode() != 0)
            return -1;
        found += find.readAllStandardOutput().count('\n');
    }
    return found;
}

} // namespace bench
