#pragma once

#include "runtime/Text.h"

#include <string>

namespace runtime {

// The operations of the window's controls that program code calls.

class TextBox
{
public:
    virtual ~TextBox() = default;
    // Replaces the whole content.
    virtual void setText(const Text& text) = 0;
};

class ListBox
{
public:
    virtual ~ListBox() = default;
    // Appends `item` after the last item.
    virtual void addItem(const Text& item) = 0;
};

class Label
{
public:
    virtual ~Label() = default;
    virtual std::string caption() const = 0;
    virtual void setCaption(std::string caption) = 0;
};

} // namespace runtime
