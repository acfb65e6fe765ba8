#include "PdfLayout.h"

#include <QProcess>
#include <QRegularExpression>

#include <QXmlStreamReader>
#include <algorithm>

namespace officetest {

namespace {

QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

double attribute(const QXmlStreamReader& xml, const char* name) {
    return xml.attributes().value(QLatin1String(name)).toDouble();
}

} // namespace

QString PdfLine::key() const {
    QString text;
    for (const PdfWord& w : words)
        text += w.text;
    // Word's PDFs give its Wingdings square bullet (U+F0A7) the code of its place in the font,
    // "§", as a word of its own before the item's text.
    if (words.size() > 1 && words.first().text == QStringLiteral("§"))
        text.remove(0, 1);
    text = text.normalized(QString::NormalizationForm_KC);
    QString key;
    for (const QChar c : text) {
        // A list's bullet is no word: symbol fonts' private code points and the usual bullets
        // come out differently by font, the same mark on the page.
        const bool bullet = (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF) ||
                            QStringLiteral("•◦▪■●○").contains(c);
        if (!bullet && !c.isSpace() && c != QChar(0x00AD))
            key += c;
    }
    // A tab's leader is spacing too: how many dots fill it up to the page number follows the
    // dot's width to a fraction of a point, the same entry on the page.
    static const QRegularExpression leader(QStringLiteral("([._·-])\\1{3,}"));
    return key.replace(leader, QStringLiteral("\\1\\1\\1"));
}

QList<PdfPage> pdfPages(const QString& path) {
    const QByteArray out = run(QStringLiteral("pdftotext"),
                               {QStringLiteral("-bbox-layout"), path, QStringLiteral("-")});
    QList<PdfPage> pages;
    QXmlStreamReader xml(out);
    PdfLine line;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("page")) {
                pages.append(PdfPage());
            } else if (xml.name() == QLatin1String("line")) {
                line = {};
            } else if (xml.name() == QLatin1String("word")) {
                PdfWord w;
                w.xMin = attribute(xml, "xMin");
                w.xMax = attribute(xml, "xMax");
                w.yMin = attribute(xml, "yMin");
                w.yMax = attribute(xml, "yMax");
                w.text = xml.readElementText();
                line.words.append(w);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == QLatin1String("line") && !pages.isEmpty() && !line.key().isEmpty())
                pages.last().append(line);
            break;
        default:
            break;
        }
    }
    return pages;
}

PdfLine firstLine(const QString& path) {
    const auto pages = pdfPages(path);
    return pages.isEmpty() || pages.first().isEmpty() ? PdfLine() : pages.first().first();
}

double linePitch(const QString& path) {
    const auto pages = pdfPages(path);
    if (pages.isEmpty() || pages.first().size() < 3)
        return 0;
    const PdfPage& page = pages.first();
    return (page.last().words.first().yMin - page.first().words.first().yMin) / (page.size() - 1);
}

QStringList pdfFonts(const QString& path) {
    const QStringList rows =
        QString::fromUtf8(run(QStringLiteral("pdffonts"), {path})).split(QLatin1Char('\n'));
    QStringList fonts;
    // Two header lines, then one font a line: its name first, and from the end generation,
    // object, Unicode map, subset and embedded.
    for (qsizetype i = 2; i < rows.size(); ++i) {
        const QStringList columns = rows[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (columns.size() < 6 || columns[columns.size() - 5] != QLatin1String("yes"))
            continue;
        QString name = columns.first();
        if (name.size() > 7 && name[6] == QLatin1Char('+'))
            name = name.mid(7);
        if (!fonts.contains(name))
            fonts.append(name);
    }
    return fonts;
}

QHash<QByteArray, int> pdfTextFonts(const QString& path) {
    // pdftohtml passes a name's bytes through as they stand, so its XML is read as bytes.
    const QByteArray out =
        run(QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-i"),
                                          QStringLiteral("-q"), QStringLiteral("-stdout"), path});
    static const QRegularExpression fontEntry(
        QStringLiteral("<fontspec id=\"(\\d+)\"[^>]* family=\"([^\"]*)\""));
    static const QRegularExpression text(
        QStringLiteral("<text [^>]*font=\"(\\d+)\"[^>]*>(.*?)</text>"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>|\\s"));
    // Latin-1 keeps every byte as one character, and back.
    const QString xml = QString::fromLatin1(out);
    QHash<QString, QByteArray> families;
    for (auto it = fontEntry.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        QByteArray name = m.captured(2).toLatin1();
        if (name.size() > 7 && name[6] == '+')
            name = name.mid(7);
        families.insert(m.captured(1), name);
    }
    QHash<QByteArray, int> fonts;
    for (auto it = text.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const int drawn = int(QString(m.captured(2)).remove(tags).size());
        if (drawn > 0)
            fonts[families.value(m.captured(1))] += drawn;
    }
    return fonts;
}

QHash<QString, QString> pdfInfo(const QString& path) {
    QHash<QString, QString> info;
    const QStringList rows =
        QString::fromUtf8(run(QStringLiteral("pdfinfo"), {path})).split(QLatin1Char('\n'));
    for (const QString& row : rows) {
        const qsizetype colon = row.indexOf(QLatin1Char(':'));
        if (colon > 0)
            info.insert(row.left(colon), row.mid(colon + 1).trimmed());
    }
    return info;
}

QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Whether the first page of a PDF shows anything but white.
bool pdfHasInk(const QString& path) {
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("30"),
                  QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                  QStringLiteral("1"), path});
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        return false;
    // A binary PGM: "P5 <w> <h> 255\n" and one byte per pixel.
    const QByteArray image = render.readAllStandardOutput();
    const QList<QByteArray> header = image.left(64).simplified().split(' ');
    if (header.size() < 4 || header[0] != "P5")
        return false;
    const qsizetype pixels = header[1].toLongLong() * header[2].toLongLong();
    const QByteArray data = image.right(pixels);
    // Hairline strokes (a Mincho face at this resolution) come out light grey, not black.
    return std::any_of(data.begin(), data.end(), [](char c) { return uchar(c) < 192; });
}

} // namespace officetest
