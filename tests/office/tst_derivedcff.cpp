// Stand-ins derived from fonts with PostScript outlines (URW's C059, as Kolvent C059): their
// outlines carry the font's names once more, and the PDF writers of older offices embed the font
// under those. Read back by FreeType, without the office.

#include "FontTables.h"

#include "fonts/CffTable.h"
#include "fonts/DerivedFont.h"
#include "fonts/FontTable.h"

#include <QFile>
#include <QTest>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TYPE1_TABLES_H

using namespace officetest;

namespace {

// The one name of a CFF table's name index.
QByteArray cffFontName(const QByteArray& cff) {
    const qsizetype index = uchar(cff[2]);
    const int offSize = uchar(cff[index + 2]);
    auto offset = [&](int i) {
        qint64 value = 0;
        for (int k = 0; k < offSize; ++k)
            value = value << 8 | uchar(cff[index + 3 + i * offSize + k]);
        return value;
    };
    const qsizetype data = index + 3 + 2 * offSize - 1;
    return cff.mid(data + offset(0), offset(1) - offset(0));
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A face opened from memory; the data must outlive it.
struct Face {
    FT_Face face = nullptr;
    Face(FT_Library library, const QByteArray& data, int index) {
        if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.constData()),
                               FT_Long(data.size()), index, &face) != 0)
            face = nullptr;
    }
    ~Face() {
        if (face)
            FT_Done_Face(face);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
};

// A glyph as FreeType reads it from the outlines: its name, advance and points.
QByteArray glyph(FT_Face face, int index) {
    if (FT_Load_Glyph(face, FT_UInt(index), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        return "(kein Glyph)";
    char name[64] = {};
    FT_Get_Glyph_Name(face, FT_UInt(index), name, sizeof name);
    QByteArray out = QByteArray(name) + ' ' + QByteArray::number(face->glyph->advance.x);
    const FT_Outline& outline = face->glyph->outline;
    for (int p = 0; p < outline.n_points; ++p)
        out += ' ' + QByteArray::number(outline.points[p].x) + ',' +
               QByteArray::number(outline.points[p].y) + ':' +
               QByteArray::number(outline.tags[p] & 3);
    return out;
}

} // namespace

class DerivedCffTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void namedAsTheStandIn();
    void cidKeyedKeepsItsOwn();
    void unreadableLeftAsItIs_data();
    void unreadableLeftAsItIs();

private:
    FT_Library m_library = nullptr;
};

void DerivedCffTest::initTestCase() {
    QCOMPARE(FT_Init_FreeType(&m_library), 0);
}

void DerivedCffTest::cleanupTestCase() {
    FT_Done_FreeType(m_library);
}

// Every face: the PostScript name the same in both tables, the outlines' own full and family
// names the stand-in's, and every glyph with its name, advance and points as the source's, which
// they would not be with an offset left behind.
void DerivedCffTest::namedAsTheStandIn() {
    const QList<fonts::InstalledFace> faces = fonts::installedFaces("C059");
    if (faces.size() < 4)
        QSKIP("C059's four faces are not installed (Debian's fonts-urw-base35)");
    for (const fonts::InstalledFace& face : faces) {
        const QByteArray source = read(face.file);
        QVERIFY2(directory(source, 0).contains("CFF "), qPrintable(face.file));
        const QByteArray font = fonts::derivedFont(source, face.face,
                                                   {.family = QStringLiteral("Kolvent C059"),
                                                    .style = face.style,
                                                    .standardLigatures = false});
        QVERIFY2(!font.isEmpty(), qPrintable(face.style));
        const QByteArray postScript =
            "KolventC059-" + face.style.toLatin1().replace(' ', QByteArray());
        QCOMPARE(cffFontName(table(font, directory(font, 0), "CFF ")), postScript);

        const Face derived(m_library, font, 0), original(m_library, source, face.face);
        QVERIFY(derived.face && original.face);
        QCOMPARE(QByteArray(FT_Get_Postscript_Name(derived.face)), postScript);
        PS_FontInfoRec info{};
        QCOMPARE(FT_Get_PS_Font_Info(derived.face, &info), 0);
        QCOMPARE(QByteArray(info.family_name), QByteArray("Kolvent C059"));
        QCOMPARE(QByteArray(info.full_name), face.style == QLatin1String("Regular")
                                                 ? QByteArray("Kolvent C059")
                                                 : "Kolvent C059 " + face.style.toLatin1());
        QCOMPARE(derived.face->num_glyphs, original.face->num_glyphs);
        for (int g = 0; g < original.face->num_glyphs; ++g)
            QCOMPARE(glyph(derived.face, g), glyph(original.face, g));
    }
}

// A CID-keyed font's dictionaries hold offsets of their own: its outlines stay as they are.
void DerivedCffTest::cidKeyedKeepsItsOwn() {
    const fonts::InstalledFace face = fonts::installedFace("Noto Serif CJK JP");
    const QByteArray source = read(face.file);
    if (source.isEmpty() || !directory(source, u32(source, 12 + 4 * face.face)).contains("CFF "))
        QSKIP("Noto Serif CJK is not installed (Debian's fonts-noto-cjk)");
    const QByteArray font =
        fonts::derivedFont(source, face.face, {.family = QStringLiteral("Kolvent Mincho")});
    QVERIFY(!font.isEmpty());
    const QByteArray cff = table(font, directory(font, 0), "CFF ");
    QCOMPARE(cff, table(source, directory(source, u32(source, 12 + 4 * face.face)), "CFF "));
    const Face derived(m_library, font, 0);
    QVERIFY(derived.face);
    QCOMPARE(QByteArray(FT_Get_Postscript_Name(derived.face)), QByteArray("KolventMincho-Regular"));
}

void DerivedCffTest::unreadableLeftAsItIs_data() {
    QTest::addColumn<int>("keep");
    // Cut within the header, the name index, the top dictionary and the strings.
    for (const int keep : {0, 3, 6, 20, 40, 120})
        QTest::addRow("%d bytes", keep) << keep;
}

void DerivedCffTest::unreadableLeftAsItIs() {
    QFETCH(int, keep);
    const QList<fonts::InstalledFace> faces = fonts::installedFaces("C059");
    if (faces.isEmpty())
        QSKIP("C059 is not installed (Debian's fonts-urw-base35)");
    const QByteArray source = read(faces.first().file);
    const QByteArray whole = table(source, directory(source, 0), "CFF ");
    fonts::sfnt::Table cff{fonts::sfnt::tag("CFF "), whole.left(keep)};
    QVERIFY(!fonts::sfnt::renameCff(cff, {"KolventC059-Roman", "Kolvent C059", "Kolvent C059"}));
    QCOMPARE(cff.data, whole.left(keep));
    // The whole table as a control: the same call renames it.
    cff.data = whole;
    QVERIFY(fonts::sfnt::renameCff(cff, {"KolventC059-Roman", "Kolvent C059", "Kolvent C059"}));
    QCOMPARE(cffFontName(cff.data), QByteArray("KolventC059-Roman"));
}

QTEST_GUILESS_MAIN(DerivedCffTest)
#include "tst_derivedcff.moc"
