#include "views/MessageListModel.h"

#include <algorithm>

#include "views/ListIcons.h"

namespace {

// Text arena chunks: large enough that a million rows need a few hundred of them.
constexpr uint32_t kChunkBytes = 1u << 20;
// The most bytes one row's four cells can take (3 bytes per UTF-16 code unit).
constexpr size_t kMaxRowBytes = 4 * 3 * MessageListModel::kMaxCellChars;
static_assert(kMaxRowBytes <= kChunkBytes);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD. Returns the bytes written.
size_t EncodeUtf8(const char16_t* in, size_t n, char* out) {
    char* o = out;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (c >> 12));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (c >> 18));
            *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return static_cast<size_t>(o - out);
}

}  // namespace

MessageListModel::MessageListModel(QObject* parent)
    : QAbstractTableModel(parent),
      m_envelope(listicons::Envelope()),
      m_paperClip(listicons::PaperClip()),
      m_headerPage(listicons::HeaderPage()),
      m_headerClip(listicons::HeaderPaperClip()) {
    m_store = std::make_shared<RowStore>();
}

MessageListModel::~MessageListModel() = default;

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_store->rows.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString MessageListModel::CellText(int row, int column) const {
    if (row < 0 || static_cast<size_t>(row) >= m_store->rows.size()) return {};
    if (column == ColEnvelope) return m_mailboxName;
    if (column < ColTo || column >= ColumnCount) return {};
    const Record& r = m_store->rows[static_cast<size_t>(row)];
    uint32_t offset = r.start;
    for (int f = 0; f < column - ColTo; ++f) offset += r.len[f];
    const uint32_t len = r.len[column - ColTo];
    if (len == 0) return {};
    return QString::fromUtf8(m_store->chunks[r.chunk].get() + offset, static_cast<qsizetype>(len));
}

bool MessageListModel::HasAttachments(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= m_store->rows.size()) return false;
    return m_store->rows[static_cast<size_t>(row)].hasAttachments;
}

uint64_t MessageListModel::ItemData(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= m_store->rows.size()) return 0;
    return m_store->rows[static_cast<size_t>(row)].item;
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
    if (!m_store->rows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void MessageListModel::Clear() {
    // Rows are removed rather than the model reset: a reset would also reset
    // the header's column widths. Kept rows stay with their mailbox.
    const bool hadRows = !m_store->rows.empty();
    if (hadRows) beginRemoveRows({}, 0, rowCount() - 1);
    m_store = std::make_shared<RowStore>();
    if (hadRows) endRemoveRows();
}

void MessageListModel::KeepRowsFor(const void* mailbox) { m_kept[mailbox] = m_store; }

bool MessageListModel::ShowKeptRows(const void* mailbox) {
    const auto found = m_kept.find(mailbox);
    if (found == m_kept.end()) return false;
    Clear();
    const std::shared_ptr<RowStore>& kept = found->second;
    if (kept->rows.empty()) return true;
    beginInsertRows({}, 0, static_cast<int>(kept->rows.size()) - 1);
    m_store = kept;
    endInsertRows();
    return true;
}

void MessageListModel::ForgetKeptRows() { m_kept.clear(); }

uint32_t MessageListModel::Store(const std::u16string& text) {
    const size_t units = std::min(text.size(), kMaxCellChars);
    const size_t written = EncodeUtf8(text.data(), units, m_store->chunks.back().get() + m_store->chunkUsed);
    m_store->chunkUsed += static_cast<uint32_t>(written);
    return static_cast<uint32_t>(written);
}

void MessageListModel::AppendRows(const std::vector<MessageListRow>& rows) {
    if (rows.empty()) return;
    // Kept rows are never changed: a list showing them starts a store of its own.
    if (m_store.use_count() > 1) {
        auto own = std::make_shared<RowStore>();
        own->rows = m_store->rows;
        for (const auto& chunk : m_store->chunks) {
            own->chunks.push_back(std::make_unique<char[]>(kChunkBytes));
            std::copy(chunk.get(), chunk.get() + kChunkBytes, own->chunks.back().get());
        }
        own->chunkUsed = m_store->chunkUsed;
        m_store = std::move(own);
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (const MessageListRow& in : rows) {
        // The four texts of a row share one chunk so a cell is found by offsets.
        if (m_store->chunks.empty() || m_store->chunkUsed + kMaxRowBytes > kChunkBytes) {
            m_store->chunks.push_back(std::make_unique<char[]>(kChunkBytes));
            m_store->chunkUsed = 0;
        }
        Record r{};
        r.item = in.item;
        r.hasAttachments = in.hasAttachments;
        r.chunk = static_cast<uint32_t>(m_store->chunks.size() - 1);
        r.start = m_store->chunkUsed;
        r.len[0] = Store(in.to);
        r.len[1] = Store(in.from);
        r.len[2] = Store(in.subject);
        r.len[3] = Store(in.date);
        m_store->rows.push_back(r);
    }
    endInsertRows();
}
