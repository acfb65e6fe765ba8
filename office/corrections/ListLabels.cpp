#include "office/corrections/ListLabels.h"

#include "fonts/FontTable.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/awt/FontDescriptor.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexReplace.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>

#include <QHash>
#include <QSet>

#include <mutex>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// The family a label in the font takes, or the font's own name: fontconfig is asked once a
// process for each name.
OUString labelFamily(const OUString& font) {
    static std::mutex mutex;
    static QHash<QString, QString> known;
    const std::lock_guard lock(mutex);
    const QString name = toQ(font);
    auto it = known.find(name);
    if (it == known.end())
        it = known.insert(name, fonts::labelFamily(name));
    return it->isEmpty() ? font : toOU(*it);
}

// A level's bullet font set to its label variant; false where it has none.
bool relabelBullet(css::uno::Sequence<css::beans::PropertyValue>& level) {
    sal_Int16 type = -1;
    for (const auto& p : level) {
        if (p.Name == "NumberingType")
            p.Value >>= type;
    }
    if (type != css::style::NumberingType::CHAR_SPECIAL)
        return false;
    bool changed = false;
    css::beans::PropertyValue* properties = level.getArray();
    for (sal_Int32 i = 0; i < level.getLength(); ++i) {
        css::beans::PropertyValue& p = properties[i];
        css::awt::FontDescriptor font;
        OUString name;
        if (p.Name == "BulletFont" && (p.Value >>= font) && labelFamily(font.Name) != font.Name) {
            font.Name = labelFamily(font.Name);
            p.Value <<= font;
            changed = true;
        } else if (p.Name == "BulletFontName" && (p.Value >>= name) && labelFamily(name) != name) {
            p.Value <<= labelFamily(name);
            changed = true;
        }
    }
    return changed;
}

// The character style a numbered level's label takes its font from, set in the variant.
bool relabelNumber(const css::uno::Sequence<css::beans::PropertyValue>& level,
                   const Ref<css::container::XNameAccess>& characterStyles, QSet<QString>& seen) {
    OUString styleName;
    sal_Int16 type = -1;
    for (const auto& p : level) {
        if (p.Name == "CharStyleName")
            p.Value >>= styleName;
        else if (p.Name == "NumberingType")
            p.Value >>= type;
    }
    if (type == css::style::NumberingType::CHAR_SPECIAL ||
        type == css::style::NumberingType::NUMBER_NONE || styleName.isEmpty() ||
        seen.contains(toQ(styleName)) || !characterStyles->hasByName(styleName))
        return false;
    seen.insert(toQ(styleName));
    const Ref<css::beans::XPropertySet> style(characterStyles->getByName(styleName),
                                              css::uno::UNO_QUERY);
    OUString font;
    if (!style.is() || !(style->getPropertyValue("CharFontName") >>= font) ||
        labelFamily(font) == font)
        return false;
    style->setPropertyValue("CharFontName", css::uno::Any(labelFamily(font)));
    return true;
}

} // namespace

void setLabelsWithoutDescent(const Ref<css::lang::XComponent>& document) {
    try {
        const Ref<css::style::XStyleFamiliesSupplier> supplier(document, css::uno::UNO_QUERY_THROW);
        const Ref<css::container::XNameAccess> families = supplier->getStyleFamilies();
        const Ref<css::container::XNameAccess> lists(families->getByName("NumberingStyles"),
                                                     css::uno::UNO_QUERY_THROW);
        const Ref<css::container::XNameAccess> characterStyles(
            families->getByName("CharacterStyles"), css::uno::UNO_QUERY_THROW);
        QSet<QString> seen;
        bool changed = false;
        for (const OUString& name : lists->getElementNames()) {
            const Ref<css::style::XStyle> list(lists->getByName(name), css::uno::UNO_QUERY);
            // The import makes a list style of every list the file defines, used or not.
            if (!list.is() || !list->isInUse())
                continue;
            const Ref<css::beans::XPropertySet> properties(list, css::uno::UNO_QUERY_THROW);
            const Ref<css::container::XIndexReplace> rules(
                properties->getPropertyValue("NumberingRules"), css::uno::UNO_QUERY);
            if (!rules.is())
                continue;
            bool rulesChanged = false;
            for (sal_Int32 i = 0, count = rules->getCount(); i < count; ++i) {
                css::uno::Sequence<css::beans::PropertyValue> level;
                if (!(rules->getByIndex(i) >>= level))
                    continue;
                if (relabelBullet(level)) {
                    rules->replaceByIndex(i, css::uno::Any(level));
                    rulesChanged = true;
                } else if (relabelNumber(level, characterStyles, seen)) {
                    changed = true;
                }
            }
            if (rulesChanged) {
                properties->setPropertyValue("NumberingRules", css::uno::Any(rules));
                changed = true;
            }
        }
        if (changed)
            leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The labels stay as the import set them; an office gone meanwhile fails the next call.
    }
}

} // namespace office
