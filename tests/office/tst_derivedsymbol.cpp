// Symbol's stand-in, derived from the office's own OpenSymbol: Word writes Symbol's characters by
// the font's own codes (U+F0B7 for its bullet), which OpenSymbol does not have. Read back by
// FreeType, as the office reads it, without the office.

#include "fonts/DerivedFont.h"
#include "fonts/FontTable.h"

#include <QFile>
#include <QTest>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

class DerivedSymbolTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void symbolCodesDrawTheirCharacters_data();
    void symbolCodesDrawTheirCharacters();
    void everyCharacterKeepsItsGlyph();
    void linesAsSymbols();
    void cleanupTestCase();

private:
    QByteArray m_source;
    QByteArray m_derived;
    FT_Library m_library = nullptr;
    FT_Face m_sourceFace = nullptr;
    FT_Face m_derivedFace = nullptr;
};

void DerivedSymbolTest::initTestCase() {
    const fonts::InstalledFace face = fonts::installedFace("OpenSymbol");
    if (face.file.isEmpty())
        QSKIP("the office's OpenSymbol is not installed");
    QFile file(face.file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_source = file.readAll();
    m_derived = fonts::derivedFont(m_source, face.face,
                                   {.family = QStringLiteral("Kolvent Symbol"),
                                    .lineHeight = 1.221,
                                    .descent = 0.216,
                                    .symbolCodes = true});
    QVERIFY(!m_derived.isEmpty());
    QCOMPARE(FT_Init_FreeType(&m_library), 0);
    QCOMPARE(FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte*>(m_source.constData()),
                                m_source.size(), face.face, &m_sourceFace),
             0);
    QCOMPARE(FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte*>(m_derived.constData()),
                                m_derived.size(), 0, &m_derivedFace),
             0);
    QCOMPARE(QByteArray(m_derivedFace->family_name), QByteArray("Kolvent Symbol"));
}

void DerivedSymbolTest::cleanupTestCase() {
    if (m_derivedFace)
        FT_Done_Face(m_derivedFace);
    if (m_sourceFace)
        FT_Done_Face(m_sourceFace);
    if (m_library)
        FT_Done_FreeType(m_library);
}

void DerivedSymbolTest::symbolCodesDrawTheirCharacters_data() {
    QTest::addColumn<uint>("code");
    QTest::addColumn<uint>("character");
    // The bullet as the office draws Symbol's, Greek where Symbol has the Latin letters, signs.
    QTest::newRow("bullet") << 0xF0B7u << 0xE12Cu;
    QTest::newRow("alpha") << 0xF061u << 0x03B1u;
    QTest::newRow("Delta") << 0xF044u << 0x0394u;
    QTest::newRow("root") << 0xF0D6u << 0x221Au;
    QTest::newRow("not equal") << 0xF0B9u << 0x2260u;
    QTest::newRow("arrow") << 0xF0AEu << 0x2192u;
}

void DerivedSymbolTest::symbolCodesDrawTheirCharacters() {
    QFETCH(uint, code);
    QFETCH(uint, character);
    const FT_UInt glyph = FT_Get_Char_Index(m_sourceFace, character);
    QVERIFY(glyph != 0);
    // The control: OpenSymbol itself has nothing at the code.
    QCOMPARE(FT_Get_Char_Index(m_sourceFace, code), FT_UInt(0));
    QCOMPARE(FT_Get_Char_Index(m_derivedFace, code), glyph);
}

void DerivedSymbolTest::everyCharacterKeepsItsGlyph() {
    int characters = 0;
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(m_sourceFace, &glyph); glyph != 0;
         c = FT_Get_Next_Char(m_sourceFace, c, &glyph)) {
        if (c > 0xFFFF)
            continue;
        ++characters;
        QCOMPARE(FT_Get_Char_Index(m_derivedFace, c), glyph);
    }
    QVERIFY(characters > 500);
}

// Word sets a line with Symbol on it as high as Symbol's ascent and descent: 1.005 and 0.216 em.
void DerivedSymbolTest::linesAsSymbols() {
    const auto* hhea =
        static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(m_derivedFace, FT_SFNT_HHEA));
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_derivedFace, FT_SFNT_OS2));
    QVERIFY(hhea && os2);
    const double em = m_derivedFace->units_per_EM;
    QCOMPARE(qRound(hhea->Ascender / em * 1000), 1005);
    QCOMPARE(qRound(-hhea->Descender / em * 1000), 216);
    QCOMPARE(hhea->Line_Gap, 0);
    QCOMPARE(qRound(os2->usWinAscent / em * 1000), 1005);
    QCOMPARE(qRound(os2->usWinDescent / em * 1000), 216);
}

QTEST_GUILESS_MAIN(DerivedSymbolTest)
#include "tst_derivedsymbol.moc"
