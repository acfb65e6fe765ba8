#include "office/corrections/DroppedSettings.h"

#include "fonts/FontTable.h"
#include "office/corrections/PackagePart.h"
#include "office/corrections/Unmodified.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>

#include <QStringList>

namespace office {

template <class T> using Ref = css::uno::Reference<T>;

namespace {

// Whether the document's font table names a font whose list labels take a variant: one question
// to a part of a few kilobytes (the lists' own part, ten to a hundred times larger, took the
// office 4 ms to read for the same answer), asked only where some font has a variant.
bool namesLabelFonts(Bridge& c, const Ref<css::packages::zip::XZipFileAccess2>& package,
                     PartQuery& query) {
    static const OUString fontNamed = [] {
        QStringList names;
        for (const QString& original : fonts::labelOriginals())
            names << QStringLiteral("@w:name='%1'").arg(original);
        return names.isEmpty() ? OUString()
                               : toOU(QStringLiteral("/w:fonts/w:font[") +
                                      names.join(QStringLiteral(" or ")) + QLatin1Char(']'));
    }();
    if (fontNamed.isEmpty())
        return false;
    const Ref<css::xml::dom::XNode> fontTable(
        packagePart(c, package, OUString("word/fontTable.xml")), css::uno::UNO_QUERY_THROW);
    return query.exists(fontTable, fontNamed);
}

} // namespace

DroppedSettings droppedSettings(Bridge& c, const OUString& url) {
    try {
        const auto package = css::packages::zip::ZipFileAccess::createWithURL(c.context(), url);
        PartQuery query(c);
        bool labelFonts = false;
        try {
            labelFonts = namesLabelFonts(c, package, query);
        } catch (const css::uno::Exception&) {
            // No font table, or one the parser cannot read: the labels stay as the import set
            // them.
        }
        css::uno::Reference<css::xml::dom::XDocument> part;
        try {
            part = packagePart(c, package, OUString("word/settings.xml"));
        } catch (const css::container::NoSuchElementException&) {
        }
        // A package without settings (Word writes them always, other programs not) is read,
        // and laid out as Word 2007 does.
        if (!part.is())
            return {.hyphenationAtPageEnd = true, .labelFonts = labelFonts, .read = true};
        const Ref<css::xml::dom::XNode> settings(part, css::uno::UNO_QUERY_THROW);
        // One question for all: the spacing control's value, then whether Word hyphenates
        // automatically and lays the document out as before 2013 (as it does one that names no
        // layout).
        const QStringList answer =
            toQ(query.text(settings, "concat(/w:settings/w:characterSpacingControl/@w:val, ' ', "
                                     "boolean(/w:settings/w:autoHyphenation" +
                                         switchedOn +
                                         "), ' ', not(/w:settings/w:compat/w:compatSetting"
                                         "[@w:name='compatibilityMode' and @w:val >= 15]))"))
                .split(u' ');
        if (answer.size() != 3)
            return {};
        const auto yes = [&](int i) { return answer[i] == u"true"; };
        return {.compressPunctuation = answer[0] == u"compressPunctuation" ||
                                       answer[0] == u"compressPunctuationAndJapaneseKana",
                .autoHyphenation = yes(1),
                .hyphenationAtPageEnd = yes(2),
                .labelFonts = labelFonts,
                .read = true};
    } catch (const css::uno::Exception&) {
        // No package, or a settings part the parser does not read: the import had the last
        // word.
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
