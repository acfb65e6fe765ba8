#include "office/corrections/DroppedSettings.h"

#include "office/corrections/PackagePart.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

DroppedSettings droppedSettings(Bridge& c, const OUString& url) {
    try {
        const auto part = packagePart(c, url, OUString("word/settings.xml"));
        if (!part.is())
            return {.read = true};
        PartQuery query(c);
        const Ref<css::xml::dom::XNode> settings(part, css::uno::UNO_QUERY_THROW);
        const OUString spacing =
            query.text(settings, OUString("/w:settings/w:characterSpacingControl/@w:val"));
        return {.compressPunctuation = spacing == "compressPunctuation" ||
                                       spacing == "compressPunctuationAndJapaneseKana",
                .autoHyphenation =
                    query.exists(settings, "/w:settings/w:autoHyphenation" + switchedOn),
                .read = true};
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
