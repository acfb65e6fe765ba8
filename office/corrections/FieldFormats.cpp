#include "office/corrections/FieldFormats.h"

#include "office/corrections/Enumeration.h"
#include "office/corrections/PackagePart.h"
#include "office/corrections/Unmodified.h"
#include "office/corrections/Unrecorded.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/packages/zip/ZipFileAccess.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <map>
#include <optional>
#include <vector>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// What a field shows, as the header or footer parts name it and the office's fields are.
enum class Kind { pageNumber, pageCount };

std::optional<Kind> kindOf(const OUString& instruction) {
    const OUString name = instruction.trim().getToken(0, ' ').toAsciiUpperCase();
    if (name == "PAGE")
        return Kind::pageNumber;
    if (name == "NUMPAGES")
        return Kind::pageCount;
    return std::nullopt;
}

std::optional<Kind> kindOf(const Ref<css::lang::XServiceInfo>& field) {
    if (!field.is())
        return std::nullopt;
    if (field->supportsService("com.sun.star.text.textfield.PageNumber"))
        return Kind::pageNumber;
    if (field->supportsService("com.sun.star.text.textfield.PageCount"))
        return Kind::pageCount;
    return std::nullopt;
}

// Where a field stands: a header's fields and a footer's are formatted apart.
struct Place {
    bool footer;
    Kind kind;
    bool operator<(const Place& o) const {
        return footer != o.footer ? footer < o.footer : kind < o.kind;
    }
};

// A field as the office set it: in its paragraph's style, with no formatting of its own.
struct Unformatted {
    Place place;
    Ref<css::beans::XPropertySet> portion;
};

// The first portion of each paragraph in text (and in its tables' cells) where it is such a
// field.
void collect(const Ref<css::text::XText>& text, bool footer, std::vector<Unformatted>& into) {
    const Ref<css::container::XEnumerationAccess> paragraphs(text, css::uno::UNO_QUERY);
    if (!paragraphs.is())
        return;
    const auto each = paragraphs->createEnumeration();
    while (const auto element = nextElement(each)) {
        if (const Ref<css::text::XTextTable> table{*element, css::uno::UNO_QUERY}; table.is()) {
            for (const OUString& name : table->getCellNames())
                collect(Ref<css::text::XText>(table->getCellByName(name), css::uno::UNO_QUERY),
                        footer, into);
            continue;
        }
        const Ref<css::container::XEnumerationAccess> portions(*element, css::uno::UNO_QUERY);
        if (!portions.is())
            continue;
        const auto parts = portions->createEnumeration();
        while (const auto next = nextElement(parts)) {
            const Ref<css::beans::XPropertySet> portion(*next, css::uno::UNO_QUERY_THROW);
            OUString type;
            portion->getPropertyValue("TextPortionType") >>= type;
            if (type == "Bookmark")
                continue;
            const Ref<css::beans::XPropertyState> state(portion, css::uno::UNO_QUERY_THROW);
            if (type == "TextField" &&
                state->getPropertyState("CharHeight") == css::beans::PropertyState_DEFAULT_VALUE) {
                const auto kind = kindOf(Ref<css::lang::XServiceInfo>(
                    portion->getPropertyValue("TextField"), css::uno::UNO_QUERY));
                if (kind)
                    into.push_back({{footer, *kind}, portion});
            }
            break;
        }
    }
}

// Every such field in the headers and footers of the page styles in use.
std::vector<Unformatted> unformattedFields(const Ref<css::lang::XComponent>& document) {
    std::vector<Unformatted> fields;
    const Ref<css::style::XStyleFamiliesSupplier> families(document, css::uno::UNO_QUERY_THROW);
    const Ref<css::container::XNameAccess> styles(
        families->getStyleFamilies()->getByName("PageStyles"), css::uno::UNO_QUERY_THROW);
    static const char* const texts[][2] = {
        {"HeaderIsOn", "HeaderText"},      {"HeaderIsOn", "HeaderTextLeft"},
        {"HeaderIsOn", "HeaderTextFirst"}, {"FooterIsOn", "FooterText"},
        {"FooterIsOn", "FooterTextLeft"},  {"FooterIsOn", "FooterTextFirst"}};
    for (const OUString& name : styles->getElementNames()) {
        const Ref<css::style::XStyle> style(styles->getByName(name), css::uno::UNO_QUERY);
        if (!style.is() || !style->isInUse())
            continue;
        const Ref<css::beans::XPropertySet> page(style, css::uno::UNO_QUERY_THROW);
        bool on[2] = {false, false};
        page->getPropertyValue("HeaderIsOn") >>= on[0];
        page->getPropertyValue("FooterIsOn") >>= on[1];
        for (const auto& [switched, property] : texts) {
            const bool footer = switched[0] == 'F';
            if (!on[footer])
                continue;
            try {
                collect(Ref<css::text::XText>(
                            page->getPropertyValue(OUString::createFromAscii(property)),
                            css::uno::UNO_QUERY),
                        footer, fields);
            } catch (const css::beans::UnknownPropertyException&) {
                // An office without first pages' own headers.
            }
        }
    }
    return fields;
}

// A run's formatting as Word writes it, in what the office can set of it.
struct RunFormat {
    OUString signature;
    std::vector<std::pair<OUString, css::uno::Any>> properties;
};

