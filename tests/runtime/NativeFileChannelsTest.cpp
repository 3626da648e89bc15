/*
 * Exercises NativeFileChannels on real files in a scratch folder: opening on numbered channels,
 * reading by position, lengths, closing, and the messages of failures. The tests share a fixture
 * that opens, reads and closes in one call and turns a thrown Failure into its text. Some cases
 * depend on the system, so one group is built only on Windows and another only elsewhere.
 */
#include "runtime/NativeFileChannels.h"
#include "runtime/DrivePath.h"
#include "runtime/Failure.h"
#include "testsupport/ScratchFolder.h"
#include "testsupport/SystemReasons.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

class NativeFileChannelsTest : public testing::Test
{
protected:
    std::string read(const std::string& path, std::int64_t position, std::size_t length)
    {
        // The buffer's size is what tells read() how many bytes to fetch. The question marks would
        // show up in the result if some were not filled in.
        std::string bytes(length, '?');
        // Channel 1 has to be free before this call; closeAll() frees it again, along with any
        // other open channel.
        files.openBinary(path, 1, 0);
        files.read(1, position, bytes);
        files.closeAll();
        return bytes;
    }

    // The failure's message, or "no failure".
    template <typename Call> static std::string failureOf(Call call)
    {
        try {
            call();
        } catch (const runtime::Failure& failure) {
            return failure.what();
        }
        return "no failure";
    }

    // Members are destroyed in reverse order, so `files` goes before the folder that holds its
    // files.
    testsupport::ScratchFolder scratch;
    runtime::NativeFileChannels files;
};

TEST_F(NativeFileChannelsTest, ReadsBytesByOneBasedPosition)
{
    // The length is given because the bytes contain a NUL, where a plain literal would end.
    const std::string path = scratch.write("f.bin", std::string("ab\0\r\n\xFF", 6)).string();
    EXPECT_EQ(read(path, 1, 6), std::string("ab\0\r\n\xFF", 6));
    EXPECT_EQ(read(path, 3, 3), std::string("\0\r\n", 3));
    EXPECT_EQ(read(path, 6, 1), "\xFF");
    // Position 7 is just past the six bytes, which is allowed as long as nothing is asked for.
    EXPECT_EQ(read(path, 7, 0), "");

    files.openBinary(path, 1, 30000);
    EXPECT_EQ(files.length(1), 6);
}

TEST_F(NativeFileChannelsTest, ReadPastTheEndFailsInsteadOfShortening)
{
    const std::string path = scratch.write("f.bin", "abc").string();
    files.openBinary(path, 1, 0);
    EXPECT_THAT(failureOf([&] {
                    // From position 3 of "abc" only one byte is left, so asking for two must fail.
                    std::string b(2, ' ');
                    files.read(1, 3, b);
                }),
                HasSubstr("changed while it was being read"));
    EXPECT_THAT(failureOf([&] {
                    std::string b;
                    // Even an empty read fails at position 5, which lies beyond the end of a
                    // three-byte file.
                    files.read(1, 5, b);
                }),
                HasSubstr("changed while it was being read"));
    EXPECT_THAT(failureOf([&] {
                    std::string b(1, ' ');
                    files.read(1, 0, b);
                }),
                HasSubstr("positions start at 1"));
}

TEST_F(NativeFileChannelsTest, ChannelMisuseFails)
{
    const std::string path = scratch.write("f.txt", "x").string();
    EXPECT_THAT(failureOf([&] { files.length(1); }), HasSubstr("no file is open on it"));
    EXPECT_THAT(failureOf([&] { files.openBinary(path, 1, -1); }), HasSubstr("is negative"));
    files.openBinary(path, 1, 1);
    EXPECT_THAT(failureOf([&] { files.openBinary(path, 1, 1); }), HasSubstr("already open"));
    // The same file may be open on a second channel; it is the channel number that must not be
    // used twice.
    files.openBinary(path, 2, 1);
    EXPECT_EQ(files.openChannelCount(), 2u);
    files.closeAll();
    EXPECT_EQ(files.openChannelCount(), 0u);
}

