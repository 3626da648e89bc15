#pragma once

#include "runtime/Text.h"

#include <QAbstractListModel>

#include <memory>
#include <string>
#include <vector>

namespace runtime::qt {

// The items of a list box. A row is kept as where its bytes lie in a shared
// buffer, so items cut from one text cost a few words each; it is decoded only
// when a view asks for it.
class TextListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TextListModel(QObject* parent = nullptr);

    void append(const runtime::Text& item);
    runtime::Text item(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Row
    {
        std::size_t offset;
        std::size_t length;
    };
    // The buffer that rows from `firstRow` on lie in, until the next one.
    struct Buffer
    {
        std::size_t firstRow;
        std::shared_ptr<const std::string> bytes;
    };

    const Buffer& bufferOf(std::size_t row) const;

    std::vector<Row> m_rows;
    std::vector<Buffer> m_buffers;
};

} // namespace runtime::qt
