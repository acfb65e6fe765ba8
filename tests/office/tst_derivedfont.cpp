// Kolvent Gothic, Kolvent Gulim and Kolvent Sans as the private profile derives them from the
// installed WenQuanYi Zen Hei, NanumGothic and Carlito, read back by fontconfig, FreeType and
// table by table, without the office.

#include "FontTables.h"

#include "fonts/DerivedFont.h"
#include "fonts/FontTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <array>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

using namespace officetest;

namespace {

QString fcString(FcPattern* pattern, const char* object, int n = 0) {
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, object, n, &value) == FcResultMatch
               ? QString::fromUtf8(reinterpret_cast<const char*>(value))
               : QString();
}

} // namespace

class DerivedFontTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fontconfigSeesTheNewFamily();
    void lineMetrics_data();
    void lineMetrics();
    void tablesAreWellFormed();
    void derivedAgainIsTheSame();
    void descentAsGiven();
    void labelsWithoutDescent_data();
    void labelsWithoutDescent();
    void noFontGivesNothing_data();
    void noFontGivesNothing();
    void hangulAsWideAsGulim_data();
    void hangulAsWideAsGulim();
    void everyFaceWithoutLigatures();
    void malgunGothicSetInWhatThereIs_data();
    void malgunGothicSetInWhatThereIs();

private:
    fonts::InstalledFace m_source;
    QByteArray m_collection;
    QByteArray m_font;
    QTemporaryDir m_dir;
    QString m_file;
    const fonts::FontDerivation m_gothic{.family = QStringLiteral("Kolvent Gothic"),
                                         .lineHeight = 1.727};
};

void DerivedFontTest::initTestCase() {
    m_source = fonts::installedFace("WenQuanYi Zen Hei");
    if (m_source.file.isEmpty())
        return;
    QFile source(m_source.file);
    QVERIFY(source.open(QIODevice::ReadOnly));
    m_collection = source.readAll();
    m_font = fonts::derivedFont(m_collection, m_source.face, m_gothic);
    QVERIFY(!m_font.isEmpty());
    m_file = m_dir.filePath(QStringLiteral("KolventGothic-Regular.ttf"));
    QFile out(m_file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(m_font), m_font.size());
}

void DerivedFontTest::init() {
    // Only the table's choice does without the source.
    const QByteArray test = QTest::currentTestFunction();
    if (m_font.isEmpty() && test != "malgunGothicSetInWhatThereIs" &&
        test != "hangulAsWideAsGulim" && test != "everyFaceWithoutLigatures")
        QSKIP("WenQuanYi Zen Hei is not installed (Debian's fonts-wqy-zenhei)");
}

void DerivedFontTest::fontconfigSeesTheNewFamily() {
    int count = 0;
    FcPattern* derived = FcFreeTypeQuery(
        reinterpret_cast<const FcChar8*>(QFile::encodeName(m_file).data()), 0, nullptr, &count);
    QVERIFY(derived);
    QCOMPARE(count, 1);
    FcPattern* source =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(QFile::encodeName(m_source.file).data()),
                        m_source.face, nullptr, &count);
    QVERIFY(source);
    // The source's Chinese family names are gone with the rest of its identity.
    QCOMPARE(fcString(derived, FC_FAMILY), QStringLiteral("Kolvent Gothic"));
    QCOMPARE(fcString(derived, FC_FAMILY, 1), QString());
    QCOMPARE(fcString(derived, FC_STYLE), QStringLiteral("Regular"));
    QCOMPARE(fcString(derived, FC_FULLNAME), QStringLiteral("Kolvent Gothic"));
    QCOMPARE(fcString(derived, FC_POSTSCRIPT_NAME), QStringLiteral("KolventGothic-Regular"));
    QCOMPARE(fcString(derived, FC_FONTFORMAT), QStringLiteral("TrueType"));
    // Every character of the source, Hangul among them.
    FcCharSet *derivedChars = nullptr, *sourceChars = nullptr;
    QCOMPARE(FcPatternGetCharSet(derived, FC_CHARSET, 0, &derivedChars), FcResultMatch);
    QCOMPARE(FcPatternGetCharSet(source, FC_CHARSET, 0, &sourceChars), FcResultMatch);
    QVERIFY(FcCharSetEqual(derivedChars, sourceChars));
    QVERIFY(FcCharSetHasChar(derivedChars, 0xB9D1)); // 맑
    FcPatternDestroy(derived);
    FcPatternDestroy(source);
}

