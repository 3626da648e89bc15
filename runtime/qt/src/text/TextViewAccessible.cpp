#include "TextViewAccessible.h"

#include "IntRange.h"
#include "QtRunning.h"
#include "TextMotion.h"
#include "runtime/qt/text/TextView.h"

#include <QAccessibleWidget>

#include <algorithm>
#include <cstdio>
#include <new>

using namespace Qt::StringLiterals;

namespace runtime::qt {

namespace {

// What a screen reader is given as the view's value, at most; the whole text
// is always there through the text interface, a range at a time.
constexpr int longestValue = 1 << 16;

class AccessibleTextView final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface
{
public:
    explicit AccessibleTextView(TextView* view)
        : QAccessibleWidget(view, QAccessible::EditableText)
        , m_view(view)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return text(0, std::min(characterCount(), longestValue));
        return QAccessibleWidget::text(kind);
    }

    // --- QAccessibleTextInterface ---

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !view()->hasSelection())
            return;
        const runtime::qt::TextSelection selected = view()->selection();
        const auto [from, to] = std::minmax(selected.anchor, selected.caret);
        *startOffset = offsetOf(from);
        *endOffset = offsetOf(to);
    }
    int selectionCount() const override { return view()->hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    // A call with an offset outside the text does nothing, as the ones of Qt's
    // text boxes do; a reversed range is the same range.
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            view()->setCaret(view()->caret());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0 && inText(startOffset) && inText(endOffset))
            view()->setSelection({positionAt(startOffset), positionAt(endOffset)});
    }
    int cursorPosition() const override { return offsetOf(view()->caret()); }
    void setCursorPosition(int position) override
    {
        if (inText(position))
            view()->setCaret(positionAt(position));
    }
    // An end of -1 is the text's end, as AT-SPI has it.
    QString text(int startOffset, int endOffset) const override
    {
        if (endOffset == -1)
            endOffset = characterCount();
        if (!inText(startOffset) || !inText(endOffset))
            return {};
        // A range as long as a huge text may take more memory than there is
        // at once: the reader then gets no text rather than the program
        // ending, and standard error says why.
        try {
            return document().text(positionAt(startOffset), positionAt(endOffset));
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr,
                         "The text box has no memory for the %lld characters a screen reader "
                         "asked for; it answers with none.\n",
                         static_cast<long long>(endOffset) - startOffset);
            return {};
        }
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        if (!inText(offset))
            return outside(startOffset, endOffset);
        const auto [start, end] = bounds(offset, type);
        if (start <= 0) {
            *startOffset = *endOffset = 0;
            return {};
        }
        return textAtOffset(start - 1, type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        if (!inText(offset))
            return outside(startOffset, endOffset);
        // A line ends before its line break or the space it wraps at: the
        // next one starts at the next shown line; other units follow one
        // another.
        int next = bounds(offset, type).second;
        if (type == QAccessible::LineBoundary) {
            const std::optional<TextPosition> start =
                view()->nextShownLineStart(positionAt(offset));
            next = start ? offsetOf(*start) : characterCount();
        }
        if (next >= characterCount() || next <= offset) {
            *startOffset = *endOffset = characterCount();
            return {};
        }
        return textAtOffset(next, type, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        if (!inText(offset))
            return outside(startOffset, endOffset);
        const auto [start, end] = bounds(offset, type);
        *startOffset = start;
        *endOffset = end;
        return text(start, end);
    }
    int characterCount() const override { return clampedToInt(document().characterCount()); }
    // Qt's bridge asks this once for each offset of a range, however long:
    // an offset out of sight is answered without finding where it lies.
    QRect characterRect(int offset) const override
    {
        if (!inText(offset))
            return {};
        return view()->characterExtents(offset);
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return clampedToInt(view()->offsetAtScreenPoint(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        if (!inText(startIndex) || !inText(endIndex))
            return;
        view()->scrollToPosition(positionAt(endIndex));
        view()->scrollToPosition(positionAt(startIndex));
    }
    // As Qt's text box gives them, for runs of a paragraph's text and of
    // each line break, with its size in points where Qt's says -1 for a font
    // set in pixels, and with the colours the text is drawn in.
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        const int count = characterCount();
        if (offset == -1)
            offset = count;
        if (!inText(offset))
            return outside(startOffset, endOffset);
        const TextPosition position = positionAt(offset);
        const qsizetype length = document().paragraphLength(position.paragraph);
        const int paragraphStart = offsetOf({position.paragraph, 0});
        if (position.column == length && offset < count) {
            *startOffset = offset;
            *endOffset = offset + 1;
        } else {
            *startOffset = paragraphStart;
            *endOffset = offsetOf({position.paragraph, length});
        }
        const QFont font = view()->font();
        const QString weight = font.weight() == QFont::Normal ? u"normal"_s
                               : font.weight() == QFont::Bold ? u"bold"_s
                                                              : QString::number(font.weight());
        const QString style = font.style() == QFont::StyleItalic    ? u"italic"_s
                              : font.style() == QFont::StyleOblique ? u"oblique"_s
                                                                    : u"normal"_s;
        const auto rgb = [this](QPalette::ColorRole role) {
            const QColor color = view()->palette().color(
                view()->isEnabled() ? QPalette::Active : QPalette::Disabled, role);
            return u"rgb(%1,%2,%3)"_s.arg(color.red()).arg(color.green()).arg(color.blue());
        };
        QString told = u"font-family:\"%1\";font-size:%2pt;font-weight:%3;font-style:%4;"
                       "text-position:baseline;text-align:left;color:%5;background-color:%6;"_s.arg(
                           QFontInfo(font).family(), QString::number(QFontInfo(font).pointSizeF()),
                           weight, style, rgb(QPalette::Text), rgb(QPalette::Base));
        // From Qt 6.8 on, Qt's box also tells whether the text is struck through.
        if (qtRunsAtLeast(6, 8))
            told += font.strikeOut() ? u"text-line-through-type:single;"_s
                                     : u"text-line-through-type:none;"_s;
        return told;
    }

    // --- QAccessibleEditableTextInterface ---

    // Only a range inside the text is edited: -1 is no "to the end" here, so
    // that a cut of (a, -1), which copies from a to the end, deletes nothing
    // rather than the text before a.
    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, {});
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (inText(startOffset) && inText(endOffset))
            view()->replace(positionAt(startOffset), positionAt(endOffset), text);
    }

