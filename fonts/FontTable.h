#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>

namespace fonts {

// A font that Word documents name, and the installed font the private office sets it in when
// the original is not installed: its metric twin where Debian has one, otherwise the font whose
// glyph widths were measured closest to the original's (against the widths that Word's own PDFs
// embed and published width tables).
struct FontStandIn {
    const char* original;
    const char* standIn;
    // The stand-in comes with the program and the office loads it from its profile.
    bool bundled = false;
    // Set in its place when the stand-in is neither bundled nor installed: one derived at run
    // time that could not be made.
    const char* otherwise = nullptr;
};

std::span<const FontStandIn> fontStandIns();

// A stand-in the program derives on this machine from an installed font (whose licence and size
// keep it from coming with the program): the source's outlines with another line height, or
// without its ligatures.
struct DerivedStandIn {
    const char* family;
    const char* source;
    // Ascent plus descent, in em, and the descent; a descent of 0 keeps the source's share, a
    // height of 0 the source's lines.
    double lineHeight = 0;
    double descent = 0;
    // The advances of the Hangul letters and of the space, in em; 0 keeps the source's.
    double hangulAdvance = 0;
    double spaceAdvance = 0;
    bool standardLigatures = true;
    // Each of the source's upright and italic faces in its regular and bold weight, not the
    // first face alone.
    bool everyFace = false;
    // Of those, the upright regular face alone: for an original that has no other, whose bold
    // and italic Word makes from the regular outlines, with the regular's widths.
    bool regularFaceOnly = false;
    // The symbol encoding's codes too, for Word's Symbol font.
    bool symbolCodes = false;
    // The family of a second stand-in made alike but without descent, for list labels in the
    // font (none where null): Word counts a label's ascent in its line's height, not its descent,
    // and a label larger than its text makes the office's first line of each item the deeper.
    const char* labels = nullptr;
};

std::span<const DerivedStandIn> derivedStandIns();

// The file fontconfig has the face of exactly this family in, and the face's number in that
// file; an empty file when it has none.
struct InstalledFace {
    QString file;
    int face = 0;
    // The face's style name ("Bold Italic").
    QString style;
};

InstalledFace installedFace(const char* family);
// The family's faces of normal width in regular and bold weight, upright and italic, one each
// and by style name (the upright regular one alone where asked); none where fontconfig has no
// such family.
QList<InstalledFace> installedFaces(const char* family, bool regularOnly = false);

// The derived stand-in of that family where it has a variant for list labels; null otherwise.
const DerivedStandIn* labelledStandIn(const char* standIn);
// The family that list labels set in a font Word documents name take in the office, where the
// font is not installed and its stand-in has a variant for labels whose source is; empty
// otherwise (the label keeps its font).
QString labelFamily(const QString& original);
// The originals whose labels take another family where so installed.
QStringList labelOriginals();

// Whether fontconfig has a font of exactly this family (no substitutes).
bool fontFamilyInstalled(const char* family);

// The office's font replacement table as registry items: a pair for each original that is not
// installed and whose stand-in is (bundled, derived or by fontconfig), on screen, on paper and in
// PDFs alike. An original the user has installed is used as it is.
QByteArray
fontReplacementRegistry(const std::function<bool(const char*)>& installed = fontFamilyInstalled);

} // namespace fonts