void DerivedFontTest::lineMetrics_data() {
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("isSigned");
    // The field's value in the derived font's ascent and descent (both positive).
    QTest::addColumn<int>("ascents");
    QTest::addColumn<int>("descents");
    QTest::newRow("hhea ascender") << QByteArray("hhea") << 4 << true << 1 << 0;
    QTest::newRow("hhea descender") << QByteArray("hhea") << 6 << true << 0 << -1;
    QTest::newRow("hhea lineGap") << QByteArray("hhea") << 8 << true << 0 << 0;
    QTest::newRow("OS/2 sTypoAscender") << QByteArray("OS/2") << 68 << true << 1 << 0;
    QTest::newRow("OS/2 sTypoDescender") << QByteArray("OS/2") << 70 << true << 0 << -1;
    QTest::newRow("OS/2 sTypoLineGap") << QByteArray("OS/2") << 72 << true << 0 << 0;
    QTest::newRow("OS/2 usWinAscent") << QByteArray("OS/2") << 74 << false << 1 << 0;
    QTest::newRow("OS/2 usWinDescent") << QByteArray("OS/2") << 76 << false << 0 << 1;
}

void DerivedFontTest::lineMetrics() {
    QFETCH(QByteArray, tag);
    QFETCH(int, offset);
    QFETCH(bool, isSigned);
    QFETCH(int, ascents);
    QFETCH(int, descents);
    // 1.727 em, split between ascent and descent as the source splits its line.
    const auto sourceTables = directory(m_collection, u32(m_collection, 12 + 4 * m_source.face));
    const QByteArray sourceHhea = table(m_collection, sourceTables, "hhea");
    const int unitsPerEm = u16(table(m_collection, sourceTables, "head"), 18);
    const int sourceAscent = qint16(u16(sourceHhea, 4));
    const int sourceDescent = -qint16(u16(sourceHhea, 6));
    const auto tables = directory(m_font, 0);
    const QByteArray hhea = table(m_font, tables, "hhea");
    const int ascent = qint16(u16(hhea, 4));
    const int descent = -qint16(u16(hhea, 6));
    QCOMPARE(ascent + descent, qRound(1.727 * unitsPerEm));
    QVERIFY(qAbs(double(ascent) / (ascent + descent) -
                 double(sourceAscent) / (sourceAscent + sourceDescent)) < 1.0 / unitsPerEm);
    const quint16 raw = u16(table(m_font, tables, tag), offset);
    QCOMPARE(isSigned ? int(qint16(raw)) : int(raw), ascents * ascent + descents * descent);
}

void DerivedFontTest::tablesAreWellFormed() {
    const auto tables = directory(m_font, 0);
    const auto sourceTables = directory(m_collection, u32(m_collection, 12 + 4 * m_source.face));
    QCOMPARE(tables.size(), sourceTables.size());
    const int count = int(tables.size());
    int power = 1;
    while (power * 2 <= count)
        power *= 2;
    QCOMPARE(u16(m_font, 6), power * 16);
    QCOMPARE(u16(m_font, 10), count * 16 - power * 16);
    QByteArray previous;
    for (int i = 0; i < count; ++i) {
        const QByteArray tag = m_font.mid(12 + 16 * i, 4);
        QVERIFY2(previous < tag, tag.constData());
        previous = tag;
        const TableRecord t = tables.value(tag);
        QVERIFY2(t.offset % 4 == 0 && t.offset + t.length <= m_font.size(), tag.constData());
        QByteArray data = table(m_font, tables, tag);
        if (tag == "head")
            data.replace(8, 4, QByteArray(4, '\0'));
        QVERIFY2(checksum(data) == t.checksum, tag.constData());
        // The outlines, their metrics and the rest as the source has them.
        if (tag != "head" && tag != "hhea" && tag != "OS/2" && tag != "name")
            QVERIFY2(data == table(m_collection, sourceTables, tag), tag.constData());
    }
    QCOMPARE(checksum(m_font), 0xB1B0AFBA);
    // Copyright and licence stay with the font.
    const QByteArray name = table(m_font, tables, "name");
    QList<int> ids;
    for (int i = 0; i < u16(name, 2); ++i)
        ids.append(u16(name, 6 + 12 * i + 6));
    QVERIFY(ids.contains(0));
    QVERIFY(ids.contains(13));
}

