#include "fonts/FontTable.h"

#include <QFile>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <iterator>

namespace fonts {

namespace {

// Twins first (the same advance widths by design), then the stand-ins whose widths were measured
// closest to the original's; README's table gives the figures behind each. Those derived on this
// machine name the font they are made from last (below). Symbol and Wingdings are missing on
// purpose: the office recodes their characters into its own OpenSymbol, and any other font loses
// the bullets.
constexpr FontStandIn table[] = {
    {"Calibri", "Kolvent Sans", false, "Carlito"},
    {"Cambria", "Caladea", true},
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    // Carlito's outlines with the advance widths Word's own PDFs embed for it.
    {"Calibri Light", "Kolvent Light", true},
    {"Aptos", "Kolvent FreeSans", false, "FreeSans"},
    {"Aptos Display", "Roboto Condensed"},
    {"Georgia", "Kolvent P052", false, "P052"},
    {"Verdana", "DejaVu Sans"},
    {"Tahoma", "Noto Sans Display"},
    {"Segoe UI", "Noto Sans Display"},
    {"Consolas", "Anonymous Pro"},
    {"Century Gothic", "Kolvent URW Gothic", false, "URW Gothic"},
    {"Trebuchet MS", "Clear Sans"},
    {"Century", "Kolvent C059", false, "C059"},
    {"Century Schoolbook", "Kolvent C059", false, "C059"},
    {"Sylfaen", "Liberation Serif"},
    {"Segoe UI Symbol", "FreeSerif"},
    // By design, without widths to measure: the same metrics (Palatino's, Bookman's), or the
    // vertical metrics that all of that Office collection shares (Calibri's, Cambria's).
    {"Palatino Linotype", "Kolvent P052", false, "P052"},
    {"Book Antiqua", "Kolvent P052", false, "P052"},
    {"Bookman Old Style", "Kolvent URW Bookman", false, "URW Bookman"},
    {"Candara", "Kolvent Sans", false, "Carlito"},
    {"Corbel", "Kolvent Sans", false, "Carlito"},
    {"Constantia", "Caladea", true},
    {"Comic Sans MS", "Comic Neue"},
    // Documents written in East Asia name their fonts in the document's language, so each goes
    // by every name it has. IPA's fonts have the widths of Japan's standard fonts by design.
    // Derived from IPA's fonts with the lines Word gives the originals (below).
    {"MS Mincho", "Kolvent Mincho", false, "IPAMincho"},
    {"ＭＳ 明朝", "Kolvent Mincho", false, "IPAMincho"},
    {"MS PMincho", "Kolvent PMincho", false, "IPAPMincho"},
    {"ＭＳ Ｐ明朝", "Kolvent PMincho", false, "IPAPMincho"},
    {"MS Gothic", "Kolvent Kaku Gothic", false, "IPAGothic"},
    {"ＭＳ ゴシック", "Kolvent Kaku Gothic", false, "IPAGothic"},
    {"MS PGothic", "Kolvent PGothic", false, "IPAPGothic"},
    {"ＭＳ Ｐゴシック", "Kolvent PGothic", false, "IPAPGothic"},
    {"MS UI Gothic", "Kolvent PGothic", false, "IPAPGothic"},
    {"Yu Mincho", "Noto Serif CJK JP"},
    {"游明朝", "Noto Serif CJK JP"},
    {"Yu Gothic", "Noto Sans CJK JP"},
    {"游ゴシック", "Noto Sans CJK JP"},
    {"Yu Gothic UI", "Noto Sans CJK JP"},
    {"Meiryo", "Noto Sans CJK JP"},
    {"メイリオ", "Noto Sans CJK JP"},
    {"Meiryo UI", "Noto Sans CJK JP"},
    // Derived from WenQuanYi Zen Hei (below); the font itself where that cannot be made.
    {"Malgun Gothic", "Kolvent Gothic", false, "WenQuanYi Zen Hei"},
    {"맑은 고딕", "Kolvent Gothic", false, "WenQuanYi Zen Hei"},
    // Derived from NanumGothic (below), the Hangul as wide as Word sets it.
    {"Gulim", "Kolvent Gulim", false, "NanumGothic"},
    {"굴림", "Kolvent Gulim", false, "NanumGothic"},
    {"GulimChe", "NanumGothicCoding"},
    {"굴림체", "NanumGothicCoding"},
    {"Dotum", "Kolvent Gulim", false, "NanumGothic"},
    {"돋움", "Kolvent Gulim", false, "NanumGothic"},
    {"Batang", "UnBatang"},
    {"바탕", "UnBatang"},
    {"Gungsuh", "UnGungseo"},
    {"궁서", "UnGungseo"},
    {"PMingLiU", "Kolvent Ming", false, "AR PL UMing TW"},
    {"新細明體", "Kolvent Ming", false, "AR PL UMing TW"},
    {"MingLiU", "Kolvent Ming Fixed", false, "AR PL UMing TW MBE"},
    {"細明體", "Kolvent Ming Fixed", false, "AR PL UMing TW MBE"},
    {"Microsoft JhengHei", "Noto Sans CJK TC"},
    {"微軟正黑體", "Noto Sans CJK TC"},
    {"SimSun", "Kolvent Song", false, "AR PL SungtiL GB"},
    {"宋体", "Kolvent Song", false, "AR PL SungtiL GB"},
    {"NSimSun", "Kolvent Song", false, "AR PL SungtiL GB"},
    {"新宋体", "Kolvent Song", false, "AR PL SungtiL GB"},
    {"SimHei", "WenQuanYi Zen Hei"},
    {"黑体", "WenQuanYi Zen Hei"},
    {"Microsoft YaHei", "Noto Sans CJK SC"},
    {"微软雅黑", "Noto Sans CJK SC"},
};

// Word gives Malgun Gothic 19.0 pt lines at 11 pt (1.727 em); the fonts installed are 1.0 to
// 1.45 em high, and Korean pages would run a quarter shorter than in Word.
// Gulim and Dotum set every Hangul letter 1 em wide and the space half an em, NanumGothic 0.94 and
// 0.28 em: its Korean lines would hold a word or two more than Word's. Its lines keep their
// height.
// Word sets a line of MS Mincho or MS Gothic 1.3 em high, IPA's fonts 1.0 em, and Japanese pages
// would hold a quarter more lines than Word's; so too SimSun and PMingLiU against AR PL's fonts
// (1.0 and 1.05 em). A line that mixes them with Latin text stays 1.3 em in Word, where the
// office adds the tallest ascent to the deepest descent: so the descent is as deep as Calibri's,
// the Latin font of most such documents.
// Word sets no ligatures where a document does not ask for them; Carlito's "tt", "ti", "ft" and
// "ff", the "ff", "fi" and "fl" of FreeSans and URW's fonts, and URW's "Nr." as "№" would set a
// line up to a few points narrower, and words fit on it that Word breaks to the next.
constexpr DerivedStandIn derived[] = {
    {.family = "Kolvent Sans", .source = "Carlito", .standardLigatures = false, .everyFace = true},
    {.family = "Kolvent FreeSans",
     .source = "FreeSans",
     .standardLigatures = false,
     .everyFace = true},
    {.family = "Kolvent P052", .source = "P052", .standardLigatures = false, .everyFace = true},
    {.family = "Kolvent C059", .source = "C059", .standardLigatures = false, .everyFace = true},
    {.family = "Kolvent URW Gothic",
     .source = "URW Gothic",
     .standardLigatures = false,
     .everyFace = true},
    {.family = "Kolvent URW Bookman",
     .source = "URW Bookman",
     .standardLigatures = false,
     .everyFace = true},
    {.family = "Kolvent Gothic", .source = "WenQuanYi Zen Hei", .lineHeight = 1.727},
    {.family = "Kolvent Gulim",
     .source = "NanumGothic",
     .lineHeight = 1.15,
     .hangulAdvance = 1.0,
     .spaceAdvance = 0.5},
    {.family = "Kolvent Mincho", .source = "IPAMincho", .lineHeight = 1.3, .descent = 0.269},
    {.family = "Kolvent PMincho", .source = "IPAPMincho", .lineHeight = 1.3, .descent = 0.269},
    {.family = "Kolvent Kaku Gothic", .source = "IPAGothic", .lineHeight = 1.3, .descent = 0.269},
    {.family = "Kolvent PGothic", .source = "IPAPGothic", .lineHeight = 1.3, .descent = 0.269},
    {.family = "Kolvent Song", .source = "AR PL SungtiL GB", .lineHeight = 1.3, .descent = 0.269},
    {.family = "Kolvent Ming", .source = "AR PL UMing TW", .lineHeight = 1.3, .descent = 0.269},
    {.family = "Kolvent Ming Fixed",
     .source = "AR PL UMing TW MBE",
     .lineHeight = 1.3,
     .descent = 0.269},
};

QByteArray escaped(const char* text) {
    return QByteArray(text).replace('&', "&amp;").replace('<', "&lt;").replace('"', "&quot;");
}

} // namespace

std::span<const FontStandIn> fontStandIns() {
    return table;
}

std::span<const DerivedStandIn> derivedStandIns() {
    return derived;
}

InstalledFace installedFace(const char* family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    InstalledFace found;
    for (int i = 0; fonts && i < fonts->nfont && found.file.isEmpty(); ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        // An index beyond 16 bits names an instance of a variable font, not a face of its own.
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index) == FcResultMatch &&
            index >= 0 && index <= 0xffff)
            found = {QFile::decodeName(reinterpret_cast<const char*>(file)), index, {}};
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

QList<InstalledFace> installedFaces(const char* family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_STYLE, FC_WEIGHT, FC_SLANT,
                                            FC_WIDTH, FC_FONTFORMAT, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    // Regular and bold, upright and italic: for each the face whose weight comes closest.
    InstalledFace chosen[4];
    int distance[4] = {1000, 1000, 1000, 1000};
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* file = nullptr;
        FcChar8* style = nullptr;
        FcChar8* format = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        FcPatternGetInteger(font, FC_WIDTH, 0, &width);
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch ||
            FcPatternGetString(font, FC_STYLE, 0, &style) != FcResultMatch || index < 0 ||
            index > 0xffff || width != FC_WIDTH_NORMAL)
            continue;
        // Only fonts with tables to derive from: the Type 1 copies that some families also
        // install are none.
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            (qstrcmp(reinterpret_cast<const char*>(format), "TrueType") != 0 &&
             qstrcmp(reinterpret_cast<const char*>(format), "CFF") != 0))
            continue;
        const bool bold = weight >= FC_WEIGHT_DEMIBOLD;
        const int slot = (bold ? 1 : 0) + (slant != FC_SLANT_ROMAN ? 2 : 0);
        const int off = std::abs(weight - (bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR));
        if (off < distance[slot]) {
            distance[slot] = off;
            chosen[slot] = {QFile::decodeName(reinterpret_cast<const char*>(file)), index,
                            QString::fromUtf8(reinterpret_cast<const char*>(style))};
        }
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    QList<InstalledFace> faces;
    for (const InstalledFace& face : chosen) {
        if (!face.file.isEmpty())
            faces.append(face);
    }
    return faces;
}

