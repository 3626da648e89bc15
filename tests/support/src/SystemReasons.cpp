#include "testsupport/SystemReasons.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace testsupport {

#ifdef _WIN32
namespace {

// The system's own text for `error`, as a user sees it: no trailing period or line end.
std::string messageFor(DWORD error)
{
    char text[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                          text[length - 1] == '.' || text[length - 1] == ' '))
        --length;
    return std::string(text, length);
}

} // namespace

std::string missingFolderReason()
{
    return messageFor(ERROR_PATH_NOT_FOUND);
}

std::string sharingViolationReason()
{
    return messageFor(ERROR_SHARING_VIOLATION);
}
#else
std::string missingFolderReason()
{
    return "No such file or directory";
}
#endif

} // namespace testsupport
