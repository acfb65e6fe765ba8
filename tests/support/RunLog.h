#pragma once

#include "forms/run/RunKinds.h"

#include <QStringList>

// The log a scripted word processor makes of one document n (1-based) of a run of kind at path,
// and of a whole run over paths.
QStringList documentCalls(RunKind kind, int n, const QString& path);
QStringList runCalls(RunKind kind, const QStringList& paths);
