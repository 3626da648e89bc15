/*
 * Hands the text just read straight to the cutting step, without asking the text box.
 */
#include "load/Form1Load.h"

namespace load {

void loadForm1(runtime::FileChannels& files, std::string_view path, const Form1Parts& parts)
{
    const runtime::Text fullText = readInputFile(files, path, parts.text1);
    presentLines(fullText, parts.list1, parts.label1, parts.lines);
}

} // namespace load
