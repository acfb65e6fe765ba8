// Word documents as an archive holds them: thousands, none like another, so that a long run
// shows whether the office's memory grows with every document it has seen.

#pragma once

#include <QByteArray>

namespace bench {

// The bytes of a .docx that differs from every other index: its own words, fonts, sizes and
// a small picture of its own; 1 to 3 pages. index counts from 0.
QByteArray archiveDocument(int index);

} // namespace bench
