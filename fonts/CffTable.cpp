/*
 * Rewrites the names in a font's CFF table by rebuilding its front part and appending the rest of
 * the bytes as they stand. The header is followed by three INDEX structures read in a chain, each
 * starting where the one before it ended. The top dictionary from the second is split into
 * entries, edited and encoded again together with the name and string indexes. Operands are kept
 * in their encoded form, so entries that need no change go back byte for byte. The table is
 * assigned only in the last step, so a failure on the way leaves it as it was.
 */
#include "fonts/CffTable.h"

#include <QList>

#include <optional>

namespace fonts::sfnt {

namespace {

struct Index {
    // Position just past the INDEX, where the next structure begins.
    qsizetype end = 0;
    QList<QByteArray> items;
};

// An INDEX: a count, the size of its offsets, count + 1 offsets from 1 and the data they mark.
std::optional<Index> readIndex(QByteArrayView data, qsizetype at) {
    if (at < 0 || at + 2 > data.size())
        return {};
    const int count = u16(data, at);
    // An empty INDEX is the count alone, without an offset size or offsets, so it ends after two
    // bytes.
    if (count == 0)
        return Index{at + 2, {}};
    if (at + 3 > data.size())
        return {};
    const int offSize = uchar(data[at + 2]);
    const qsizetype offsets = at + 3;
    if (offSize < 1 || offSize > 4 || offsets + qsizetype(count + 1) * offSize > data.size())
        return {};
    auto offset = [&](int i) {
        qint64 value = 0;
        for (int k = 0; k < offSize; ++k)
            value = value << 8 | uchar(data[offsets + qsizetype(i) * offSize + k]);
        return value;
    };
    // Offsets count from 1, so base lies one byte before the data. With the INDEX at 10, two items
    // and one-byte offsets, the offsets fill 13 to 15, base is 15 and offset 1 means byte 16.
    const qsizetype base = offsets + qsizetype(count + 1) * offSize - 1;
    Index index;
    qint64 previous = offset(0);
    if (previous != 1)
        return {};
    for (int i = 1; i <= count; ++i) {
        const qint64 next = offset(i);
        // Equal offsets are an empty item and allowed; a falling one would give a negative length,
        // and one past the table would slice out of bounds.
        if (next < previous || base + next > data.size())
            return {};
        index.items.append(data.sliced(base + previous, next - previous).toByteArray());
        previous = next;
    }
    index.end = base + previous;
    return index;
}

QByteArray writtenIndex(const QList<QByteArray>& items) {
    QByteArray out;
    append16(out, int(items.size()));
    if (items.isEmpty())
        return out;
    qint64 last = 1;
    for (const QByteArray& item : items)
        last += item.size();
    // The last offset is the largest, one more than the data's size, so it decides the width of
    // all: 254 bytes of data still fit one-byte offsets, 255 need two.
    const int offSize = last <= 0xFF ? 1 : last <= 0xFFFF ? 2 : last <= 0xFFFFFF ? 3 : 4;
    out.append(char(offSize));
    qint64 offset = 1;
    auto put = [&](qint64 value) {
        for (int k = offSize - 1; k >= 0; --k)
            out.append(char((value >> (8 * k)) & 0xFF));
    };
    put(offset);
    // Each offset written here is the end of one item and the start of the next, which with the
    // leading 1 makes count + 1.
    for (const QByteArray& item : items)
        put(offset += item.size());
    for (const QByteArray& item : items)
        out += item;
    return out;
}

// A dictionary entry: its operands as encoded and its operator (12 x as 1200 + x).
struct Entry {
    QList<QByteArray> operands;
    int op;
};

// Operands come before their operator, so they are collected until a byte up to 21 closes the
// entry. Reserved lead bytes, a truncated operand and operands left without an operator all give
// no result.
std::optional<QList<Entry>> readDict(QByteArrayView data) {
    QList<Entry> entries;
    QList<QByteArray> operands;
    for (qsizetype i = 0; i < data.size();) {
        const int b = uchar(data[i]);
        if (b <= 21) {
            int op = b;
            if (b == 12) {
                if (i + 1 >= data.size())
                    return {};
                op = 1200 + uchar(data[i + 1]);
            }
            i += b == 12 ? 2 : 1;
            entries.append({operands, op});
            operands.clear();
            continue;
        }
        qsizetype length = 0;
        if (b == 28)
            length = 3;
        else if (b == 29)
            length = 5;
        else if (b == 30) {
            // A real: nibbles up to the one that ends it.
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= data.size())
                    return {};
                const int nibbles = uchar(data[j]);
                if ((nibbles >> 4) == 0xF || (nibbles & 0xF) == 0xF)
                    break;
            }
            length = j + 1 - i;
        } else if (b >= 32 && b <= 246)
            length = 1;
        else if (b >= 247 && b <= 254)
            length = 2;
        else
            return {};
        if (i + length > data.size())
            return {};
        operands.append(data.sliced(i, length).toByteArray());
        i += length;
    }
    if (!operands.isEmpty())
        return {};
    return entries;
}

