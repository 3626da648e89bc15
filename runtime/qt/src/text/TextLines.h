#pragma once

#include "runtime/qt/text/TextDocument.h"

#include <QCache>
#include <QFont>
#include <QTextLayout>

#include <compare>
#include <memory>
#include <unordered_map>
#include <vector>

namespace runtime::qt {

// A line as shown: line `line` of chunk `chunk` of a paragraph, after wrapping.
struct VisualLine
{
    qsizetype paragraph = 0;
    qsizetype chunk = 0;
    int line = 0;

    friend auto operator<=>(const VisualLine&, const VisualLine&) = default;
};

// The document cut into lines at a width. A paragraph is laid out in chunks
// of about 2048 characters, so that a paragraph of any length costs only what
// is laid out of it; a chunk is laid out when it is first needed and kept for
// a while. Up to 32 Ki characters a paragraph's chunks start where its lines
// start, so it wraps exactly as Qt's text box wraps it; a longer one is cut
// at a space near every 2048 characters, found from a chunk's number alone,
// and a line may end early there.
class TextLines
{
public:
    explicit TextLines(const TextDocument& document);

    const TextDocument& document() const noexcept { return m_document; }

    void setFont(const QFont& font);
    void setWidth(qreal width);
    // Forgets every layout; the document changed.
    void clear();

    qsizetype chunkCount(qsizetype paragraph) const;
    // Where chunk `chunk` starts; chunkStart(p, chunkCount(p)) is the paragraph's length.
    qsizetype chunkStart(qsizetype paragraph, qsizetype chunk) const;
    qsizetype chunkAt(TextPosition position) const;
    const QTextLayout& layout(qsizetype paragraph, qsizetype chunk);
    // A chunk laid out afresh, not kept, with an input method's text (not the
    // document's yet) shown at `column` unless `preedit` is empty.
    std::unique_ptr<QTextLayout> layoutWithPreedit(qsizetype paragraph, qsizetype chunk, int column,
                                                   const QString& preedit) const;

    VisualLine lineOf(TextPosition position);
    VisualLine lastLine();
    bool next(VisualLine& line);
    bool previous(VisualLine& line);
    qreal height(const VisualLine& line);
    // The height of the line's glyphs; height() rounds it up to whole pixels.
    qreal glyphHeight(const VisualLine& line);
    TextPosition start(const VisualLine& line);
    // The end of the line's text. Where the paragraph goes on in the next
    // line, that end is the next line's start; `beforeWrap` stays before the
    // space the line wraps at, as End does.
    TextPosition end(const VisualLine& line, bool beforeWrap = false);
    // The place in the line nearest to x.
    TextPosition positionAtX(const VisualLine& line, qreal x);
    qreal xOf(TextPosition position);

    // Keeps line in the document after an edit or a change of width.
    VisualLine clamped(VisualLine line);

private:
    QTextLine textLine(const VisualLine& line)
    {
        return layout(line.paragraph, line.chunk).lineAt(line.line);
    }

    struct LineStarts
    {
        std::vector<qsizetype> starts; // of the chunks found so far
        bool complete = false;
    };
    bool wrapsWhole(qsizetype paragraph) const;
    // The chunks of a paragraph that wraps whole, found at least past
    // `column` and as far as `chunks` of them.
    const LineStarts& findLineStarts(qsizetype paragraph, qsizetype column, qsizetype chunks) const;

    const TextDocument& m_document;
    QFont m_font;
    qreal m_width = 100;
    QCache<quint64, QTextLayout> m_layouts{1 << 18}; // characters
    // By paragraph key: a paragraph's text has one key while it is unchanged.
    mutable std::unordered_map<std::uint32_t, LineStarts> m_lineStarts;
};

} // namespace runtime::qt
