#pragma once

#include "office/calls/SupervisedOffice.h"
#include "office/process/Bridge.h"
#include "office/writer/LoadedDocument.h"

#include <QString>

namespace office {

// What a document is loaded as.
struct LoadRequest {
    OUString url;
    // Without a frame the user can see.
    bool hidden = true;
    // The title its frame shows; the office's own when empty.
    QString title;
    // The text in front of every failure.
    QString failure;
};

// The request and the supervised call that open the document at path (absolute) for a run;
// hidden: without a frame the user can see.
LoadRequest openRequest(const QString& path, bool hidden);
Call openCall(const QString& path);

// Loads a Word document into document, sealed: read-only, no macro, no link updated, every
// question answered with abort. Throws automation::ServerError "<failure>: <plain reason>"
// when it is damaged, encrypted or no Word document; runs on the office's call thread.
void loadDocument(Bridge& bridge, const LoadRequest& request, LoadedDocument& document);
// Loads the document and closes it again: readies a fresh office for the documents after it.
void loadAndClose(Bridge& bridge, const LoadRequest& request);

} // namespace office