// Expects an operand cut out by readDict, whose length already fits its first byte, so the bytes
// after it are read unchecked. A real number gives no result.
std::optional<qint64> integer(const QByteArray& operand) {
    const int b = uchar(operand[0]);
    if (b == 28)
        return qint16(u16(operand, 1));
    if (b == 29)
        return qint32(u32(operand, 1));
    // One byte covers -107 to 107, so 139 is 0. The two-byte forms continue from there: 247 0 is
    // 108 and 251 0 is -108.
    if (b >= 32 && b <= 246)
        return b - 139;
    if (b >= 247 && b <= 250)
        return (b - 247) * 256 + uchar(operand[1]) + 108;
    if (b >= 251 && b <= 254)
        return -(b - 251) * 256 - uchar(operand[1]) - 108;
    return {};
}

// Offsets as five bytes each, so that the dictionary's size does not depend on them.
QByteArray fixedInteger(qint64 value) {
    QByteArray out(1, char(29));
    append32(out, quint32(value));
    return out;
}

QByteArray sid(int value) {
    QByteArray out(1, char(28));
    append16(out, value);
    return out;
}

constexpr int fullNameOp = 2, familyNameOp = 3, charsetOp = 15, encodingOp = 16, charStringsOp = 17,
              privateOp = 18, rosOp = 1230, fdArrayOp = 1236, fdSelectOp = 1237;
// The strings every CFF font has without listing them; a font's own strings follow.
constexpr int standardStrings = 391, maxSid = 64999;

} // namespace

bool renameCff(Table& cff, const CffNames& names) {
    const QByteArrayView data(cff.data);
    if (data.size() < 4 || uchar(data[0]) != 1)
        return false;
    const int headerSize = uchar(data[2]);
    const auto nameIndex = readIndex(data, headerSize);
    // More than one name would mean several fonts in the table, and only one set of names is
    // given.
    if (!nameIndex || nameIndex->items.size() != 1)
        return false;
    const auto topIndex = readIndex(data, nameIndex->end);
    if (!topIndex || topIndex->items.size() != 1)
        return false;
    const auto stringIndex = readIndex(data, topIndex->end);
    if (!stringIndex)
        return false;
    const auto top = readDict(topIndex->items.first());
    if (!top)
        return false;
    // All bytes from here on are copied unchanged and move by the same distance, so one shift
    // corrects all offsets into them.
    const qsizetype moved = stringIndex->end;
    QList<QByteArray> strings = stringIndex->items;
    // The new strings go behind the existing ones, so that string numbers used elsewhere in the
    // dictionary keep their meaning. With 10 strings in the font, the full name becomes 401 and
    // the family name 402.
    const int fullSid = standardStrings + int(strings.size());
    if (fullSid + 1 > maxSid)
        return false;
    strings << names.full << names.family;

    // Which operands are offsets into the table, and where they point now.
    struct Place {
        qsizetype entry, operand;
    };
    QList<Place> offsets;
    QList<Entry> entries = *top;
    for (qsizetype e = 0; e < entries.size(); ++e) {
        Entry& entry = entries[e];
        const int op = entry.op;
        if (op == rosOp || op == fdArrayOp || op == fdSelectOp)
            return false;
        if (op == fullNameOp || op == familyNameOp) {
            if (entry.operands.size() != 1)
                return false;
            entry.operands.first() = sid(op == fullNameOp ? fullSid : fullSid + 1);
            continue;
        }
        // The private entry holds a size and then an offset; the other three hold the offset
        // alone.
        const qsizetype operand = op == privateOp ? 1 : 0;
        if (op != charsetOp && op != encodingOp && op != charStringsOp && op != privateOp)
            continue;
        if (entry.operands.size() != operand + 1)
            return false;
        const auto value = integer(entry.operands[operand]);
        if (!value)
            return false;
        // The predefined character sets and encodings are numbers, not offsets.
        if ((op == charsetOp && *value <= 2) || (op == encodingOp && *value <= 1))
            continue;
        // An offset into the rewritten front part would not move by the common shift, so such a
        // table is refused.
        if (*value < moved || *value > data.size())
            return false;
        offsets.append({e, operand});
    }
    // Lays out the front part with the offsets moved by shift. It starts from the unshifted
    // entries on each call, so the trial call with 0 leaves no trace in the second.
    auto written = [&](qint64 shift) {
        QList<Entry> shifted = entries;
        for (const Place& p : offsets) {
            QByteArray& operand = shifted[p.entry].operands[p.operand];
            // Recoded even when shift is 0, since the trial layout must have the same length as
            // the final one.
            operand = fixedInteger(*integer(entries[p.entry].operands[p.operand]) + shift);
        }
        QByteArray dict;
        for (const Entry& entry : shifted) {
            for (const QByteArray& operand : entry.operands)
                dict += operand;
            if (entry.op >= 1200)
                dict.append(char(12)).append(char(entry.op - 1200));
            else
                dict.append(char(entry.op));
        }
        return data.first(headerSize).toByteArray() + writtenIndex({names.postScript}) +
               writtenIndex({dict}) + writtenIndex(strings);
    };
    // The offsets' size is fixed, so the first layout gives the shift of the second.
    const qint64 shift = written(0).size() - moved;
    // An old front part of 300 bytes that grows to 340 gives a shift of 40, so an offset of 500
    // becomes 540. The view still reads the old bytes, so the new table is put together in full
    // before it replaces them.
    cff.data = written(shift) + data.sliced(moved).toByteArray();
    return true;
}

} // namespace fonts::sfnt
