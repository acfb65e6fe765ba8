#include "office/corrections/PageTopSpacing.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <map>
#include <set>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

struct Style {
    Ref<css::beans::XPropertySet> properties;
    OUString parent;
    bool breaksBefore = false;
    sal_Int32 spaceBefore = 0;
};

} // namespace

void dropSpaceAtPageTop(const Ref<css::lang::XComponent>& document) {
    try {
        const Ref<css::style::XStyleFamiliesSupplier> families(document, css::uno::UNO_QUERY);
        const Ref<css::frame::XModel> model(document, css::uno::UNO_QUERY);
        if (!families.is() || !model.is())
            return;
        const Ref<css::container::XNameAccess> styles(
            families->getStyleFamilies()->getByName("ParagraphStyles"), css::uno::UNO_QUERY_THROW);
        std::map<OUString, Style> all;
        std::set<OUString> breaking;
        for (const OUString& name : styles->getElementNames()) {
            Style s;
            s.properties.set(styles->getByName(name), css::uno::UNO_QUERY);
            const Ref<css::style::XStyle> style(s.properties, css::uno::UNO_QUERY);
            if (!s.properties.is() || !style.is())
                continue;
            s.parent = style->getParentStyle();
            css::style::BreakType type = css::style::BreakType_NONE;
            s.properties->getPropertyValue("BreakType") >>= type;
            s.breaksBefore = type == css::style::BreakType_PAGE_BEFORE ||
                             type == css::style::BreakType_PAGE_BOTH;
            s.properties->getPropertyValue("ParaTopMargin") >>= s.spaceBefore;
            if (s.breaksBefore && s.spaceBefore > 0 && style->isInUse())
                breaking.insert(name);
            all.emplace(name, s);
        }
        if (breaking.empty())
            return;
        model->lockControllers();
        struct Unlock {
            const Ref<css::frame::XModel>& model;
            ~Unlock() {
                try {
                    model->unlockControllers();
                } catch (const css::uno::Exception&) {
                }
            }
        } unlock{model};
        // A style below one of them that does not begin a page keeps the space as its own first.
        for (const auto& [name, style] : all) {
            if (style.breaksBefore)
                continue;
            std::set<OUString> seen;
            for (auto up = all.find(style.parent); up != all.end() && seen.insert(up->first).second;
                 up = all.find(up->second.parent)) {
                if (breaking.count(up->first)) {
                    style.properties->setPropertyValue("ParaTopMargin",
                                                       css::uno::Any(style.spaceBefore));
                    break;
                }
            }
        }
        for (const OUString& name : breaking)
            all[name].properties->setPropertyValue("ParaTopMargin", css::uno::Any(sal_Int32(0)));
        if (const Ref<css::util::XModifiable> modifiable{document, css::uno::UNO_QUERY};
            modifiable.is() && modifiable->isModified())
            modifiable->setModified(false);
    } catch (const css::uno::Exception&) {
        // The styles stay as the import left them; an office gone meanwhile fails the next call.
    }
}

} // namespace office
