// How closely our PDFs follow the word processor's own: for each NAME.docx beside its
// NAME.ref.pdf (the PDF the word processor made of it) in the folder given (by default the
// reference set next to the repository), the share of the reference's text lines that stand
// word for word on the same page of ours and anywhere in ours, whether the page counts agree,
// the first page that breaks elsewhere, and the reference's fonts that draw text and that ours
// does not show by name or stand-in.
// bench_fidelity [folder [made]]: with made, the PDFs already in that folder (NAME.pdf, from
// another run or program) are measured instead. With KOLVENT_KEEP_PDFS naming a folder, our
// PDFs are left there to look at.

#include "OfficeTestSupport.h"
#include "PdfLayout.h"

#include "fonts/FontTable.h"
#include "word/Word.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <utility>

using automation::Variant;
using namespace officetest;

namespace {

// Counts the reference lines among ours, each of our lines matching once; adds to lines/found.
void match(const QList<PdfLine>& reference, QHash<QString, int>& ours, int& lines, int& found) {
    for (const PdfLine& l : reference) {
        ++lines;
        int& left = ours[l.key()];
        if (left > 0) {
            --left;
            ++found;
        }
    }
}

QHash<QString, int> keys(const QList<PdfLine>& lines, QHash<QString, int> into = {}) {
    for (const PdfLine& l : lines)
        ++into[l.key()];
    return into;
}

// The share of reference lines found on the same page of ours.
double sameLineShare(const QList<PdfPage>& reference, const QList<PdfPage>& ours) {
    int lines = 0;
    int found = 0;
    for (qsizetype page = 0; page < reference.size(); ++page) {
        QHash<QString, int> have = page < ours.size() ? keys(ours[page]) : QHash<QString, int>();
        match(reference[page], have, lines, found);
    }
    return lines ? double(found) / lines : 1.0;
}

// The share of reference lines found anywhere in ours: where it is high and the same-page share
// low, the lines break as the reference's and the pages do not.
double anywhereShare(const QList<PdfPage>& reference, const QList<PdfPage>& ours) {
    QHash<QString, int> have;
    for (const PdfPage& page : ours)
        have = keys(page, std::move(have));
    int lines = 0;
    int found = 0;
    for (const PdfPage& page : reference)
        match(page, have, lines, found);
    return lines ? double(found) / lines : 1.0;
}

// The first page (from 1) that breaks elsewhere than the reference's: one of its lines stands on
// the page before or after in ours and not on the same one. 0 where none does. A line that
// breaks otherwise is found on no page and says nothing about the page breaks.
int firstPageBreakingElsewhere(const QList<PdfPage>& reference, const QList<PdfPage>& ours) {
    auto on = [&](qsizetype page) {
        QSet<QString> have;
        if (page >= 0 && page < ours.size()) {
            for (const PdfLine& l : ours[page])
                have.insert(l.key());
        }
        return have;
    };
    for (qsizetype page = 0; page < reference.size(); ++page) {
        const QSet<QString> here = on(page);
        const QSet<QString> before = on(page - 1);
        const QSet<QString> after = on(page + 1);
        for (const PdfLine& l : reference[page]) {
            const QString key = l.key();
            if (!here.contains(key) && (before.contains(key) || after.contains(key)))
                return int(page + 1);
        }
    }
    return 0;
}

// "TimesNewRomanPS-BoldMT" -> "timesnewroman", "MS-Mincho" -> "msmincho", "Calibri-LightItalic"
// -> "calibrilight", "ＭＳ 明朝,Bold" -> "ｍｓ明朝".
QString family(QString font) {
    font = font.section(QLatin1Char(','), 0, 0)
               .remove(QRegularExpression(QStringLiteral("-Roman$")))
               .remove(QLatin1Char('-'))
               .remove(QLatin1Char(' '));
    font.remove(
        QRegularExpression(QStringLiteral("(PSMT|PS|MT|Bold|Italic|Regular|Demi|Oblique)+$")));
    return font.toLower();
}

QString squeezed(const char* name) {
    return QString::fromUtf8(name).remove(QLatin1Char(' ')).toLower();
}

// A font name as the reference's maker wrote it: UTF-8, or the code page of the document's
// language, which only the name's meaning tells; the reading the font table knows wins.
QString readable(const QByteArray& name) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8(name);
    if (!utf8.hasError())
        return asUtf8;
    QString first;
    for (const char* codePage : {"Shift_JIS", "windows-949", "Big5", "GBK"}) {
        QStringDecoder decoder(codePage);
        if (!decoder.isValid())
            continue;
        const QString reading = decoder(name);
        if (decoder.hasError())
            continue;
        for (const auto& entry : fonts::fontStandIns()) {
            if (squeezed(entry.original) == family(reading))
                return reading;
        }
        if (first.isEmpty())
            first = reading;
    }
    return first.isEmpty() ? QString::fromLatin1(name) : first;
}

// The family and the PostScript names fontconfig has for an installed family: a PDF names a
// font by the latter ("BousungEG-Light-GB" for "AR PL SungtiL GB").
QStringList namesOf(const char* standIn) {
    QStringList names{squeezed(standIn)};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(standIn));
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0, &name) == FcResultMatch)
            names.append(family(QString::fromUtf8(reinterpret_cast<const char*>(name))));
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return names;
}

