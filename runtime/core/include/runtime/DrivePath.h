#pragma once

#include <string>
#include <string_view>

namespace runtime {

// Where drive paths lead on a system without drives: drive C: is the folder
// drive_c of the Wine prefix, other drives its dosdevices links.
struct DriveFolders
{
    std::string winePrefix; // WINEPREFIX; empty means unset
    std::string home;       // the user's home folder, for the default ~/.wine
};

// A path such as "c:\proba\ilustracije.txt" (drive letter, colon, backslashes)
// mapped into the Wine prefix with slashes. Any other path is returned as it stands.
std::string mapDrivePath(std::string_view path, const DriveFolders& folders);

// mapDrivePath(), with the names after the drive's folder found as Wine finds
// them: each part of the path is taken as written where the folder holds an
// entry of that very name, and otherwise as the entry whose name matches it
// ignoring case (the first in byte order, where several do). A part that
// nothing matches stays as written, and so does the rest after it: a missing
// file is then created with the name the program uses, in the folder found.
std::string findDrivePath(std::string_view path, const DriveFolders& folders);

// The path as this platform's file functions take it: on Windows the path
// itself, elsewhere findDrivePath() with the current user's folders.
std::string nativePath(std::string_view path);

} // namespace runtime
