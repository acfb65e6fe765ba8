#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QtEndian>

#include <utility>

// A font file's tables read back as the font's reader sees them, for the tests of fonts the
// program derives.
namespace officetest {

inline quint16 u16(const QByteArray& data, qsizetype at) {
    return qFromBigEndian<quint16>(data.constData() + at);
}
inline quint32 u32(const QByteArray& data, qsizetype at) {
    return qFromBigEndian<quint32>(data.constData() + at);
}

struct TableRecord {
    quint32 checksum = 0;
    qsizetype offset = 0, length = 0;
};

// The table directory at offset, by tag.
inline QHash<QByteArray, TableRecord> directory(const QByteArray& font, qsizetype offset) {
    QHash<QByteArray, TableRecord> tables;
    for (int i = 0; i < u16(font, offset + 4); ++i) {
        const qsizetype record = offset + 12 + 16 * i;
        tables.insert(font.mid(record, 4),
                      {u32(font, record + 4), u32(font, record + 8), u32(font, record + 12)});
    }
    return tables;
}

inline QByteArray table(const QByteArray& font, const QHash<QByteArray, TableRecord>& tables,
                        const char* tag) {
    const TableRecord t = tables.value(tag);
    return font.mid(t.offset, t.length);
}

inline quint32 checksum(QByteArray data) {
    data.resize((data.size() + 3) & ~3, '\0');
    quint32 sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4)
        sum += u32(data, i);
    return sum;
}

// The substitution table's features in order, each as its tag and how many lookups it names.
inline QList<std::pair<QByteArray, int>> gsubFeatures(const QByteArray& gsub) {
    QList<std::pair<QByteArray, int>> features;
    const qsizetype list = u16(gsub, 6);
    for (int i = 0; i < u16(gsub, list); ++i) {
        const qsizetype record = list + 2 + 6 * i;
        features.append({gsub.mid(record, 4), u16(gsub, list + u16(gsub, record + 4) + 2)});
    }
    return features;
}

} // namespace officetest
