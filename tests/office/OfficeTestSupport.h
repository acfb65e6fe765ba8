#pragma once

// What the office tests share, by what it does: documents made (DocumentMaker, WordXml,
// GreedyDocument), the web that documents link to (RequestLog), an office without the program's
// guards (PlainOffice), files and folders (FileProbes), offices and their processes
// (OfficeProbes, MemorySampler), the print queue (PrintQueue) and PDFs read back (PdfLayout).
#include "DocumentMaker.h"
#include "FileProbes.h"
#include "GreedyDocument.h"
#include "MemorySampler.h"
#include "OfficeProbes.h"
#include "PdfLayout.h"
#include "PlainOffice.h"
#include "PrintQueue.h"
#include "RequestLog.h"
#include "WordXml.h"

// The server and its registry, as most of the tests create it.
#include "automation/Registry.h"
#include "office/writer/Application.h"
