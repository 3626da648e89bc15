/*
 * Turns a path that begins with a drive letter and a colon into a path inside a Wine prefix, and
 * returns other paths unchanged. Off Windows, nativePath() takes the folders from the environment
 * and calls findDrivePath(), which has mapDrivePath() place the drive alone and then matches the
 * remaining names against the disk one by one. mapDrivePath() works on the text only and never
 * looks at the disk.
 */
#include "runtime/DrivePath.h"

#include <algorithm>
#include <cstdlib>

#ifndef _WIN32
#include <dirent.h>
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
    std::string home = environmentValue("HOME");
    if (home.empty()) {
        if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
            home = user->pw_dir;
    }
    return home;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    // With both ends given, texts of different lengths compare unequal instead of being read past
    // the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// Whether `path` is a symbolic link, also one that leads nowhere.
bool isLink(const std::string& path)
{
    // One byte is enough, as readlink() cuts the target to fit and fails for what is not a link.
    char target[1];
    return readlink(path.c_str(), target, sizeof target) >= 0;
}

// The name of the entry of `folder` that `name` finds, as Wine looks: that
// very name, or else the first in byte order that matches it ignoring
// case; empty when there is none.
std::string entryFound(const std::string& folder, const std::string& name)
{
    const std::string exact = folder + '/' + name;
    // access() follows links, so a link that leads nowhere is found only by isLink().
    if (name == "." || name == ".." || access(exact.c_str(), F_OK) == 0 || isLink(exact))
        return name;
    DIR* const entries = opendir(folder.empty() ? "/" : folder.c_str());
    if (entries == nullptr)
        return {};
    std::string found;
    while (const dirent* entry = readdir(entries)) {
        const std::string_view candidate = entry->d_name;
        // readdir() gives entries in no set order, so the smallest match is kept to make the
        // answer repeatable.
        if (equalIgnoringCase(candidate, name) && (found.empty() || candidate < found))
            found = candidate;
    }
    closedir(entries);
    return found;
}
#endif

} // namespace

std::string findDrivePath(std::string_view path, const DriveFolders& folders)
{
#ifdef _WIN32
    return mapDrivePath(path, folders);
#else
    if (!isDrivePath(path))
        return std::string(path);
    std::string found = mapDrivePath(path.substr(0, 2), folders);
    std::string_view rest = path.substr(2);
    bool matching = true;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find_first_of("\\/"), rest.size());
        const std::string name(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // Doubled and trailing separators give empty names, which leave no trace in the result.
        if (name.empty())
            continue;
        const std::string part = matching ? entryFound(found, name) : std::string();
        // After the first name not found, the rest are appended as written, without further looks
        // at the disk.
        matching = !part.empty();
        found.append("/").append(matching ? part : name);
    }
    return found;
#endif
}

std::string mapDrivePath(std::string_view path, const DriveFolders& folders)
{
    if (!isDrivePath(path))
        return std::string(path);

    std::string mapped = folders.winePrefix.empty() ? folders.home + "/.wine" : folders.winePrefix;
    while (mapped.size() > 1 && mapped.back() == '/')
        mapped.pop_back();
    // A prefix of "/" becomes empty, so that "/drive_c" does not follow a second slash.
    if (mapped == "/")
        mapped.clear();

    const char drive = asciiLower(path[0]);
    // With prefix "/p", "C:\a" gives "/p/drive_c/a" and "D:\a" gives "/p/dosdevices/d:/a".
    if (drive == 'c')
        mapped += "/drive_c";
    else
        mapped.append("/dosdevices/").append(1, drive).append(":");

    std::string rest(path.substr(2));
    std::replace(rest.begin(), rest.end(), '\\', '/');
    // "c:a" has no separator after the colon and is taken from the drive's root.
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
    return findDrivePath(path, DriveFolders{environmentValue("WINEPREFIX"), homeFolder()});
#endif
}

} // namespace runtime
