#pragma once

#include "runtime/qt/text/TextDocument.h"

#include <QMimeData>

#include <memory>
#include <optional>

namespace runtime::qt {

// What a copy puts on the clipboard: a promise of the text between two
// positions of a snapshot of the document, made only when a program asks
// for it, and then once. So a copy of a whole huge text returns at once.
class PromisedText final : public QMimeData
{
    Q_OBJECT

public:
    PromisedText(std::shared_ptr<const TextDocument> document, TextPosition from, TextPosition to);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // Where the text lies, also once another program has had it made: a
    // view of the same document pastes it from there without making it.
    const TextDocument* source() const noexcept { return m_document.get(); }
    TextPosition from() const noexcept { return m_from; }
    TextPosition to() const noexcept { return m_to; }
    bool isEmpty() const noexcept { return m_from == m_to; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::shared_ptr<const TextDocument> m_document;
    TextPosition m_from;
    TextPosition m_to;
    mutable std::optional<QString> m_text;
};

} // namespace runtime::qt
