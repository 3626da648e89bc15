/*
 * Checks how mapDrivePath() turns a path with a drive letter into a path below a Wine prefix. Each
 * row gives a path, the folders to work from and the expected result, and one test body compares
 * them. Paths without a drive letter must come back unchanged.
 */
#include "runtime/DrivePath.h"
#include "testsupport/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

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

// An empty first folder sends the path to .wine below the second one. When both are set, the first
// wins.
const runtime::DriveFolders ana{"", "/home/ana"};
const runtime::DriveFolders prefix{"/opt/pfx", "/home/ana"};

// Drive C goes to drive_c, and D through dosdevices/d:. Backslashes become slashes only after a
// drive letter, so "/tmp/a\\b.txt" keeps its own, and the digit in "1:\\x" makes no drive.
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

} // namespace
