#include "TextAnnouncer.h"

#include "IntRange.h"

#include <QAccessible>

#include <algorithm>

namespace runtime::qt {

namespace {

// Texts handed to a screen reader with each edit, at most.
constexpr qint64 longestNotifiedText = 1 << 16;

} // namespace

TextAnnouncer::TextAnnouncer(QObject* box)
    : m_box(box)
{
}

bool TextAnnouncer::toldWhole(qint64 removed, qint64 inserted)
{
    return removed <= longestNotifiedText && inserted <= longestNotifiedText;
}

void TextAnnouncer::caret(qint64 anchor, qint64 caret, Telling telling)
{
    const bool changed = caret != m_toldCaret || anchor != m_toldAnchor;
    const bool caretMoved = telling.caretAnyway || m_editMovedCaret.value_or(caret != m_toldCaret);
    const bool hadSelection = m_toldAnchor != m_toldCaret;
    m_toldAnchor = anchor;
    m_toldCaret = caret;
    m_editMovedCaret.reset();
    if (!QAccessible::isActive())
        return;
    const auto told = [](qint64 offset) { return clampedToInt(offset); };
    if (telling.selectionAnyway || (changed && (hadSelection || anchor != caret))) {
        QAccessibleTextSelectionEvent event(m_box, told(std::min(anchor, caret)),
                                            told(std::max(anchor, caret)));
        event.setCursorPosition(told(caret));
        QAccessible::updateAccessibility(&event);
    }
    if (caretMoved && telling.caret) {
        QAccessibleTextCursorEvent event(m_box, told(caret));
        QAccessible::updateAccessibility(&event);
    }
}

void TextAnnouncer::textChange(qint64 offset, const QString& removed, const QString& inserted) const
{
    // As Qt's boxes tell it: an insertion, a removal, or both at once. The
    // removal carries the text that went (Qt's carries as many spaces), so
    // that a screen reader can say what Backspace took.
    const int at = clampedToInt(offset);
    if (removed.isEmpty() && inserted.isEmpty())
        return;
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(m_box, at, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(m_box, at, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(m_box, at, removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace runtime::qt
