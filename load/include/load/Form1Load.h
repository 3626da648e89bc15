#pragma once

#include "runtime/Controls.h"
#include "runtime/FileChannels.h"
#include "runtime/Text.h"
#include "runtime/TextArray.h"

#include <string_view>

namespace load {

inline constexpr std::string_view inputPath = "c:\\proba\\ilustracije.txt";

// What the load procedure fills: the window's controls and its piece array.
struct Form1Parts
{
    runtime::TextBox& text1;
    runtime::ListBox& list1;
    runtime::Label& label1;
    runtime::TextArray& lines;
};

// Reads the whole file at `path` as whole blocks and a remainder and puts the
// text into `text1`. Returns that text.
runtime::Text readInputFile(runtime::FileChannels& files, std::string_view path,
                            runtime::TextBox& text1);

// Splits `fullText` at CR LF into `lines`, lists every piece in `list1` and
// appends the upper bound of the pieces to `label1`'s caption.
void presentLines(const runtime::Text& fullText, runtime::ListBox& list1, runtime::Label& label1,
                  runtime::TextArray& lines);

// The window's Load: readInputFile, then presentLines. A runtime::Failure from
// any step abandons the rest, with every channel closed.
void loadForm1(runtime::FileChannels& files, std::string_view path, const Form1Parts& parts);

} // namespace load
