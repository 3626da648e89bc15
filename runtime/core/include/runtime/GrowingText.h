#pragma once

#include "runtime/ByteRoom.h"
#include "runtime/PieceStarts.h"
#include "runtime/Text.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace runtime {

// A text that grows at its end into room reserved for it. The room and the
// text are one piece of memory: a read can fill the next bytes of room in
// place, and appending those very bytes then only counts them, so a file is
// not copied again once it has been read. Appending other bytes copies them,
// and appending past the room moves the text to room twice the size.
//
// It finds where its CR LF pieces start as it grows, in each block as it is
// appended, and the finished text keeps them (see runtime::crLfPieces): a
// text of the program is shown cut at CR LF, and while a file is read from
// the disk the scan of each block fits in the wait for the next.
class GrowingText
{
public:
    GrowingText() = default;
    explicit GrowingText(std::size_t capacity);
    GrowingText(GrowingText&& other) noexcept;
    GrowingText& operator=(GrowingText&& other) noexcept;

    std::size_t size() const noexcept { return m_size; }
    std::string_view bytes() const noexcept { return {m_room.data(), m_size}; }

    // The `length` bytes of room right after the text, to be filled and then
    // appended. Made ready first if the room is too small.
    std::span<char> room(std::size_t length);

    void append(std::string_view bytes);

    // The text as it stands, sharing this memory; this one is left empty.
    Text finish();

private:
    void makeRoom(std::size_t length);
    // Looks for CR LF in the bytes appended since the last time, all but
    // the last few: the byte after an LF must be there to be kept with it.
    void scanAppended(bool toTheEnd);

    ByteRoom m_room;
    std::size_t m_size = 0;
    PieceStarts m_pieces;
    std::size_t m_scanned = 0; // bytes whose LFs are in m_pieces
};

} // namespace runtime
