#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace runtime {

// The one failure every run-time operation raises. Its message is meant for a
// person: what failed, on what, and why.
class Failure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;

    // `Cannot <action> "<path>" (<native path>): <reason>`
    static Failure onFile(std::string_view action, std::string_view path,
                          std::string_view nativePath, std::string_view reason);
};

} // namespace runtime