void DerivedFontTest::derivedAgainIsTheSame() {
    // A font of its own, not a collection, and one whose line is already that high.
    QCOMPARE(fonts::derivedFont(m_font, 0, m_gothic), m_font);
}

// A descent given keeps that depth below the baseline, and the ascent takes the rest of the line.
void DerivedFontTest::descentAsGiven() {
    fonts::FontDerivation deep = m_gothic;
    deep.descent = 0.269;
    const QByteArray font = fonts::derivedFont(m_collection, m_source.face, deep);
    QVERIFY(!font.isEmpty());
    const auto tables = directory(font, 0);
    const int unitsPerEm = u16(table(font, tables, "head"), 18);
    const QByteArray hhea = table(font, tables, "hhea");
    const QByteArray os2 = table(font, tables, "OS/2");
    const int descent = qRound(0.269 * unitsPerEm);
    QCOMPARE(-int(qint16(u16(hhea, 6))), descent);
    QCOMPARE(int(qint16(u16(hhea, 4))), qRound(1.727 * unitsPerEm) - descent);
    QCOMPARE(int(u16(os2, 76)), descent);
    // No line is all descent.
    deep.descent = 1.727;
    QVERIFY(fonts::derivedFont(m_collection, m_source.face, deep).isEmpty());
}

void DerivedFontTest::labelsWithoutDescent_data() {
    QTest::addColumn<double>("lineHeight");
    QTest::addColumn<double>("descent");
    // The ascent the font for labels keeps, in em; 0: the source's.
    QTest::addColumn<double>("ascent");
    QTest::newRow("line and descent given") << 1.727 << 0.269 << 1.727 - 0.269;
    QTest::newRow("line given") << 1.727 << 0.0 << -1.0;
    QTest::newRow("the source's line") << 0.0 << 0.0 << 0.0;
}

// A font for list labels: the ascent as the stand-in has it, no depth below the baseline in any
// table a renderer reads.
void DerivedFontTest::labelsWithoutDescent() {
    QFETCH(double, lineHeight);
    QFETCH(double, descent);
    QFETCH(double, ascent);
    fonts::FontDerivation label = m_gothic;
    label.lineHeight = lineHeight;
    label.descent = descent;
    label.withoutDescent = true;
    const QByteArray font = fonts::derivedFont(m_collection, m_source.face, label);
    QVERIFY(!font.isEmpty());
    const auto tables = directory(font, 0);
    const int unitsPerEm = u16(table(font, tables, "head"), 18);
    const QByteArray hhea = table(font, tables, "hhea");
    const QByteArray os2 = table(font, tables, "OS/2");
    int expected = qRound(ascent * unitsPerEm);
    const auto sourceTables = directory(m_collection, u32(m_collection, 12 + 4 * m_source.face));
    const QByteArray sourceHhea = table(m_collection, sourceTables, "hhea");
    if (ascent == 0) {
        expected = qint16(u16(sourceHhea, 4));
    } else if (ascent < 0) {
        // The line split as the source splits its own.
        const int up = qint16(u16(sourceHhea, 4));
        const int down = -qint16(u16(sourceHhea, 6));
        expected = qRound(up * lineHeight * unitsPerEm / (up + down));
    }
    QCOMPARE(int(qint16(u16(hhea, 4))), expected);
    QCOMPARE(int(qint16(u16(os2, 68))), expected);
    QCOMPARE(int(u16(os2, 74)), expected);
    QCOMPARE(int(qint16(u16(hhea, 6))), 0);
    QCOMPARE(int(qint16(u16(os2, 70))), 0);
    QCOMPARE(int(u16(os2, 76)), 0);
    QCOMPARE(int(qint16(u16(hhea, 8))), 0);
}

