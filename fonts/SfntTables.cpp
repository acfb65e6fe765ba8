/*
 * Splits a font file into its tables and puts edited tables back together as a single font.
 * tablesAt() copies the tables out, find() gives access to one for editing, and assembled() writes
 * a new directory, offsets and checksums, so edits may change a table's length. The checksums are
 * computed only there, which makes it the last step.
 */
#include "fonts/SfntTables.h"

#include <algorithm>
#include <cmath>

namespace fonts::sfnt {

void append16(QByteArray& data, int value) {
    const qsizetype at = data.size();
    data.resize(at + 2);
    put16(data, at, value);
}

void append32(QByteArray& data, quint32 value) {
    const qsizetype at = data.size();
    data.resize(at + 4);
    put32(data, at, value);
}

// Adds big-endian 32-bit words, wrapping on overflow. Leftover bytes count as if padded with
// zeros: a single last byte 0x12 adds 0x12000000.
quint32 checksum(QByteArrayView data) {
    quint32 sum = 0;
    qsizetype i = 0;
    for (; i + 4 <= data.size(); i += 4)
        sum += u32(data, i);
    for (int shift = 24; i < data.size(); ++i, shift -= 8)
        sum += quint32(uchar(data[i])) << shift;
    return sum;
}

// All or nothing: one table reaching past the end yields an empty list.
QList<Table> tablesAt(QByteArrayView source, qsizetype offset, quint32& version) {
    if (offset < 0 || offset + 12 > source.size())
        return {};
    version = u32(source, offset);
    if (version != 0x00010000 && version != tag("OTTO") && version != tag("true"))
        return {};
    const int count = u16(source, offset + 4);
    if (offset + 12 + 16 * qsizetype(count) > source.size())
        return {};
    QList<Table> tables;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = offset + 12 + 16 * qsizetype(i);
        // Counted from the start of the file, not from offset, also for a face within a
        // collection. The 64-bit sum below cannot overflow.
        const qint64 start = u32(source, record + 8);
        const qint64 length = u32(source, record + 12);
        if (start + length > source.size())
            return {};
        tables.append({u32(source, record), source.sliced(start, length).toByteArray()});
    }
    return tables;
}

// The pointer goes into the list, so removing or appending tables invalidates it and the caller
// must search again.
Table* find(QList<Table>& tables, quint32 name) {
    const auto it = std::find_if(tables.begin(), tables.end(),
                                 [name](const Table& t) { return t.tag == name; });
    return it == tables.end() ? nullptr : &*it;
}

// Expects a head table whose checksum adjustment is already zero, as derivedFont() leaves it.
QByteArray assembled(quint32 version, QList<Table> tables) {
    std::sort(tables.begin(), tables.end(),
              [](const Table& a, const Table& b) { return a.tag < b.tag; });
    const int count = int(tables.size());
    // The largest power of two within count, for the directory's binary search fields: 10 tables
    // give 8, so 128, 3 and 32.
    int power = 1;
    while (power * 2 <= count)
        power *= 2;
    QByteArray font;
    append32(font, version);
    append16(font, count);
    append16(font, power * 16);
    append16(font, int(std::log2(power)));
    append16(font, count * 16 - power * 16);
    // Reserving the directory first makes font.size() each table's final offset; with 10 tables
    // the first starts at 172.
    font.resize(12 + 16 * count);
    qsizetype headAt = -1;
    for (int i = 0; i < count; ++i) {
        const Table& t = tables[i];
        const qsizetype record = 12 + 16 * i;
        if (t.tag == tag("head"))
            headAt = font.size();
        put32(font, record, t.tag);
        put32(font, record + 4, checksum(t.data));
        put32(font, record + 8, quint32(font.size()));
        // The length leaves out the padding: a head of 54 bytes takes up 56.
        put32(font, record + 12, quint32(t.data.size()));
        font += t.data;
        font.resize((font.size() + 3) & ~qsizetype(3), '\0');
    }
    // Needs the finished file, since the sum covers the directory and all tables.
    put32(font, headAt + 8, 0xB1B0AFBA - checksum(font));
    return font;
}

// Empties the features but keeps their records, so the indices by which scripts refer to features
// stay valid. A tag may occur several times, hence no early exit. On false, some may already be
// emptied.
bool withoutFeatures(Table& gsub, std::initializer_list<quint32> features) {
    const QByteArrayView data(gsub.data);
    if (data.size() < 10 || u16(data, 0) != 1)
        return false;
    const qsizetype list = u16(data, 6);
    if (list + 2 > data.size())
        return false;
    const int count = u16(data, list);
    if (list + 2 + 6 * qsizetype(count) > data.size())
        return false;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = list + 2 + 6 * qsizetype(i);
        if (std::find(features.begin(), features.end(), u32(data, record)) == features.end())
            continue;
        // A feature table lists its lookups after its parameters' offset; none left.
        const qsizetype feature = list + u16(data, record + 4);
        if (feature + 4 > data.size())
            return false;
        put16(gsub.data, feature + 2, 0);
    }
    return true;
}

} // namespace fonts::sfnt
