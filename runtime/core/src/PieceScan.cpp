#include "CrLfScan.h"
#include "runtime/Failure.h"
#include "runtime/PieceStarts.h"
#include "runtime/TextRoutines.h"

#include <bit>
#include <limits>
#include <string>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ILUSTRACIJE_SCAN_SSE2 1
#endif
// Where the compiler can build a function for AVX2 alone and ask the
// processor whether it has it.
#if defined(ILUSTRACIJE_SCAN_SSE2) && defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#include <immintrin.h>
#define ILUSTRACIJE_SCAN_AVX2 1
#endif

namespace runtime {

namespace {

#ifdef ILUSTRACIJE_SCAN_SSE2
// A bit for each of the 64 bytes at `at` that is an LF, the first byte lowest.
std::uint64_t lineFeeds(const char* at) noexcept
{
    const __m128i lf = _mm_set1_epi8('\n');
    std::uint64_t found = 0;
    for (std::size_t part = 0; part < 4; ++part) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
        const auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lf)));
        found |= std::uint64_t{bits} << (16 * part);
    }
    return found;
}
#endif

// The byte a piece that starts at `start` starts with.
inline char firstByteAt(const char* data, std::size_t size, std::size_t start)
{
    return start < size ? data[start] : '\0';
}

// The start of the piece after the CR LF of each LF marked in `lfs`, whose
// lowest bit is the byte at `at`.
inline void appendStartsAfter(const char* data, std::size_t size, std::size_t at, std::uint64_t lfs,
                              PieceStarts& starts)
{
    for (; lfs != 0; lfs &= lfs - 1) {
        const std::size_t lf = at + static_cast<std::size_t>(std::countr_zero(lfs));
        if (lf > 0 && data[lf - 1] == '\r')
            starts.append(static_cast<std::uint32_t>(lf + 1), firstByteAt(data, size, lf + 1));
    }
}

#ifdef ILUSTRACIJE_SCAN_AVX2
// The 64-byte steps with 32 bytes to a comparison, on a processor that has
// AVX2, which halves the comparisons of SSE2's. Returns where it stopped.
__attribute__((target("avx2"))) std::size_t
appendCrLfStartsAvx2(std::string_view text, std::size_t from, std::size_t to, PieceStarts& starts)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    std::size_t at = from;
    for (; at + 64 <= to; at += 64) {
        const auto* const step = reinterpret_cast<const __m256i*>(text.data() + at);
        const auto low = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(step), lf)));
        const auto high = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(step + 1), lf)));
        appendStartsAfter(text.data(), text.size(), at, std::uint64_t{high} << 32 | low, starts);
    }
    return at;
}
#endif

} // namespace

std::vector<CrLfScan> crLfScans()
{
    std::vector<CrLfScan> scans{CrLfScan::bytes};
#ifdef ILUSTRACIJE_SCAN_SSE2
    scans.push_back(CrLfScan::sse2);
#endif
#ifdef ILUSTRACIJE_SCAN_AVX2
    if (__builtin_cpu_supports("avx2"))
        scans.push_back(CrLfScan::avx2);
#endif
    return scans;
}

CrLfScan fastestCrLfScan()
{
    static const CrLfScan fastest = crLfScans().back();
    return fastest;
}

void appendCrLfStarts(std::string_view bytes, PieceStarts& starts, CrLfScan scan)
{
    appendCrLfStarts(bytes, 0, bytes.size(), starts, scan);
}

void appendCrLfStarts(std::string_view text, std::size_t from, std::size_t to, PieceStarts& starts,
                      CrLfScan scan)
{
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t at = from;
#ifdef ILUSTRACIJE_SCAN_AVX2
    if (scan == CrLfScan::avx2)
        at = appendCrLfStartsAvx2(text, from, to, starts);
#endif
#ifdef ILUSTRACIJE_SCAN_SSE2
    if (scan != CrLfScan::bytes)
        for (; at + 64 <= to; at += 64)
            appendStartsAfter(data, size, at, lineFeeds(data + at), starts);
#endif
    for (; at < to; ++at)
        if (data[at] == '\n' && at > 0 && data[at - 1] == '\r')
            starts.append(static_cast<std::uint32_t>(at + 1), firstByteAt(data, size, at + 1));
}

PieceStarts pieceStarts(std::string_view bytes, std::string_view separator)
{
    if (bytes.size() > PieceStarts::mostTextSize)
        throw Failure("A text of " + std::to_string(bytes.size()) + " bytes is too long to cut");
    // A piece after each separator at most, and the first.
    PieceStarts starts(separator.empty() ? 1 : bytes.size() / separator.size() + 1);
    starts.append(0, firstByteAt(bytes.data(), bytes.size(), 0));
    if (separator == crLf) {
        appendCrLfStarts(bytes, starts, fastestCrLfScan());
        return starts;
    }
    if (separator.empty())
        return starts;
    for (std::size_t at = findSeparator(bytes, separator, 0); at != std::string_view::npos;
         at = findSeparator(bytes, separator, at + separator.size()))
        starts.append(static_cast<std::uint32_t>(at + separator.size()),
                      firstByteAt(bytes.data(), bytes.size(), at + separator.size()));
    return starts;
}

std::shared_ptr<const PieceStarts> crLfPieces(const Text& text)
{
    // Every empty document starts with one.
    static const auto none = std::make_shared<const PieceStarts>(pieceStarts({}, crLf));
    if (text.empty())
        return none;
    const bool whole = text.buffer() && text.size() == text.buffer()->size();
    if (whole && text.buffer().crLfPieces())
        return text.buffer().crLfPieces();
    auto pieces = std::make_shared<const PieceStarts>(pieceStarts(text.bytes(), crLf));
    if (whole)
        text.buffer().keepCrLfPieces(pieces);
    return pieces;
}

} // namespace runtime
