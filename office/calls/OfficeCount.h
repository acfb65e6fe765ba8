#pragma once

namespace office {

// What an office of a run holds in memory: about 150 MB after its first document, grown towards
// the recycling bound (and a successor beside it for a moment).
constexpr unsigned long long officeBytes = 250ull << 20;

// The number of offices a session runs when the caller leaves it to the machine: half as many
// again as the processors the program may use (one where it has one), as many as half the
// memory now available holds, at least one. In a PDF run every office loads and exports a
// document of its own, and an office waits for a part of each (for the calls to and from it),
// so a few more offices than processors keep the processors busy.
int officeCount(int requested);

// The processors this process may run on.
int usableProcessors();

} // namespace office
