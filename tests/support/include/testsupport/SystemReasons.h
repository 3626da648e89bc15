#pragma once

#include <string>

namespace testsupport {

// How the operating system words the failures that the tests provoke.
std::string missingFolderReason();
#ifdef _WIN32
std::string sharingViolationReason();
#endif

} // namespace testsupport
