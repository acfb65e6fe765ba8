#include "office/corrections/Compounds.h"

#include "office/corrections/HyphenationRules.h"
#include "office/corrections/LayoutLock.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/linguistic2/DictionaryList.hpp>
#include <com/sun/star/linguistic2/DictionaryType.hpp>
#include <com/sun/star/linguistic2/LinguServiceManager.hpp>
#include <com/sun/star/linguistic2/XPossibleHyphens.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/XSearchable.hpp>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'-';
}

// How many words a document gets entries for at most.
constexpr std::size_t mostWords = 3000;

// The dictionary of the office's session that holds the words: made on its first use, for every
// language (a word's entry is the same in each), held in memory only (no file), and active.
Ref<css::linguistic2::XDictionary>
sessionDictionary(const Ref<css::linguistic2::XSearchableDictionaryList>& dictionaries) {
    const OUString name("kolvent-compounds");
    Ref<css::linguistic2::XDictionary> dictionary = dictionaries->getDictionaryByName(name);
    if (!dictionary.is()) {
        dictionary = dictionaries->createDictionary(
            name, css::lang::Locale(), css::linguistic2::DictionaryType_POSITIVE, OUString());
        dictionaries->addDictionary(dictionary);
        dictionary->setActive(true);
    }
    return dictionary;
}

} // namespace

std::map<QString, int> hyphenatedCompounds(QStringView text) {
    std::map<QString, int> found;
    for (qsizetype at = 0; at < text.size();) {
        if (!isWordCharacter(text[at])) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < text.size() && isWordCharacter(text[end]))
            ++end;
        const QStringView word = text.sliced(at, end - at);
        at = end;
        // Letters joined by single hyphens, nothing else.
        bool joined = word.contains(u'-');
        for (qsizetype i = 0; joined && i < word.size(); ++i) {
            if (word[i] == u'-')
                joined = i > 0 && i + 1 < word.size() && word[i - 1].isLetter() &&
                         word[i + 1].isLetter();
            else
                joined = word[i].isLetter();
        }
        if (joined)
            ++found[word.toString()];
    }
    return found;
}

void hyphenateCompoundsAsWord(Bridge& bridge, const Ref<css::lang::XComponent>& document) {
    try {
        const auto standard = defaultParagraphStyle<css::beans::XPropertySet>(document);
        bool hyphenates = false;
        if (!standard.is() || !(standard->getPropertyValue("ParaIsHyphenation") >>= hyphenates) ||
            !hyphenates)
            return;
        const Ref<css::text::XTextDocument> text(document, css::uno::UNO_QUERY);
        const Ref<css::util::XSearchable> searchable(document, css::uno::UNO_QUERY);
        if (!text.is() || !searchable.is())
            return;
        // The body's text in one call, tables among it.
        const auto compounds = hyphenatedCompounds(toQ(text->getText()->getString()));
        if (compounds.empty())
            return;
        // The language the syllables are asked in: the text's own where its most frequent such
        // word stands (the default style's is often another, the runs saying the language).
        const auto frequent =
            std::max_element(compounds.begin(), compounds.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        const auto search = searchable->createSearchDescriptor();
        search->setSearchString(toOU(frequent->first));
        const Ref<css::beans::XPropertySet> found(searchable->findFirst(search),
                                                  css::uno::UNO_QUERY);
        css::lang::Locale language;
        if (!found.is() || !(found->getPropertyValue("CharLocale") >>= language))
            return;
        const auto context = bridge.context();
        const auto hyphenator =
            css::linguistic2::LinguServiceManager::create(context)->getHyphenator();
        const auto dictionary =
            sessionDictionary(css::linguistic2::DictionaryList::create(context));
        // The most frequent words first, and no more than a long thesis has: each is a round
        // trip or two, and a document of thousands of pages should not wait seconds for its
        // rarest words.
        std::vector<std::pair<QString, int>> byFrequency(compounds.begin(), compounds.end());
        std::stable_sort(byFrequency.begin(), byFrequency.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        if (byFrequency.size() > mostWords)
            byFrequency.resize(mostWords);
        // The first parts' syllables, asked once each ("Com=pli=ance").
        std::map<QString, OUString> syllables;
        for (const auto& [compound, count] : byFrequency) {
            const QString first = compound.first(compound.indexOf(u'-'));
            auto [known, fresh] = syllables.try_emplace(first, toOU(first));
            if (fresh && first.size() >= shortestHyphenatedWord && hyphenator.is()) {
                const auto possible =
                    hyphenator->createPossibleHyphens(known->second, language, {});
                if (possible.is())
                    known->second = possible->getPossibleHyphens();
            }
            // The entry marks where the word may be hyphenated; one that marks nothing ends in
            // "=", the mark for a word not to be hyphenated at all (its hyphens still break it).
            OUString entry = known->second + toOU(compound.sliced(first.size()));
            if (entry.indexOf('=') < 0)
                entry += "=";
            dictionary->add(entry, false, OUString());
        }
        // The import laid the text out with the office's own hyphenation; switching the request
        // off and on again has it laid out anew.
        {
            const LayoutLock locked(Ref<css::frame::XModel>(document, css::uno::UNO_QUERY_THROW));
            standard->setPropertyValue("ParaIsHyphenation", css::uno::Any(false));
            standard->setPropertyValue("ParaIsHyphenation", css::uno::Any(true));
        }
        leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The words stay hyphenated as the office does; an office gone meanwhile fails the next
        // call.
    }
}

} // namespace office