void DerivedFontTest::noFontGivesNothing_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("face");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("text") << QByteArray("Kein Font, nur Text, der lang genug ist.") << 0;
    QTest::newRow("collection cut short") << m_collection.left(4096) << m_source.face;
    QTest::newRow("face beyond the collection") << m_collection << 99;
    QTest::newRow("second face of a single font") << m_font << 1;
    QTest::newRow("directory cut short") << m_font.left(100) << 0;
}

void DerivedFontTest::noFontGivesNothing() {
    QFETCH(QByteArray, data);
    QFETCH(int, face);
    QVERIFY(fonts::derivedFont(data, face, m_gothic).isEmpty());
}

void DerivedFontTest::hangulAsWideAsGulim_data() {
    QTest::addColumn<uint>("character");
    QTest::addColumn<int>("advance"); // in font units; 0: the source's
    QTest::newRow("first syllable") << uint(0xAC00) << 1000;
    QTest::newRow("a syllable of the text") << uint(0xBB38) << 1000; // 문
    QTest::newRow("another syllable") << uint(0xD55C) << 1000;       // 한
    QTest::newRow("last syllable") << uint(0xD7A3) << 1000;
    QTest::newRow("compatibility letter") << uint(0x3131) << 1000;
    QTest::newRow("space") << uint(0x20) << 500;
    QTest::newRow("Latin letter") << uint('A') << 0;
    QTest::newRow("digit") << uint('4') << 0;
}

void DerivedFontTest::hangulAsWideAsGulim() {
    QFETCH(uint, character);
    QFETCH(int, advance);
    const fonts::InstalledFace source = fonts::installedFace("NanumGothic");
    if (source.file.isEmpty())
        QSKIP("NanumGothic is not installed (Debian's fonts-nanum)");
    QFile file(source.file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    const QByteArray gulim = fonts::derivedFont(original, source.face,
                                                {.family = QStringLiteral("Kolvent Gulim"),
                                                 .lineHeight = 1.15,
                                                 .hangulAdvance = 1.0,
                                                 .spaceAdvance = 0.5});
    QVERIFY(!gulim.isEmpty());
    FT_Library library = nullptr;
    QCOMPARE(FT_Init_FreeType(&library), 0);
    const auto done = qScopeGuard([&] { FT_Done_FreeType(library); });
    // The advance as text shaping reads it (the metrics table) and as the glyph loader does (it
    // follows a composite's USE_MY_METRICS to a component), and the outline's place, in font
    // units.
    auto metrics = [&](const QByteArray& font, int face) {
        FT_Face f = nullptr;
        if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.constData()),
                               FT_Long(font.size()), face, &f) != 0)
            return std::array<long, 3>{-1, -1, -1};
        std::array<long, 3> m{-1, -1, -1};
        FT_Fixed advance = 0;
        const FT_UInt glyph = FT_Get_Char_Index(f, character);
        if (glyph != 0 && FT_Get_Advance(f, glyph, FT_LOAD_NO_SCALE, &advance) == 0 &&
            FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE) == 0)
            m = {long(advance), f->glyph->metrics.horiAdvance, f->glyph->metrics.horiBearingX};
        FT_Done_Face(f);
        return m;
    };
    const auto before = metrics(original, source.face);
    const auto after = metrics(gulim, 0);
    QVERIFY(before[0] > 0);
    const long expected = advance ? long(advance) : before[0];
    QCOMPARE(after[0], expected);
    QCOMPARE(after[1], expected);
    // Only the advance changes: the letter stands where it stood.
    QCOMPARE(after[2], before[2]);
}

