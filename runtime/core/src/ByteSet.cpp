#include "runtime/ByteSet.h"

#include <algorithm>
#include <bit>

// Where the compiler can build a function for AVX2 alone and ask the
// processor whether it has it.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#include <immintrin.h>
#define ILUSTRACIJE_RUNS_AVX2 1
#endif

namespace runtime {

namespace {

#ifdef ILUSTRACIJE_RUNS_AVX2
bool hasAvx2() noexcept
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The set as two tables over a byte's low four bits: in each entry, a bit
// for each of the eight values of the high four bits, 0 to 7 in one table
// and 8 to 15 in the other, set where that byte is in the set.
struct NibbleTables
{
    alignas(16) unsigned char lowHalf[16] = {};
    alignas(16) unsigned char highHalf[16] = {};
};

NibbleTables tablesOf(const ByteSet& set) noexcept
{
    NibbleTables tables;
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (!set.contains(static_cast<unsigned char>(byte)))
            continue;
        unsigned char* table = byte < 128 ? tables.lowHalf : tables.highHalf;
        table[byte & 15] = static_cast<unsigned char>(table[byte & 15] | 1u << (byte >> 4 & 7));
    }
    return tables;
}

struct Avx2Set
{
    __m256i lowHalf;
    __m256i highHalf;
};

__attribute__((target("avx2"))) Avx2Set loadSet(const NibbleTables& tables) noexcept
{
    return {_mm256_broadcastsi128_si256(
                _mm_load_si128(reinterpret_cast<const __m128i*>(tables.lowHalf))),
            _mm256_broadcastsi128_si256(
                _mm_load_si128(reinterpret_cast<const __m128i*>(tables.highHalf)))};
}

// A bit for each of the 32 bytes at `at` that is in the set, the first lowest.
__attribute__((target("avx2"))) inline std::uint32_t members(const Avx2Set& set,
                                                             const char* at) noexcept
{
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i lowBits = _mm256_set1_epi8(0x0f);
    const __m256i low = _mm256_and_si256(bytes, lowBits);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), lowBits);
    // The table entry for the low bits, from the half the byte's top bit picks.
    const __m256i entry = _mm256_blendv_epi8(_mm256_shuffle_epi8(set.lowHalf, low),
                                             _mm256_shuffle_epi8(set.highHalf, low), bytes);
    // The bit in that entry that stands for the high bits.
    const __m256i bit = _mm256_shuffle_epi8(
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                         32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128),
        high);
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(entry, bit), bit)));
}

__attribute__((target("avx2"))) std::size_t
endOfRunAvx2(const ByteSet& byteSet, std::string_view bytes, std::size_t from) noexcept
{
    const Avx2Set set = loadSet(tablesOf(byteSet));
    std::size_t at = from;
    for (; at + 32 <= bytes.size(); at += 32) {
        const std::uint32_t outside = ~members(set, bytes.data() + at);
        if (outside != 0)
            return at + static_cast<std::size_t>(std::countr_zero(outside));
    }
    return byteSet.endOfRunByBytes(bytes, at);
}

__attribute__((target("avx2"))) std::size_t
startOfRunAvx2(const ByteSet& byteSet, std::string_view bytes, std::size_t to) noexcept
{
    const Avx2Set set = loadSet(tablesOf(byteSet));
    std::size_t at = to;
    for (; at >= 32; at -= 32) {
        const std::uint32_t outside = ~members(set, bytes.data() + at - 32);
        if (outside != 0)
            return at - static_cast<std::size_t>(std::countl_zero(outside));
    }
    return byteSet.startOfRunByBytes(bytes, at);
}
#endif

// Below this many bytes the tables cost more than they save.
constexpr std::size_t shortRun = 64;

} // namespace

std::size_t ByteSet::endOfRunByBytes(std::string_view bytes, std::size_t from) const noexcept
{
    while (from < bytes.size() && contains(static_cast<unsigned char>(bytes[from])))
        ++from;
    return from;
}

std::size_t ByteSet::startOfRunByBytes(std::string_view bytes, std::size_t to) const noexcept
{
    while (to > 0 && contains(static_cast<unsigned char>(bytes[to - 1])))
        --to;
    return to;
}

std::size_t ByteSet::endOfRun(std::string_view bytes, std::size_t from) const noexcept
{
#ifdef ILUSTRACIJE_RUNS_AVX2
    // A run that ends soon is found before the tables are made.
    const std::size_t stop = std::min(bytes.size(), from + shortRun);
    const std::size_t near = endOfRunByBytes(bytes.substr(0, stop), from);
    if (near < stop || near == bytes.size())
        return near;
    return hasAvx2() ? endOfRunAvx2(*this, bytes, near) : endOfRunByBytes(bytes, near);
#else
    return endOfRunByBytes(bytes, from);
#endif
}

std::size_t ByteSet::startOfRun(std::string_view bytes, std::size_t to) const noexcept
{
#ifdef ILUSTRACIJE_RUNS_AVX2
    const std::size_t stop = to > shortRun ? to - shortRun : 0;
    const std::size_t near = stop + startOfRunByBytes(bytes.substr(stop, to - stop), to - stop);
    if (near > stop || near == 0)
        return near;
    return hasAvx2() ? startOfRunAvx2(*this, bytes, near) : startOfRunByBytes(bytes, near);
#else
    return startOfRunByBytes(bytes, to);
#endif
}

} // namespace runtime
