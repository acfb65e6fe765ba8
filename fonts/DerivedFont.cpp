#include "fonts/DerivedFont.h"

#include "fonts/CffTable.h"
#include "fonts/CmapTable.h"
#include "fonts/SfntTables.h"
#include "fonts/SymbolEncoding.h"

#include <QList>
#include <QMap>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace fonts {

using namespace sfnt;

namespace {

struct NameRecord {
    int platform, encoding, language, id;
    QByteArray text;
};

// The names that say which font this is; everything else (copyright, licence, version) stays.
bool identifies(int id) {
    // Family, style, unique ID, full and PostScript names, the typographic and WWS family and
    // style, the Macintosh full name and the variations' PostScript prefix.
    return (id >= 1 && id <= 4) || id == 6 || id == 16 || id == 17 || id == 18 || id == 21 ||
           id == 22 || id == 25;
}

QList<NameRecord> keptNames(QByteArrayView name) {
    QList<NameRecord> kept;
    if (name.size() < 6)
        return kept;
    const int count = u16(name, 2);
    const qsizetype storage = u16(name, 4);
    for (int i = 0; i < count && 6 + 12 * qsizetype(i + 1) <= name.size(); ++i) {
        const qsizetype record = 6 + 12 * qsizetype(i);
        const NameRecord r{u16(name, record),
                           u16(name, record + 2),
                           u16(name, record + 4),
                           u16(name, record + 6),
                           {}};
        const qsizetype start = storage + u16(name, record + 10);
        const qsizetype length = u16(name, record + 8);
        // Language tags (a format 1 table's languages from 0x8000) are not carried over.
        if (identifies(r.id) || r.language >= 0x8000 || start + length > name.size())
            continue;
        kept.append(r);
        kept.last().text = name.sliced(start, length).toByteArray();
    }
    return kept;
}

QByteArray utf16(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text)
        append16(bytes, c.unicode());
    return bytes;
}

QString fullName(const FontDerivation& derivation) {
    return derivation.style == QLatin1String("Regular")
               ? derivation.family
               : derivation.family + QLatin1Char(' ') + derivation.style;
}

QString postScriptName(const FontDerivation& derivation) {
    return QString(derivation.family).remove(QLatin1Char(' ')) + QLatin1Char('-') +
           QString(derivation.style).remove(QLatin1Char(' '));
}

// The kept names with the derivation's own, for Windows (Unicode, US English) and, where they
// are plain ASCII, for the Macintosh (Roman, English).
QByteArray nameTable(QByteArrayView original, const FontDerivation& derivation) {
    QList<NameRecord> records = keptNames(original);
    const QString full = fullName(derivation);
    const QString postScript = postScriptName(derivation);
    const std::pair<int, QString> names[] = {
        {1, derivation.family}, {2, derivation.style}, {3, postScript}, {4, full}, {6, postScript}};
    for (const auto& [id, text] : names) {
        records.append({3, 1, 0x409, id, utf16(text)});
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
            records.append({1, 0, 0, id, text.toLatin1()});
    }
    std::sort(records.begin(), records.end(), [](const NameRecord& a, const NameRecord& b) {
        return std::tie(a.platform, a.encoding, a.language, a.id) <
               std::tie(b.platform, b.encoding, b.language, b.id);
    });
    QByteArray table, strings;
    append16(table, 0);
    append16(table, int(records.size()));
    append16(table, 6 + 12 * int(records.size()));
    for (const NameRecord& r : records) {
        for (const int field :
             {r.platform, r.encoding, r.language, r.id, int(r.text.size()), int(strings.size())})
            append16(table, field);
        strings += r.text;
    }
    return table + strings;
}

// The glyphs the Unicode map (format 4, the Basic Multilingual Plane) gives the code points of
// ranges; none where the font has no such map.
QList<int> glyphsOf(QByteArrayView cmap,
                    std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
    const QMap<char32_t, quint16> all = unicodeGlyphs(cmap);
    QList<int> glyphs;
    for (const auto& [first, last] : ranges) {
        for (auto it = all.lowerBound(first); it != all.cend() && it.key() <= last; ++it)
            glyphs.append(it.value());
    }
    return glyphs;
}

