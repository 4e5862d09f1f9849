#include "views/MessageListModel.h"

#include <algorithm>

#include "views/ListIcons.h"

namespace {
// Text arena chunks: large enough that a million rows need a few hundred of them.
constexpr uint32_t kChunkChars = 1u << 20;
}  // namespace

MessageListModel::MessageListModel(QObject* parent)
    : QAbstractTableModel(parent),
      m_envelope(listicons::Envelope()),
      m_paperClip(listicons::PaperClip()),
      m_headerPage(listicons::HeaderPage()),
      m_headerClip(listicons::HeaderPaperClip()) {}

MessageListModel::~MessageListModel() = default;

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString MessageListModel::CellText(int row, int column) const {
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return {};
    if (column == ColEnvelope) return m_mailboxName;
    if (column < ColTo || column >= ColumnCount) return {};
    const Record& r = m_rows[static_cast<size_t>(row)];
    uint32_t offset = r.start;
    for (int f = 0; f < column - ColTo; ++f) offset += r.len[f];
    const uint32_t len = r.len[column - ColTo];
    if (len == 0) return {};
    return QString(reinterpret_cast<const QChar*>(m_chunks[r.chunk].get() + offset),
                   static_cast<qsizetype>(len));
}

bool MessageListModel::HasAttachments(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return false;
    return m_rows[static_cast<size_t>(row)].hasAttachments;
}

uint64_t MessageListModel::ItemData(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return 0;
    return m_rows[static_cast<size_t>(row)].item;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row(), col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return CellText(row, col);
    case Qt::DecorationRole:
        if (col == ColEnvelope) return m_envelope;
        if (col == ColAttachment && HasAttachments(row)) return m_paperClip;
        return {};
    case Qt::ToolTipRole:
        // The info tip names the item's own text: the mailbox file name.
        return m_mailboxName;
    case ItemDataRole:
        return QVariant::fromValue<qulonglong>(ItemData(row));
    default:
        return {};
    }
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case ColTo: return QStringLiteral("To");
        case ColFrom: return QStringLiteral("From");
        case ColSubject: return QStringLiteral("Subject");
        case ColDate: return QStringLiteral("Arrival Date/Time");
        default: return {};
        }
    }
    if (role == Qt::DecorationRole) {
        if (section == ColEnvelope) return m_headerClip;
        if (section == ColAttachment) return m_headerPage;
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags MessageListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void MessageListModel::SetMailboxName(const QString& name) {
    m_mailboxName = name;
    if (!m_rows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void MessageListModel::Clear() {
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_chunks.clear();
    m_chunkSize.clear();
    m_chunkUsed = 0;
    endResetModel();
}

uint32_t MessageListModel::Store(const std::u16string& text, uint32_t& start, uint32_t& chunk,
                                 uint32_t& len) {
    len = static_cast<uint32_t>(std::min(text.size(), kMaxCellChars));
    if (m_chunks.empty() || m_chunkUsed + len > m_chunkSize.back()) {
        m_chunks.push_back(std::make_unique<char16_t[]>(kChunkChars));
        m_chunkSize.push_back(kChunkChars);
        m_chunkUsed = 0;
    }
    chunk = static_cast<uint32_t>(m_chunks.size() - 1);
    start = m_chunkUsed;
    std::copy_n(text.data(), len, m_chunks.back().get() + m_chunkUsed);
    m_chunkUsed += len;
    return start;
}

void MessageListModel::AppendRows(const std::vector<MessageListRow>& rows) {
    if (rows.empty()) return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (const MessageListRow& in : rows) {
        // The four texts of a row share one chunk so a cell is found by offsets.
        const size_t total = std::min(in.to.size(), kMaxCellChars) +
                             std::min(in.from.size(), kMaxCellChars) +
                             std::min(in.subject.size(), kMaxCellChars) +
                             std::min(in.date.size(), kMaxCellChars);
        if (m_chunks.empty() || m_chunkUsed + total > m_chunkSize.back()) {
            m_chunks.push_back(std::make_unique<char16_t[]>(kChunkChars));
            m_chunkSize.push_back(kChunkChars);
            m_chunkUsed = 0;
        }
        Record r{};
        r.item = in.item;
        r.hasAttachments = in.hasAttachments;
        uint32_t start = 0, chunk = 0;
        Store(in.to, r.start, r.chunk, r.len[0]);
        Store(in.from, start, chunk, r.len[1]);
        Store(in.subject, start, chunk, r.len[2]);
        Store(in.date, start, chunk, r.len[3]);
        m_rows.push_back(r);
    }
    endInsertRows();
}
