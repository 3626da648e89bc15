#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// A new empty folder under the system's temporary folder, removed with everything
// in it when the object goes.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return m_path; }

    // Writes `bytes` to `relative` inside the folder, creating folders on the way.
    std::filesystem::path write(const std::filesystem::path& relative,
                                std::string_view bytes) const;

private:
    std::filesystem::path m_path;
};

std::string readWholeFile(const std::filesystem::path& path);

// `size` bytes in which every byte value occurs, CR LF pairs among them.
std::string sampleBytes(std::size_t size);

} // namespace testsupport
