#pragma once

#include "runtime/Controls.h"
#include "runtime/Text.h"
#include "runtime/qt/text/TextDocument.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QMenu;
class QPainter;

namespace runtime::qt {

class LinesInSight;
class TextAnnouncer;
class LayoutCache;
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

    TextPosition caret() const noexcept { return m_caret; }
    TextSelection selection() const noexcept { return {m_anchor, m_caret}; }
    bool hasSelection() const noexcept { return m_anchor != m_caret; }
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
    // The shown line that holds `position`, as a screen reader reads it: from
    // its start to the next line's (past the line break at a paragraph's end).
    std::pair<TextPosition, TextPosition> shownLineToRead(TextPosition position) const;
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
    enum class Move { keepAnchor, dropAnchor };
    // What a screen reader is told of a new selection, as Qt's boxes tell
    // it: what changed; the selection even when it did not (after a move
    // that keeps the anchor); the caret even when it did not move (after a
    // double click); or only the selection (Select All).
    enum class Tell { changes, selectionAnyway, caretAnyway, selectionOnly };

    bool handleEditingKey(QKeyEvent* event);
    bool handleEditingKeyThatReveals(QKeyEvent* event);
    bool handleMovementKey(QKeyEvent* event);
    void moveCaret(TextPosition position, Move move, bool keepColumn = false);
    void replaceSelection(const QString& text, TextDocument::EditKind kind);
    // Pastes the text between two positions of a document that shares this
    // one's text (see TextDocument::sharesTextWith).
    void replaceSelection(const TextDocument& source, TextPosition sourceFrom,
                          TextPosition sourceTo);
    // Puts in what `replace` makes, `inserted` characters (`typed` when they
    // are new text), in place of the text between `from` and `to`, unless
    // that would take the document past its limit; tells a screen reader.
    void replaceBetween(TextPosition from, TextPosition to, qint64 inserted, bool typed,
                        const std::function<TextPosition()>& replace);
    // The text changed; `caret` is where an undo or a redo leaves the caret.
    void documentChanged(std::optional<TextPosition> caret = std::nullopt);
    // Forgets the word or paragraph the last double or triple click selected.
    void forgetClickedUnits();
    // Shows a new selection, scrolling its caret into sight when `reveal`.
    void showSelection(TextSelection selection, bool keepColumn, bool reveal = true,
                       Tell tell = Tell::changes);
    void stepThroughHistory(bool back);
    // Under X11, what is selected becomes what the middle button pastes.
    void offerSelection() const;
    // Shows the caret and starts its blinking afresh, as after each move.
    void restartBlinking();
    // The place `lines` shown lines below (or above) `position` at the
    // column kept while moving up and down; nothing past the text's ends.
    std::optional<TextPosition> lineUpOrDown(TextPosition position, int lines);
    // Page Down (`down`) or Page Up: the view turns a page and the caret keeps
    // its place on the screen.
    void turnPage(bool down, Move move);
    bool overridesShortcut(QKeyEvent* event) const;
    // The mouse: a drag from a double click goes by words, one from a triple
    // click by paragraphs, as in Qt's text boxes.
    void selectTo(QPoint viewportPoint);
    bool nearTheDoubleClick(QPoint viewportPoint) const;
    void extendMouseSelection(TextPosition position, int x, bool reveal);
    void extendByWords(TextPosition position, int x, bool reveal);
    void extendByParagraphs(TextPosition position, bool reveal);
    // A paragraph with its line break, as a triple click selects it.
    TextSelection paragraphAround(TextPosition position) const;

    // Scrolling: the top line and the scroll bar, counted in characters.
    void scrollLines(int lines);
    void setTop(const VisualLine& top);
    void ensureVisible(TextPosition position);
    void updateScrollBar();
    void scrollBarMoved(int value);
    void scrollBarAction(int action);
    qint64 scrollUnit() const;
    void layoutAtWidth();
    QPalette::ColorGroup textColourGroup() const;
    QBrush selectionBrush(QPalette::ColorRole role) const;
    QList<QTextLayout::FormatRange> selectionIn(const VisualLine& line) const;
    void drawSelectedLineBreak(QPainter& painter, const VisualLine& block,
                               const QTextLayout& layout, QPointF origin) const;

    // Tells a screen reader where the caret and the selection are (see
    // TextAnnouncer::caret).
    void announceCaret(Tell tell);

    TextDocument m_document;
    // How the document wraps at the width, and which of its lines are in sight.
    // The offsets of the lines in sight, as m_shown last laid them out, or
    // everything when it has yet to (see characterExtents). Before m_shown,
    // which keeps it.
    // Where the viewport lies on the screen, found when first asked after
    // the view or its window moved; and the font's average character width.
    mutable std::optional<QPoint> m_viewportOrigin;
    qreal m_averageCharWidth = 1;
    // What characterExtents() needs for offsets out of sight, in screen
    // coordinates, made again when the lines in sight change.
    struct OutOfSight
    {
        std::pair<qint64, qint64> span{-1, -1};
        int above = 0; // the first shown line's top
        int below = 0; // the last shown line's bottom
        int height = 1;
        int left = 0;
        int width = 1;
        double linesPerCharacter = 1;
    };
    mutable OutOfSight m_outOfSight;
    const OutOfSight& outOfSight() const;
    std::unique_ptr<LayoutCache> m_lines;
    std::unique_ptr<LinesInSight> m_shown;
    std::unique_ptr<TextAnnouncer> m_announcer; // what a screen reader hears
    TextPosition m_anchor;
    TextPosition m_caret;
    qreal m_wantedX = -1; // kept while moving up and down
    QString m_preedit;
    // The caret's height in the viewport when paging began; kept while only
    // the page keys move the caret.
    std::optional<qreal> m_pageCaretY;
    // Lines the wheel has turned but not yet scrolled: a fraction, or what
    // is left of a turn the view could not follow.
    qreal m_wheelLines = 0;
    bool m_settingScrollBar = false;
    bool m_selectingWithMouse = false;
    // What the last double or triple click selected, while a drag or a
    // Shift+click may extend it.
    std::optional<TextSelection> m_clickedWord;
    std::optional<TextSelection> m_clickedParagraph;
    // Where the last double click was (see nearTheDoubleClick); a press near
    // it before the deadline is a triple click.
    QPointF m_doubleClickPoint;
    QDeadlineTimer m_tripleClickDeadline{0};
    QBasicTimer m_autoScroll;
    QBasicTimer m_blink;
    bool m_caretShown = true;
};

} // namespace runtime::qt
