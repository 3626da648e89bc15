#pragma once

#include "ExactWrap.h"
#include "runtime/qt/text/TextDocument.h"

#include <QCache>
#include <QFont>
#include <QTextLayout>

#include <compare>
#include <memory>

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
// a while. Up to 1 Mi characters a paragraph's chunks start where its lines
// start, so it wraps exactly as Qt's text box wraps it; a longer one is cut
// at a space near every 2048 characters, found from a chunk's number alone,
// and a line may end early there.
class LayoutCache
{
public:
    explicit LayoutCache(const TextDocument& document);

    const TextDocument& document() const noexcept { return m_document; }

    void setFont(const QFont& font);
    void setWidth(qreal width);
    qreal width() const noexcept { return m_width; }
    // Forgets every layout; the document changed.
    void clear();
    // An edit of the document, as the lines need to know it: what the
    // paragraph where it starts was before it (beforeEdit, called before
    // the document changes), then edited() after. The lines that start
    // before the edit are kept; for an edit within one paragraph, those
    // after it too, once the lines laid out again meet one of them (soon, in
    // prose; a text that never meets them is laid out again as needed).
    struct Edit
    {
        TextPosition from;
        qsizetype removed = 0; // characters, when the edit ends in `from`'s paragraph
        std::uint32_t oldKey = 0;
        qsizetype oldLength = 0;
        qsizetype paragraphs = 0;
        bool withinParagraph = false;
    };
    Edit beforeEdit(TextPosition from, TextPosition to) const;
    void edited(const Edit& edit);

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
    // Whether lastLine() is found without laying out much of the text.
    bool endIsFound() const;
    // Whether no line follows `line`; unlike a comparison with lastLine(),
    // this lays out nothing past it.
    bool isLast(VisualLine line);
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

    // A line's number in its paragraph, which an edit of the paragraph
    // leaves to it, as Qt's text box keeps it; -1 in a paragraph too long
    // to be wrapped exactly, where only its chunk and its line there say it.
    qsizetype numberInParagraph(const VisualLine& line);
    // The line with that number in the paragraph, or the paragraph's last
    // line when it has fewer.
    VisualLine numbered(qsizetype paragraph, qsizetype number);

    const ExactWrap& exactWrap() const noexcept { return m_exactWrap; }
    // For tests: fills lines by another rule than the running Qt's, or
    // wrongly (see ExactWrap).
    void setFillingRule(LineFilling::Rule rule, std::int64_t error = 0)
    {
        m_exactWrap.setRule(rule);
        m_exactWrap.setFillingError(error);
        clear();
    }

private:
    QTextLine textLine(const VisualLine& line)
    {
        return layout(line.paragraph, line.chunk).lineAt(line.line);
    }

    bool wrapsWhole(qsizetype paragraph) const;
    // Lays out the chunk's lines to start at `starts`; whether they do.
    bool breaksAt(QTextLayout& layout, const std::vector<qsizetype>& starts, qsizetype chunkStart,
                  bool lastInParagraph) const;
    // Whether the paragraph has a chunk `chunk`, found without those after it.
    bool hasChunk(qsizetype paragraph, qsizetype chunk) const;

    const TextDocument& m_document;
    QFont m_font;
    qreal m_width = 100;
    QCache<quint64, QTextLayout> m_layouts{1 << 18}; // characters
    std::unique_ptr<QTextLayout> m_oversized;        // see layout()
    // The chunks of the paragraphs that wrap whole.
    ExactWrap m_exactWrap;
};

} // namespace runtime::qt
