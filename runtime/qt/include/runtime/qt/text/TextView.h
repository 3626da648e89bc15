#pragma once

#include "runtime/Controls.h"
#include "runtime/Text.h"
#include "runtime/qt/text/TextDocument.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>

#include <memory>
#include <optional>
#include <utility>

class QMenu;

namespace runtime::qt {

class LayoutCache;
class LinesInSight;
class ScreenExtents;
class TextControl;
struct VisualLine;

// A multi-line text box for texts of any size. It holds the text's bytes as
// they are, shares them, and lays out only the lines it shows; lines break at
// CR LF and wrap at the width, at spaces or anywhere inside a longer word. It
// edits as a plain text box does (keys, mouse, clipboard, undo, input
// methods, context menu); Tab moves the focus. Nothing it holds is saved.
class TextView : public QAbstractScrollArea, public runtime::TextBox
{
    Q_OBJECT

public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    // Replaces the whole text and forgets the edits.
    void setText(const runtime::Text& text) override;
    const TextDocument& document() const noexcept { return m_document; }
    // An edit that would take the text past this many characters is refused
    // with a beep; by default, TextDocument::characterLimit.
    void setCharacterLimit(qint64 limit) noexcept { m_document.setCharacterLimit(limit); }

    TextPosition caret() const noexcept;
    TextSelection selection() const noexcept;
    bool hasSelection() const noexcept;
    QString selectedText() const;
    void setSelection(TextSelection selection);
    void setCaret(TextPosition position);
    // The first position shown at the top.
    TextPosition firstShownPosition() const;
    // Replaces the text between two positions as the user's edit, undoably.
    void replace(TextPosition from, TextPosition to, const QString& text,
                 TextDocument::EditKind kind = TextDocument::EditKind::other);

    void selectAll();
    void copy() const;
    void cut();
    // From the clipboard, or under X11 from what is selected anywhere.
    void paste(QClipboard::Mode mode = QClipboard::Clipboard);
    void undo();
    void redo();
    void removeSelectedText();

    QMenu* createStandardContextMenu(QWidget* parent = nullptr);

    // Where a position is drawn, in the viewport's coordinates; empty when it
    // is scrolled out of sight.
    QRect characterRect(TextPosition position) const;
    TextPosition positionAtPoint(QPoint viewportPoint) const;
    // The character at `offset` as a screen reader asks for it, in screen
    // coordinates: its glyph in the lines in sight; above or below them, a
    // rectangle as far off the viewport as the lines between would reach,
    // guessed from the lines in sight, so that the rectangles keep the
    // text's order. Each answer out of sight takes a few comparisons.
    QRect characterExtents(qint64 offset) const;
    // The offset at a point on the screen, the other way round.
    qint64 offsetAtScreenPoint(QPoint point) const;
    // The shown line that holds `position`, as a screen reader reads it and
    // as Qt's box gives it: from its start to its line break, or to the space
    // it wraps at, as End goes. Qt's accessibility bridge measures a range
    // with the character at its end, which is then on the same line.
    std::pair<TextPosition, TextPosition> shownLineToRead(TextPosition position) const;
    // Where the shown line after the one that holds `position` starts; none
    // after the last line.
    std::optional<TextPosition> nextShownLineStart(TextPosition position) const;
    void scrollToPosition(TextPosition position);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // What the editing control asks of the box (see TextSurface).
    class Surface;

    // The autoscroll: the selection goes on to the mouse, and further out
    // the view scrolls faster.
    void autoScrollStep();

    // Scrolling: the top line and the scroll bar, counted in characters.
    void scrollLines(int lines);
    void setTop(const VisualLine& top);
    void ensureVisible(TextPosition position);
    // The lines in sight moved: the scroll bar and the picture follow.
    void scrolled();
    void updateScrollBar();
    void scrollBarMoved(int value);
    void scrollBarAction(int action);
    qint64 scrollUnit() const;
    void layoutAtWidth();

    QPalette::ColorGroup textColourGroup() const;
    QBrush selectionBrush(QPalette::ColorRole role) const;

    TextDocument m_document;
    // How the document wraps at the width, which of its lines are in sight,
    // what edits it and where its characters are on the screen; each made
    // from those before it.
    std::unique_ptr<LayoutCache> m_lines;
    std::unique_ptr<LinesInSight> m_shown;
    std::unique_ptr<Surface> m_surface;
    std::unique_ptr<TextControl> m_control;
    std::unique_ptr<ScreenExtents> m_screen;
    // Lines the wheel has turned but not yet scrolled: a fraction, or what
    // is left of a turn the view could not follow.
    qreal m_wheelLines = 0;
    bool m_settingScrollBar = false;
    QBasicTimer m_autoScroll;
};

} // namespace runtime::qt
