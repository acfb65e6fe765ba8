#pragma once

#include <QString>

namespace office {

// Fills profile (a folder not yet there) with a copy of the profile an earlier office of this
// installation has set up, or, when there is none yet, with our seeded settings and fonts alone
// (those that come with the program and those derived from the fonts installed). Returns where
// to keep the profile once the office has set it up, empty when it came from there or lacks a
// font it should have.
// Throws automation::ServerError.
QString prepareProfile(const QString& programDir, const QString& profile);

// Keeps the profile an office has just set up (and no office writes to) as the template for
// the offices after it.
void keepProfileTemplate(const QString& profile, const QString& templateFolder);

} // namespace office
