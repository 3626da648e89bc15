/*
 * Drives loads that go wrong partway and checks what is left behind: the message, the controls,
 * the file calls and the open channels. A test writes a file, then runs the load with a hook that
 * changes the file or throws just before one chosen call reaches the disk. When reading fails,
 * nothing may have been shown; when a control fails, what was shown before it stays. The controls
 * share one log, so the order of calls across them can be checked too.
 */
#include "load/Form1Load.h"
#include "runtime/Failure.h"
#include "runtime/NativeFileChannels.h"
#include "testsupport/FakeControls.h"
#include "testsupport/RecordingFileChannels.h"
#include "testsupport/ScratchFolder.h"
#include "testsupport/SystemReasons.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using testing::HasSubstr;
using testsupport::CallLog;

namespace {

// Runs the whole load on `path` with fake controls, the real file channels
// behind a recorder, and `hook` seeing every file call first.
class LoadFailureTest : public testing::Test
{
protected:
    // The failure's message, or "no failure".
    std::string load(const fs::path& path, testsupport::RecordingFileChannels::Hook hook = {})
    {
        testsupport::RecordingFileChannels files(native, std::move(hook));
        try {
            load::loadForm1(files, path.string(), {text1, list1, label1, lines});
        } catch (const runtime::Failure& failure) {
            // Copied on both ways out, because the recorder ends with this function and the tests
            // look at the calls afterwards.
            calls = files.calls;
            return failure.what();
        }
        calls = files.calls;
        return "no failure";
    }

    // Makes the call named `call` fail, as a failing disk would.
    static testsupport::RecordingFileChannels::Hook failOn(std::string call)
    {
        // The whole call text must match. A call that is never made throws nothing, and load()
        // then returns "no failure", which the comparison in the test catches.
        return [call = std::move(call)](const std::string& made) {
            if (made == call)
                throw runtime::Failure("Cannot read: Input/output error");
        };
    }

    testsupport::ScratchFolder scratch;
    runtime::NativeFileChannels native;
    // Declared before the controls, which are built with it.
    CallLog log;
    testsupport::FakeTextBox text1{log};
    testsupport::FakeListBox list1{log};
    testsupport::FakeLabel label1{log, "Ukupno reci:"};
    runtime::TextArray lines;
    std::vector<std::string> calls;
};

TEST_F(LoadFailureTest, MissingFolderNamesThePathAndTheReasonAndTouchesNothing)
{
    const fs::path path = scratch.path() / "proba" / "ilustracije.txt";
    EXPECT_EQ(load(path), "Cannot open \"" + path.string() + "\" (" + path.string() +
                              "): " + testsupport::missingFolderReason());
    EXPECT_TRUE(log.empty());
    // The load creates a missing file but not a missing folder.
    EXPECT_FALSE(fs::exists(path.parent_path()));
}

TEST_F(LoadFailureTest, DirectoryAtThePath)
{
    fs::create_directories(scratch.path() / "ilustracije.txt");
    EXPECT_THAT(load(scratch.path() / "ilustracije.txt"), HasSubstr("Is a directory"));
    EXPECT_TRUE(log.empty());
}

TEST_F(LoadFailureTest, FileThatShrinksBetweenThePassesFails)
{
    // One whole block and one byte, so the second pass has exactly one byte to read.
    const fs::path path = scratch.write("ilustracije.txt", std::string(30001, 'x'));
    bool shrunk = false;
    const std::string failure = load(path, [&](const std::string& call) {
        // Only the second open uses record length 1. The hook runs before that open, so the file
        // loses its last byte after the first pass has taken its length.
        if (!shrunk && call.ends_with("len 1")) {
            fs::resize_file(path, 30000);
            shrunk = true;
        }
    });
    EXPECT_THAT(failure, HasSubstr("changed while it was being read"));
    EXPECT_THAT(failure, HasSubstr("1 bytes at position 30001"));
    EXPECT_TRUE(log.empty()) << "a partial text was shown";
    // The channels are closed on the failing path too, as the last file call.
    EXPECT_EQ(calls.back(), "closeAll");
    EXPECT_EQ(native.openChannelCount(), 0u);
}

// The length is taken once, in the first pass, so the bytes appended before the second open are
// not read. The added CR LF would otherwise make the count 1 instead of 0.
TEST_F(LoadFailureTest, FileThatGrowsBetweenThePassesLoadsItsFirstBytes)
{
    const fs::path path = scratch.write("ilustracije.txt", std::string(30001, 'x'));
    load(path, [&](const std::string& call) {
        if (call.ends_with("len 1"))
            std::ofstream(path, std::ios::app) << "\r\nmore";
    });
    ASSERT_EQ(text1.texts.size(), 1u);
    EXPECT_EQ(text1.texts[0].bytes(), std::string(30001, 'x'));
    EXPECT_EQ(log.back(), "Label1.Caption = Ukupno reci:0");
}

TEST_F(LoadFailureTest, ReadErrorInTheBlockPassAbandonsTheLoadAndClosesTheFile)
{
    const fs::path path = scratch.write("ilustracije.txt", std::string(70000, 'x'));
    // 70000 bytes are two blocks and 10000 more; this is the second block's read, so one good
    // block is already in hand and must not be shown.
    EXPECT_EQ(load(path, failOn("read #1 at 30001 x 30000")), "Cannot read: Input/output error");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(calls.back(), "closeAll");
    EXPECT_EQ(native.openChannelCount(), 0u);
}

TEST_F(LoadFailureTest, ReadErrorInTheRemainderPassAbandonsTheLoad)
{
    const fs::path path = scratch.write("ilustracije.txt", std::string(30005, 'x'));
    // 30005 bytes are one block and 5 more, so this read belongs to the second open.
    EXPECT_EQ(load(path, failOn("read #1 at 30001 x 5")), "Cannot read: Input/output error");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(native.openChannelCount(), 0u);
}

TEST_F(LoadFailureTest, FailingControlAbandonsTheRest)
{
    const fs::path path = scratch.write("ilustracije.txt", "a\r\nb\r\nc");
    // Items count from 0, so "a" is added and "b" refused. The text box keeps its 7 bytes and the
    // caption is never set.
    list1.failAtItem = 1;
    EXPECT_EQ(load(path), "List1 refused an item");
    EXPECT_EQ(log, (CallLog{"Text1.Text = 7 bytes", "List1.AddItem a"}));
}

} // namespace
