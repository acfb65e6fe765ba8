#include "office/process/HyphenationPatterns.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace office {

namespace {

// Word's fewest letters after a hyphen.
constexpr int wordsRightMinimum = 2;

const QRegularExpression rightMinimum(QStringLiteral("^RIGHTHYPHENMIN[ \t]+([0-9]+)[ \t\r]*$"));

// The header of a patterns file: its character set, then lines of settings in capitals (and
// comments); the patterns themselves begin with the first line that is none.
bool isHeaderLine(const QByteArray& line, int number) {
    if (number == 0 || line.startsWith('%'))
        return true;
    const QByteArray word = line.left(line.indexOf(' '));
    return !word.isEmpty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The number of letters the patterns keep after a hyphen, 0 where they do not say.
int rightMinimumOf(const QByteArray& patterns) {
    const QList<QByteArray> lines = patterns.left(4096).split('\n');
    for (int i = 0; i < lines.size() && isHeaderLine(lines[i], i); ++i) {
        const auto match = rightMinimum.match(QString::fromLatin1(lines[i]));
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    return 0;
}

// "hyph_en_GB.dic" serves "en-GB", "hyph_en.dic" "en"; other names serve nothing we know.
QString localeOf(const QString& fileName) {
    static const QRegularExpression name(
        QStringLiteral("^hyph_([a-z]{2,3})(?:_([A-Z]{2}))?\\.dic$"));
    const auto match = name.match(fileName);
    if (!match.hasMatch())
        return {};
    return match.captured(2).isEmpty() ? match.captured(1)
                                       : match.captured(1) + u'-' + match.captured(2);
}

} // namespace

QList<DerivablePatterns> derivablePatterns(const QString& folder) {
    // Word hyphenates every English text by the American points ("pre-sent-ed",
    // "con-fig-u-ra-tion"), British text among it, where the British patterns break
    // "presen-ted": the American patterns serve every English language.
    const QFileInfo american(folder + QStringLiteral("/hyph_en_US.dic"));
    const QString source = american.canonicalFilePath();
    QFile file(source);
    if (source.isEmpty() || !file.open(QIODevice::ReadOnly) ||
        rightMinimumOf(file.read(4096)) <= wordsRightMinimum)
        return {};
    // The commonest English languages whether or not the system has patterns of their own,
    // and any other it has.
    DerivablePatterns english{
        .source = source,
        .fileName = american.fileName(),
        .locales = {QStringLiteral("en"), QStringLiteral("en-US"), QStringLiteral("en-GB"),
                    QStringLiteral("en-AU"), QStringLiteral("en-CA"), QStringLiteral("en-IE"),
                    QStringLiteral("en-IN"), QStringLiteral("en-NZ"), QStringLiteral("en-ZA")}};
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList({QStringLiteral("hyph_en*.dic")}, QDir::Files, QDir::Name)) {
        if (const QString locale = localeOf(entry.fileName());
            !locale.isEmpty() && !english.locales.contains(locale))
            english.locales.append(locale);
    }
    return {english};
}

QByteArray derivedPatterns(const QByteArray& source) {
    QList<QByteArray> lines = source.split('\n');
    for (int i = 0; i < lines.size() && isHeaderLine(lines[i], i); ++i) {
        if (rightMinimum.match(QString::fromLatin1(lines[i])).hasMatch()) {
            lines[i] = "RIGHTHYPHENMIN " + QByteArray::number(wordsRightMinimum) +
                       (lines[i].endsWith('\r') ? "\r" : "");
            return lines.join('\n');
        }
    }
    return {};
}

bool writeDerivedPatterns(const DerivablePatterns& patterns, const QString& folder) {
    QFile source(patterns.source);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray derived = derivedPatterns(source.readAll());
    QFile target(folder + u'/' + patterns.fileName);
    if (!derived.isEmpty() && QDir().mkpath(folder) && target.open(QIODevice::WriteOnly) &&
        target.write(derived) == derived.size() && target.flush())
        return true;
    // No half-written patterns for the office to hyphenate by.
    target.remove();
    return false;
}

QByteArray patternsKey(const QList<DerivablePatterns>& patterns) {
    QByteArray key = "patterns 1\n";
    for (const DerivablePatterns& p : patterns) {
        const QFileInfo info(p.source);
        key += QFile::encodeName(p.source) + ' ' + p.locales.join(u' ').toUtf8() + ' ' +
               QByteArray::number(info.size()) + ' ' +
               QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    return key;
}

QByteArray hyphenationRegistry(const QList<DerivablePatterns>& written, const QString& subfolder) {
    // Dictionaries named in the settings come before those the office finds in the system's
    // folder for the same languages. The profile's place is the office's own to expand: the
    // profile is copied from its template to each office.
    QByteArray registry =
        R"(<item oor:path="/org.openoffice.Office.Linguistic/Hyphenation"><prop oor:name="MinWordLength" oor:op="fuse"><value>)" +
        QByteArray::number(shortestHyphenatedWord) + "</value></prop></item>\n";
    for (const DerivablePatterns& p : written) {
        const QByteArray name = "KolventHyphenation_" + QFileInfo(p.fileName).baseName().toUtf8();
        registry +=
            R"(<item oor:path="/org.openoffice.Office.Linguistic/ServiceManager/Dictionaries"><node oor:name=")" +
            name +
            R"(" oor:op="replace"><prop oor:name="Format" oor:type="xs:string"><value>DICT_HYPH</value></prop><prop oor:name="Locations" oor:type="oor:string-list"><value>vnd.sun.star.expand:$UserInstallation/)" +
            subfolder.toUtf8() + '/' + p.fileName.toUtf8() +
            R"(</value></prop><prop oor:name="Locales" oor:type="oor:string-list"><value>)" +
            p.locales.join(u' ').toUtf8() + "</value></prop></node></item>\n";
    }
    return registry;
}

} // namespace office
