#include "fonts/FontTable.h"

#include <QFile>

#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace fonts {

namespace {

// The ampersand has to go first: replaced after "<", it would turn the new "&lt;" into "&amp;lt;".
QByteArray escaped(const char* text) {
    return QByteArray(text).replace('&', "&amp;").replace('<', "&lt;").replace('"', "&quot;");
}

} // namespace

// Takes the first listed face that has a file and an index in range, whatever its weight or slant,
// and leaves the style empty. Where the weight matters, installedFaces() is the one to ask.
InstalledFace installedFace(const char* family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    InstalledFace found;
    for (int i = 0; fonts && i < fonts->nfont && found.file.isEmpty(); ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        // An index beyond 16 bits names an instance of a variable font, not a face of its own.
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index) == FcResultMatch &&
            index >= 0 && index <= 0xffff)
            found = {QFile::decodeName(reinterpret_cast<const char*>(file)), index, {}};
    }
    // The file name strings belong to the set, so they must be copied into the result before it is
    // destroyed.
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// Sorts the family's faces into four slots and returns those that were filled, so the list holds
// at most four and is empty for an unknown family.
QList<InstalledFace> installedFaces(const char* family, bool regularOnly) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_STYLE, FC_WEIGHT, FC_SLANT,
                                            FC_WIDTH, FC_FONTFORMAT, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    // Regular and bold, upright and italic: for each the face whose weight comes closest.
    InstalledFace chosen[4];
    // Larger than the distances between fontconfig's weights (regular is 80, bold 200), so the
    // first usable face takes an empty slot.
    int distance[4] = {1000, 1000, 1000, 1000};
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* file = nullptr;
        FcChar8* style = nullptr;
        FcChar8* format = nullptr;
        // These defaults stand where a font does not state the property, because a failed lookup
        // leaves the variable as it was.
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        FcPatternGetInteger(font, FC_WIDTH, 0, &width);
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch ||
            FcPatternGetString(font, FC_STYLE, 0, &style) != FcResultMatch || index < 0 ||
            index > 0xffff || width != FC_WIDTH_NORMAL)
            continue;
        // Only fonts with tables to derive from: the Type 1 copies that some families also
        // install are none.
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            (qstrcmp(reinterpret_cast<const char*>(format), "TrueType") != 0 &&
             qstrcmp(reinterpret_cast<const char*>(format), "CFF") != 0))
            continue;
        const bool bold = weight >= FC_WEIGHT_DEMIBOLD;
        // Bold adds 1 and any slant 2, so oblique counts as italic and a bold italic lands in slot
        // 3.
        const int slot = (bold ? 1 : 0) + (slant != FC_SLANT_ROMAN ? 2 : 0);
        const int off = std::abs(weight - (bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR));
        // A demibold (180) is 20 away from bold and gives way to a true bold at 0. On a tie the
        // face listed first stays.
        if (off < distance[slot]) {
            distance[slot] = off;
            chosen[slot] = {QFile::decodeName(reinterpret_cast<const char*>(file)), index,
                            QString::fromUtf8(reinterpret_cast<const char*>(style))};
        }
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    QList<InstalledFace> faces;
    // Slot order is the result's order: regular, bold, italic, bold italic. With regularOnly the
    // loop ends after slot 0 even when that is empty, so a bold is never passed off as the
    // regular.
    for (const InstalledFace& face : chosen) {
        if (!face.file.isEmpty())
            faces.append(face);
        if (regularOnly)
            break;
    }
    return faces;
}

// One match is enough, so the family name is the only property requested.
bool fontFamilyInstalled(const char* family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// The name must match exactly, case included. The pointer leads into the constant table behind
// derivedStandIns(), so it stays valid and is not the caller's to free.
const DerivedStandIn* labelledStandIn(const char* standIn) {
    for (const DerivedStandIn& derived : derivedStandIns()) {
        if (derived.labels && qstrcmp(derived.family, standIn) == 0)
            return &derived;
    }
    return nullptr;
}

// Reads the tables alone and does not ask what is installed, so labelFamily() may still return
// nothing for a name listed here.
QStringList labelOriginals() {
    QStringList originals;
    for (const FontStandIn& font : fontStandIns()) {
        if (labelledStandIn(font.standIn))
            originals.append(QString::fromUtf8(font.original));
    }
    return originals;
}

// Matches the original's name without regard to case. A row that matches but fails the conditions
// below does not end the search.
QString labelFamily(const QString& original) {
    for (const FontStandIn& font : fontStandIns()) {
        if (original.compare(QString::fromUtf8(font.original), Qt::CaseInsensitive) != 0)
            continue;
        // As the replacement table has it: an installed original is set as itself, and the
        // variant is there where its source is.
        const DerivedStandIn* derived = labelledStandIn(font.standIn);
        // The null check comes first, which also spares the fontconfig queries for fonts without a
        // label variant.
        if (derived && !fontFamilyInstalled(font.original) &&
            !installedFaces(derived->source, derived->regularFaceOnly).isEmpty())
            return QString::fromUtf8(derived->labels);
    }
    return {};
}

// The result is a run of items without an enclosing root element. The first item, which switches
// replacement on, is written even when no pair follows.
QByteArray fontReplacementRegistry(const std::function<bool(const char*)>& installed) {
    QByteArray items =
        R"(<item oor:path="/org.openoffice.Office.Common/Font/Substitution"><prop oor:name="Replacement" oor:op="fuse"><value>true</value></prop></item>
)";
    // Counts only the pairs written, so skipped fonts leave no gaps in the node names: _0, _1, _2.
    int pair = 0;
    for (const FontStandIn& font : fontStandIns()) {
        if (installed(font.original))
            continue;
        const char* standIn = font.standIn;
        if (!font.bundled && !installed(standIn))
            standIn = font.otherwise && installed(font.otherwise) ? font.otherwise : nullptr;
        // Without its stand-in a missing font is left to fontconfig, as any font the table
        // does not name.
        if (!standIn)
            continue;
        items +=
            R"(<item oor:path="/org.openoffice.Office.Common/Font/Substitution/FontPairs"><node oor:name="_)" +
            QByteArray::number(pair++) + R"(" oor:op="replace">)";
        items += R"(<prop oor:name="ReplaceFont" oor:op="fuse"><value>)" + escaped(font.original) +
                 "</value></prop>";
        items += R"(<prop oor:name="SubstituteFont" oor:op="fuse"><value>)" + escaped(standIn) +
                 "</value></prop>";
        // Only a pair marked "always" comes before fontconfig's own choice for a missing font;
        // the original is missing anyway.
        items += R"(<prop oor:name="Always" oor:op="fuse"><value>true</value></prop>)";
        items += R"(<prop oor:name="OnScreenOnly" oor:op="fuse"><value>false</value></prop>)";
        items += "</node></item>\n";
    }
    return items;
}

} // namespace fonts
