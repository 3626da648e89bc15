#pragma once

#include "runtime/Controls.h"
#include "runtime/qt/list/TextListModel.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <array>
#include <memory>

namespace runtime::qt {

class RowDelegate;

// A list box for any number of items, all one line high: it draws only the
// rows in sight, as Qt's item views draw an item, and keeps nothing per row
// but what its TextListModel holds. One item at a time is selected; the keys,
// the mouse, the wheel (through the scroll bar, as in Qt's item views) and
// typing an item's start move through the list, and Ctrl+C copies the current
// item whole, however much of it the view shows.
class ItemListView : public QAbstractScrollArea, public runtime::ListBox
{
    Q_OBJECT

public:
    explicit ItemListView(QWidget* parent = nullptr);
    ~ItemListView() override;

    // Inline, so that the load's loop over millions of lines can take it in.
    void addItem(const runtime::Text& item) override { m_items.append(item); }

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

    TextListModel& items() noexcept { return m_items; }
    const TextListModel& items() const noexcept { return m_items; }
    int rowCount() const { return m_items.rowCount(); }

    // The row with the keyboard focus, and the selected one; -1 for none.
    int currentRow() const noexcept { return m_current; }
    int selectedRow() const noexcept { return m_selected; }
    // Makes `row` current and selected, and scrolls it into sight.
    void setCurrentRow(int row);
    // Selects `row` alone (none with -1) and leaves the current row and the
    // scrolling as they are, as a screen reader's selection does in Qt's list.
    void selectOnly(int row);
    int firstShownRow() const;

    // Whether `row` was among the last rows to take the focus.
    bool hadFocusLately(int row) const noexcept
    {
        return std::find(m_focusedLately.begin(), m_focusedLately.end(), row) !=
               m_focusedLately.end();
    }

    // Where a row is drawn, in the viewport; empty when it is out of sight.
    QRect rowRect(int row) const;
    int rowAt(QPoint viewportPoint) const;
    int rowHeight() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void copyCurrentItem() const;
    // Selects `row`, or with Ctrl deselects it if it is the selected one.
    void select(int row, Qt::KeyboardModifiers modifiers);
    // Selects the next item that starts with what was typed; keys typed in
    // quick succession (QApplication::keyboardInputInterval()) add up.
    void searchFor(const QString& typed, quint64 timestamp);
    QStyleOptionViewItem itemOption() const;
    int fullyShownRows() const;
    void updateScrollBar();
    void ensureVisible(int row);
    void notifyFocus();
    // Selects `row` (none with -1) and tells a screen reader.
    void setSelected(int row);

    TextListModel m_items;
    std::unique_ptr<RowDelegate> m_delegate;
    int m_current = -1;
    int m_selected = -1;
    QString m_searched;
    quint64 m_searchedAt = 0;
    bool m_searchedBefore = false;
    mutable int m_rowHeight = 0; // measured on the first row once there is one
    // The mouse: the row pressed, whether its release selects, and the
    // scroll that brings it into sight a moment after.
    int m_pressedRow = -1;
    bool m_selectOnRelease = false;
    QBasicTimer m_delayedScroll;
    // The rows that took the focus last, the newest at m_focusedNext - 1.
    std::array<int, 16> m_focusedLately = [] {
        std::array<int, 16> rows{};
        rows.fill(-1);
        return rows;
    }();
    std::size_t m_focusedNext = 0;
};

} // namespace runtime::qt
