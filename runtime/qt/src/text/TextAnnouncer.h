#pragma once

#include <QString>

#include <optional>

class QObject;

namespace runtime::qt {

// What a screen reader hears of a text box, as Qt's text boxes tell it: its
// edits with their texts, and where its caret and selection went. It keeps
// what it last told of those, while none listens too, as Qt's boxes keep it.
class TextAnnouncer
{
public:
    // What a new selection tells besides what changed: the selection even
    // when it did not change (after a move that keeps the anchor), the caret
    // even when it did not move (after a double click); and whether the
    // caret is told at all (not after Select All).
    struct Telling
    {
        bool selectionAnyway = false;
        bool caretAnyway = false;
        bool caret = true;
    };

    explicit TextAnnouncer(QObject* box);

    // Whether a change of that many characters is told with its text.
    static bool toldWhole(qint64 removed, qint64 inserted);

    // Tells where the caret and the selection are when either has moved
    // since it last told them: a selection that changes, appears or goes,
    // then the caret when it moved (an edit that took it elsewhere and back
    // moved it).
    void caret(qint64 anchor, qint64 caret, Telling telling);
    // Tells that `removed` went and `inserted` came at `offset`.
    void textChange(qint64 offset, const QString& removed, const QString& inserted) const;
    // Right after an edit: whether it moved the caret. Qt's boxes tell an
    // edit's move of the caret only when the text went from before it or
    // came at it.
    void editMovedCaret(bool moved) { m_editMovedCaret = moved; }
    // A text set anew: the caret and the selection are told from its start.
    void startAnew() { m_toldAnchor = m_toldCaret = 0; }

private:
    QObject* m_box;
    qint64 m_toldAnchor = 0;
    qint64 m_toldCaret = 0;
    std::optional<bool> m_editMovedCaret;
};

} // namespace runtime::qt
