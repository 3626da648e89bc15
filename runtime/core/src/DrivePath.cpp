/*
 * Maps a path that starts with a drive letter to the place where Wine keeps that drive; other
 * paths pass unchanged, as does every path on Windows. The mapping itself depends only on the
 * folders handed in, which nativePath takes from the environment.
 */
#include "runtime/DrivePath.h"

#include <algorithm>
#include <cstdlib>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace runtime {

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDrivePath(std::string_view path)
{
    return path.size() >= 2 && asciiLower(path[0]) >= 'a' && asciiLower(path[0]) <= 'z' &&
           path[1] == ':';
}

#ifndef _WIN32
std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeFolder()
{
    // The user database is asked only when HOME is unset or empty; if that fails too, the result
    // is empty.
    std::string home = environmentValue("HOME");
    if (home.empty()) {
        if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
            home = user->pw_dir;
    }
    return home;
}
#endif

} // namespace

std::string mapDrivePath(std::string_view path, const DriveFolders& folders)
{
    if (!isDrivePath(path))
        return std::string(path);

    std::string mapped = folders.winePrefix.empty() ? folders.home + "/.wine" : folders.winePrefix;
    while (mapped.size() > 1 && mapped.back() == '/')
        mapped.pop_back();
    // A prefix of "/" becomes empty, or the result would start with two slashes.
    if (mapped == "/")
        mapped.clear();

    const char drive = asciiLower(path[0]);
    if (drive == 'c')
        mapped += "/drive_c";
    else
        mapped.append("/dosdevices/").append(1, drive).append(":");

    std::string rest(path.substr(2));
    std::replace(rest.begin(), rest.end(), '\\', '/');
    // "C:a.txt" is thus taken from the drive's root, like "C:\a.txt".
    if (!rest.empty() && rest.front() != '/')
        mapped += '/';
    return mapped + rest;
}

std::string nativePath(std::string_view path)
{
#ifdef _WIN32
    return std::string(path);
#else
    if (!isDrivePath(path))
        return std::string(path);
    return mapDrivePath(path, DriveFolders{environmentValue("WINEPREFIX"), homeFolder()});
#endif
}

} // namespace runtime
