/*
 * Opens and reads a regular file with POSIX calls. openOrCreate gets a descriptor, refuses what is
 * not a regular file and hands over an object that closes it when destroyed. Reads name their own
 * offset, so they share no file position.
 */
#include "NativeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace runtime {

namespace {

SystemFailure lastFailure()
{
    // Reads errno, so it has to run before another call can change it.
    return SystemFailure{std::generic_category().message(errno)};
}

// Non-blocking, so that a FIFO or a device at the path cannot stall the open
// before it is refused.
constexpr int readFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int openDescriptor(const std::string& path)
{
    int fd = ::open(path.c_str(), readFlags);
    // Another process may create the file between the two calls; O_EXCL then fails with EEXIST and
    // the file is opened as it stands. A link to nothing gets through neither way, so it ends in
    // ENOENT.
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), readFlags | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST)
            fd = ::open(path.c_str(), readFlags);
    }
    if (fd < 0)
        throw lastFailure();
    return fd;
}

} // namespace

NativeFile NativeFile::openOrCreate(const std::string& path)
{
    // From here on the object owns the descriptor, and each throw below closes it.
    NativeFile file(openDescriptor(path));
    struct stat status = {};
    if (::fstat(file.m_handle, &status) != 0)
        throw lastFailure();
    // A folder can be opened read-only without an error, so it is only caught here.
    if (S_ISDIR(status.st_mode))
        throw SystemFailure{std::generic_category().message(EISDIR)};
    if (!S_ISREG(status.st_mode))
        throw SystemFailure{"not a regular file"};
    const int flags = ::fcntl(file.m_handle, F_GETFL);
    if (flags < 0 || ::fcntl(file.m_handle, F_SETFL, flags & ~O_NONBLOCK) < 0)
        throw lastFailure();
    return file;
}

NativeFile::~NativeFile()
{
    if (m_open)
        ::close(m_handle);
}

std::int64_t NativeFile::size() const
{
    struct stat status = {};
    if (::fstat(m_handle, &status) != 0)
        throw lastFailure();
    return status.st_size;
}

std::size_t NativeFile::readAt(std::uint64_t offset, std::span<char> into) const
{
    std::size_t done = 0;
    while (done < into.size()) {
        // pread may return less than asked for, so the loop goes on after the bytes already read;
        // zero means the end of the file.
        const ssize_t got = ::pread(m_handle, into.data() + done, into.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw lastFailure();
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace runtime
