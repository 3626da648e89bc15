#include "runtime/ByteRoom.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Maps a page at a low address, takes all address space away so that a room
// is refused, lets the room go and ends with 0 when the page is still there.
[[noreturn]] void refuseARoomBesideALowPage()
{
    constexpr std::size_t page = 4096;
    constexpr std::uintptr_t low = std::uintptr_t{1} << 28;
    // A fixed address is what the test is about.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    void* const kept = mmap(reinterpret_cast<void*>(low), page, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (kept == MAP_FAILED)
        std::_Exit(0); // the address is taken here: nothing to show
    const rlimit none{0, 0};
    setrlimit(RLIMIT_AS, &none);
    {
        const runtime::ByteRoom room = runtime::ByteRoom::upTo(std::size_t{1} << 30);
        if (room.capacity() != 0 || room.data() != nullptr)
            std::_Exit(2);
    }
    unsigned char resident = 0;
    std::_Exit(mincore(kept, page, &resident) == 0 ? 0 : 3);
}

// A room the system refuses is none: letting it go must leave every mapping
// alone, also those at the low addresses that the refused size would cover.
TEST(ByteRoomTest, RefusedRoomLeavesTheAddressSpaceAlone)
{
    EXPECT_EXIT(refuseARoomBesideALowPage(), testing::ExitedWithCode(0), "");
}

} // namespace
#endif
