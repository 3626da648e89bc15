// Splitting at CR LF loses, adds and reorders nothing, and the characters the
// controls show for a text break lines exactly where the pieces end.
#include "runtime/DisplayText.h"
#include "runtime/TextRoutines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const runtime::Text text(bytes);
    const runtime::TextArray pieces = runtime::split(text, "\r\n");

    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string_view piece = pieces.bytesAt(i);
        require(piece.find("\r\n") == std::string_view::npos);
        // Pieces must share the text's buffer, so a split that copied the bytes fails here even
        // when the contents are right.
        require(pieces[i].buffer() == text.buffer());
        if (i > 0)
            joined += "\r\n";
        joined += piece;
    }
    require(joined == bytes);
    // The upper bound is the last index: three pieces give 2, and empty input, which gives no
    // piece at all, gives -1.
    require(runtime::upperBound(pieces) == static_cast<std::int32_t>(pieces.size()) - 1);
    require(bytes.empty() == pieces.empty());

    const std::u16string shown = runtime::displayText(bytes);
    const auto breaks = std::count(shown.begin(), shown.end(), runtime::lineBreak);
    // The first test keeps size() - 1 from wrapping around when there are no pieces.
    require(pieces.empty() || static_cast<std::size_t>(breaks) == pieces.size() - 1);
    // A CR LF pair shows as one character and any other byte as one: "a\r\nb" has 4 bytes and 1
    // break, so 3 characters.
    require(shown.size() == bytes.size() - static_cast<std::size_t>(breaks));
    require(shown.find(u'\r') == std::u16string::npos && shown.find(u'\0') == std::u16string::npos);
    return 0;
}
