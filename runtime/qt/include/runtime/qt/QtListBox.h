#pragma once

#include "runtime/Controls.h"

class QListView;

namespace runtime::qt {

class TextListModel;

// A list box whose items are rows of a TextListModel: no widget item per row,
// so it holds millions of them.
class QtListBox final : public runtime::ListBox
{
public:
    explicit QtListBox(QListView& view);

    void addItem(const runtime::Text& item) override;

private:
    TextListModel& m_items;
};

} // namespace runtime::qt
