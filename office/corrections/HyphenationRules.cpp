#include "office/corrections/HyphenationRules.h"

#include "office/corrections/Unmodified.h"

#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>

#include <iterator>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

void hyphenateByWordsRules(const Ref<css::lang::XComponent>& document, bool atPageEnd) {
    try {
        const auto standard = defaultParagraphStyle<css::beans::XMultiPropertySet>(document);
        if (!standard.is())
            return;
        // An office before 24.8 knows nothing of keeping a page's last line whole, and
        // hyphenates it.
        const OUString names[] = {"ParaHyphenationMinWordLength", "ParaIsHyphenation",
                                  "ParaHyphenationKeep"};
        css::uno::Sequence<css::uno::Any> values;
        try {
            values = standard->getPropertyValues(css::uno::Sequence<OUString>(names, 3));
        } catch (const css::beans::UnknownPropertyException&) {
            values = standard->getPropertyValues(css::uno::Sequence<OUString>(names, 2));
        }
        sal_Int16 shortest = 0;
        bool hyphenates = false;
        bool keep = false;
        if (values.getLength() < 2 || !(values[1] >>= hyphenates) || !hyphenates)
            return;
        values[0] >>= shortest;
        if (values.getLength() > 2)
            values[2] >>= keep;
        const bool longer = shortest > shortestHyphenatedWord;
        const bool kept = keep && atPageEnd;
        if (!longer && !kept)
            return;
        // A style's change lays out again what it formats.
        const css::uno::Any changed[] = {
            css::uno::Any(longer ? sal_Int16(shortestHyphenatedWord) : shortest),
            css::uno::Any(hyphenates), css::uno::Any(keep && !atPageEnd)};
        // Where the office gave no answer for the last, it is not asked to set it either.
        const sal_Int32 known = values.getLength() > 2 && values[2].hasValue() ? 3 : 2;
        standard->setPropertyValues(css::uno::Sequence<OUString>(names, known),
                                    css::uno::Sequence<css::uno::Any>(changed, known));
        leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // Hyphenated by the office's rules; an office gone meanwhile fails the next call.
    }
}

} // namespace office
