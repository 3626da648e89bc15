// Starts the real program offscreen on a fixture, waits until its window is up
// and ends it with SIGTERM.
#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto patience = 60s;

bool stillRunning(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

// Whether the process sits in a poll or epoll wait: the event loop.
bool waitingForEvents(pid_t pid)
{
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    syscall >> number;
#if defined(__x86_64__)
    const long waits[] = {7, 232, 271, 281, 441}; // poll, epoll_wait, ppoll, epoll_pwait(2)
#elif defined(__aarch64__)
    const long waits[] = {73, 22, 441}; // ppoll, epoll_pwait(2)
#else
#error "the poll system calls of this processor are not listed"
#endif
    for (const long waiting : waits)
        if (number == waiting)
            return true;
    return false;
}

// Blocks until the watched file has been closed `count` times, or the time is up.
bool waitForCloses(int inotify, int count, pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (count > 0 && std::chrono::steady_clock::now() < deadline && stillRunning(pid)) {
        pollfd ready{inotify, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = ::read(inotify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_CLOSE_NOWRITE)
                --count;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return count <= 0;
}

TEST(SmokeTest, ProgramStartsShowsTheFileAndEndsOnSigterm)
{
    testsupport::ScratchFolder home;
    const fs::path fixture =
        home.write(".wine/drive_c/proba/ilustracije.txt", "Prva re\xE8\r\nDruga \x9A\r\n");
    const fs::path runtimeDir = home.path() / "run";
    fs::create_directory(runtimeDir);
    fs::permissions(runtimeDir, fs::perms::owner_all);
    const fs::path standardError = home.path() / "stderr.txt";

    const int inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(inotify, 0);
    // Opens are watched too: between them, the two closes are not merged into one event.
    ASSERT_GE(::inotify_add_watch(inotify, fixture.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);

    std::vector<std::string> environment = {
        "HOME=" + home.path().string(), "XDG_RUNTIME_DIR=" + runtimeDir.string(),
        "QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, standardError.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = ILUSTRACIJE_EXECUTABLE;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Both read passes closed the file: the load is over. Then the event loop.
    const bool loaded = waitForCloses(inotify, 2, pid);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (loaded && stillRunning(pid) && !waitingForEvents(pid) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    const bool up = loaded && stillRunning(pid) && waitingForEvents(pid);
    ::close(inotify);

    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    EXPECT_TRUE(up) << "the program did not get to its event loop";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_EQ(testsupport::readWholeFile(standardError), "");
    EXPECT_EQ(testsupport::readWholeFile(fixture), "Prva re\xE8\r\nDruga \x9A\r\n");
}

} // namespace
