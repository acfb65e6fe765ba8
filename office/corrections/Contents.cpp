#include "office/corrections/Contents.h"

#include "office/corrections/LayoutLock.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/ReferenceFieldPart.hpp>
#include <com/sun/star/text/ReferenceFieldSource.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>

#include <vector>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// How many characters at the end of an entry are its page number: what follows its last tab,
// where that is a number in figures or in roman numerals (a preface's pages). 0 where the entry
// shows no page.
sal_Int32 pageNumberLength(const OUString& entry) {
    const sal_Int32 tab = entry.lastIndexOf('\t');
    if (tab < 0)
        return 0;
    const sal_Int32 length = entry.getLength() - tab - 1;
    if (length <= 0 || length > 8)
        return 0;
    bool figures = true;
    bool roman = true;
    for (sal_Int32 i = tab + 1; i < entry.getLength(); ++i) {
        const sal_Unicode c = entry[i];
        figures = figures && c >= '0' && c <= '9';
        roman = roman && OUString("ivxlcdmIVXLCDM").indexOf(c) >= 0;
    }
    return figures || roman ? length : 0;
}

struct Entry {
    Ref<css::text::XTextCursor> number;
    OUString bookmark;
};

// The entries of one index that link to a bookmark the document holds, each with its number
// selected.
void collectEntries(const Ref<css::text::XDocumentIndex>& index,
                    const Ref<css::container::XNameAccess>& bookmarks, std::vector<Entry>& into) {
    const Ref<css::container::XEnumerationAccess> paragraphs(index->getAnchor(),
                                                             css::uno::UNO_QUERY);
    if (!paragraphs.is())
        return;
    const auto each = paragraphs->createEnumeration();
    while (each->hasMoreElements()) {
        const Ref<css::text::XTextRange> paragraph(each->nextElement(), css::uno::UNO_QUERY);
        if (!paragraph.is())
            continue;
        const sal_Int32 length = pageNumberLength(paragraph->getString());
        if (length == 0)
            continue;
        const auto number = paragraph->getText()->createTextCursorByRange(paragraph->getEnd());
        number->goLeft(sal_Int16(length), true);
        const Ref<css::beans::XPropertySet> properties(number, css::uno::UNO_QUERY);
        OUString link;
        if (!properties.is() || !(properties->getPropertyValue("HyperLinkURL") >>= link) ||
            !link.startsWith("#"))
            continue;
        const OUString bookmark = link.copy(1);
        if (bookmarks->hasByName(bookmark))
            into.push_back({number, bookmark});
    }
}

// No syllable of the index's entries is broken at a line's end: each of its paragraphs
// hyphenates none.
void keepWhole(const Ref<css::text::XDocumentIndex>& index) {
    const auto anchor = index->getAnchor();
    const Ref<css::beans::XPropertySet> paragraphs(
        anchor->getText()->createTextCursorByRange(anchor), css::uno::UNO_QUERY);
    if (paragraphs.is())
        paragraphs->setPropertyValue("ParaIsHyphenation", css::uno::Any(false));
}

// Puts a reference to the entry's bookmark, showing its page, in the place of the number.
void numberByPage(const Ref<css::lang::XMultiServiceFactory>& factory, const Entry& entry) {
    const Ref<css::text::XTextContent> reference(
        factory->createInstance("com.sun.star.text.TextField.GetReference"),
        css::uno::UNO_QUERY_THROW);
    const Ref<css::beans::XPropertySet> field(reference, css::uno::UNO_QUERY_THROW);
    field->setPropertyValue("ReferenceFieldSource",
                            css::uno::Any(css::text::ReferenceFieldSource::BOOKMARK));
    field->setPropertyValue("SourceName", css::uno::Any(entry.bookmark));
    // The page's number as the page shows it: roman in a preface numbered so.
    field->setPropertyValue("ReferenceFieldPart",
                            css::uno::Any(css::text::ReferenceFieldPart::PAGE_DESC));
    entry.number->getText()->insertTextContent(
        Ref<css::text::XTextRange>(entry.number, css::uno::UNO_QUERY_THROW), reference, true);
}

} // namespace

void setContentsAsWord(const Ref<css::lang::XComponent>& document) {
    try {
        const Ref<css::text::XDocumentIndexesSupplier> supplier(document, css::uno::UNO_QUERY);
        if (!supplier.is())
            return;
        const auto indexes = supplier->getDocumentIndexes();
        if (!indexes.is() || !indexes->hasElements())
            return;
        const Ref<css::text::XBookmarksSupplier> marks(document, css::uno::UNO_QUERY);
        const auto bookmarks = marks.is() ? marks->getBookmarks() : nullptr;
        const bool linked = bookmarks.is() && bookmarks->hasElements();
        const Ref<css::frame::XModel> model(document, css::uno::UNO_QUERY_THROW);
        const LayoutLock locked(model);
        std::vector<Entry> entries;
        for (sal_Int32 i = 0, n = indexes->getCount(); i < n; ++i) {
            const Ref<css::text::XDocumentIndex> index(indexes->getByIndex(i), css::uno::UNO_QUERY);
            if (!index.is())
                continue;
            keepWhole(index);
            if (linked)
                collectEntries(index, bookmarks, entries);
        }
        if (!entries.empty()) {
            const Ref<css::lang::XMultiServiceFactory> factory(document, css::uno::UNO_QUERY_THROW);
            for (const Entry& entry : entries)
                numberByPage(factory, entry);
        }
        leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The entries stay as the import left them; an office gone meanwhile fails the next call.
    }
}

} // namespace office