// Carlito's four faces as Kolvent Sans: each fontconfig sees in its weight and slant, the same
// font but for its name and its standard and contextual ligatures, which no feature asks for.
void DerivedFontTest::everyFaceWithoutLigatures() {
    const QList<fonts::InstalledFace> faces = fonts::installedFaces("Carlito");
    if (faces.size() < 4)
        QSKIP("Carlito's four faces are not installed (Debian's fonts-crosextra-carlito)");
    QStringList styles;
    for (const fonts::InstalledFace& face : faces) {
        styles << face.style;
        QFile file(face.file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray source = file.readAll();
        const QByteArray font = fonts::derivedFont(source, face.face,
                                                   {.family = QStringLiteral("Kolvent Sans"),
                                                    .style = face.style,
                                                    .standardLigatures = false});
        QVERIFY2(!font.isEmpty(), qPrintable(face.style));
        const QString path = m_dir.filePath(QStringLiteral("KolventSans-%1.ttf").arg(face.style));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(font) == font.size());
        out.close();
        int count = 0;
        FcPattern* derived = FcFreeTypeQuery(
            reinterpret_cast<const FcChar8*>(QFile::encodeName(path).data()), 0, nullptr, &count);
        FcPattern* original =
            FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(QFile::encodeName(face.file).data()),
                            0, nullptr, &count);
        QVERIFY(derived && original);
        QCOMPARE(fcString(derived, FC_FAMILY), QStringLiteral("Kolvent Sans"));
        QCOMPARE(fcString(derived, FC_STYLE), face.style);
        for (const char* object : {FC_WEIGHT, FC_SLANT}) {
            int a = -1, b = -2;
            FcPatternGetInteger(derived, object, 0, &a);
            FcPatternGetInteger(original, object, 0, &b);
            QCOMPARE(a, b);
        }
        FcPatternDestroy(derived);
        FcPatternDestroy(original);
        const auto tables = directory(font, 0);
        const auto sourceTables = directory(source, 0);
        for (auto it = tables.begin(); it != tables.end(); ++it) {
            if (it.key() != "head" && it.key() != "name" && it.key() != "GSUB")
                QVERIFY2(table(font, tables, it.key()) == table(source, sourceTables, it.key()),
                         it.key().constData());
        }
        const auto features = gsubFeatures(table(font, tables, "GSUB"));
        const auto sourceFeatures = gsubFeatures(table(source, sourceTables, "GSUB"));
        QCOMPARE(features.size(), sourceFeatures.size());
        int dropped = 0;
        for (qsizetype k = 0; k < features.size(); ++k) {
            QCOMPARE(features[k].first, sourceFeatures[k].first);
            const bool ligature = features[k].first == "liga" || features[k].first == "clig";
            dropped += ligature && sourceFeatures[k].second > 0;
            QCOMPARE(features[k].second, ligature ? 0 : sourceFeatures[k].second);
        }
        QVERIFY(dropped > 0);
    }
    QCOMPARE(styles, (QStringList{QStringLiteral("Regular"), QStringLiteral("Bold"),
                                  QStringLiteral("Italic"), QStringLiteral("Bold Italic")}));
}

void DerivedFontTest::malgunGothicSetInWhatThereIs_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("setIn");
    const QString source = QStringLiteral("WenQuanYi Zen Hei");
    const QString gothic = QStringLiteral("Kolvent Gothic");
    QTest::newRow("derived") << QStringList{source, gothic} << gothic;
    QTest::newRow("source there, not derived") << QStringList{source} << source;
    // Left to fontconfig, as any font the table does not name.
    QTest::newRow("neither") << QStringList() << QString();
    QTest::newRow("the original itself")
        << QStringList{QStringLiteral("Malgun Gothic"), source, gothic} << QString();
}

void DerivedFontTest::malgunGothicSetInWhatThereIs() {
    QFETCH(QStringList, installed);
    QFETCH(QString, setIn);
    const QString registry = QString::fromUtf8(fonts::fontReplacementRegistry(
        [&](const char* family) { return installed.contains(QString::fromUtf8(family)); }));
    const QRegularExpression pair(
        QStringLiteral("\"ReplaceFont\"[^\n]*?<value>Malgun Gothic</value>[^\n]*?"
                       "\"SubstituteFont\"[^\n]*?<value>([^<]*)</value>"));
    QCOMPARE(pair.match(registry).captured(1), setIn);
}

QTEST_GUILESS_MAIN(DerivedFontTest)
#include "tst_derivedfont.moc"
