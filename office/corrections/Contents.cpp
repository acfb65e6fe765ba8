#include "office/corrections/Contents.h"

#include "office/corrections/LayoutLock.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/ReferenceFieldPart.hpp>
#include <com/sun/star/text/ReferenceFieldSource.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>

#include <set>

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

// Puts a reference to the bookmark, showing its page, in the place of the number the cursor
// selects.
void numberByPage(const Ref<css::lang::XMultiServiceFactory>& factory,
                  const Ref<css::text::XTextCursor>& number, const OUString& bookmark) {
    const Ref<css::text::XTextContent> reference(
        factory->createInstance("com.sun.star.text.TextField.GetReference"),
        css::uno::UNO_QUERY_THROW);
    const Ref<css::beans::XPropertySet> field(reference, css::uno::UNO_QUERY_THROW);
    field->setPropertyValue("ReferenceFieldSource",
                            css::uno::Any(css::text::ReferenceFieldSource::BOOKMARK));
    field->setPropertyValue("SourceName", css::uno::Any(bookmark));
    // The page's number as the page shows it: roman in a preface numbered so.
    field->setPropertyValue("ReferenceFieldPart",
                            css::uno::Any(css::text::ReferenceFieldPart::PAGE_DESC));
    number->getText()->insertTextContent(
        Ref<css::text::XTextRange>(number, css::uno::UNO_QUERY_THROW), reference, true);
}

// Numbers the entries of one index (its text given) that link to a bookmark the document holds by
// their pages. One cursor walks the entries, from the index's text read in one piece: a few calls
// an entry (a 149-page standard has 281).
void numberEntries(const Ref<css::text::XTextRange>& anchor, const std::set<OUString>& bookmarks,
                   const Ref<css::lang::XMultiServiceFactory>& factory) {
    const OUString text = anchor->getString();
    const auto cursor = anchor->getText()->createTextCursorByRange(anchor->getStart());
    const Ref<css::text::XParagraphCursor> paragraphs(cursor, css::uno::UNO_QUERY_THROW);
    const Ref<css::beans::XPropertySet> characters(cursor, css::uno::UNO_QUERY_THROW);
    sal_Int32 at = 0;
    for (bool first = true; at >= 0; first = false) {
        const OUString entry = text.getToken(0, '\n', at);
        if (!first && !paragraphs->gotoNextParagraph(false))
            break;
        const sal_Int32 length = pageNumberLength(entry);
        if (length == 0)
            continue;
        paragraphs->gotoEndOfParagraph(false);
        cursor->goLeft(sal_Int16(length), true);
        // A line break inside an entry reads as a paragraph's end: the number selected must be
        // the one read.
        OUString link;
        if (cursor->getString() == entry.copy(entry.getLength() - length) &&
            (characters->getPropertyValue("HyperLinkURL") >>= link) && link.startsWith("#") &&
            bookmarks.count(link.copy(1)))
            numberByPage(factory, cursor, link.copy(1));
    }
}

// No syllable of the index's entries (its text given) is broken at a line's end: each of its
// paragraphs hyphenates none.
void keepWhole(const Ref<css::text::XTextRange>& anchor) {
    const Ref<css::beans::XPropertySet> paragraphs(
        anchor->getText()->createTextCursorByRange(anchor), css::uno::UNO_QUERY);
    if (paragraphs.is())
        paragraphs->setPropertyValue("ParaIsHyphenation", css::uno::Any(false));
}

} // namespace

void setContentsAsWord(const Ref<css::lang::XComponent>& document,
                       const Ref<css::container::XIndexAccess>& indexes) {
    if (!indexes.is())
        return;
    try {
        // The bookmarks' names in one call: an entry links to one of them.
        std::set<OUString> bookmarks;
        if (const Ref<css::text::XBookmarksSupplier> marks{document, css::uno::UNO_QUERY};
            marks.is()) {
            for (const OUString& name : marks->getBookmarks()->getElementNames())
                bookmarks.insert(name);
        }
        const Ref<css::lang::XMultiServiceFactory> factory(document, css::uno::UNO_QUERY_THROW);
        const Ref<css::frame::XModel> model(document, css::uno::UNO_QUERY_THROW);
        const LayoutLock locked(model);
        for (sal_Int32 i = 0, n = indexes->getCount(); i < n; ++i) {
            const Ref<css::text::XDocumentIndex> index(indexes->getByIndex(i), css::uno::UNO_QUERY);
            const auto anchor = index.is() ? index->getAnchor() : nullptr;
            if (!anchor.is())
                continue;
            keepWhole(anchor);
            if (!bookmarks.empty())
                numberEntries(anchor, bookmarks, factory);
        }
        leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The entries stay as the import left them; an office gone meanwhile fails the next call.
    }
}

} // namespace office
