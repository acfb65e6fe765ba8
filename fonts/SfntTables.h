#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtEndian>

// The tables of a TrueType or OpenType font, read out of a font file and laid out as one again.
namespace fonts::sfnt {

constexpr quint32 tag(const char (&name)[5]) {
    return quint32(uchar(name[0])) << 24 | quint32(uchar(name[1])) << 16 |
           quint32(uchar(name[2])) << 8 | quint32(uchar(name[3]));
}

// Big-endian fields, read only after the caller has checked that they lie within the data.
inline quint16 u16(QByteArrayView data, qsizetype at) {
    return qFromBigEndian<quint16>(data.data() + at);
}
inline quint32 u32(QByteArrayView data, qsizetype at) {
    return qFromBigEndian<quint32>(data.data() + at);
}
inline void put16(QByteArray& data, qsizetype at, int value) {
    qToBigEndian<quint16>(quint16(value), data.data() + at);
}
inline void put32(QByteArray& data, qsizetype at, quint32 value) {
    qToBigEndian<quint32>(value, data.data() + at);
}
void append16(QByteArray& data, int value);
void append32(QByteArray& data, quint32 value);

// The sum of the data as big-endian 32-bit words, the last one padded with zeros.
quint32 checksum(QByteArrayView data);

struct Table {
    quint32 tag;
    QByteArray data;
};

// The tables of the face whose table directory starts at offset; empty when any lies outside.
QList<Table> tablesAt(QByteArrayView source, qsizetype offset, quint32& version);

Table* find(QList<Table>& tables, quint32 name);

// Lays the tables out as one font: the directory sorted by tag, each table on a 4-byte
// boundary, their checksums and the whole file's adjustment in 'head'.
QByteArray assembled(quint32 version, QList<Table> tables);

// Switches the substitution table's features off (their lookups stay, no feature asks for
// them); false where the table is not one that can be read.
bool withoutFeatures(Table& gsub, std::initializer_list<quint32> features);

} // namespace fonts::sfnt
