#include "load/Form1Load.h"

#include "runtime/TextRoutines.h"

namespace load {

void presentLines(const runtime::Text& fullText, runtime::ListBox& list1, runtime::Label& label1,
                  runtime::TextArray& lines)
{
    lines = runtime::split(fullText, "\r\n");
    const std::int32_t u = runtime::upperBound(lines);
    for (std::int32_t i = 0; i <= u; ++i)
        list1.addItem(lines[static_cast<std::size_t>(i)]);
    label1.setCaption(
        runtime::append(label1.caption(), runtime::decimalText(runtime::upperBound(lines))));
}

void loadForm1(runtime::FileChannels& files, std::string_view path, const Form1Parts& parts)
{
    const runtime::Text fullText = readInputFile(files, path, parts.text1);
    presentLines(fullText, parts.list1, parts.label1, parts.lines);
}

} // namespace load