// The formatting Word gives the field's result as it updates it, read in one question: size,
// bold, italic, colour, underline and font. That of its saved result where the instruction
// keeps it (\* MERGEFORMAT) and there is one, else that of its instruction's first run.
RunFormat runFormat(PartQuery& query, const Ref<css::xml::dom::XNode>& paragraph,
                    const OUString& instruction) {
    const OUString result =
        "(w:r[w:fldChar/@w:fldCharType='separate'][1]/following-sibling::w:r[w:t])[1]";
    const bool keepsResult = instruction.toAsciiUpperCase().indexOf("MERGEFORMAT") >= 0 &&
                             query.exists(paragraph, result);
    const OUString run = (keepsResult ? result : OUString("w:r[w:instrText][1]")) + "/w:rPr/";
    const OUString& on = switchedOn;
    const OUString& off = switchedOff;
    RunFormat format;
    format.signature =
        query.text(paragraph, "concat(" + run + "w:sz/@w:val, '|', count(" + run + "w:b" + on +
                                  "), '|', count(" + run + "w:b" + off + "), '|', count(" + run +
                                  "w:i" + on + "), '|', count(" + run + "w:i" + off + "), '|', " +
                                  run + "w:color/@w:val, '|', " + run + "w:u/@w:val, '|', " + run +
                                  "w:rFonts/@w:ascii)");
    sal_Int32 at = 0;
    const OUString size = format.signature.getToken(0, '|', at);
    const OUString boldOn = format.signature.getToken(0, '|', at);
    const OUString boldOff = format.signature.getToken(0, '|', at);
    const OUString italicOn = format.signature.getToken(0, '|', at);
    const OUString italicOff = format.signature.getToken(0, '|', at);
    const OUString color = format.signature.getToken(0, '|', at);
    const OUString underline = format.signature.getToken(0, '|', at);
    const OUString font = format.signature.getToken(0, '|', at);
    auto& p = format.properties;
    if (const sal_Int32 halfPoints = size.toInt32(); halfPoints > 0) {
        p.emplace_back("CharHeight", css::uno::Any(float(halfPoints) / 2));
        p.emplace_back("CharHeightComplex", css::uno::Any(float(halfPoints) / 2));
    }
    if (boldOn != "0" || boldOff != "0")
        p.emplace_back("CharWeight", css::uno::Any(boldOn != "0" ? css::awt::FontWeight::BOLD
                                                                 : css::awt::FontWeight::NORMAL));
    if (italicOn != "0" || italicOff != "0")
        p.emplace_back("CharPosture", css::uno::Any(italicOn != "0" ? css::awt::FontSlant_ITALIC
                                                                    : css::awt::FontSlant_NONE));
    if (color.getLength() == 6)
        p.emplace_back("CharColor", css::uno::Any(sal_Int32(color.toUInt32(16))));
    if (underline == "single" || underline == "none")
        p.emplace_back("CharUnderline",
                       css::uno::Any(underline == "single" ? css::awt::FontUnderline::SINGLE
                                                           : css::awt::FontUnderline::NONE));
    if (!font.isEmpty())
        p.emplace_back("CharFontName", css::uno::Any(font));
    return format;
}

// The formatting of the fields that begin a paragraph in the file's header and footer parts, by
// place; a place whose fields are formatted differently gets none, nothing telling them apart.
std::map<Place, RunFormat> savedFormats(Bridge& bridge, const OUString& url) {
    std::map<Place, std::optional<RunFormat>> found;
    const auto package = css::packages::zip::ZipFileAccess::createWithURL(bridge.context(), url);
    PartQuery query(bridge);
    for (const OUString& name : package->getElementNames()) {
        const bool header = name.startsWith("word/header");
        if ((!header && !name.startsWith("word/footer")) || !name.endsWith(".xml"))
            continue;
        const auto part = packagePart(bridge, package, name);
        if (!part.is())
            continue;
        // Paragraphs whose first content is a run beginning a field.
        const auto paragraphs = query.nodes(
            Ref<css::xml::dom::XNode>(part, css::uno::UNO_QUERY_THROW),
            "//w:p[*[not(self::w:pPr or self::w:bookmarkStart or self::w:bookmarkEnd or "
            "self::w:proofErr)][1][self::w:r][w:fldChar/@w:fldCharType='begin']]");
        for (sal_Int32 i = 0, n = paragraphs.is() ? paragraphs->getLength() : 0; i < n; ++i) {
            const auto paragraph = paragraphs->item(i);
            const OUString instruction = query.text(paragraph, "w:r[w:instrText][1]/w:instrText");
            const auto kind = kindOf(instruction);
            if (!kind)
                continue;
            const Place place{!header, *kind};
            RunFormat format = runFormat(query, paragraph, instruction);
            auto [at, inserted] = found.try_emplace(place, format);
            if (!inserted && at->second && at->second->signature != format.signature)
                at->second.reset();
        }
    }
    std::map<Place, RunFormat> formats;
    for (auto& [place, format] : found) {
        if (format && !format->properties.empty())
            formats.emplace(place, std::move(*format));
    }
    return formats;
}

} // namespace

void formatHeaderFieldsAsWord(Bridge& bridge, const Ref<css::lang::XComponent>& document,
                              const Ref<css::container::XIndexAccess>& indexes) {
    if (!indexes.is())
        return;
    try {
        const auto fields = unformattedFields(document);
        if (fields.empty())
            return;
        const Ref<css::frame::XModel> model(document, css::uno::UNO_QUERY_THROW);
        const auto formats = savedFormats(bridge, model->getURL());
        if (formats.empty())
            return;
        const Unrecorded unrecorded(document);
        for (const Unformatted& field : fields) {
            const auto format = formats.find(field.place);
            if (format == formats.end())
                continue;
            for (const auto& [name, value] : format->second.properties)
                field.portion->setPropertyValue(name, value);
        }
        leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The fields stay as the import left them; an office gone meanwhile fails the next
        // call.
    }
}

} // namespace office
