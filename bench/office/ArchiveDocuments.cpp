#include "ArchiveDocuments.h"

#include "OfficeTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>

#include <random>

namespace bench {
namespace {

const QByteArray fonts[] = {"Liberation Serif", "Liberation Sans", "Liberation Mono",
                            "DejaVu Sans",      "DejaVu Serif",    "DejaVu Sans Mono"};
// Their average advance in running text, in ems: a little above what they measure, for the
// bold runs.
constexpr double fontWidths[] = {0.44, 0.48, 0.6, 0.56, 0.57, 0.61};
// A4 less 2.5 cm margins, in points.
constexpr double textWidth = 453.6, textHeight = 700.2;

// A guess at the points a paragraph takes: single-spaced lines are a little over the font's
// size, and breaking lines at spaces leaves the end of each empty.
double paragraphHeight(qsizetype characters, int font, int size) {
    const double perLine = textWidth / fontWidths[font] / size * 2 * 0.85;
    return (int(characters / perLine) + 1) * size / 2 * 1.17 + 6;
}

struct Dice {
    std::mt19937 engine;
    int operator()(int n) { return int(engine() % unsigned(n)); }
    const QString& from(const QStringList& items) { return items[(*this)(int(items.size()))]; }
};

QString word(Dice& dice, bool capital = false) {
    static const QStringList onsets = QStringLiteral("|b|br|d|dr|f|fl|g|gr|h|k|kl|kr|l|m|n|p|pf|"
                                                     "r|s|sch|schw|st|str|t|tr|w|z|zw")
                                          .split(u'|');
    static const QStringList vowels = QStringLiteral("a|e|i|o|u|ä|ö|ü|e|au|ei|ie|eu|a").split(u'|');
    static const QStringList codas = QStringLiteral("||n|r|l|s|t|ch|ck|ng|nd|st|tz|rn").split(u'|');
    QString w;
    for (int syllables = 1 + dice(3) + (dice(4) == 0); syllables > 0; --syllables)
        w.append(dice.from(onsets)).append(dice.from(vowels)).append(dice.from(codas));
    if (capital || dice(3) == 0) // a noun
        w[0] = w[0].toUpper();
    return w;
}

QString sentence(Dice& dice) {
    QString s = word(dice, true);
    for (int words = 3 + dice(12); words > 0; --words)
        s += (dice(9) == 0 ? QStringLiteral(", ") : QStringLiteral(" ")) + word(dice);
    return s + (dice(8) == 0 ? QStringLiteral("? ") : QStringLiteral(". "));
}

QByteArray run(const QString& text, int font, int size, bool bold, bool italic) {
    const QByteArray sz = QByteArray::number(size), name = fonts[font];
    return "<w:r><w:rPr><w:rFonts w:ascii=\"" + name + "\" w:hAnsi=\"" + name + "\" w:cs=\"" +
           name + "\"/>" + (bold ? "<w:b/>" : "") + (italic ? "<w:i/>" : "") + "<w:sz w:val=\"" +
           sz + "\"/><w:szCs w:val=\"" + sz + "\"/></w:rPr><w:t xml:space=\"preserve\">" +
           text.toUtf8() + "</w:t></w:r>";
}

QByteArray paragraph(const QByteArray& runs, bool newPage, const QByteArray& more = {}) {
    return "<w:p><w:pPr>" + QByteArray(newPage ? "<w:pageBreakBefore/>" : "") +
           R"(<w:spacing w:after="120" w:line="240" w:lineRule="auto"/>)" + more + "</w:pPr>" +
           runs + "</w:p>";
}

// A pattern in colours of the index's own, the top row spelling the index out in bits, so that
// no two pictures are alike.
QByteArray picture(int index, Dice& dice, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb paper = dice.engine(), ink = dice.engine();
    const int cell = 3 + dice(10), kind = dice(3);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int on = kind == 0 ? x / cell + y / cell
                                     : (kind == 1 ? (x + y) / cell : (x * x + y * y) / cell / 40);
            line[x] = on % 2 ? ink : paper;
        }
    }
    for (int bit = 0; bit < 32; ++bit)
        image.setPixel(bit, 0, (quint32(index) >> bit) & 1 ? 0xFFFFFFFF : 0xFF000000);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray drawing(int width, int height) {
    const QByteArray extent = "cx=\"" + QByteArray::number(width * 9525) + "\" cy=\"" +
                              QByteArray::number(height * 9525) + "\"/>"; // EMU at 96 dpi
    return R"(<w:r><w:drawing><wp:inline><wp:extent )" + extent +
           R"(<wp:docPr id="1" name="Bild 1"/><a:graphic><a:graphicData uri="http://schemas.)"
           R"(openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id="1" )"
           R"(name="image1.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="r1"/>)"
           R"(<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" )"
           R"(y="0"/><a:ext )" +
           extent + R"(</a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>)" +
           R"(</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
}

