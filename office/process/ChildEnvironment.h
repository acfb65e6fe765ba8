#pragma once

#include <QHash>
#include <QString>

#include <string>
#include <vector>

namespace office {

// The office's environment: ours, under a UTF-8 character type, with overrides set (or removed
// where the value is empty), as "NAME=value" strings for execve.
std::vector<std::string> childEnvironment(const QHash<QString, QString>& overrides);

} // namespace office
