#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace office {

// The session folders in the temporary folder: an office's (profile, log, its own temporary
// files) and the warm-up's. Their names carry the program's process id, so that a later start
// can tell those of a program that is gone.

// Creates a new session folder; throws automation::ServerError with failure and the reason.
QString makeSessionFolder(const QString& failure);

// The profile an office of the session folder runs on, as the URL it is handed.
QString profileUrlOf(const QString& sessionFolder);

// The sockets an office makes for its pipes (the one it accepts our bridge on, and the one it
// keeps to find itself again on the same profile), which a killed office leaves behind.
std::vector<QByteArray> officeSockets(const QString& sessionFolder, const QString& pipeName);

// The name of the pipe an office of this program accepts its bridge on: it carries the
// program's process id as well.
QString newPipeName();

// Removes what programs that ended without cleaning up (killed, crashed) left: their session
// folders and the sockets of their offices, and nothing of a program still running.
void removeStaleSessions();

} // namespace office
