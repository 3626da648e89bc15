// Whatever a disk can put at the input path, the load either shows the file's
// bytes exactly or fails with the system's reason, and writes nothing.
#include "load/Form1Load.h"
#include "runtime/Failure.h"
#include "runtime/NativeFileChannels.h"
#include "testsupport/CaseName.h"
#include "testsupport/FakeControls.h"
#include "testsupport/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// What the load ended in: the text it showed, or its failure.
struct Outcome
{
    bool failed = false;
    std::string textOrFailure;
    // Stays 0 after a failure, and also for a load run in the child process, which reports only
    // its text.
    std::size_t items = 0;
};

// Runs the load with the real file channels and fake controls. Only runtime::Failure becomes an
// outcome; another exception escapes and fails the test that called.
Outcome loadFrom(const fs::path& path)
{
    testsupport::CallLog log;
    testsupport::FakeTextBox text1(log);
    testsupport::FakeListBox list1(log);
    testsupport::FakeLabel label1(log, "Ukupno reci:");
    runtime::TextArray lines;
    runtime::NativeFileChannels files;
    try {
        load::loadForm1(files, path.string(), {text1, list1, label1, lines});
    } catch (const runtime::Failure& failure) {
        // The three controls write to the same log, so an empty one shows that none of them was
        // reached.
        EXPECT_TRUE(log.empty()) << "a control was touched before the failure";
        return {true, failure.what(), 0};
    }
    // An EXPECT, because ASSERT cannot be used in a function that returns a value; if no text was
    // set, at(0) throws instead of reading past the end.
    EXPECT_EQ(text1.texts.size(), 1u);
    return {false, std::string(text1.texts.at(0).bytes()), list1.items.size()};
}

// Every name under `folder` with its size, links not followed: what a write would change.
std::map<std::string, std::uintmax_t> contentsOf(const fs::path& folder)
{
    std::map<std::string, std::uintmax_t> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The link's own status is taken, so a loop or a dangling link is recorded by name. Only
        // regular files are asked for their size, since file_size can throw for a directory, a
        // FIFO or a broken link.
        const bool regular = fs::is_regular_file(entry.symlink_status());
        found[entry.path().string()] = regular ? entry.file_size() : 0;
    }
    return found;
}

// Binding is what creates the socket's file. Closing the descriptor does not remove it, so the
// path still holds a socket when the load comes, with nobody listening.
void makeSocket(const fs::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy() adds no terminator; the last byte stays zero because the structure was zeroed and the
    // length stops one short of the array.
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// Each round starts one value higher than the one before: round 0 ends in FF and round 1 begins
// with 01. The 300 rounds make 76800 bytes, which is two blocks of 30000 and a remainder of 16800,
// so both kinds of read are used.
std::string everyByteValue()
{
    std::string bytes;
    for (int round = 0; round < 300; ++round)
        for (int value = 0; value < 256; ++value)
            bytes += static_cast<char>((value + round) & 0xFF);
    return bytes;
}

struct HostileCase
{
    // Becomes part of the test's name through CaseName, and is what PrintTo shows.
    const char* name;
    // Puts something at `path`; the bytes it holds when it is a file to load.
    std::function<std::string(const fs::path& path)> place;
    const char* failure; // a part of the failure's message; null when it loads
};

// Names the case in test output, which would otherwise show its raw bytes.
void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

// The instantiated tests run under the name Paths/HostileFileTest, so the plain TEST further down
// can use the same suite name without this fixture.
class HostileFileTest : public testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileFileTest, ShowsTheBytesExactlyOrFailsWithTheReason)
{
    const HostileCase& c = GetParam();
    testsupport::ScratchFolder scratch;
    // The file sits one folder below the scratch folder, so whatever a case puts beside it, or a
    // load creates there, is still inside the tree that contentsOf lists.
    const fs::path path = scratch.path() / "proba" / "ilustracije.txt";
    fs::create_directories(path.parent_path());
    const std::string bytes = c.place(path);
    // Taken after the case has placed its file and before the load, so a difference at the end can
    // only come from the load.
    const auto before = contentsOf(scratch.path());

    const Outcome outcome = loadFrom(path);

