#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>

// The character map of a TrueType or OpenType font: which glyph each character is drawn with.
namespace fonts::sfnt {

// The Unicode characters of the basic plane that the map's Unicode subtable (format 4) draws,
// each with its glyph; empty where it has none.
QMap<char32_t, quint16> unicodeGlyphs(QByteArrayView cmap);

// A map of those characters alone, as one subtable of format 4 for Unicode and for Windows'
// Unicode; characters beyond the basic plane are left out.
QByteArray cmapTable(const QMap<char32_t, quint16>& glyphs);

} // namespace fonts::sfnt