// Draws the symbol encoding's codes, as Word writes its Symbol font's characters (U+F020 to
// U+F0FE), with the glyphs of the characters they stand for; false where the map cannot be
// read or written.
bool withSymbolCodes(Table& cmap) {
    QMap<char32_t, quint16> glyphs = unicodeGlyphs(cmap.data);
    if (glyphs.isEmpty())
        return false;
    for (int code = 0x20; code <= 0xFE; ++code) {
        // OpenSymbol's bullet for the symbol fonts' is the one the office draws for Symbol's,
        // nearer its width than the plain bullet.
        const char32_t character =
            code == 0xB7 && glyphs.contains(0xE12C) ? char32_t(0xE12C) : unicodeOfSymbol(code);
        if (character != 0 && glyphs.contains(character) && !glyphs.contains(0xF000 + code))
            glyphs.insert(0xF000 + code, glyphs.value(character));
    }
    const QByteArray table = cmapTable(glyphs);
    if (table.isEmpty())
        return false;
    cmap.data = table;
    return true;
}

// Gives glyphs the advance width, their outlines where they were: the metrics table written out
// whole, one advance and side bearing for every glyph. False where the tables do not fit.
bool setAdvances(Table& hmtx, Table& hhea, int glyphCount, const QList<int>& glyphs, int advance) {
    const int long_ = u16(hhea.data, 34);
    if (long_ < 1 || long_ > glyphCount ||
        hmtx.data.size() < 4 * qsizetype(long_) + 2 * qsizetype(glyphCount - long_))
        return false;
    QByteArray metrics;
    for (int g = 0; g < glyphCount; ++g) {
        const int width = u16(hmtx.data, 4 * qsizetype(std::min(g, long_ - 1)));
        const int bearing = g < long_ ? u16(hmtx.data, 4 * qsizetype(g) + 2)
                                      : u16(hmtx.data, 4 * qsizetype(long_) + 2 * (g - long_));
        append16(metrics, width);
        append16(metrics, bearing);
    }
    for (const int g : glyphs) {
        if (g < glyphCount)
            put16(metrics, 4 * qsizetype(g), advance);
    }
    hmtx.data = metrics;
    put16(hhea.data, 10, std::max<int>(u16(hhea.data, 10), advance));
    put16(hhea.data, 34, glyphCount);
    return true;
}

// Composite glyphs among glyphs keep their own advance: a component marked USE_MY_METRICS lends
// its advance to the glyph in renderers that follow the mark. False where the tables do not fit.
bool ownMetrics(Table& glyf, QByteArrayView loca, bool longOffsets, int glyphCount,
                const QList<int>& glyphs) {
    auto offset = [&](int g) -> qsizetype {
        return longOffsets ? qsizetype(u32(loca, 4 * qsizetype(g)))
                           : 2 * qsizetype(u16(loca, 2 * qsizetype(g)));
    };
    if (loca.size() < (longOffsets ? 4 : 2) * (qsizetype(glyphCount) + 1))
        return false;
    constexpr int moreComponents = 0x20, useMyMetrics = 0x200;
    for (const int g : glyphs) {
        if (g >= glyphCount || offset(g) == offset(g + 1))
            continue;
        qsizetype at = offset(g);
        if (at + 10 > glyf.data.size())
            return false;
        if (qint16(u16(glyf.data, at)) >= 0)
            continue; // outlines of its own
        at += 10;
        for (;;) {
            if (at + 4 > glyf.data.size())
                return false;
            const int flags = u16(glyf.data, at);
            put16(glyf.data, at, flags & ~useMyMetrics);
            // The component's arguments (words or bytes) and its scale (none, one, two or four).
            at += 4 + ((flags & 0x1) ? 4 : 2) +
                  ((flags & 0x8)    ? 2
                   : (flags & 0x40) ? 4
                   : (flags & 0x80) ? 8
                                    : 0);
            if (!(flags & moreComponents))
                break;
        }
    }
    return true;
}

// The line's height and descent as the derivation asks; false where it asks for none that fits.
bool setLineMetrics(Table& hhea, Table& os2, int unitsPerEm, const FontDerivation& derivation) {
    const int ascent = qint16(u16(hhea.data, 4));
    const int descent = -qint16(u16(hhea.data, 6));
    // A font for labels alone keeps the source's lines where no height is asked for.
    const double height =
        derivation.lineHeight > 0 ? derivation.lineHeight * unitsPerEm : double(ascent + descent);
    if (ascent + descent <= 0 || derivation.lineHeight < 0 || height <= 0 ||
        height > std::numeric_limits<qint16>::max() || derivation.descent < 0 ||
        (derivation.lineHeight > 0 && derivation.descent >= derivation.lineHeight))
        return false;
    int newDescent = derivation.descent > 0
                         ? qRound(derivation.descent * unitsPerEm)
                         : qRound(height) - qRound(ascent * height / (ascent + descent));
    const int newAscent = qRound(height) - newDescent;
    if (derivation.withoutDescent)
        newDescent = 0;
    put16(hhea.data, 4, newAscent);
    put16(hhea.data, 6, -newDescent);
    put16(hhea.data, 8, 0);
    // The typographic and the Windows metrics alike: renderers differ in which they read.
    put16(os2.data, 68, newAscent);
    put16(os2.data, 70, -newDescent);
    put16(os2.data, 72, 0);
    put16(os2.data, 74, newAscent);
    put16(os2.data, 76, newDescent);
    return true;
}

} // namespace