    if (c.failure) {
        EXPECT_TRUE(outcome.failed) << "loaded " << outcome.textOrFailure.size() << " bytes";
        EXPECT_THAT(outcome.textOrFailure, HasSubstr(c.failure));
        // The message has to name the path as well as the reason.
        EXPECT_THAT(outcome.textOrFailure, HasSubstr(path.string()));
    } else {
        ASSERT_FALSE(outcome.failed) << outcome.textOrFailure;
        // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of raw bytes.
        EXPECT_TRUE(outcome.textOrFailure == bytes) << "the text is not the file's bytes";
    }
    EXPECT_EQ(contentsOf(scratch.path()), before) << "the load changed the disk";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, HostileFileTest,
    testing::Values(HostileCase{"Directory",
                                [](const fs::path& p) {
                                    fs::create_directory(p);
                                    // When a failure is expected the returned bytes are not
                                    // compared, so an empty string will do.
                                    return "";
                                },
                                "Is a directory"},
                    HostileCase{"Fifo",
                                [](const fs::path& p) {
                                    ::mkfifo(p.c_str(), 0600);
                                    // Nothing holds the other end of this FIFO, so a load that
                                    // waited for data would hang the test instead of failing it.
                                    return "";
                                },
                                "not a regular file"},
                    HostileCase{"LinkToDevZero",
                                [](const fs::path& p) {
                                    // The device never runs out of bytes, so the load has to look
                                    // at what the link leads to and refuse it before reading to an
                                    // end.
                                    fs::create_symlink("/dev/zero", p);
                                    return "";
                                },
                                "not a regular file"},
                    HostileCase{"Socket",
                                [](const fs::path& p) {
                                    // The system itself refuses to open a socket's file, and the
                                    // expected text is its own message for that.
                                    makeSocket(p);
                                    return "";
                                },
                                "No such device or address"},
                    HostileCase{"SymbolicLinkLoop",
                                [](const fs::path& p) {
                                    // The two links point at each other, so following either one
                                    // never reaches a file.
                                    fs::create_symlink(p.parent_path() / "other", p);
                                    fs::create_symlink(p, p.parent_path() / "other");
                                    return "";
                                },
                                "Too many levels of symbolic links"},
                    HostileCase{"DanglingLinkCreatesNothingElsewhere",
                                [](const fs::path& p) {
                                    // A plain missing file is created by the load, but here that
                                    // would make elsewhere.txt through the link. The comparison of
                                    // the folder before and after would show the new name.
                                    fs::create_symlink(p.parent_path() / "elsewhere.txt", p);
                                    return "";
                                },
                                "No such file or directory"},
                    HostileCase{"FileOf3GiB",
                                [](const fs::path& p) {
                                    // The braces make a temporary that creates the empty file and
                                    // closes it at once; with parentheses the line would declare a
                                    // variable named p.
                                    std::ofstream{p};
                                    // 3 << 30 is 3221225472, more than a signed 32-bit number
                                    // holds (2147483647), hence the ull. Growing the file this way
                                    // writes no data, so file systems with sparse files need
                                    // little space for it.
                                    fs::resize_file(p, 3ull << 30);
                                    return "";
                                },
                                "too large"},
                    HostileCase{"ReadOnlyFile",
                                [](const fs::path& p) {
                                    // The escape ends at "i", which is no hex digit. E8 followed
                                    // by "i" is not valid UTF-8, so a load that converted the text
                                    // would not give these bytes back.
                                    std::ofstream(p) << "samo za \xE8itanje";
                                    // With no write permission left, a load that insisted on
                                    // opening the file for writing would be refused here, unless
                                    // it runs as root.
                                    fs::permissions(p, fs::perms::owner_read |
                                                           fs::perms::group_read |
                                                           fs::perms::others_read);
                                    return "samo za \xE8itanje";
                                },
                                nullptr},
                    HostileCase{"MegabytesOfNul",
                                [](const fs::path& p) {
                                    // These 3145728 bytes are 104 blocks and a remainder of 25728.
                                    // Text handling that stopped at the first NUL would show
                                    // nothing.
                                    std::string bytes(3 << 20, '\0');
                                    std::ofstream(p, std::ios::binary) << bytes;
                                    return bytes;
                                },
                                nullptr},
                    HostileCase{"EveryByteValue",
                                [](const fs::path& p) {
                                    std::string bytes = everyByteValue();
                                    std::ofstream(p, std::ios::binary) << bytes;
                                    return bytes;
                                },
                                nullptr},
                    HostileCase{"LinesOfMegabytes",
                                [](const fs::path& p) {
                                    // The block reads cut both long lines many times, and the
                                    // closing CR LF leaves an empty last piece.
                                    std::string bytes = std::string(5 << 20, 'a') + "\r\n" +
                                                        std::string(3 << 20, ' ') + "\r\n";
                                    std::ofstream(p, std::ios::binary) << bytes;
                                    return bytes;
                                },
                                nullptr}),
    testsupport::CaseName());

