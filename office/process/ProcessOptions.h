#pragma once

#include <QHash>
#include <QString>

#include <chrono>

namespace office {

// How long a new office may take until it accepts its first connection.
constexpr std::chrono::milliseconds defaultStartLimit = std::chrono::seconds(60);

// Which office is started, and how.
struct ProcessOptions {
    // The office's program folder (soffice.bin); empty means the one the program was built for.
    QString programDir;
    // Variables set, or removed when the value is empty, in the office's environment.
    QHash<QString, QString> environment;
    std::chrono::milliseconds startLimit = defaultStartLimit;
};

// The program folder options name.
QString programDirOf(const ProcessOptions& options);

} // namespace office