// The reference's font families that draw text and that ours shows neither by their own name
// nor by their stand-in's.
QStringList fellBack(const QHash<QByteArray, int>& reference, const QStringList& ours) {
    QStringList ourFamilies;
    for (const QString& f : ours)
        ourFamilies.append(family(f));
    QStringList missing;
    for (auto it = reference.begin(); it != reference.end(); ++it) {
        const QString name = family(readable(it.key()));
        // The office draws the symbol fonts' characters from its own OpenSymbol.
        QStringList standIns;
        if (name == QLatin1String("symbol") || name == QLatin1String("wingdings"))
            standIns.append(QStringLiteral("opensymbol"));
        // A derived stand-in's source is one too: the office's fallback for a character the
        // original has may take it.
        for (const auto& entry : fonts::fontStandIns()) {
            if (squeezed(entry.original) != name)
                continue;
            standIns.append(namesOf(entry.standIn));
            if (entry.otherwise)
                standIns.append(namesOf(entry.otherwise));
            // Its variant for list labels.
            if (const auto* derived = fonts::labelledStandIn(entry.standIn))
                standIns.append(squeezed(derived->labels));
        }
        // A PDF may name a font by less than its family ("UMingTW" for "AR PL UMing TW").
        const bool shown =
            ourFamilies.contains(name) ||
            std::any_of(ourFamilies.begin(), ourFamilies.end(), [&](const QString& f) {
                return std::any_of(standIns.begin(), standIns.end(),
                                   [&](const QString& s) { return s.endsWith(f); });
            });
        if (!shown && !missing.contains(name))
            missing.append(name);
    }
    missing.sort();
    return missing;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QStringLiteral(KOLVENT_SOURCE_DIR "/../shared/word-pdfs");
    const QStringList names = QDir(folder).entryList(
        {QStringLiteral("*.docx"), QStringLiteral("*.doc")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "no documents in %s\n", qPrintable(folder));
        return 1;
    }
    QTemporaryDir dir;
    const QString made = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    Variant word = made.isEmpty() ? createWord() : Variant();
    double shareSum = 0;
    double anywhereSum = 0;
    int samePages = 0;
    int measured = 0;
    QHash<QString, int> fallbacks;
    QElapsedTimer t;
    t.start();
    std::printf("%-26s %9s %9s %11s %6s  %s\n", "document", "same page", "anywhere", "pages W/us",
                "breaks", "fell back");
    for (const QString& name : names) {
        const QString base = name.section(QLatin1Char('.'), 0, -2);
        const QString reference = QDir(folder).filePath(base + QStringLiteral(".ref.pdf"));
        if (!QFile::exists(reference))
            continue;
        QString pdf = made.isEmpty() ? dir.filePath(base + QStringLiteral(".pdf"))
                                     : QDir(made).filePath(base + QStringLiteral(".pdf"));
        if (!made.isEmpty() && !QFile::exists(pdf)) {
            std::printf("%-34s no PDF\n", qPrintable(base));
            continue;
        }
        if (made.isEmpty()) {
            const QString source = dir.filePath(name);
            QFile::copy(QDir(folder).filePath(name), source);
            try {
                word::open(word::documents(word), source);
                const Variant document = word::activeDocument(word);
                word::saveAs(document, pdf, word::wdFormatPDF);
                word::close(document, false);
            } catch (const std::exception& e) {
                std::printf("%-34s failed: %s\n", qPrintable(base), e.what());
                continue;
            }
        }
        if (const QString keep = qEnvironmentVariable("KOLVENT_KEEP_PDFS");
            made.isEmpty() && !keep.isEmpty()) {
            QDir().mkpath(keep);
            QFile::remove(QDir(keep).filePath(base + QStringLiteral(".pdf")));
            QFile::copy(pdf, QDir(keep).filePath(base + QStringLiteral(".pdf")));
        }
        const auto theirs = pdfPages(reference);
        const auto ours = pdfPages(pdf);
        const double share = sameLineShare(theirs, ours);
        const double anywhere = anywhereShare(theirs, ours);
        const QStringList missing = fellBack(pdfTextFonts(reference), pdfFonts(pdf));
        for (const QString& f : missing)
            ++fallbacks[f];
        shareSum += share;
        anywhereSum += anywhere;
        samePages += theirs.size() == ours.size();
        ++measured;
        const int breaks = firstPageBreakingElsewhere(theirs, ours);
        std::printf("%-26s %8.1f%% %8.1f%% %5lld/%-5lld %6s  %s\n", qPrintable(base), 100 * share,
                    100 * anywhere, qlonglong(theirs.size()), qlonglong(ours.size()),
                    breaks ? qPrintable(QString::number(breaks)) : "-",
                    qPrintable(missing.join(QStringLiteral(", "))));
    }
    if (!word.isEmpty())
        word::quit(word, false);
    QStringList fell;
    for (auto it = fallbacks.begin(); it != fallbacks.end(); ++it)
        fell.append(QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value()));
    fell.sort();
    std::printf(
        "\n%d documents in %.1f s: lines on the same page %.1f%%, anywhere %.1f%% (means per "
        "document), same page count %d of %d\nfonts that fell back (documents): %s\n",
        measured, double(t.elapsed()) / 1000, measured ? 100 * shareSum / measured : 0.0,
        measured ? 100 * anywhereSum / measured : 0.0, samePages, measured,
        fell.isEmpty() ? "none" : qPrintable(fell.join(", ")));
    return 0;
}
