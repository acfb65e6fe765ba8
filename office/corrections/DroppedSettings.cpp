#include "office/corrections/DroppedSettings.h"

#include "office/corrections/PackagePart.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/xml/dom/XElement.hpp>
#include <com/sun/star/xml/dom/XNodeList.hpp>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// The part's first element of that name, or none.
Ref<css::xml::dom::XElement> firstElement(const Ref<css::xml::dom::XDocument>& part,
                                          const OUString& name) {
    const auto found = part->getElementsByTagNameNS(wordprocessingML, name);
    if (!found.is() || found->getLength() == 0)
        return {};
    return Ref<css::xml::dom::XElement>(found->item(0), css::uno::UNO_QUERY);
}

// An element's w:val as Word reads it for a switch: on where it is missing.
bool switchedOn(const Ref<css::xml::dom::XElement>& element) {
    if (!element.is())
        return false;
    const OUString value = element->getAttributeNS(wordprocessingML, OUString("val"));
    return value.isEmpty() || value == "true" || value == "1" || value == "on";
}

} // namespace

DroppedSettings droppedSettings(Bridge& c, const OUString& url) {
    try {
        const auto part = packagePart(c, url, OUString("word/settings.xml"));
        if (!part.is())
            return {};
        const auto spacingControl = firstElement(part, OUString("characterSpacingControl"));
        const OUString spacing =
            spacingControl.is() ? spacingControl->getAttributeNS(wordprocessingML, OUString("val"))
                                : OUString();
        return {.compressPunctuation = spacing == "compressPunctuation" ||
                                       spacing == "compressPunctuationAndJapaneseKana",
                .autoHyphenation = switchedOn(firstElement(part, OUString("autoHyphenation")))};
    } catch (const css::uno::Exception&) {
        // No package, no settings part, or none the parser reads: the import had the last word.
        return {};
    }
}

void restoreDroppedSettings(const Ref<css::lang::XComponent>& document,
                            const DroppedSettings& dropped) {
    if (!dropped.compressPunctuation)
        return;
    try {
        // Word sets 、。「」 half wide where they meet the next character; the office's import
        // of .docx forgets the request (its own .docx export writes it). Kana stay full wide:
        // Word narrows them only in fonts with proportional kana, the office in every font.
        const Ref<css::lang::XMultiServiceFactory> factory(document, css::uno::UNO_QUERY_THROW);
        const Ref<css::beans::XPropertySet> settings(
            factory->createInstance(OUString("com.sun.star.text.DocumentSettings")),
            css::uno::UNO_QUERY_THROW);
        settings->setPropertyValue(OUString("CharacterCompressionType"),
                                   css::uno::Any(sal_Int16(1)));
        leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The document loaded and stays as the import left it; an office gone meanwhile fails
        // the next call.
    }
}

} // namespace office
