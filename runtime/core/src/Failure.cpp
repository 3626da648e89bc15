/*
 * Builds the message for a failed file action, naming the path as given, the native path in
 * parentheses and the reason.
 */
#include "runtime/Failure.h"

namespace runtime {

Failure Failure::onFile(std::string_view action, std::string_view path, std::string_view nativePath,
                        std::string_view reason)
{
    std::string message = "Cannot ";
    message.append(action).append(" \"").append(path).append("\" (").append(nativePath);
    message.append("): ").append(reason);
    return Failure(message);
}

} // namespace runtime
