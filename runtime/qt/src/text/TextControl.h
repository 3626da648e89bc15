#pragma once

#include "TextAnnouncer.h"
#include "runtime/Text.h"
#include "runtime/qt/text/TextDocument.h"

#include <QBasicTimer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QInputMethodEvent;
class QKeyEvent;
class QMenu;

namespace runtime::qt {

class LayoutCache;
class LinesInSight;
struct VisualLine;

// What the editing control asks of the widget that shows its text.
class TextSurface
{
public:
    // Scrolls so that the line holding `position` is in sight.
    virtual void reveal(TextPosition position) = 0;
    // Puts `top` at the top, as far as the text lets it.
    virtual void showFrom(const VisualLine& top) = 0;
    // The lines in sight moved on their own (a page turned, a text set
    // anew): the scroll bar and the picture follow.
    virtual void scrolled() = 0;
    // What is shown changed: the caret or the selection moved, or what an
    // input method composes.
    virtual void repaint() = 0;
    // The caret blinked.
    virtual void repaintCaret() = 0;

protected:
    ~TextSurface() = default;
};

// The editing control of a text box, as Qt's boxes have one under their
// widget: it owns the caret (and its blinking) and the selection, groups
// typing into undo steps through the document, and turns keys, the mouse,
// input methods, the clipboard and the context menu into moves and edits. The widget over it
// scrolls, paints and hands it its events; the lines it measures by are the
// widget's layout and lines in sight.
class TextControl : public QObject
{
public:
    // What a screen reader is told of a new selection, as Qt's boxes tell
    // it: what changed; the selection even when it did not (after a move
    // that keeps the anchor); the caret even when it did not move (after a
    // double click); or only the selection (Select All).
    enum class Tell { changes, selectionAnyway, caretAnyway, selectionOnly };

    // `box` is the widget: what a screen reader hears comes from it, and the
    // context menu's actions act while it lives.
    TextControl(TextDocument& document, LayoutCache& lines, LinesInSight& shown,
                TextSurface& surface, QWidget& box);
    ~TextControl() override;
    TextControl(const TextControl&) = delete;
    TextControl& operator=(const TextControl&) = delete;

    TextPosition caret() const noexcept { return m_caret; }
    TextSelection selection() const noexcept { return {m_anchor, m_caret}; }
    bool hasSelection() const noexcept { return m_anchor != m_caret; }
    QString selectedText() const;
    // What an input method is composing, shown after the caret.
    const QString& preedit() const noexcept { return m_preedit; }
    // Whether the caret is drawn now: while the box has the focus, it
    // blinks.
    bool caretShown() const noexcept { return m_caretShown && m_box.hasFocus(); }
    void focusChanged();

    // A new text: caret, selection and everything the user did are reset.
    // `tell` when a screen reader could see the box.
    void setText(const runtime::Text& text, bool tell);
    // Shows a new selection, scrolling its caret into sight when `reveal`.
    void showSelection(TextSelection selection, bool keepColumn = false, bool reveal = true,
                       Tell tell = Tell::changes);
    // The lines are about to wrap at another width: Up and Down go on from
    // where the caret stands across its line now, as Qt's caret does.
    void keepCaretX();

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

    // Keys. Whether a key is the box's own rather than a shortcut's, and
    // what it does; false when the key is not the box's.
    static bool overridesShortcut(const QKeyEvent* event);
    bool keyPress(const QKeyEvent* event);

    // The left mouse button, at points of the viewport: a press (with Shift
    // it extends the selection), a double click, a drag to a point and the
    // release. A drag from a double click goes by words, one from a triple
    // click by paragraphs, as in Qt's text boxes.
    void press(QPoint point, Qt::KeyboardModifiers modifiers);
    void doubleClick(QPoint point);
    bool isSelectingWithMouse() const noexcept { return m_selectingWithMouse; }
    void dragTo(QPoint point);
    void release();
    // Under X11 the middle button pastes what is selected anywhere.
    void pasteSelectionAt(QPoint point);

    void inputMethod(const QInputMethodEvent* event);
    // What an input method asks of the caret's text; invalid for what the
    // widget answers itself (where the caret is drawn, the font).
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const;

    QMenu* createContextMenu(QWidget* parent);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    enum class Move { keepAnchor, dropAnchor };

    // Shows the caret and starts its blinking afresh, as after each move.
    void restartBlinking();

    void moveCaret(TextPosition position, Move move, bool keepColumn = false);
    bool movementKey(const QKeyEvent* event);
    bool editingKey(const QKeyEvent* event);
    bool editingKeyThatReveals(const QKeyEvent* event);
    // The place `lines` shown lines below (or above) `position` at the
    // column kept while moving up and down; nothing past the text's ends.
    std::optional<TextPosition> lineUpOrDown(TextPosition position, int lines);
    // Page Down (`down`) or Page Up: the view turns a page and the caret keeps
    // its place on the screen.
    void turnPage(bool down, Move move);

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
    // The clicked word and paragraph as offsets, taken before an edit, and
    // put back after it where Qt's box keeps them: as its cursors do, they
    // follow the edit (`removed` characters at `offset` gave way to
    // `inserted`), and one that comes to hold nothing is gone.
    struct ClickedOffsets
    {
        std::optional<std::pair<qint64, qint64>> word;
        std::optional<std::pair<qint64, qint64>> paragraph;
    };
    ClickedOffsets clickedOffsets() const;
    void followEdit(const ClickedOffsets& before, qint64 offset, qint64 removed, qint64 inserted);
    void stepThroughHistory(bool back);
    // Under X11, what is selected becomes what the middle button pastes.
    void offerSelection() const;
    // Forgets the word or paragraph the last double or triple click selected.
    void forgetClickedUnits();

    bool nearTheDoubleClick(QPoint point) const;
    void extendMouseSelection(TextPosition position, int x, bool reveal);
    // From the word or paragraph a double or triple click took.
    void extendByWords(TextSelection word, TextPosition position, int x, bool reveal);
    void extendByParagraphs(TextSelection paragraph, TextPosition position, bool reveal);
    // A paragraph with its line break, as a triple click selects it.
    TextSelection paragraphAround(TextPosition position) const;

    // Tells a screen reader where the caret and the selection are.
    void announceCaret(Tell tell);

    TextDocument& m_document;
    LayoutCache& m_lines;
    LinesInSight& m_shown;
    TextSurface& m_surface;
    QWidget& m_box;
    TextAnnouncer m_announcer;
    TextPosition m_anchor;
    TextPosition m_caret;
    qreal m_wantedX = -1; // kept while moving up and down
    QString m_preedit;
    // The caret's height in the viewport when paging began; kept while only
    // the page keys move the caret.
    std::optional<qreal> m_pageCaretY;
    bool m_selectingWithMouse = false;
    // A press of the button is going on (a double click is none, as in Qt's box).
    bool m_pressed = false;
    // What the last double or triple click selected, while a drag or a
    // Shift+click may extend it: until a plain click or the text set anew,
    // through moves and edits, as long as it holds something.
    std::optional<TextSelection> m_clickedWord;
    std::optional<TextSelection> m_clickedParagraph;
    // Where the last double click was (see nearTheDoubleClick); a press near
    // it before the deadline is a triple click.
    QPointF m_doubleClickPoint;
    QDeadlineTimer m_tripleClickDeadline{0};
    QBasicTimer m_blink;
    bool m_caretShown = true;
};

} // namespace runtime::qt
