#pragma once

#include "fonts/SfntTables.h"

#include <QByteArray>

// The outlines of an OpenType font with PostScript outlines ('CFF '), which carry the font's
// names once more.
namespace fonts::sfnt {

struct CffNames {
    QByteArray postScript, full, family;
};

// Gives the font in the table the names: its one entry in the name index (which must be the
// 'name' table's PostScript name, and which PDF writers embed) and the FullName and FamilyName of
// its top dictionary, where it has them. The rest of the table is moved as it stands and the
// dictionary's offsets with it. False, with the table unchanged, where it is not a single
// name-keyed font that can be read: a CID-keyed font's dictionaries hold offsets of their own.
bool renameCff(Table& cff, const CffNames& names);

} // namespace fonts::sfnt
