#include "FileProbes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

namespace officetest {

QString pdfBeside(const QString& source) {
    return source.left(source.lastIndexOf(u'.')) + QStringLiteral(".pdf");
}

QByteArray fileContent(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

QStringList tempFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.kolvent-*")}, QDir::Files | QDir::Hidden);
}

QHash<QString, FileState> folderState(const QString& folder) {
    QHash<QString, FileState> result;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        FileState state;
        if (f.open(QIODevice::ReadOnly))
            state.content = f.readAll();
        state.modified = QFileInfo(path).lastModified();
        result.insert(path, state);
    }
    return result;
}

QStringList lockFiles(const QString& folder) {
    QStringList result;
    QDirIterator it(folder, {QStringLiteral(".~lock.*")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        result.append(it.next());
    return result;
}

bool makeReadOnly(const QString& folder) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    auto writable = [&] {
        QFile probe(folder + QStringLiteral("/.probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.close();
        probe.remove();
        return true;
    };
    if (!writable())
        return true;
    // Root writes regardless of permissions; an immutable folder stops it too.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder});
    return !writable();
}

void undoReadOnly(const QString& folder) {
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace officetest
