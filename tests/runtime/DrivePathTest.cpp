/*
 * Checks how a path with a drive letter becomes a path under a Wine prefix, at three depths. The
 * first table compares strings alone, and its folders are created by no test. The second builds
 * real entries under a scratch prefix, since matching a name in another case needs a folder to
 * look in. The last goes through the file channels and hands over the prefix in the environment
 * instead of as an argument. The last two are left out on Windows.
 */
#include "runtime/DrivePath.h"
#include "runtime/NativeFileChannels.h"
#include "testsupport/CaseName.h"
#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <vector>

namespace {

struct DrivePathCase
{
    const char* name;
    const char* path;
    runtime::DriveFolders folders;
    const char* mapped;
};

// Names the case in test output, which would otherwise show its raw bytes.
void PrintTo(const DrivePathCase& c, std::ostream* out)
{
    *out << c.name;
}

class DrivePathTest : public testing::TestWithParam<DrivePathCase>
{
};

TEST_P(DrivePathTest, MapsIntoTheWinePrefix)
{
    EXPECT_EQ(runtime::mapDrivePath(GetParam().path, GetParam().folders), GetParam().mapped);
}

// With the first folder empty the prefix is .wine under the second, so c: lands in
// /home/ana/.wine/drive_c. With both given, the first wins and the home is ignored.
const runtime::DriveFolders ana{"", "/home/ana"};
const runtime::DriveFolders prefix{"/opt/pfx", "/home/ana"};

// Only a letter before the colon makes a drive: "1:\x" and "/tmp/a\b.txt" come back unchanged,
// backslashes included. Drive C in either case goes to drive_c, while d goes through
// dosdevices/d:, and the case of the remaining names is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrivePathTest,
    testing::Values(
        DrivePathCase{"DefaultPrefixInHome", "c:\\proba\\ilustracije.txt", ana,
                      "/home/ana/.wine/drive_c/proba/ilustracije.txt"},
        DrivePathCase{"WinePrefixWins", "c:\\proba\\ilustracije.txt", prefix,
                      "/opt/pfx/drive_c/proba/ilustracije.txt"},
        DrivePathCase{
            "PrefixWithTrailingSlash", "c:\\a.txt", {"/opt/pfx/", ""}, "/opt/pfx/drive_c/a.txt"},
        DrivePathCase{"UpperCaseDrive", "C:\\PROBA\\X.TXT", prefix, "/opt/pfx/drive_c/PROBA/X.TXT"},
        DrivePathCase{"DriveRelative", "c:proba\\x", prefix, "/opt/pfx/drive_c/proba/x"},
        DrivePathCase{"DriveAlone", "c:", prefix, "/opt/pfx/drive_c"},
        DrivePathCase{"OtherDriveThroughDosdevices", "d:\\data\\f.txt", prefix,
                      "/opt/pfx/dosdevices/d:/data/f.txt"},
        DrivePathCase{
            "NonAsciiPrefix", "c:\\x", {"/home/ađa/.wine", ""}, "/home/ađa/.wine/drive_c/x"},
        DrivePathCase{"NativePathAsItStands", "/tmp/a\\b.txt", prefix, "/tmp/a\\b.txt"},
        DrivePathCase{"RelativePathAsItStands", "proba/x.txt", prefix, "proba/x.txt"},
        DrivePathCase{"DigitIsNoDrive", "1:\\x", prefix, "1:\\x"}),
    testsupport::CaseName());

#ifndef _WIN32
namespace fs = std::filesystem;

// What drive_c holds (a name ending in / is a folder), and where
// c:\proba\ilustracije.txt is then found in it.
struct FoundCase
{
    const char* name;
    std::vector<const char*> entries;
    // Relative to drive_c, and expected even where no such file exists.
    const char* found;
};

void PrintTo(const FoundCase& c, std::ostream* out)
{
    *out << c.name;
}

class FindDrivePathTest : public testing::TestWithParam<FoundCase>
{
protected:
    // Makes the entries in drive_c of a scratch prefix.
    runtime::DriveFolders prefixWith(const std::vector<const char*>& entries) const
    {
        const fs::path driveC = scratch.path() / "drive_c";
        fs::create_directories(driveC);
        // Each entry is copied into a std::string because ends_with is not available on a plain
        // char pointer.
        for (const std::string entry : entries) {
            if (entry.ends_with('/'))
                fs::create_directories(driveC / entry);
            else
                scratch.write(fs::path("drive_c") / entry, "");
        }
        // The scratch prefix must win over this home, so a result under /nowhere fails the
        // comparison.
        return {scratch.path().string(), "/nowhere"};
    }

    // GoogleTest builds a new fixture for each case, so entries of one case are not seen by the
    // next.
    testsupport::ScratchFolder scratch;
};

TEST_P(FindDrivePathTest, FindsNamesAsWineDoes)
{
    const runtime::DriveFolders folders = prefixWith(GetParam().entries);
    EXPECT_EQ(runtime::findDrivePath("c:\\proba\\ilustracije.txt", folders),
              (scratch.path() / "drive_c" / GetParam().found).string());
}

// In byte order "PROBA" comes before "Proba", as R is 0x52 and r is 0x72. Whole names are
// compared, so "probably" does not match "proba".
INSTANTIATE_TEST_SUITE_P(
    Cases, FindDrivePathTest,
    testing::Values(
        FoundCase{"FolderAndFileInOtherCase", {"PROBA/Ilustracije.TXT"}, "PROBA/Ilustracije.TXT"},
        FoundCase{"ExactNameWinsOverOtherCase",
                  {"PROBA/ilustracije.txt", "proba/ILUSTRACIJE.TXT", "proba/ilustracije.txt"},
                  "proba/ilustracije.txt"},
        FoundCase{"FirstInByteOrderOfSeveral", {"Proba/", "PROBA/"}, "PROBA/ilustracije.txt"},
        FoundCase{"MissingFileKeepsItsNameInTheFolderFound",
                  {"PROBA/other.txt"},
                  "PROBA/ilustracije.txt"},
        FoundCase{"MissingFolderStaysAsWritten", {"probably/"}, "proba/ilustracije.txt"},
        FoundCase{"FileOfTheFoldersNameIsNoFolder", {"PROBA"}, "PROBA/ilustracije.txt"}),
    testsupport::CaseName());

// The program's own path, through the channels: a missing file is created
// in the folder found by case, with the name the program uses.
TEST(NativePathTest, MissingFileIsCreatedInTheFolderFoundByCase)
{
    testsupport::ScratchFolder scratch;
    fs::create_directories(scratch.path() / "drive_c" / "Proba");
    const char* const before = std::getenv("WINEPREFIX");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string kept = before != nullptr ? before : "";
    setenv("WINEPREFIX", scratch.path().c_str(), 1);
    runtime::NativeFileChannels files;
    files.openBinary("c:\\proba\\ilustracije.txt", 1, 0);
    files.closeAll();
    // An unset variable is removed again rather than left empty, and this comes before the checks
    // so that their outcome cannot affect it.
    if (before != nullptr)
        setenv("WINEPREFIX", kept.c_str(), 1);
    else
        unsetenv("WINEPREFIX");
    EXPECT_TRUE(fs::is_regular_file(scratch.path() / "drive_c" / "Proba" / "ilustracije.txt"));
    // On a case-sensitive file system, a second folder here would mean the path was created as
    // written, without the search by case.
    EXPECT_FALSE(fs::exists(scratch.path() / "drive_c" / "proba"));
}
#endif

} // namespace
