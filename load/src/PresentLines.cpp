/*
 * Cuts a text into lines and shows them, replacing the array but adding to list and caption.
 */
#include "load/Form1Load.h"

#include "runtime/TextRoutines.h"

namespace load {

void presentLines(const runtime::Text& fullText, runtime::ListBox& list1, runtime::Label& label1,
                  runtime::TextArray& lines)
{
    lines = runtime::split(fullText, runtime::crLf);
    const std::int32_t u = runtime::upperBound(lines);
    // Empty text gives u = -1 and no items; "a\r\n" gives u = 1, the second item empty.
    for (std::int32_t i = 0; i <= u; ++i)
        list1.addItem(lines[static_cast<std::size_t>(i)]);
    label1.setCaption(
        runtime::append(label1.caption(), runtime::decimalText(runtime::upperBound(lines))));
}

} // namespace load
