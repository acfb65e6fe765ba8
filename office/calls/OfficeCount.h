#pragma once

namespace office {

// What an office of a run holds in memory: about 150 MB after its first document, grown towards
// the recycling bound (and a successor beside it for a moment).
constexpr unsigned long long officeBytes = 250ull << 20;

// The number of offices a session runs when the caller leaves it to the machine: one per
// processor the program may use, as many as half the memory now available holds, at least one.
// An office is one core (its own lock lets one thread at a time into it), so more than the
// processors only queue; and in a PDF run every office loads and exports a document of its own,
// so each processor more is a document more at a time.
int officeCount(int requested);

} // namespace office
