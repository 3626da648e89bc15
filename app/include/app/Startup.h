#pragma once

#include "runtime/FileChannels.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// Tells the user that the window could not be loaded.
using FailureReport = std::function<void(const QString& message)>;

// A message box titled "Form1" holding `message`.
void showFailureBox(const QString& message);

// With the application already created: creates Form1, runs its Load on `path`,
// shows the window and waits until it is closed. Returns the exit status: 0
// once the window is closed; when the load fails, the window is never shown,
// the failure goes to standard error and `report`, and the status is 1.
int runForm1(runtime::FileChannels& files, std::string_view path, const FailureReport& report);

// Names the application as its desktop entry does, so that a desktop shows
// the running window with its launcher, and gives its windows their icon.
void describeApplication();

// What the program prints instead of opening its window when its first
// argument is --help (or -h) or --version; nothing for any other.
std::optional<std::string> commandLineAnswer(int argc, char** argv);

// The whole program: the answer to --help or --version, or else the
// application, then runForm1 on the fixed input file. Other arguments are
// ignored, with a line on standard error.
int runProgram(int& argc, char** argv);

} // namespace app
