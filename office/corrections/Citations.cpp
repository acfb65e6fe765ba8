#include "office/corrections/Citations.h"

#include "office/corrections/LayoutLock.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertyStates.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XDependentTextField.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>

#include <iterator>
#include <vector>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// The tag a citation field cites: "Met17" of Word's instruction " CITATION Met17 \l 1031 ",
// which the import keeps as the field's identifier.
OUString citedTag(const Ref<css::beans::XPropertySet>& field) {
    css::uno::Sequence<css::beans::PropertyValue> entries;
    field->getPropertyValue("Fields") >>= entries;
    for (const auto& entry : entries) {
        OUString identifier;
        if (entry.Name != "Identifier" || !(entry.Value >>= identifier))
            continue;
        sal_Int32 at = 0;
        std::vector<OUString> words;
        do {
            const OUString word = identifier.getToken(0, ' ', at);
            if (!word.isEmpty())
                words.push_back(word);
        } while (at >= 0);
        if (words.size() >= 2 && words[0].equalsIgnoreAsciiCase("CITATION"))
            return words[1];
    }
    return {};
}

// Gives the characters the paragraph's own formatting: no link, no character style, no font,
// weight or slant of their own.
void plain(const Ref<css::text::XTextCursor>& characters) {
    static const OUString list[] = {"HyperLinkURL",  "HyperLinkTarget", "HyperLinkName",
                                    "CharStyleName", "CharFontName",    "CharWeight",
                                    "CharPosture"};
    static const css::uno::Sequence<OUString> names(list, std::size(list));
    const Ref<css::beans::XMultiPropertyStates> states(characters, css::uno::UNO_QUERY);
    if (states.is())
        states->setPropertiesToDefault(names);
}

} // namespace

void repairCitations(const Ref<css::lang::XComponent>& document) {
    try {
        const Ref<css::text::XTextFieldsSupplier> supplier(document, css::uno::UNO_QUERY);
        if (!supplier.is())
            return;
        // The bibliography's field type exists only where a document cites: one call, and
        // its fields without walking every other field of the document.
        const auto masters = supplier->getTextFieldMasters();
        const OUString bibliography("com.sun.star.text.fieldmaster.Bibliography");
        if (!masters.is() || !masters->hasByName(bibliography))
            return;
        const Ref<css::beans::XPropertySet> master(masters->getByName(bibliography),
                                                   css::uno::UNO_QUERY);
        css::uno::Sequence<Ref<css::text::XDependentTextField>> fields;
        if (!master.is() || !(master->getPropertyValue("DependentTextFields") >>= fields))
            return;
        // The citations the import cut apart show their brackets alone.
        std::vector<Ref<css::text::XTextField>> cut;
        for (const auto& field : fields) {
            if (field.is() && field->getPresentation(false) == "[]")
                cut.push_back(Ref<css::text::XTextField>(field.get()));
        }
        if (cut.empty())
            return;
        const Ref<css::frame::XModel> model(document, css::uno::UNO_QUERY_THROW);
        const LayoutLock locked(model);
        bool changed = false;
        for (const auto& field : cut) {
            const Ref<css::beans::XPropertySet> properties(field, css::uno::UNO_QUERY);
            const OUString tag = properties.is() ? citedTag(properties) : OUString();
            const auto anchor = field->getAnchor();
            if (tag.isEmpty() || !anchor.is())
                continue;
            const Ref<css::text::XText> text = anchor->getText();
            // What follows the field must be the tag, as Word's result holds it.
            const auto after = text->createTextCursorByRange(anchor->getEnd());
            if (!after->goRight(sal_Int16(tag.getLength()), true) || after->getString() != tag)
                continue;
            // The cursor holds what it was given.
            after->collapseToEnd();
            after->setString(OUString("]"));
            plain(after);
            // The field's place takes the opening bracket.
            text->createTextCursorByRange(anchor)->setString(OUString("["));
            changed = true;
        }
        if (changed)
            leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The citations stay as the import left them; an office gone meanwhile fails the next
        // call.
    }
}

} // namespace office
