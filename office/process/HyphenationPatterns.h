#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace office {

// The shortest word Word hyphenates: two letters before the hyphen and two after ("Ja-va").
inline constexpr int shortestHyphenatedWord = 4;

// Word leaves two letters after the hyphen of an English word ("own-er", "Ja-va",
// "current-ly"); the English patterns the system installs ask for three, so the office would
// carry such words whole to the next line and break the lines, and the pages after them,
// elsewhere. The office's profile gets a copy of those patterns that asks for Word's two,
// registered for the languages it serves.
struct DerivablePatterns {
    // The installed patterns (links resolved) and the name of the copy in the profile.
    QString source;
    QString fileName;
    // The languages (BCP 47, "en-GB") it serves.
    QStringList locales;
};

// The installed English patterns in folder to copy, for the commonest English languages and
// every other installed there; none where they are missing or already leave two letters.
QList<DerivablePatterns>
derivablePatterns(const QString& folder = QStringLiteral("/usr/share/hyphen"));

// The patterns with Word's minimum; empty where the source holds no patterns.
QByteArray derivedPatterns(const QByteArray& source);

// Writes the copy into folder; false where the source cannot be read or the copy written.
bool writeDerivedPatterns(const DerivablePatterns& patterns, const QString& folder);

// What the profile's template depends on: the sources' names, sizes and times.
QByteArray patternsKey(const QList<DerivablePatterns>& patterns);

// The settings that give the office Word's shortest hyphenated word where a paragraph names none,
// and register the copies written into the profile's folder named subfolder
// (relative to the profile's root), ahead of the installed ones for the same languages.
QByteArray hyphenationRegistry(const QList<DerivablePatterns>& written, const QString& subfolder);

} // namespace office
