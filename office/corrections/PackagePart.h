#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/packages/zip/ZipFileAccess.hpp>
#include <com/sun/star/xml/dom/DocumentBuilder.hpp>
#include <com/sun/star/xml/dom/XDocument.hpp>
#include <com/sun/star/xml/dom/XElement.hpp>
#include <com/sun/star/xml/dom/XNodeList.hpp>

namespace office {

// WordprocessingML's namespace, that of the parts' elements and attributes.
inline const OUString
    wordprocessingML("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// A part of the Word package at url (say "word/settings.xml") as the office's own package and
// XML services read it: no entity or DTD is fetched, as the import read it. Throws
// css::uno::Exception where there is no package, no such part, or none the parser reads.
inline css::uno::Reference<css::xml::dom::XDocument>
packagePart(Bridge& bridge, const OUString& url, const OUString& name) {
    css::uno::Reference<css::io::XInputStream> stream;
    const auto package = css::packages::zip::ZipFileAccess::createWithURL(bridge.context(), url);
    package->getByName(name) >>= stream;
    if (!stream.is())
        return {};
    return css::xml::dom::DocumentBuilder::create(bridge.context())->parse(stream);
}

// The element's first descendant (or the part's first element) of that WordprocessingML name, or
// none.
template <class Node>
css::uno::Reference<css::xml::dom::XElement> firstElement(const css::uno::Reference<Node>& within,
                                                          const OUString& name) {
    const auto found = within->getElementsByTagNameNS(wordprocessingML, name);
    if (!found.is() || found->getLength() == 0)
        return {};
    return css::uno::Reference<css::xml::dom::XElement>(found->item(0), css::uno::UNO_QUERY);
}

// An element's w:val as Word reads it for a switch: on where it is missing.
inline bool switchedOn(const css::uno::Reference<css::xml::dom::XElement>& element) {
    if (!element.is())
        return false;
    const OUString value = element->getAttributeNS(wordprocessingML, OUString("val"));
    return value.isEmpty() || value == "true" || value == "1" || value == "on";
}

} // namespace office
