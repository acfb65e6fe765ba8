#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace fonts {

// A font made from another one: the same outlines, other line metrics or no ligatures, another
// name.
struct FontDerivation {
    QString family;
    QString style = QStringLiteral("Regular");
    // Ascent plus descent, in em: the line's height with the line gap dropped. The ascent keeps
    // the original's share of it. 0 keeps the original's lines, gap and all.
    double lineHeight = 0;
    // The descent of that line, in em; 0 keeps the original's share.
    double descent = 0;
    // The advances of the Hangul letters and of the space, in em, where they differ from the
    // original's; 0 keeps them.
    double hangulAdvance = 0;
    double spaceAdvance = 0;
    // Whether the standard and contextual ligatures (fi, ff, tt, …) stay; Word sets none where a
    // document does not ask for them, and they set a line narrower than Word's.
    bool standardLigatures = true;
    // The codes Word writes its Symbol font's characters with (U+F020 to U+F0FE) drawn as the
    // characters they stand for: the font takes Symbol's place.
    bool symbolCodes = false;
    // A line of no depth below the baseline, the ascent kept: for a list's labels, whose descent
    // Word leaves out of their line's height.
    bool withoutDescent = false;
};

// One face of a TrueType or OpenType font or collection (face 0 of a single font) as a font file
// of its own, with the derivation's line metrics and names; its other names (copyright, licence,
// version) are kept. Empty when the data is no such font or has no such face.
QByteArray derivedFont(QByteArrayView source, int face, const FontDerivation& derivation);

} // namespace fonts
