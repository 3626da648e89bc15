#pragma once

// What the tests of wrapping hold a long paragraph's lines to: one layout
// of the whole paragraph, as Qt's text box lays it out.
#include "text/layout/LayoutCache.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <vector>

namespace wrap_fixtures {

using runtime::qt::LayoutCache;
using runtime::qt::TextDocument;
using runtime::qt::VisualLine;
using namespace Qt::StringLiterals;

inline QFont testFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    return font;
}

// Words of many lengths, punctuation, hyphens and Serbian letters, and now
// and then a word longer than a narrow line.
inline QString prose(qsizetype length)
{
    static const QStringList words = {u"Ovo"_s,
                                      u"je"_s,
                                      u"re\u010denica,"_s,
                                      u"a"_s,
                                      u"kra\u0107a"_s,
                                      u"\u2013"_s,
                                      u"\u017eivlje..."_s,
                                      u"crno-belo"_s,
                                      u"\u201eZdravo\u201c"_s,
                                      u"i"_s,
                                      u"\u0161to"_s,
                                      u"\u0161\u0111"_s,
                                      u"\u0111ak"_s,
                                      u"(dugo)"_s,
                                      u"nekakore\u010dnebezkrajaikona\u010dno"_s};
    QString text;
    for (quint32 state = 1; text.size() < length;) {
        state = state * 1103515245u + 12345u;
        const quint32 pick = state >> 16;
        text += words[qsizetype(pick % quint32(words.size()))] + (pick % 7 == 0 ? u"  "_s : u" "_s);
    }
    text.truncate(length);
    return text;
}

// The starts of the lines of one layout of the whole paragraph.
inline std::vector<qsizetype> oneLayoutsStarts(const QString& paragraph, qreal width,
                                               const QFont& font = testFont())
{
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

// The first paragraph's.
inline std::vector<qsizetype> startsGoingDown(LayoutCache& lines)
{
    std::vector<qsizetype> starts;
    VisualLine line;
    do
        starts.push_back(lines.start(line).column);
    while (lines.next(line) && line.paragraph == 0);
    return starts;
}

inline std::vector<qsizetype> startsGoingUpFromTheEnd(LayoutCache& lines)
{
    std::vector<qsizetype> starts;
    VisualLine line = lines.lastLine();
    do
        starts.insert(starts.begin(), lines.start(line).column);
    while (lines.previous(line));
    return starts;
}

struct Paragraph
{
    explicit Paragraph(const QString& text, qreal width, const QFont& font = testFont())
        : lines(document)
    {
        document.replace({}, {}, text);
        lines.setFont(font);
        lines.setWidth(width);
    }

    // Puts `text` at `column` in place of `removed` characters, and tells
    // the lines, as the text box does.
    void replace(qsizetype column, qsizetype removed, const QString& text)
    {
        const LayoutCache::Edit edit = lines.beforeEdit({0, column}, {0, column + removed});
        document.replace({0, column}, {0, column + removed}, text);
        lines.edited(edit);
    }

    TextDocument document;
    LayoutCache lines;
};

} // namespace wrap_fixtures