TEST_F(NativeFileChannelsTest, MissingFileIsCreatedEmpty)
{
    const fs::path path = scratch.path() / "new.txt";
    files.openBinary(path.string(), 1, 30000);
    EXPECT_EQ(files.length(1), 0);
    // Closed first, so the size on disk is looked at when no channel holds the file any more.
    files.closeAll();
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(NativeFileChannelsTest, MissingFolderFailsWithPathsAndReason)
{
    const std::string path = (scratch.path() / "absent" / "x.txt").string();
    // The message gives the path as asked for and the path really used, which are the same here as
    // there is no drive to map.
    EXPECT_EQ(failureOf([&] { files.openBinary(path, 1, 0); }),
              "Cannot open \"" + path + "\" (" + path + "): " + testsupport::missingFolderReason());
    EXPECT_FALSE(fs::exists(scratch.path() / "absent"));
    EXPECT_EQ(files.openChannelCount(), 0u);
}

TEST_F(NativeFileChannelsTest, DirectoryFailsAtTheOpen)
{
    fs::create_directory(scratch.path() / "dir");
    EXPECT_THAT(failureOf([&] { files.openBinary((scratch.path() / "dir").string(), 1, 0); }),
                HasSubstr("): Is a directory"));
}

TEST_F(NativeFileChannelsTest, ReadOnlyFileOpens)
{
    const fs::path path = scratch.write("ro.txt", "ro");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(read(path.string(), 1, 2), "ro");
}

#ifndef _WIN32
TEST_F(NativeFileChannelsTest, FifoFailsAtOnceWithoutBlocking)
{
    const fs::path fifo = scratch.path() / "fifo";
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so an open
    // that blocks would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THAT(failureOf([&] { files.openBinary(fifo.string(), 1, 0); }),
                HasSubstr("): not a regular file"));
}

TEST_F(NativeFileChannelsTest, DanglingLinkFailsAndCreatesNothing)
{
    const fs::path target = scratch.path() / "elsewhere.txt";
    // The link's target does not exist. An open that creates missing files would follow the link
    // and create it elsewhere, which the last check rules out.
    fs::create_symlink(target, scratch.path() / "link.txt");
    EXPECT_THAT(failureOf([&] { files.openBinary((scratch.path() / "link.txt").string(), 1, 0); }),
                HasSubstr("No such file or directory"));
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(NativeFileChannelsTest, OpenFileIsNotPassedOnToOtherPrograms)
{
    const fs::path path = scratch.write("f.txt", "x");
    files.openBinary(path.string(), 1, 0);
    int flagsOfOurFile = -1;
    // Each entry here is a link from a descriptor number to the open file, which is how the test
    // finds a descriptor that the class does not hand out.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        // With an error code, an entry that cannot be read is passed over instead of throwing.
        std::error_code unreadable;
        if (fs::read_symlink(entry.path(), unreadable) == path)
            flagsOfOurFile = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
    }
    ASSERT_NE(flagsOfOurFile, -1) << "the open file was not found";
    EXPECT_TRUE(flagsOfOurFile & FD_CLOEXEC);
}

TEST_F(NativeFileChannelsTest, FileOf2GiBOrMoreIsTooLarge)
{
    const fs::path path = scratch.write("huge.bin", "");
    // The ull suffix is needed because 3 << 30 is 3221225472, more than an int holds.
    fs::resize_file(path, 3ull << 30); // sparse: no disk space is used
    // The open itself succeeds; the limit applies when the length is asked for.
    files.openBinary(path.string(), 1, 30000);
    EXPECT_THAT(failureOf([&] { files.length(1); }),
                HasSubstr("too large: 3221225472 bytes, at most 2147483647"));
}
#endif

#ifdef _WIN32
// Another program's handle on a file.
class OtherHandle
{
public:
    OtherHandle(const fs::path& path, DWORD access, DWORD sharing)
        : m_handle(CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    // Only a handle that was really opened is closed. The handle stays open until the object
    // leaves its scope, so the tests keep it as a local.
    ~OtherHandle()
    {
        if (valid())
            CloseHandle(m_handle);
    }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

TEST_F(NativeFileChannelsTest, FileOpenForWritingElsewhereIsStillReadable)
{
    // The literal is split because "e" is a hex digit and would otherwise become part of the
    // escape.
    const fs::path path = scratch.write("busy.txt", "pi\xB9"
                                                    "e");
    // The writer allows others to read and write, but the reader must also allow writing, or
    // Windows refuses its open.
    const OtherHandle writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.valid());
    EXPECT_EQ(read(path.string(), 1, 4), "pi\xB9"
                                         "e");
}

TEST_F(NativeFileChannelsTest, FileHeldWithoutSharingFailsWithTheSystemsMessage)
{
    const fs::path path = scratch.write("held.txt", "x");
    // A sharing mode of 0 refuses every other open while `holder` lives.
    const OtherHandle holder(path, GENERIC_READ, 0);
    ASSERT_TRUE(holder.valid());
    EXPECT_EQ(failureOf([&] { files.openBinary(path.string(), 1, 0); }),
              "Cannot open \"" + path.string() + "\" (" + path.string() +
                  "): " + testsupport::sharingViolationReason());
}

TEST_F(NativeFileChannelsTest, DeviceNameIsRefused)
{
    EXPECT_THAT(failureOf([&] { files.openBinary("NUL", 1, 0); }),
                HasSubstr("): not a regular file"));
    EXPECT_EQ(files.openChannelCount(), 0u);
}

TEST_F(NativeFileChannelsTest, DrivePathIsUsedAsItStands)
{
    // On Windows a drive letter already means a real drive, so no mapping takes place.
    EXPECT_EQ(runtime::nativePath("c:\\proba\\ilustracije.txt"), "c:\\proba\\ilustracije.txt");
}
#endif

} // namespace
