/*
 * Opens and reads a disk file with Windows calls. Paths go in as UTF-8 and are widened for the
 * system, and its messages come back narrowed to UTF-8 in a SystemFailure. As each read carries
 * its own offset, callers need not seek first.
 */
#include "NativeFile.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace runtime {

namespace {

std::wstring wide(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    // The first call only measures. Since the size is passed explicitly, the length counts no
    // terminating null; the second call fills the string.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), result.data(), length);
    return result;
}

std::string narrow(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length, nullptr,
                        nullptr);
    return result;
}

SystemFailure failureFor(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The system allocated the text, so it is copied before LocalFree gives it back.
    std::wstring reason = length ? std::wstring(text, length) : L"";
    if (text)
        LocalFree(text);
    // The reason ends up inside a longer message: "Access is denied.\r\n" is cut to "Access is
    // denied".
    while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n' ||
                               reason.back() == L'.' || reason.back() == L' '))
        reason.pop_back();
    if (reason.empty())
        return SystemFailure{"system error " + std::to_string(error)};
    return SystemFailure{narrow(reason)};
}

SystemFailure lastFailure()
{
    return failureFor(GetLastError());
}

HANDLE openHandle(const std::wstring& path, DWORD disposition)
{
    // Sharing all three kinds of access lets other programs read, write, rename or delete the file
    // while it is open here.
    return CreateFileW(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

NativeFile NativeFile::openOrCreate(const std::string& path)
{
    const std::wstring widePath = wide(path);
    HANDLE handle = openHandle(widePath, OPEN_EXISTING);
    // Only a missing file is created; a missing folder gives a different error and fails below. If
    // another process creates the file first, CREATE_NEW fails and that file is opened.
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
        handle = openHandle(widePath, CREATE_NEW);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
            handle = openHandle(widePath, OPEN_EXISTING);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        // Saved first, because GetFileAttributesW can replace the last error.
        const DWORD error = GetLastError();
        // Opening a folder as a file is refused as "Access is denied", which
        // would send the user looking for a permission problem.
        const DWORD attributes = GetFileAttributesW(widePath.c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY))
            throw SystemFailure{"Is a directory"};
        throw failureFor(error);
    }
    // The object owns the handle from here on, so the throw below closes it.
    NativeFile file(handle);
    // Pipes and consoles can be opened by name too, and are refused here.
    if (GetFileType(handle) != FILE_TYPE_DISK)
        throw SystemFailure{"not a regular file"};
    return file;
}

NativeFile::~NativeFile()
{
    // A moved-from object has m_open false and leaves the handle to its new owner.
    if (m_open)
        CloseHandle(m_handle);
}

std::int64_t NativeFile::size() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_handle, &size))
        throw lastFailure();
    return size.QuadPart;
}

std::size_t NativeFile::readAt(std::uint64_t offset, std::span<char> into) const
{
    std::size_t done = 0;
    while (done < into.size()) {
        const std::uint64_t at = offset + done;
        OVERLAPPED position{};
        // The offset travels in two 32-bit halves: 4294967301 is sent as Offset 5 and OffsetHigh
        // 1.
        position.Offset = static_cast<DWORD>(at);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        // ReadFile counts in 32 bits, so one call asks for at most 1 GiB and the loop fetches the
        // rest: 3 GiB take at least three calls.
        const DWORD wanted =
            static_cast<DWORD>(std::min<std::size_t>(into.size() - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(m_handle, into.data() + done, wanted, &got, &position)) {
            // With an explicit offset, a read starting at the end fails with this error instead of
            // returning zero bytes; both mean that the file has ended.
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            throw lastFailure();
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

} // namespace runtime
