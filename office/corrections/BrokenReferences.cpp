#include "office/corrections/BrokenReferences.h"

#include "office/corrections/Enumeration.h"
#include "office/corrections/LayoutLock.h"
#include "office/corrections/PackagePart.h"
#include "office/corrections/Unmodified.h"
#include "office/corrections/Unrecorded.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/ReferenceFieldSource.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextField.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// A field's result as the .docx saved it.
struct SavedResult {
    OUString text;
    bool bold = false;
    bool italic = false;
};

// A bookmark's name as Word makes them (letters, digits, underscores): the only ones looked
// for, since the name goes into the search expression.
bool plainName(const OUString& name) {
    if (name.isEmpty())
        return false;
    for (sal_Int32 i = 0; i < name.getLength(); ++i) {
        const QChar c(name[i]);
        if (!c.isLetterOrNumber() && c != u'_')
            return false;
    }
    return true;
}

// The result saved after the field whose instruction the node holds: the text of the runs
// between its separator and its end, within its paragraph. None where the field has no such
// result there.
std::optional<SavedResult> resultAfter(PartQuery& query,
                                       const Ref<css::xml::dom::XNode>& instruction) {
    const auto run = instruction->getParentNode();
    if (!run.is())
        return std::nullopt;
    int depth = 0;
    bool within = false;
    std::optional<SavedResult> result;
    for (auto node = run->getNextSibling(); node.is(); node = node->getNextSibling()) {
        if (node->getLocalName() != "r")
            continue;
        if (const OUString mark = query.text(node, OUString("w:fldChar/@w:fldCharType"));
            !mark.isEmpty()) {
            if (mark == "begin") {
                ++depth;
            } else if (mark == "end") {
                if (depth == 0)
                    return within ? result : std::nullopt;
                --depth;
            } else if (mark == "separate" && depth == 0) {
                within = true;
                result.emplace();
            }
            continue;
        }
        // A run of the result holds its text in w:t, nothing else of it text.
        if (!within || !query.exists(node, OUString("w:t")))
            continue;
        if (result->text.isEmpty()) {
            result->bold = query.exists(node, "w:rPr/w:b" + switchedOn);
            result->italic = query.exists(node, "w:rPr/w:i" + switchedOn);
        }
        result->text += query.text(node, OUString("."));
    }
    return std::nullopt;
}

// The results the body saves after its references to the bookmark, in the order they stand.
std::vector<SavedResult> savedResults(PartQuery& query, const Ref<css::xml::dom::XDocument>& body,
                                      const OUString& bookmark) {
    std::vector<SavedResult> results;
    const auto instructions = query.nodes(
        Ref<css::xml::dom::XNode>(body, css::uno::UNO_QUERY_THROW),
        "//w:instrText[contains(concat(' ', normalize-space(.), ' '), ' " + bookmark + " ')]");
    const sal_Int32 count = instructions.is() ? instructions->getLength() : 0;
    for (sal_Int32 i = 0; i < count; ++i) {
        const auto instruction = instructions->item(i);
        const auto value = instruction->getFirstChild();
        const OUString kind = value.is()
                                  ? value->getNodeValue().trim().getToken(0, ' ').toAsciiUpperCase()
                                  : OUString();
        if (kind != "REF" && kind != "PAGEREF")
            continue;
        if (auto result = resultAfter(query, instruction))
            results.push_back(*result);
    }
    return results;
}

} // namespace

void showSavedResultsOfBrokenReferences(Bridge& bridge, const Ref<css::lang::XComponent>& document,
                                        const Ref<css::container::XEnumerationAccess>& fields) {
    if (!fields.is())
        return;
    try {
        const auto each = fields->createEnumeration();
        std::optional<std::set<OUString>> bookmarks;
        // The references to bookmarks that are not there, by the bookmark's name.
        std::map<OUString, std::vector<Ref<css::text::XTextField>>> broken;
        while (const auto element = nextElement(each)) {
            // Three round trips a field: asking a field that refers to nothing for the name it
            // refers to fails at once, where asking every field for its kind first takes more.
            const Ref<css::beans::XPropertySet> field(*element, css::uno::UNO_QUERY);
            OUString name;
            try {
                if (!field.is() || !(field->getPropertyValue("SourceName") >>= name))
                    continue;
            } catch (const css::beans::UnknownPropertyException&) {
                continue;
            }
            if (!plainName(name))
                continue;
            if (!bookmarks) {
                const Ref<css::text::XBookmarksSupplier> marked(document,
                                                                css::uno::UNO_QUERY_THROW);
                const auto names = marked->getBookmarks()->getElementNames();
                bookmarks.emplace(names.begin(), names.end());
            }
            sal_Int16 source = -1;
            if (bookmarks->contains(name) ||
                !(field->getPropertyValue("ReferenceFieldSource") >>= source) ||
                source != css::text::ReferenceFieldSource::BOOKMARK)
                continue;
            broken[name].emplace_back(field, css::uno::UNO_QUERY);
        }
        if (broken.empty())
            return; // most documents: their references find their bookmarks
        const Ref<css::frame::XModel> model(document, css::uno::UNO_QUERY_THROW);
        const auto body = packagePart(bridge, model->getURL(), OUString("word/document.xml"));
        if (!body.is())
            return;
        PartQuery query(bridge);
        {
            const Unrecorded unrecorded(document);
            const LayoutLock locked(model);
            for (const auto& [name, references] : broken) {
                const std::vector<SavedResult> results = savedResults(query, body, name);
                if (results.empty())
                    continue; // a reference in a header or a footnote, say: as the office shows it
                // The office lists its fields in an order of its own; the results of one bookmark's
                // references are nearly always one and the same error text.
                for (std::size_t i = 0; i < references.size(); ++i) {
                    const SavedResult& result = results[std::min(i, results.size() - 1)];
                    const auto anchor = references[i]->getAnchor();
                    const auto cursor = anchor->getText()->createTextCursorByRange(anchor);
                    cursor->setString(result.text);
                    if (!result.bold && !result.italic)
                        continue;
                    // The cursor ends behind the text that took the field's place.
                    cursor->collapseToEnd();
                    cursor->goLeft(
                        sal_Int16(std::min<sal_Int32>(result.text.getLength(), SAL_MAX_INT16)),
                        true);
                    const Ref<css::beans::XPropertySet> characters(cursor,
                                                                   css::uno::UNO_QUERY_THROW);
                    if (result.bold)
                        characters->setPropertyValue("CharWeight",
                                                     css::uno::Any(css::awt::FontWeight::BOLD));
                    if (result.italic)
                        characters->setPropertyValue("CharPosture",
                                                     css::uno::Any(css::awt::FontSlant_ITALIC));
                }
            }
        }
        leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The references stay as the office shows them; an office gone meanwhile fails the next
        // call.
    }
}

} // namespace office
