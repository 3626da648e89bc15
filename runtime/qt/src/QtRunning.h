#pragma once

#include <QLibraryInfo>
#include <QVersionNumber>

namespace runtime::qt {

// Whether the Qt libraries the program runs on are of version major.minor or
// later. Where Qt's own widgets changed from one version to the next, ours
// follow the one that runs: a program built against one Qt runs on any later
// one of the same major version.
inline bool qtRunsAtLeast(int major, int minor)
{
    static const QVersionNumber running = QLibraryInfo::version();
    return running >= QVersionNumber(major, minor);
}

} // namespace runtime::qt
