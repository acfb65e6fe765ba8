#pragma once

#include "office/calls/OfficeSlot.h"
#include "office/writer/LoadedDocument.h"
#include "util/PathBytes.h"

#include <QStringList>

#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace office {

// A document of the run loaded before the run asks for it, in an office of its own.
struct AheadDocument {
    int index = 0; // in the run's list
    std::shared_ptr<LoadedDocument> state;
    OfficeSlot* slot = nullptr;
    std::shared_ptr<SupervisedOffice> office;
    // Ready once loaded (or failed); the load runs unsupervised until the run reaches it.
    std::future<void> loaded;
    // The file as it was when its load began.
    util::PathStatus version;
};

// The run's next documents, loaded while the run works on the current one. Only loaded: hidden,
// read-only, with every guard of the run's own load; nothing is written, printed or shown for
// them before the run opens them, and what the run never opens is closed unused.
class Lookahead {
public:
    ~Lookahead() { stop(); }

    // The run's documents (absolute paths), in its order; whatever was loaded for an earlier
    // list is dropped.
    void start(const QStringList& paths);
    // Drops every document loaded ahead: closed where loaded, its office ended where the load
    // still runs (nothing of the caller's is in such an office).
    void stop();

    // The run opens path: when it is the run's next document, the run moves on, and that
    // document is handed over if it was loaded ahead.
    std::optional<AheadDocument> take(const QString& path);

    // From now on each document loaded ahead gets its PDF made ahead as well, in its office's
    // own folder, with every guard of the run's own export; the run's SaveAs then only puts it
    // in its place. Until the next list.
    void exportAhead();

    // A slot the run's next documents may load in, with how many of the caller's documents are
    // open there.
    struct Room {
        OfficeSlot* slot;
        int open = 0;
    };
    // Loads the run's next documents in the slots, the emptiest first, in offices of the kind
    // display asks for: while PDFs are made ahead, up to two in each (an office whose document
    // waits for the run goes on with the next, so a slow document holds up none of the others),
    // else one in each slot where none of the caller's is open, in as many slots as there are
    // processors; one at most where the office is near its recycling.
    void fill(const std::vector<Room>& rooms, bool display);

    // Whether a run's list is being looked ahead in.
    bool active() const { return !m_paths.isEmpty(); }
    // Whether something loaded ahead lives in slot.
    bool holds(const OfficeSlot* slot) const;
    // How many documents loaded ahead live in slot.
    int held(const OfficeSlot* slot) const;

private:
    // Loads the next document in slot; false when there is none to load ahead now.
    bool loadNext(OfficeSlot* slot, bool display, bool idle);

    QStringList m_paths;
    // The index of the document the run opens next.
    int m_next = 0;
    // For m_next, m_next + 1, … without gaps.
    std::deque<AheadDocument> m_ahead;
    bool m_exportAhead = false;
};

// Lets go of a document that was loaded ahead and is not used.
void drop(AheadDocument& document);
// Takes the outcome of a load that has ended; false when it failed, and then its office ends
// too.
bool loadSucceeded(AheadDocument& document);

} // namespace office
