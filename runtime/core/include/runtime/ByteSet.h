#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace runtime {

// A set of byte values, and the runs of a text's bytes that lie in it. The
// runs are found 32 bytes at a time where the processor has AVX2, so that a
// run as long as a whole file is found at about the speed of reading it.
class ByteSet
{
public:
    void insert(unsigned char byte) noexcept
    {
        m_bits[byte >> 6] |= std::uint64_t{1} << (byte & 63);
    }
    bool contains(unsigned char byte) const noexcept
    {
        return (m_bits[byte >> 6] >> (byte & 63) & 1) != 0;
    }

    // The first index from `from` on whose byte is not in the set, or the
    // end of `bytes` when every one is.
    std::size_t endOfRun(std::string_view bytes, std::size_t from) const noexcept;
    // The first index of the run of bytes in the set that ends at `to`:
    // `to` itself when the byte before it is not in the set.
    std::size_t startOfRun(std::string_view bytes, std::size_t to) const noexcept;

    // The same a byte at a time, whatever the processor has, for the tests
    // to hold the fast ways to.
    std::size_t endOfRunByBytes(std::string_view bytes, std::size_t from) const noexcept;
    std::size_t startOfRunByBytes(std::string_view bytes, std::size_t to) const noexcept;

private:
    std::array<std::uint64_t, 4> m_bits{};
};

} // namespace runtime