QByteArray derivedFont(QByteArrayView source, int face, const FontDerivation& derivation) {
    qsizetype offset = 0;
    if (source.size() >= 12 && u32(source, 0) == tag("ttcf")) {
        const qint64 faces = u32(source, 8);
        if (face < 0 || face >= faces || 12 + 4 * (qsizetype(face) + 1) > source.size())
            return {};
        offset = u32(source, 12 + 4 * face);
    } else if (face != 0) {
        return {};
    }
    quint32 version = 0;
    QList<Table> tables = tablesAt(source, offset, version);
    // A signature would no longer match.
    tables.removeIf([](const Table& t) { return t.tag == tag("DSIG"); });
    Table* head = find(tables, tag("head"));
    Table* hhea = find(tables, tag("hhea"));
    Table* os2 = find(tables, tag("OS/2"));
    if (!head || head->data.size() < 54 || u32(head->data, 12) != 0x5F0F3CF5 || !hhea ||
        hhea->data.size() < 36 || !os2 || os2->data.size() < 78)
        return {};
    const int unitsPerEm = u16(head->data, 18);
    put32(head->data, 8, 0);
    if ((derivation.lineHeight != 0 || derivation.withoutDescent) &&
        !setLineMetrics(*hhea, *os2, unitsPerEm, derivation))
        return {};
    if (derivation.symbolCodes) {
        Table* cmap = find(tables, tag("cmap"));
        if (!cmap || !withSymbolCodes(*cmap))
            return {};
    }
    if (!derivation.standardLigatures) {
        // A font without substitutions has no ligatures to drop.
        Table* gsub = find(tables, tag("GSUB"));
        if (gsub && !withoutFeatures(*gsub, {tag("liga"), tag("clig")}))
            return {};
    }
    if (derivation.hangulAdvance > 0 || derivation.spaceAdvance > 0) {
        Table* cmap = find(tables, tag("cmap"));
        Table* hmtx = find(tables, tag("hmtx"));
        Table* maxp = find(tables, tag("maxp"));
        if (!cmap || !hmtx || !maxp || maxp->data.size() < 6)
            return {};
        const int glyphCount = u16(maxp->data, 4);
        Table* glyf = find(tables, tag("glyf"));
        Table* loca = find(tables, tag("loca"));
        auto widen = [&](std::initializer_list<std::pair<char32_t, char32_t>> ranges, double em) {
            const QList<int> glyphs = glyphsOf(cmap->data, ranges);
            return em <= 0 ||
                   (!glyphs.isEmpty() &&
                    setAdvances(*hmtx, *hhea, glyphCount, glyphs, qRound(em * unitsPerEm)) &&
                    (!glyf || (loca && ownMetrics(*glyf, loca->data, u16(head->data, 50) == 1,
                                                  glyphCount, glyphs))));
        };
        // Syllables, the conjoining and the compatibility letters.
        if (!widen({{0xAC00, 0xD7A3}, {0x1100, 0x11FF}, {0x3130, 0x318F}},
                   derivation.hangulAdvance) ||
            !widen({{0x20, 0x20}}, derivation.spaceAdvance))
            return {};
        // The advances that were kept per glyph would not match any more.
        tables.removeIf(
            [](const Table& t) { return t.tag == tag("hdmx") || t.tag == tag("LTSH"); });
        head = find(tables, tag("head"));
        hhea = find(tables, tag("hhea"));
    }
    // A font with PostScript outlines names itself there too, and PDF writers take that name.
    // A CID-keyed one keeps its own: its name table still says which font it is.
    if (Table* cff = find(tables, tag("CFF ")))
        renameCff(*cff, {postScriptName(derivation).toLatin1(), fullName(derivation).toLatin1(),
                         derivation.family.toLatin1()});
    Table* name = find(tables, tag("name"));
    const QByteArray names =
        nameTable(name ? QByteArrayView(name->data) : QByteArrayView(), derivation);
    if (name)
        name->data = names;
    else
        tables.append({tag("name"), names});
    return assembled(version, std::move(tables));
}

} // namespace fonts
