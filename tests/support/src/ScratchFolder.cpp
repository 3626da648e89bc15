/*
 * Gives a test its own folder under the system's temporary directory and removes it with all its
 * contents on destruction, along with helpers that write, read back and generate file bytes. Files
 * are handled in binary mode, so line ends stay as given.
 */
#include "testsupport/ScratchFolder.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

ScratchFolder::ScratchFolder()
{
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate =
            std::filesystem::temp_directory_path() /
            ("ilustracije-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        // create_directory() returns false when the folder already exists; the next attempt then
        // takes a new counter value. Other errors throw.
        if (std::filesystem::create_directory(candidate)) {
            m_path = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder");
}

ScratchFolder::~ScratchFolder()
{
    // Owner rights are added first, since a test may have taken them away and the folder could
    // then not be emptied. Errors go to a variable because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path ScratchFolder::write(const std::filesystem::path& relative,
                                           std::string_view bytes) const
{
    auto target = m_path / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
    return target;
}

std::string readWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same size gives the same bytes. The i / 256 term shifts the pattern by one per block: byte 0
// is 0 and byte 256 is 1, so blocks read from the wrong place show up.
std::string sampleBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    // Line ends fall at 61, 158, 255 and so on. The bound keeps each pair whole: 62 bytes get
    // none, 63 get one.
    for (std::size_t i = 61; i + 1 < size; i += 97) {
        bytes[i] = '\r';
        bytes[i + 1] = '\n';
    }
    return bytes;
}

} // namespace testsupport
