#pragma once

#include <QByteArray>

namespace officetest {

// A .docx of a few kilobytes holding pictures, each of which takes LibreOffice more than a
// gigabyte for a moment while it exports or prints their page: without a bound an office grows
// to about 1.4 GB within 3 s on it.
QByteArray greedyDocument(int pictures);

} // namespace officetest
