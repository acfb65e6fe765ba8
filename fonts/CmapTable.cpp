/*
 * Converts between the bytes of a font's character map and a plain map from character to glyph, in
 * both directions and for subtables of format 4 only. Reading expands the segments into single
 * characters and drops those without a glyph. Writing joins neighbouring characters into segments
 * again and lists their glyphs in an array. The two functions share no state, and the result of
 * the first fits as input to the second.
 */
#include "fonts/CmapTable.h"

#include "fonts/SfntTables.h"

#include <QList>

namespace fonts::sfnt {

QMap<char32_t, quint16> unicodeGlyphs(QByteArrayView cmap) {
    QMap<char32_t, quint16> glyphs;
    if (cmap.size() < 4)
        return glyphs;
    const int count = u16(cmap, 2);
    // The bound keeps each eight-byte record inside the table even if the count promises more.
    for (int i = 0; i < count && 4 + 8 * qsizetype(i + 1) <= cmap.size(); ++i) {
        const int platform = u16(cmap, 4 + 8 * i);
        const int encoding = u16(cmap, 6 + 8 * i);
        const qsizetype at = u32(cmap, 8 + 8 * i);
        // The first usable record is taken and later ones are not merged in; unsuitable ones are
        // passed over.
        if (!((platform == 3 && encoding == 1) || platform == 0) || at + 14 > cmap.size() ||
            u16(cmap, at) != 4)
            continue;
        const int segments = u16(cmap, at + 6) / 2;
        // Four parallel arrays with two bytes per segment; two padding bytes stand between the
        // ends and the starts.
        const qsizetype ends = at + 14, starts = ends + 2 * segments + 2,
                        deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
        if (offsets + 2 * segments > cmap.size())
            continue;
        for (int k = 0; k < segments; ++k) {
            const char32_t start = u16(cmap, starts + 2 * k);
            const char32_t end = u16(cmap, ends + 2 * k);
            const int delta = qint16(u16(cmap, deltas + 2 * k));
            const int rangeOffset = u16(cmap, offsets + 2 * k);
            for (char32_t c = start; c <= end && c != 0xFFFF; ++c) {
                int glyph = 0;
                if (rangeOffset == 0) {
                    // The sum wraps at 65536: character 65 with delta -36 gives glyph 29.
                    glyph = (int(c) + delta) & 0xFFFF;
                } else {
                    // The range offset counts bytes from its own field, hence the 2 * k. A 0 found
                    // there means no glyph, so delta is not added to it.
                    const qsizetype g =
                        offsets + 2 * k + rangeOffset + 2 * (qsizetype(c) - qsizetype(start));
                    if (g + 2 <= cmap.size() && u16(cmap, g) != 0)
                        glyph = (u16(cmap, g) + delta) & 0xFFFF;
                }
                if (glyph != 0)
                    glyphs.insert(c, quint16(glyph));
            }
        }
        return glyphs;
    }
    return glyphs;
}

QByteArray cmapTable(const QMap<char32_t, quint16>& glyphs) {
    // Runs of consecutive characters, each a segment whose glyphs stand in the glyph array.
    struct Segment {
        char32_t start, end;
    };
    QList<Segment> segments;
    // The map runs in ascending order, so comparing with the last segment is enough and the
    // segments come out sorted. Characters 65, 66, 67 and 97 give 65 to 67 and 97 to 97.
    for (auto it = glyphs.cbegin(); it != glyphs.cend(); ++it) {
        if (it.key() >= 0xFFFF)
            break;
        if (!segments.isEmpty() && segments.last().end + 1 == it.key())
            segments.last().end = it.key();
        else
            segments.append({it.key(), it.key()});
    }
    // The closing segment the format asks for.
    segments.append({0xFFFF, 0xFFFF});
    const int n = int(segments.size());
    QByteArray ends, starts, deltas, offsets, array;
    qsizetype arrayAt = 0;
    for (int k = 0; k < n; ++k) {
        append16(ends, int(segments[k].end));
        append16(starts, int(segments[k].start));
        // Delta 1 wraps 0xFFFF round to glyph 0.
        if (k == n - 1) {
            append16(deltas, 1);
            append16(offsets, 0);
            continue;
        }
        // Delta 0 leaves the array's glyphs as they are. With the two segments above and the
        // closing one, n is 3 and the offsets are 6 and then 4 + 6 = 10.
        append16(deltas, 0);
        // From this segment's own offset field to its first glyph in the array.
        append16(offsets, int(2 * (n - k) + 2 * arrayAt));
        for (char32_t c = segments[k].start; c <= segments[k].end; ++c) {
            append16(array, glyphs.value(c));
            ++arrayAt;
        }
    }
    // The header's binary search fields need the largest power of two up to n: for n = 3 it is 2,
    // giving 4, 1 and 2.
    int power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray subtable;
    append16(subtable, 4);
    append16(subtable, 0); // length, below
    append16(subtable, 0);
    append16(subtable, 2 * n);
    append16(subtable, 2 * power);
    append16(subtable, log2);
    append16(subtable, 2 * (n - power));
    subtable += ends;
    append16(subtable, 0);
    subtable += starts + deltas + offsets + array;
    // The length field has 16 bits, so a larger map gives an empty array, which the caller has to
    // expect.
    if (subtable.size() > 0xFFFF)
        return {};
    put16(subtable, 2, int(subtable.size()));
    QByteArray table;
    append16(table, 0);
    append16(table, 2);
    // Unicode (basic plane) and Windows' Unicode, both pointing at the one subtable.
    for (const auto& [platform, encoding] : {std::pair{0, 3}, std::pair{3, 1}}) {
        append16(table, platform);
        append16(table, encoding);
        append32(table, 4 + 8 * 2);
    }
    return table + subtable;
}

} // namespace fonts::sfnt
