#pragma once

#include "office/process/Bridge.h"

#include <QString>

#include <map>

namespace office {

// The words of the text that are joined by hyphens ("Open-Source-Anwendern"), each with how often
// it stands there: letters on both sides of every hyphen. A hyphen at a word's start or end
// ("Minimal-", "-Überlegungen") joins nothing, and words with figures ("ISO-8859-1") are left out.
std::map<QString, int> hyphenatedCompounds(QStringView text);

// Hyphenates words joined by hyphens as Word does, where the document hyphenates its text.
//
// Word breaks such a word at its hyphens, and at a syllable only before its first hyphen
// ("Compli-" | "ance-Artefakte"); the office hyphenates every part ("Open-Sour-" | "ce-Anwendern"),
// so that its lines, and from there its pages, part from Word's. The office's hyphenation asks
// its dictionaries first: each such word of the body's text gets an entry in a dictionary of the
// office's session that marks the syllables of its first part alone (as the office hyphenates
// them in the language of the text where the most frequent such word stands), and the text is
// laid out again.
//
// The document stays unmodified; changes nothing where the office refuses. Runs on the office's
// call thread.
void hyphenateCompoundsAsWord(Bridge& bridge,
                              const css::uno::Reference<css::lang::XComponent>& document);

} // namespace office
