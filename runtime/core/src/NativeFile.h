#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace runtime {

// What the operating system said when a call on a file failed, in its words.
struct SystemFailure
{
    std::string reason;
};

// One open regular file, read-only. Every failing call throws SystemFailure.
class NativeFile
{
public:
    // Opens the file at `path`; where nothing stands there, creates it empty
    // (exclusively, so no link is followed to create a file elsewhere).
    static NativeFile openOrCreate(const std::string& path);

    NativeFile(NativeFile&& other) noexcept
        : m_handle(other.m_handle)
        , m_open(other.m_open)
    {
        other.m_open = false;
    }
    NativeFile& operator=(NativeFile&&) = delete;
    ~NativeFile();

    std::int64_t size() const;

    // Reads into `into` from byte `offset` (0-based); fewer bytes only where
    // the file ends first. Returns how many it read.
    std::size_t readAt(std::uint64_t offset, std::span<char> into) const;

private:
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    explicit NativeFile(Handle handle) noexcept
        : m_handle(handle)
    {
    }

    Handle m_handle;
    bool m_open = true;
};

} // namespace runtime
