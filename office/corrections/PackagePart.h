#pragma once

#include "office/process/Bridge.h"

#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/packages/zip/ZipFileAccess.hpp>
#include <com/sun/star/xml/dom/DocumentBuilder.hpp>
#include <com/sun/star/xml/dom/XDocument.hpp>
#include <com/sun/star/xml/dom/XNodeList.hpp>
#include <com/sun/star/xml/xpath/XPathAPI.hpp>
#include <com/sun/star/xml/xpath/XXPathObject.hpp>

namespace office {

// WordprocessingML's namespace, that of the parts' elements and attributes.
inline const OUString
    wordprocessingML("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// A part of the Word package at url (say "word/settings.xml") as the office's own package and
// XML services read it: no entity or DTD is fetched, as the import read it. Throws
// css::uno::Exception where there is no package, no such part, or none the parser reads.
// The same from a package already open, for a correction that reads several of its parts.
inline css::uno::Reference<css::xml::dom::XDocument>
packagePart(Bridge& bridge, const css::uno::Reference<css::packages::zip::XZipFileAccess2>& package,
            const OUString& name) {
    css::uno::Reference<css::io::XInputStream> stream;
    package->getByName(name) >>= stream;
    if (!stream.is())
        return {};
    return css::xml::dom::DocumentBuilder::create(bridge.context())->parse(stream);
}

inline css::uno::Reference<css::xml::dom::XDocument>
packagePart(Bridge& bridge, const OUString& url, const OUString& name) {
    return packagePart(
        bridge, css::packages::zip::ZipFileAccess::createWithURL(bridge.context(), url), name);
}

// Questions to a part in XPath, with "w" for WordprocessingML. Not the office's element lists
// (getElementsByTagNameNS): asked the same settings part again and again, one answer in about a
// hundred missed an element that is there; its XPath answers alike every time.
class PartQuery {
public:
    explicit PartQuery(Bridge& bridge)
        : m_xpath(css::xml::xpath::XPathAPI::create(bridge.context())) {
        m_xpath->registerNS("w", wordprocessingML);
    }
    // The string value of what the expression selects first; empty where it selects nothing.
    OUString text(const css::uno::Reference<css::xml::dom::XNode>& node,
                  const OUString& expression) {
        return m_xpath->eval(node, "string(" + expression + ")")->getString();
    }
    // Whether the expression selects anything.
    bool exists(const css::uno::Reference<css::xml::dom::XNode>& node, const OUString& expression) {
        return m_xpath->eval(node, "boolean(" + expression + ")")->getBoolean();
    }
    css::uno::Reference<css::xml::dom::XNodeList>
    nodes(const css::uno::Reference<css::xml::dom::XNode>& node, const OUString& expression) {
        return m_xpath->selectNodeList(node, expression);
    }

private:
    css::uno::Reference<css::xml::xpath::XXPathAPI> m_xpath;
};

// Appended to an element's path: the element as Word reads a switch, on where its w:val is
// missing, "true", "1" or "on".
inline const OUString switchedOn("[not(@w:val) or @w:val='true' or @w:val='1' or @w:val='on']");
// The same, switched off explicitly: "false", "0" or "off". Neither on nor off, it is not there.
inline const OUString switchedOff("[@w:val='false' or @w:val='0' or @w:val='off']");

} // namespace office