private:
    // Kept rather than cast from widget() on each call: Qt's bridge calls
    // characterRect() once per offset of a range. Qt deletes an interface
    // with its object, so the view outlives it.
    TextView* view() const { return m_view; }
    const TextDocument& document() const { return view()->document(); }
    int offsetOf(TextPosition position) const
    {
        return clampedToInt(document().offsetOf(position));
    }
    TextPosition positionAt(int offset) const { return document().positionAt(offset); }
    // An offset between two characters of the text, or at either end.
    bool inText(int offset) const { return offset >= 0 && offset <= characterCount(); }
    static QString outside(int* startOffset, int* endOffset)
    {
        *startOffset = *endOffset = -1;
        return {};
    }

    // The unit of `type` that holds `offset`: from its start to the next
    // unit's, as AT-SPI's units go, so that reading on unit by unit goes
    // through the text.
    std::pair<int, int> bounds(int offset, QAccessible::TextBoundaryType type) const
    {
        const int count = characterCount();
        offset = std::clamp(offset, 0, count);
        const TextPosition position = positionAt(offset);
        switch (type) {
        case QAccessible::CharBoundary: {
            // As Qt's box reads it: a surrogate pair from its first half is
            // one character; from its second half, that half alone.
            const int end = offsetOf(motion::nextCharacter(document(), position));
            return {offset, std::clamp(end, std::min(offset + 1, count), count)};
        }
        case QAccessible::LineBoundary: {
            const auto [start, end] = view()->shownLineToRead(position);
            return {offsetOf(start), offsetOf(end)};
        }
        case QAccessible::WordBoundary: {
            const auto [start, end] = motion::wordToRead(document(), position);
            return {offsetOf(start), offsetOf(end)};
        }
        case QAccessible::SentenceBoundary: {
            const auto [start, end] = motion::sentenceToRead(document(), position);
            return {offsetOf(start), offsetOf(end)};
        }
        case QAccessible::ParagraphBoundary: {
            // With its line break, as a unit of AT-SPI goes on to the next.
            const TextPosition start{position.paragraph, 0};
            return {offsetOf(start),
                    offsetOf(motion::afterParagraph(document(), position.paragraph))};
        }
        case QAccessible::NoBoundary:
        default:
            return {0, count};
        }
    }

    TextView* m_view;
};

QAccessibleInterface* accessibleTextView(const QString& className, QObject* object)
{
    if (className == QLatin1String(TextView::staticMetaObject.className()))
        if (auto* view = qobject_cast<TextView*>(object))
            return new AccessibleTextView(view);
    return nullptr;
}

} // namespace

void installTextViewAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleTextView);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace runtime::qt
