#include "office/corrections/MathObjects.h"

#include "office/corrections/LayoutLock.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/embed/Aspects.hpp>
#include <com/sun/star/embed/EmbedMapUnits.hpp>
#include <com/sun/star/embed/XVisualObject.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextEmbeddedObjectsSupplier.hpp>

#include <cmath>
#include <iterator>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// Measured against the advances Word's PDFs give for its math font: Noto Serif's italic comes
// within 1 % of its math italic letters (6.8 % per letter), Caladea's digits and upright letters
// are its own. The operators stay the office's own OpenSymbol.
constexpr const char* letters = "Noto Serif";
constexpr const char* upright = "Caladea";
// The space around an operator in hundredths of the operator's width, which is also the space the
// office puts between factors set side by side (Word puts none): 20 brings the measured formulas
// closest to Word's widths on the whole.
constexpr sal_Int16 spacing = 20;

// The formula's size in hundredths of a millimetre, as its frame holds it.
bool formulaSize(const Ref<css::uno::XInterface>& model, css::awt::Size& size) {
    const Ref<css::embed::XVisualObject> visual(model, css::uno::UNO_QUERY);
    if (!visual.is())
        return false;
    const auto aspect = css::embed::Aspects::MSOLE_CONTENT;
    const css::awt::Size area = visual->getVisualAreaSize(aspect);
    double perUnit = 0;
    switch (visual->getMapUnit(aspect)) {
    case css::embed::EmbedMapUnits::ONE_100TH_MM:
        perUnit = 1;
        break;
    case css::embed::EmbedMapUnits::TWIP:
        perUnit = 2540.0 / 1440;
        break;
    case css::embed::EmbedMapUnits::POINT:
        perUnit = 2540.0 / 72;
        break;
    default:
        return false;
    }
    size.Width = sal_Int32(std::lround(area.Width * perUnit));
    size.Height = sal_Int32(std::lround(area.Height * perUnit));
    return size.Width > 0 && size.Height > 0;
}

// The size of the text at the formula's place, in whole points as the formula takes it.
sal_Int16 textHeight(const Ref<css::beans::XPropertySet>& object) {
    const Ref<css::text::XTextContent> content(object, css::uno::UNO_QUERY);
    if (!content.is())
        return 0;
    const Ref<css::beans::XPropertySet> anchor(content->getAnchor(), css::uno::UNO_QUERY);
    float height = 0;
    if (!anchor.is() || !(anchor->getPropertyValue("CharHeight") >>= height))
        return 0;
    return sal_Int16(std::lround(height));
}

bool setFormula(const Ref<css::beans::XPropertySet>& object) {
    Ref<css::uno::XInterface> model;
    object->getPropertyValue("Model") >>= model;
    const Ref<css::lang::XServiceInfo> info(model, css::uno::UNO_QUERY);
    const Ref<css::beans::XMultiPropertySet> formula(model, css::uno::UNO_QUERY);
    if (!info.is() || !formula.is() ||
        !info->supportsService("com.sun.star.formula.FormulaProperties"))
        return false;
    const sal_Int16 height = textHeight(object);
    if (height < 1)
        return false;
    // In one call: the size given on its own leaves the formula as it was set, and the fonts
    // given on their own take a size of their own.
    const OUString first(OUString::createFromAscii(letters));
    const OUString second(OUString::createFromAscii(upright));
    const OUString names[] = {"FontNameVariables", "FontNameFunctions", "FontNameNumbers",
                              "FontNameText",      "RelativeSpacing",   "BaseFontHeight"};
    const css::uno::Any values[] = {css::uno::Any(first),   css::uno::Any(second),
                                    css::uno::Any(second),  css::uno::Any(second),
                                    css::uno::Any(spacing), css::uno::Any(height)};
    formula->setPropertyValues(css::uno::Sequence<OUString>(names, std::size(names)),
                               css::uno::Sequence<css::uno::Any>(values, std::size(values)));
    // The frame keeps the size the import gave it and would scale the formula into it.
    if (css::awt::Size size; formulaSize(model, size))
        object->setPropertyValue("Size", css::uno::Any(size));
    return true;
}

} // namespace

void setFormulasAsWord(const Ref<css::lang::XComponent>& document) {
    try {
        const Ref<css::text::XTextEmbeddedObjectsSupplier> supplier(document, css::uno::UNO_QUERY);
        if (!supplier.is())
            return;
        // Returned as what it is asked for: asking again would cost a round trip.
        const Ref<css::container::XNameAccess> objects = supplier->getEmbeddedObjects();
        if (!objects.is() || !objects->hasElements())
            return;
        const Ref<css::frame::XModel> model(document, css::uno::UNO_QUERY_THROW);
        const LayoutLock locked(model);
        bool changed = false;
        const css::uno::Sequence<OUString> names = objects->getElementNames();
        for (const OUString& name : names) {
            try {
                const Ref<css::beans::XPropertySet> object(objects->getByName(name),
                                                           css::uno::UNO_QUERY);
                if (object.is() && setFormula(object))
                    changed = true;
            } catch (const css::uno::RuntimeException&) {
                throw;
            } catch (const css::uno::Exception&) {
                // This object is no formula the office lets us set; the others still are.
            }
        }
        if (changed)
            leaveUnmodified(document);
    } catch (const css::uno::Exception&) {
        // The formulas stay as the import set them; an office gone meanwhile fails the next call.
    }
}

} // namespace office
