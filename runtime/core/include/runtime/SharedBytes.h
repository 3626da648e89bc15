#pragma once

#include "runtime/ByteRoom.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace runtime {

class PieceStarts;

// Immutable bytes shared by all that refer to them and freed with the last.
// The count of references is a plain integer, not an atomic one: texts stay
// on the program's one thread, and cutting a text into millions of pieces
// then costs no locked instruction per piece.
class SharedBytes
{
public:
    SharedBytes() = default;
    explicit SharedBytes(std::string bytes);
    // The first `size` bytes of `room`.
    SharedBytes(ByteRoom room, std::size_t size);
    // Copying and dropping are inline: a text is cut into pieces by the million.
    SharedBytes(const SharedBytes& other) noexcept
        : m_shared(other.m_shared)
    {
        if (m_shared)
            ++m_shared->references;
    }
    SharedBytes(SharedBytes&& other) noexcept
        : m_shared(other.m_shared)
    {
        other.m_shared = nullptr;
    }
    SharedBytes& operator=(SharedBytes other) noexcept
    {
        Shared* const mine = m_shared;
        m_shared = other.m_shared;
        other.m_shared = mine;
        return *this;
    }
    ~SharedBytes()
    {
        if (m_shared && --m_shared->references == 0)
            release();
    }

    // Null for bytes that were never made.
    const std::string_view* get() const noexcept { return m_shared ? &m_shared->bytes : nullptr; }
    const std::string_view& operator*() const noexcept { return m_shared->bytes; }
    const std::string_view* operator->() const noexcept { return &m_shared->bytes; }
    explicit operator bool() const noexcept { return m_shared != nullptr; }

    // Where the bytes' CR LF pieces start, once they have been found (see
    // runtime::crLfPieces): they are a fact about the bytes, which never
    // change, so whoever cuts them at CR LF next takes them from here.
    // Null until then, and for bytes that were never made.
    const std::shared_ptr<const PieceStarts>& crLfPieces() const noexcept;
    void keepCrLfPieces(std::shared_ptr<const PieceStarts> pieces) const noexcept;

    // The same bytes, not equal ones.
    friend bool operator==(const SharedBytes& a, const SharedBytes& b) noexcept
    {
        return a.m_shared == b.m_shared;
    }

private:
    void release() noexcept;

    struct Shared
    {
        std::size_t references = 1;
        std::string_view bytes; // in one of these two
        std::string string;
        ByteRoom room;
        std::shared_ptr<const PieceStarts> crLfPieces;
    };

    Shared* m_shared = nullptr;
};

} // namespace runtime