// A heading, the picture and text that ends each page well short of its foot, so that a wrong
// guess at the fonts' widths never pushes text onto a page of its own.
QByteArray body(int index, Dice& dice, int width, int height) {
    const int font = index % 6, other = (index / 6 + 1 + index) % 6;
    const int headingSize = 32 + 2 * dice(7);
    QString title = QStringLiteral("Akte %1:").arg(index);
    for (int words = 2 + dice(4); words > 0; --words)
        title += QLatin1Char(' ') + word(dice);
    QByteArray text = paragraph(run(title, (index + 3) % 6, headingSize, true, false), false,
                                R"(<w:outlineLvl w:val="0"/>)") +
                      paragraph(drawing(width, height), false);
    double used = paragraphHeight(title.size(), 5, headingSize) + height * 0.75 + 6;
    const QByteArray justify = index % 2 ? R"(<w:jc w:val="both"/>)" : "";
    for (int page = 0; page < 1 + index % 3; ++page, used = 0) {
        const double fill = textHeight * (0.55 + dice(30) / 100.0);
        for (bool first = true; used < fill; first = false) {
            const int size = 18 + 2 * dice(8);
            QByteArray runs;
            qsizetype characters = 0;
            for (int sentences = 1 + dice(6); sentences > 0; --sentences) {
                const QString s = sentence(dice);
                if (used + paragraphHeight(characters + s.size(), font, size) > textHeight * 0.9)
                    break;
                characters += s.size();
                runs += run(s, dice(10) == 0 ? other : font, size, dice(6) == 0, dice(7) == 0);
            }
            if (runs.isEmpty())
                break;
            used += paragraphHeight(characters, font, size);
            text += paragraph(runs, page > 0 && first, justify);
        }
    }
    return text;
}

} // namespace

QByteArray archiveDocument(int index) {
    Dice dice{std::mt19937(std::uint32_t(index))};
    const int width = 64 + dice(97), height = width * 3 / 4;
    const QByteArray png = picture(index, dice, width, height);
    const QByteArray text = body(index, dice, width, height);
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
    const QByteArray ns = "http://schemas.openxmlformats.org/";
    const auto relationship = [&](const QByteArray& kind, const QByteArray& target) -> QByteArray {
        return xml + "<Relationships xmlns=\"" + ns + "package/2006/relationships\">" +
               "<Relationship Id=\"r1\" Type=\"" + ns + "officeDocument/2006/relationships/" +
               kind + "\" Target=\"" + target + "\"/></Relationships>";
    };
    return officetest::storedZip({
        {"[Content_Types].xml",
         xml + "<Types xmlns=\"" + ns + "package/2006/content-types\">" +
             R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.)"
             R"(relationships+xml"/><Default Extension="png" ContentType="image/png"/><Override )"
             R"(PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-)"
             R"(officedocument.wordprocessingml.document.main+xml"/><Override )"
             R"(PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-)"
             R"(officedocument.wordprocessingml.settings+xml"/></Types>)"},
        {"_rels/.rels", relationship("officeDocument", "word/document.xml")},
        {"word/document.xml",
         xml + "<w:document xmlns:w=\"" + ns + "wordprocessingml/2006/main\" xmlns:r=\"" + ns +
             "officeDocument/2006/relationships\" xmlns:wp=\"" + ns +
             "drawingml/2006/wordprocessingDrawing\" xmlns:a=\"" + ns +
             "drawingml/2006/main\" xmlns:pic=\"" + ns + "drawingml/2006/picture\"><w:body>" +
             text +
             R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1417" )"
             R"(w:bottom="1417" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/>)"
             R"(</w:sectPr></w:body></w:document>)"},
        {"word/_rels/document.xml.rels",
         xml + "<Relationships xmlns=\"" + ns + "package/2006/relationships\">" +
             "<Relationship Id=\"r1\" Type=\"" + ns +
             "officeDocument/2006/relationships/image\" Target=\"media/image1.png\"/>" +
             "<Relationship Id=\"r2\" Type=\"" + ns +
             "officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>" +
             "</Relationships>"},
        // Word writes its settings into every document, and the loader reads them beside the
        // load: a benchmark without them would spare it a part's parse and questions.
        {"word/settings.xml",
         xml + "<w:settings xmlns:w=\"" + ns + "wordprocessingml/2006/main\">" +
             R"(<w:zoom w:percent="100"/><w:defaultTabStop w:val="708"/>)"
             R"(<w:hyphenationZone w:val="425"/><w:characterSpacingControl w:val="doNotCompress"/>)"
             R"(<w:compat><w:compatSetting w:name="compatibilityMode" )"
             R"(w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat>)"
             "</w:settings>"},
        {"word/media/image1.png", png},
    });
}

} // namespace bench
