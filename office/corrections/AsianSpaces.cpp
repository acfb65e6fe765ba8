#include "office/corrections/AsianSpaces.h"

#include "office/corrections/LayoutLock.h"
#include "office/corrections/PackagePart.h"
#include "office/corrections/Unmodified.h"
#include "office/corrections/Unrecorded.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/util/XPropertyReplace.hpp>
#include <com/sun/star/util/XReplaceable.hpp>

#include <vector>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// Spaces after a Hangul letter. Word's PDFs set them as wide as its spaces after Latin text;
// after Japanese text they are wider there, so kana and the shared ideographs are left out.
const OUString spacesAfterHangul(
    "(?<=[\\x{1100}-\\x{11FF}\\x{3130}-\\x{318F}\\x{A960}-\\x{A97F}\\x{AC00}-\\x{D7AF}]) +");

// The fonts the document's font table names.
std::vector<OUString> fontNames(Bridge& bridge, const OUString& url) {
    std::vector<OUString> names;
    const auto table = packagePart(bridge, url, OUString("word/fontTable.xml"));
    if (!table.is())
        return names;
    PartQuery query(bridge);
    const auto fonts = query.nodes(Ref<css::xml::dom::XNode>(table, css::uno::UNO_QUERY_THROW),
                                   OUString("/w:fonts/w:font/@w:name"));
    const sal_Int32 count = fonts.is() ? fonts->getLength() : 0;
    for (sal_Int32 i = 0; i < count; ++i) {
        const OUString name = fonts->item(i)->getNodeValue();
        if (!name.isEmpty())
            names.push_back(name);
    }
    return names;
}

} // namespace

void setSpacesInLatinFonts(Bridge& bridge, const Ref<css::lang::XComponent>& document) {
    try {
        const Ref<css::util::XReplaceable> replaceable(document, css::uno::UNO_QUERY);
        if (!replaceable.is())
            return;
        const auto descriptor = replaceable->createReplaceDescriptor();
        const Ref<css::util::XSearchDescriptor> search(descriptor.get());
        Ref<css::beans::XPropertySet>(descriptor, css::uno::UNO_QUERY_THROW)
            ->setPropertyValue(OUString("SearchRegularExpression"), css::uno::Any(true));
        descriptor->setSearchString(spacesAfterHangul);
        const Ref<css::beans::XPropertySet> first(replaceable->findFirst(search),
                                                  css::uno::UNO_QUERY);
        if (!first.is())
            return; // most documents: one search, no Hangul followed by a space
        OUString latin;
        first->getPropertyValue(OUString("CharFontName")) >>= latin;
        if (latin.isEmpty())
            return;
        const Ref<css::frame::XModel> model(document, css::uno::UNO_QUERY_THROW);
        const std::vector<OUString> fonts = fontNames(bridge, model->getURL());
        descriptor->setReplaceString(OUString("&"));
        const Ref<css::util::XPropertyReplace> attributes(descriptor, css::uno::UNO_QUERY_THROW);
        attributes->setValueSearch(true);
        {
            // Replacing the spaces by themselves would be recorded as changes.
            const Unrecorded unrecorded(document);
            const LayoutLock lock(model);
            // Every such space in the first one's Latin font: the office's search cannot tell the
            // fonts that come from the document's defaults or its theme, which most spaces have.
            attributes->setReplaceAttributes(
                properties({property("CharFontNameAsian", css::uno::Any(latin))}));
            replaceable->replaceAll(search);
            // Then those whose runs or styles set another Latin font, which the search does tell.
            for (const OUString& font : fonts) {
                if (font == latin)
                    continue;
                attributes->setSearchAttributes(
                    properties({property("CharFontName", css::uno::Any(font))}));
                attributes->setReplaceAttributes(
                    properties({property("CharFontNameAsian", css::uno::Any(font))}));
                replaceable->replaceAll(search);
            }
        }
        leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The document stays as the import left it; an office gone meanwhile fails the next
        // call.
    }
}

} // namespace office
