#pragma once

#include "automation/Dispatch.h"
#include "office/calls/OfficeSlot.h"
#include "office/writer/LoadedDocument.h"
#include "office/writer/Lookahead.h"
#include "office/writer/WarmUp.h"

#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

namespace office {

// The word processor's session: the offices it works in and the documents open in them. One
// office serves every call; while a run goes through its list, the run's next documents load in
// further offices (Options::offices), each then used by the run where its document lives. Where
// there are further offices, they start as soon as a run over several documents may begin, and
// they and the first warm up then; the further ones end again after a while without a run
// (Options::furtherIdle).
class WriterSession : public std::enable_shared_from_this<WriterSession> {
public:
    explicit WriterSession(const Options& options);
    ~WriterSession();

    // The first office, for calls that need one, started afresh when the last one died; throws
    // "<failure>: <reason>".
    std::shared_ptr<SupervisedOffice> office(const QString& failure);

    bool visible() const { return m_visible; }
    void setVisible(bool visible);

    // The run that begins will open paths, in this order; an empty list ends the lookahead.
    // Offered only where more than one office may run.
    void lookahead(const QStringList& paths);
    // A run over several documents may begin soon: the further offices that are not up start
    // now, and every fresh office warms up, so that the run's first documents need not wait for
    // them. Nothing where the session has one office.
    void prepare();

    automation::DispatchPtr open(const QString& path);
    automation::DispatchPtr activeDocument();
    // The document was closed in its office (or is to be forgotten whatever became of it).
    void forget(const std::shared_ptr<LoadedDocument>& document);
    // The document at path, of office, was closed without a failure: the office may be
    // recycled now, and the run's next documents loaded.
    void closed(const std::shared_ptr<SupervisedOffice>& office, const QString& path);

    void quit();

    // The run saves its documents as PDFs: those loaded ahead get theirs made ahead too.
    void pdfsWanted();

private:
    struct OpenDocument {
        std::shared_ptr<LoadedDocument> state;
        OfficeSlot* slot;
        std::shared_ptr<SupervisedOffice> office;
    };

    bool wantDisplay() const;
    // Forgets the documents of offices that died.
    void pruneDead();
    bool idle(const OfficeSlot* slot) const;
    std::vector<OfficeSlot*> freeSlots() const;
    void fillLookahead();
    // Adds the further slots the session may have (each starting its office); the new ones.
    std::vector<OfficeSlot*> addFurtherSlots();
    // The further offices end once nothing of the run's is in them.
    void restFurther();
    // The document the run loaded ahead, made the open one; false when it cannot be used (the
    // file changed since, or loading it ahead failed): then it is loaded now as always.
    bool handOver(AheadDocument& document);
    automation::DispatchPtr adopt(const std::shared_ptr<LoadedDocument>& state, OfficeSlot* slot,
                                  const std::shared_ptr<SupervisedOffice>& office);

    Options m_options;
    bool m_display;
    bool m_visible = false;
    // Before the offices, which it watches.
    std::shared_ptr<MemoryWatch> m_memory;
    // Between a run's lookahead and its end: its documents are one run for the memory watch.
    bool m_inRun = false;
    std::vector<std::unique_ptr<OfficeSlot>> m_slots;
    Lookahead m_lookahead;
    WarmUp m_warmUp;
    // Runs out after Options::furtherIdle without a call of a run.
    QTimer m_furtherIdle;
    std::vector<OpenDocument> m_open;
    // Held here: the caller asks for the document only after dropping what Open returned.
    automation::DispatchPtr m_active;
    std::shared_ptr<LoadedDocument> m_activeState;
};

} // namespace office
