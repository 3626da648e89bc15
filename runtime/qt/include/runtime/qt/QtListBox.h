#pragma once

#include "runtime/Controls.h"

namespace runtime::qt {

class ItemListView;
class TextListModel;

// A list box whose items are rows of a TextListModel: no widget item per row,
// so it holds millions of them. Copying (Ctrl+C) takes the current item whole,
// however much of it the view shows.
class QtListBox final : public runtime::ListBox
{
public:
    explicit QtListBox(ItemListView& view);

    void addItem(const runtime::Text& item) override;

    // While a Batch lives, added items are shown only when it ends, all at once.
    class [[nodiscard]] Batch
    {
    public:
        explicit Batch(TextListModel& items);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TextListModel& m_items;
    };
    Batch batch() { return Batch(m_items); }

private:
    TextListModel& m_items;
};

} // namespace runtime::qt
