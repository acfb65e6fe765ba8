#pragma once

#include <QByteArray>

#include <functional>
#include <span>

namespace office {

// A font that Word documents name, and the installed font the private office sets it in when
// the original is not installed: its metric twin where Debian has one, otherwise the font whose
// glyph widths were measured closest to the original's (against the widths that Word's own PDFs
// embed and published width tables).
struct FontStandIn {
    const char* original;
    const char* standIn;
    // The stand-in comes with the program and the office loads it from its profile.
    bool bundled = false;
};

std::span<const FontStandIn> fontStandIns();

// Whether fontconfig has a font of exactly this family (no substitutes).
bool fontFamilyInstalled(const char* family);

// The office's font replacement table as registry items: a pair for each original that is not
// installed and whose stand-in is, on screen, on paper and in PDFs alike. An original the user
// has installed is used as it is.
QByteArray
fontReplacementRegistry(const std::function<bool(const char*)>& installed = fontFamilyInstalled);

} // namespace office
