#include "office/process/FontTable.h"

#include <fontconfig/fontconfig.h>

#include <iterator>

namespace office {

namespace {

// Twins first (the same advance widths by design), then the stand-ins whose widths were measured
// closest to the original's; README's table gives the figures behind each. Symbol and Wingdings
// are missing on purpose: the office recodes their characters into its own OpenSymbol, and any
// other font loses the bullets.
constexpr FontStandIn table[] = {
    {"Calibri", "Carlito"},
    {"Cambria", "Caladea", true},
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    // No widths of it are published; the regular weight of the same design.
    {"Calibri Light", "Carlito"},
    {"Aptos", "FreeSans"},
    {"Aptos Display", "Roboto Condensed"},
    {"Georgia", "P052"},
    {"Verdana", "DejaVu Sans"},
    {"Tahoma", "Noto Sans Display"},
    {"Segoe UI", "Noto Sans Display"},
    {"Consolas", "Anonymous Pro"},
    {"Century Gothic", "URW Gothic"},
    {"Trebuchet MS", "Clear Sans"},
    {"Malgun Gothic", "WenQuanYi Zen Hei"},
    {"MS Mincho", "IPAMincho"},
    {"SimSun", "AR PL SungtiL GB"},
};

QByteArray escaped(const char* text) {
    return QByteArray(text).replace('&', "&amp;").replace('<', "&lt;").replace('"', "&quot;");
}

} // namespace

std::span<const FontStandIn> fontStandIns() {
    return table;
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
        // Without its stand-in a missing font is left to fontconfig, as any font the table
        // does not name.
        if (installed(table[i].original) || !(table[i].bundled || installed(table[i].standIn)))
            continue;
        items +=
            R"(<item oor:path="/org.openoffice.Office.Common/Font/Substitution/FontPairs"><node oor:name="_)" +
            QByteArray::number(pair++) + R"(" oor:op="replace">)";
        items += R"(<prop oor:name="ReplaceFont" oor:op="fuse"><value>)" +
                 escaped(table[i].original) + "</value></prop>";
        items += R"(<prop oor:name="SubstituteFont" oor:op="fuse"><value>)" +
                 escaped(table[i].standIn) + "</value></prop>";
        // Only a pair marked "always" comes before fontconfig's own choice for a missing font;
        // the original is missing anyway.
        items += R"(<prop oor:name="Always" oor:op="fuse"><value>true</value></prop>)";
        items += R"(<prop oor:name="OnScreenOnly" oor:op="fuse"><value>false</value></prop>)";
        items += "</node></item>\n";
    }
    return items;
}

} // namespace office
