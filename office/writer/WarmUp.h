#pragma once

#include "office/process/Bridge.h"

#include <functional>
#include <memory>

namespace office {

// Two one-line documents Kolvent carries, one of each Word format, which a fresh office loads
// and closes once before the run's documents reach it: an office's first document costs
// several times what any later one does (the word processor, the import filter, the fonts), and
// none of the user's files is read before a run asks for it.
class WarmUp {
public:
    WarmUp();
    ~WarmUp();

    // The office's work, with every guard of a run's own load; what it meets is dropped. The
    // documents are written out for the session at the first warm-up, on its office's thread.
    std::function<void(Bridge&)> task() const;

private:
    struct Files;
    std::shared_ptr<Files> m_files;
};

} // namespace office
