/*
 * Answers format queries from one constant, and builds the string from the shared document at the
 * first retrieval.
 */
#include "PromisedText.h"

namespace runtime::qt {

namespace {

const QString plainText = QStringLiteral("text/plain");

} // namespace

PromisedText::PromisedText(std::shared_ptr<const TextDocument> document, TextPosition from,
                           TextPosition to)
    : m_document(std::move(document))
    , m_from(from)
    , m_to(to)
{
}

QStringList PromisedText::formats() const
{
    return {plainText};
}

bool PromisedText::hasFormat(const QString& mimeType) const
{
    // The match is exact: "text/plain;charset=utf-8" is refused.
    return mimeType == plainText;
}

QVariant PromisedText::retrieveData(const QString& mimeType, QMetaType type) const
{
    Q_UNUSED(type); // QMimeData turns the text into the bytes asked for
    if (mimeType != plainText)
        return {};
    // An optional rather than an emptiness test, so an empty range also counts as made.
    if (!m_text)
        m_text = m_document->text(m_from, m_to);
    return *m_text;
}

} // namespace runtime::qt
