#include "fonts/FontTable.h"

// The stand-ins derived on the machine from installed fonts: their lines, advances and ligatures
// as Word's originals have them.
namespace fonts {

namespace {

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
    // Windows' Century has no bold or italic: Word makes them from the regular, at its widths,
    // where C059's own bold sets a heading's line wider and breaks it elsewhere.
    {.family = "Kolvent Century",
     .source = "C059",
     .lineHeight = 1.2026,
     .descent = 0.2168,
     .standardLigatures = false,
     .everyFace = true,
     .regularFaceOnly = true},
    // Georgia's lines are 1.136 em and Consolas' 1.171 em (their ascent and descent for Windows),
    // P052's 1.42 and Anonymous Pro's 1.0: a page of either held a line or two less or more than
    // Word's. A list label in Georgia larger than its text (a bullet of 14 pt over 12 pt) makes
    // each item's first line no deeper in Word, in the office by the label's larger descent.
    {.family = "Kolvent Georgia",
     .source = "P052",
     .lineHeight = 1.1362,
     .descent = 0.2192,
     .standardLigatures = false,
     .everyFace = true,
     .labels = "Kolvent Georgia Label"},
    {.family = "Kolvent Mono",
     .source = "Anonymous Pro",
     .lineHeight = 1.1709,
     .descent = 0.251,
     .everyFace = true},
    {.family = "Kolvent URW Gothic",
     .source = "URW Gothic",
     .standardLigatures = false,
     .everyFace = true},
    {.family = "Kolvent URW Bookman",
     .source = "URW Bookman",
     .standardLigatures = false,
     .everyFace = true},
    {.family = "Kolvent Linden Hill",
     .source = "Linden Hill",
     .standardLigatures = false,
     .everyFace = true},
    // Word sets a line with a Symbol bullet as high as Symbol's ascent (1.005 em) and the
    // deepest descent, OpenSymbol's are the text's: each bulleted item a little lower.
    {.family = "Kolvent Symbol",
     .source = "OpenSymbol",
     .lineHeight = 1.221,
     .descent = 0.216,
     .symbolCodes = true},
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

} // namespace

std::span<const DerivedStandIn> derivedStandIns() {
    return derived;
}

} // namespace fonts