bool fontFamilyInstalled(const char* family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

QByteArray fontReplacementRegistry(const std::function<bool(const char*)>& installed) {
    QByteArray items =
        R"(<item oor:path="/org.openoffice.Office.Common/Font/Substitution"><prop oor:name="Replacement" oor:op="fuse"><value>true</value></prop></item>
)";
    int pair = 0;
    for (std::size_t i = 0; i < std::size(table); ++i) {
        if (installed(table[i].original))
            continue;
        const char* standIn = table[i].standIn;
        if (!table[i].bundled && !installed(standIn))
            standIn =
                table[i].otherwise && installed(table[i].otherwise) ? table[i].otherwise : nullptr;
        // Without its stand-in a missing font is left to fontconfig, as any font the table
        // does not name.
        if (!standIn)
            continue;
        items +=
            R"(<item oor:path="/org.openoffice.Office.Common/Font/Substitution/FontPairs"><node oor:name="_)" +
            QByteArray::number(pair++) + R"(" oor:op="replace">)";
        items += R"(<prop oor:name="ReplaceFont" oor:op="fuse"><value>)" +
                 escaped(table[i].original) + "</value></prop>";
        items += R"(<prop oor:name="SubstituteFont" oor:op="fuse"><value>)" + escaped(standIn) +
                 "</value></prop>";
        // Only a pair marked "always" comes before fontconfig's own choice for a missing font;
        // the original is missing anyway.
        items += R"(<prop oor:name="Always" oor:op="fuse"><value>true</value></prop>)";
        items += R"(<prop oor:name="OnScreenOnly" oor:op="fuse"><value>false</value></prop>)";
        items += "</node></item>\n";
    }
    return items;
}

} // namespace fonts
