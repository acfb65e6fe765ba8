#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/packages/zip/ZipFileAccess.hpp>
#include <com/sun/star/xml/dom/DocumentBuilder.hpp>
#include <com/sun/star/xml/dom/XDocument.hpp>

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

} // namespace office
