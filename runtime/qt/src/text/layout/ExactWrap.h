#pragma once

#include "LineFilling.h"
#include "WordAdvances.h"
#include "runtime/qt/text/TextDocument.h"

#include <QFont>
#include <QTextLayout>

#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace runtime::qt {

// Where a long paragraph's lines start, as one layout of the whole paragraph
// (Qt's text box lays out a paragraph so) would break them at a width, found
// by laying out a window of text at a time from a line's start, and only as
// far down the paragraph as is asked for. The paragraph is cut into chunks
// of whole lines, each about a window long, which LayoutCache lays out on
// their own.
//
// One layout of a paragraph shapes it in items of at most 4096 characters
// (a tab is an item of its own), and no kerning reaches across an item's
// end; a window is shaped with the same cuts, so that its lines are those of
// the whole paragraph. That holds for text in the Latin script with common
// signs, all a Windows-1250 file can hold; in a paragraph with letters of
// other scripts Qt cuts items elsewhere too, and a line there may end a
// letter apart from where Qt's would.
//
// Where the text allows, the lines are found without laying it out at all:
// from the advances of its characters, each pair of them shaped once
// (WordAdvances), filled into lines by the rule Qt's layout fills them by
// (LineFilling), the rule of the Qt that runs. The first lines filled in a
// font and width, and then now and then, are laid out too and held to
// Qt's; a font where they part is laid out from then on.
class ExactWrap
{
public:
    // The text laid out at once. Qt's layout of a word with nowhere to break
    // costs more per character the longer the text.
    static constexpr qsizetype window = 1024;

    struct Chunks
    {
        std::vector<qsizetype> starts;     // of the chunks found so far
        std::vector<qsizetype> firstLines; // the number of each one's first line
        // Where each one's lines start, when they are known; the layout of a
        // chunk on its own is made to break there (see LayoutCache).
        std::vector<std::vector<qsizetype>> lines;
        bool lastLinesTried = false;
        bool complete = false; // the last one goes to the end
        // Where one layout of the paragraph cuts its items, as far as
        // `scanned`; see itemCuts.
        std::vector<qsizetype> cuts;
        qsizetype scanned = 0;
        qsizetype itemStart = 0;
        bool latin = true;
    };

    explicit ExactWrap(const TextDocument& document);

    void setFont(const QFont& font)
    {
        m_font = font;
        m_fontKey = font.key();
        m_advances.setFont(font);
    }
    void setWidth(qreal width) { m_width = width; }
    void clear() { m_paragraphs.clear(); }

    // The chunks of `paragraph`, found at least past `column`, as far as
    // `chunks` of them, and past line number `line`. Shared, so that they
    // stay while the caller reads them, even if the paragraphs kept are
    // let go in the meantime.
    std::shared_ptr<const Chunks> find(qsizetype paragraph, qsizetype column, qsizetype chunks = 0,
                                       qsizetype line = -1) const;
    // Whether all of the paragraph's chunks have been found.
    bool complete(qsizetype paragraph) const;
    // A layout of the paragraph's text from `from` to `to`, shaped as one
    // layout of the whole paragraph shapes it; not laid out yet.
    std::unique_ptr<QTextLayout> shaped(qsizetype paragraph, qsizetype from, qsizetype to) const;

    // Where the lines of a chunk start; empty for the last chunk when they
    // were not filled (its lines are the layout's of it to the end).
    std::vector<qsizetype> chunkLines(qsizetype paragraph, qsizetype chunk) const;
    // How many chunks were found by filling lines rather than by laying
    // them out, for tests that mean to take that way.
    qsizetype filledChunks() const { return m_filledChunks; }
    // The rule lines are filled by: the running Qt's unless a test sets
    // another (notRead: every line is laid out).
    void setRule(LineFilling::Rule rule) { m_rule = rule; }
    // For tests: fills lines as if they were this much wider, in 1/64 px.
    void setFillingError(std::int64_t error) { m_fillingError = error; }
    // Whether filled lines once came out otherwise than Qt's layout of the
    // same text in this font: then no line in it is filled again.
    static bool fillingDisproved(const QFont& font);

    // See LayoutCache::edited.
    void edited(qsizetype paragraph, std::uint32_t oldKey, qsizetype column, qsizetype removed,
                qsizetype inserted, bool sameAfter);

private:
    struct Paragraph
    {
        std::shared_ptr<Chunks> chunks;
        // After an edit, the chunks of the text before it, whose lines past
        // the edit are this text's lines `shift` characters further on,
        // wherever the items are cut at the same places in both.
        std::shared_ptr<const Chunks> before;
        qsizetype shift = 0;
        qsizetype editEnd = 0;
    };

    Paragraph& paragraphOf(qsizetype paragraph) const;
    // Finds the item cuts as far as `to`.
    void scanItems(qsizetype paragraph, Chunks& chunks, qsizetype to) const;
    // The lines that start in a window of `span` characters from `from`,
    // where a line starts, laid out with the text after it that may move
    // where they end.
    std::vector<qsizetype> trustedStarts(qsizetype paragraph, Chunks& chunks, qsizetype from,
                                         qsizetype span = window) const;
    // The lines from `from` until one starts `span` characters on, filled
    // from the advances of their characters; fewer than two when the text
    // there is not what that knows.
    std::vector<qsizetype> filledLines(qsizetype paragraph, Chunks& chunks, qsizetype from,
                                       qsizetype span, bool* toEnd = nullptr) const;
    // Its steps: the plain text from `from` on, where a line may break in
    // it, an end at a break, each word's advances (false when the font is
    // found not to allow filling), and what LineFilling is given.
    struct FillingWindow;
    bool readPlainText(FillingWindow& plain, qsizetype paragraph, Chunks& chunks, qsizetype from,
                       qsizetype span) const;
    void findBreaks(FillingWindow& plain) const;
    void endAtABreak(FillingWindow& plain) const;
    bool measureWords(FillingWindow& plain, const Chunks& chunks) const;
    LineFilling::Text fillingText(const FillingWindow& plain, const Chunks& chunks) const;
    // Takes the chunk of before that starts where the last one found ends,
    // when its lines are sure to be the same; whether it did.
    bool takeChunkOfBefore(qsizetype paragraph, Paragraph& found) const;
    // How far past a chunk's end the text may change where its last line ends.
    qsizetype lookahead() const;
    // Whether the lines filled from `from` are held to Qt's layout of the
    // window there: the first time for a font and width, then now and then.
    bool checksFilling() const;
    // No line is filled in this font from now on.
    void stopFilling() const;

    const TextDocument& m_document;
    QFont m_font;
    QString m_fontKey; // what fonts are told apart by
    qreal m_width = 100;
    // By paragraph key: a paragraph's text has one key while it is unchanged.
    mutable std::unordered_map<std::uint32_t, Paragraph> m_paragraphs;
    mutable WordAdvances m_advances;
    mutable qsizetype m_filledChunks = 0;
    LineFilling::Rule m_rule = LineFilling::ruleOfThisQt();
    std::int64_t m_fillingError = 0;
    // The widths whose filled lines were held to Qt's in this font, and the
    // windows filled since the last that was.
    mutable std::set<std::pair<QString, qreal>> m_checked;
    mutable int m_sinceCheck = 0;
};

} // namespace runtime::qt
