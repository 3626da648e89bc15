#pragma once

#include "runtime/FileChannels.h"

#include <optional>
#include <set>
#include <string>

namespace testsupport {

// File channels over one file held in memory, whatever path is opened, with
// faults to order. Reads follow the real channels' rules: all the bytes asked
// for, or a failure.
class MemoryFileChannels final : public runtime::FileChannels
{
public:
    explicit MemoryFileChannels(std::string contents)
        : m_contents(std::move(contents))
    {
    }

    void openBinary(std::string_view path, int channel, std::int32_t recordLength) override;
    std::int32_t length(int channel) override;
    void read(int channel, std::int64_t position, std::span<char> into) override;
    void closeAll() noexcept override;

    // The read (counted from 0) that fails as a disk error would.
    std::optional<int> failingRead;
    // The read (counted from 0) that finds the file ending early.
    std::optional<int> shortRead;
    // What the file holds from the first closeAll on: it shrank or grew.
    std::optional<std::string> contentsAfterFirstClose;

    std::size_t openChannels() const noexcept { return m_open.size(); }
    int readsMade() const noexcept { return m_reads; }

private:
    void requireOpen(int channel) const;

    std::string m_contents;
    std::string m_path;
    std::set<int> m_open;
    int m_reads = 0;
    bool m_closedOnce = false;
};

} // namespace testsupport
