#pragma once

#include "runtime/PieceStarts.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace runtime {

// The ways the scan for CR LF can go: a byte at a time, or 64 bytes at a
// time with the processor's vector instructions. pieceStarts() takes the
// fastest there is; the tests hold every one to the same answers.
enum class CrLfScan { bytes, sse2, avx2 };

// Those this build can do on this processor, the fastest last.
std::vector<CrLfScan> crLfScans();
CrLfScan fastestCrLfScan();

// Appends to `starts` the start of the piece after each CR LF in `bytes`.
void appendCrLfStarts(std::string_view bytes, PieceStarts& starts, CrLfScan scan);
// The same for the CR LFs of `text` whose LF lies from `from` on and before
// `to`: a CR before `from` counts, and so does the text's byte after `to`.
void appendCrLfStarts(std::string_view text, std::size_t from, std::size_t to, PieceStarts& starts,
                      CrLfScan scan);

} // namespace runtime