TEST(HostileFileTest, NonAsciiFolderNamesWork)
{
    testsupport::ScratchFolder scratch;
    // The folder names are UTF-8 while the contents hold the single byte E8, so path and text must
    // both pass through without being converted from one encoding to another.
    const fs::path path =
        scratch.write("\xC4\x90urđevak \xC5\xA0uma/ilustracije.txt", "ma\xE8ka\r\npas");
    const Outcome outcome = loadFrom(path);
    EXPECT_FALSE(outcome.failed) << outcome.textOrFailure;
    EXPECT_EQ(outcome.textOrFailure, "ma\xE8ka\r\npas");
    EXPECT_EQ(outcome.items, 2u);
}

// Root is never refused a file, so as root the load runs in a child process
// that has become the unprivileged user "nobody".
Outcome loadWithoutPrivileges(const fs::path& path)
{
    // An ordinary user is already subject to the file permissions, so no child is needed.
    if (::geteuid() != 0)
        return loadFrom(path);
    // The child's memory is separate from the parent's, so its outcome has to come back as bytes
    // through this pipe.
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {true, "no pipe", 0};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const uid_t nobody = 65534;
        // The order matters: groups go first and the user last, because a process that is no
        // longer root may not change its groups. If a step fails the child exits with 3 rather
        // than load with too many rights.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0)
            ::_exit(3);
        const Outcome outcome = loadFrom(path);
        // The leading F or T tells failure from text and keeps the report from being empty even
        // when the loaded text is, so an empty report means the child broke down.
        const std::string report = (outcome.failed ? "F" : "T") + outcome.textOrFailure;
        // _exit leaves at once, so the child runs no destructors or exit handlers for the objects
        // it got as copies from the parent.
        const bool written =
            ::write(pipe[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(pipe[1]);
    std::string report;
    char buffer[4096];
    // Reading ends when no write end is open, which is why the parent closed its own first. The
    // pipe is drained before waitpid, so a child with a long report cannot block on a full pipe
    // while the parent waits for it.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that was killed, exited with 3 or 4, or sent nothing is given as a failure whose
    // text matches none of the messages the tests expect.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty())
        return {true, "the unprivileged child ended with status " + std::to_string(status), 0};
    return {report[0] == 'F', report.substr(1), 0};
}

TEST(UnprivilegedLoadTest, UnreadableFileIsPermissionDenied)
{
    testsupport::ScratchFolder scratch;
    // Other users may enter and list the folder, so the refusal has to come from the file and not
    // from the way to it.
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    const fs::path path = scratch.write("ilustracije.txt", "tajna");
    fs::permissions(path, fs::perms::none);

    const Outcome outcome = loadWithoutPrivileges(path);
    EXPECT_TRUE(outcome.failed);
    // The path stands twice in the message, and both are the same here because the load was given
    // an absolute path.
    EXPECT_EQ(outcome.textOrFailure,
              "Cannot open \"" + path.string() + "\" (" + path.string() + "): Permission denied");
}

TEST(UnprivilegedLoadTest, CreateThatIsRefusedLeavesNoFile)
{
    testsupport::ScratchFolder scratch;
    const fs::path folder = scratch.path() / "proba";
    fs::create_directory(folder);
    // Others get only the right to pass through, which is enough to reach the folder inside.
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::others_exec);
    // Nobody has write permission, not even the owner, so creating the file is refused whether the
    // load runs as the owner or as the child's user.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const fs::path path = folder / "ilustracije.txt";

    const Outcome outcome = loadWithoutPrivileges(path);
    EXPECT_TRUE(outcome.failed);
    EXPECT_THAT(outcome.textOrFailure, HasSubstr("): Permission denied"));
    // Checked in the parent, which may still enter both folders, so a file left behind would be
    // seen.
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
