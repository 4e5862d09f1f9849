/*
 * Holds the message list's rows in a shared RowStore: each row is a Record pointing into large
 * text chunks where its To, From, Subject and Date sit back to back as UTF-8. Cells are read
 * through RecordAt, which maps a shown row to a stored row through m_shown whenever a sort or
 * filter is in effect (m_mapped), so stored rows never move. Sort and filter keys (folded texts,
 * parsed dates, collation ranks) live with the store; PrepareKeys builds them on a pool thread and
 * hands each to the UI thread, where KeysArrived applies a sort or filter that was waiting for it.
 * Stores can be kept per mailbox and shown again, and AppendRows copies a store before writing
 * while it is shared.
 */
#include "views/MessageListModel.h"

#include <cstring>

#include <algorithm>
#include <numeric>
#include <optional>
#include <thread>

#include <QCoreApplication>

#include <QPointer>
#include <QThreadPool>
#include <functional>

#include "search/MailDate.h"
#include "views/ListIcons.h"
#include "views/MessageListKeys.h"

namespace {

// Text arena chunks: large enough that a million rows need a few hundred of them.
constexpr uint32_t kChunkBytes = 1u << 20;
// Folding this many rows or more is shared among threads.
constexpr size_t kRowsPerFoldThread = 50000;
// The most bytes one row's four cells can take (3 bytes per UTF-16 code unit).
constexpr size_t kMaxRowBytes = 4 * 3 * MessageListModel::kMaxCellChars;
// A new chunk starts when the next row might not fit, so any whole row must fit in one chunk; this
// makes that always possible.
static_assert(kMaxRowBytes <= kChunkBytes);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD. Returns the bytes written.
size_t EncodeUtf8(const char16_t* in, size_t n, char* out) {
    // The caller leaves room for 3 bytes per code unit; a surrogate pair takes 2 units and writes
    // 4 bytes, so that bound holds.
    char* o = out;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = in[i];
        // A high surrogate followed by a low one is one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner is written as U+FFFD.
            c = 0xFFFD;
        }
        // One to four bytes, by the code point's range: below 0x80, below 0x800, below 0x10000,
        // and above.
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
    // Every model starts with an empty store of its own.
    m_store = std::make_shared<RowStore>();
}

MessageListModel::~MessageListModel() = default;

int MessageListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // While sorted or filtered only the shown rows count.
    return static_cast<int>(m_mapped ? m_shown.size() : m_store->rows.size());
}

const MessageListModel::Record* MessageListModel::RecordAt(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    return &m_store->rows[m_mapped ? m_shown[static_cast<size_t>(row)] : static_cast<size_t>(row)];
}

// UINT32_MAX stands for no row, which ShownRows maps back to -1.
uint32_t MessageListModel::StoredRow(int row) const {
    if (row < 0 || row >= rowCount()) return UINT32_MAX;
    return m_mapped ? m_shown[static_cast<size_t>(row)] : static_cast<uint32_t>(row);
}

std::vector<int> MessageListModel::ShownRows(const std::vector<uint32_t>& storedRows) const {
    std::vector<int> rows(storedRows.size(), -1);
    if (!m_mapped) {
        for (size_t i = 0; i < storedRows.size(); ++i)
            if (storedRows[i] < m_store->rows.size()) rows[i] = static_cast<int>(storedRows[i]);
        return rows;
    }
    // An inverse of m_shown built in one pass, so each lookup is direct; stored rows hidden by the
    // filter stay -1.
    std::vector<int> where(m_store->rows.size(), -1);
    for (size_t i = 0; i < m_shown.size(); ++i) where[m_shown[i]] = static_cast<int>(i);
    for (size_t i = 0; i < storedRows.size(); ++i)
        if (storedRows[i] < where.size()) rows[i] = where[storedRows[i]];
    return rows;
}

// A cell is found by summing the lengths of the fields before it: start 100 with lengths 10, 20,
// 30 puts field 2 at offset 130.
std::string_view MessageListModel::RawCell(const RowStore& store, const Record& r, int field) {
    uint32_t offset = r.start;
    for (int f = 0; f < field; ++f) offset += r.len[f];
    return {store.chunks[r.chunk].get() + offset, r.len[field]};
}

int MessageListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString MessageListModel::CellText(int row, int column) const {
    const Record* r = RecordAt(row);
    if (!r) return {};
    if (column == ColEnvelope) {
        // Outside search results column 0 holds the same mailbox name for every row.
        if (!m_results) return m_mailboxName;
        const int mailbox = ResultMailbox(row);
        return mailbox >= 0 ? m_resultNames[static_cast<size_t>(mailbox)] : QString();
    }
    // The icon columns have no text.
    if (column < ColTo || column >= ColumnCount) return {};
    const std::string_view text = RawCell(*r, column - ColTo);
    if (text.empty()) return {};
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool MessageListModel::HasAttachments(int row) const {
    const Record* r = RecordAt(row);
    return r && r->hasAttachments;
}

uint64_t MessageListModel::ItemData(int row) const {
    const Record* r = RecordAt(row);
    return r ? r->item : 0;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row(), col = index.column();
    switch (role) {
    case Qt::DisplayRole: return CellText(row, col);
    case Qt::DecorationRole:
        // Every row shows the envelope; the paper clip appears only on rows with attachments.
        if (col == ColEnvelope) return m_envelope;
        if (col == ColAttachment && HasAttachments(row)) return m_paperClip;
        return {};
    case Qt::ToolTipRole:
        // The info tip names the item's own text: the mailbox file name.
        return CellText(row, ColEnvelope);
    case ItemDataRole: return QVariant::fromValue<qulonglong>(ItemData(row));
    default: return {};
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
        // Column 0 has a title only while it names each result's mailbox.
        case ColEnvelope: return m_results ? QStringLiteral("Mailbox") : QVariant();
        default: return {};
        }
    }
    if (role == Qt::DecorationRole) {
        if (section == ColEnvelope) return m_results ? QVariant() : QVariant(m_headerClip);
        if (section == ColAttachment) return m_headerPage;
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::InitialSortOrderRole) return QVariant::fromValue(static_cast<int>(Qt::AscendingOrder));
    return {};
}

Qt::ItemFlags MessageListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void MessageListModel::SetMailboxName(const QString& name) {
    m_mailboxName = name;
    // Only column 0 shows the name, so only it is repainted.
    if (!m_store->rows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void MessageListModel::Clear() {
    // Rows are removed rather than the model reset: a reset would also reset
    // the header's column widths. Kept rows stay with their mailbox.
    const bool hadRows = rowCount() != 0;
    // The new store leaves any store kept with KeepRowsFor untouched.
    if (hadRows) beginRemoveRows({}, 0, rowCount() - 1);
    m_store = std::make_shared<RowStore>();
    // Ends search results, sort and filter along with the rows.
    ResetView();
    if (hadRows) endRemoveRows();
}

// The store is shared, not copied; AppendRows copies it before any later write, so the kept rows
// stay as they are.
void MessageListModel::KeepRowsFor(const void* mailbox) { m_kept[mailbox] = m_store; }

// Keys already built travel with the kept store, so sorting and filtering it again need no new
// work.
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
    // Text longer than kMaxCellChars units is cut; a pair split by the cut leaves a lone high
    // surrogate, which becomes U+FFFD.
    const size_t units = std::min(text.size(), kMaxCellChars);
    // AppendRows has made sure the current chunk has kMaxRowBytes left, so the write fits.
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
    // While sorted or filtered, the new rows go below the shown ones.
    const uint32_t firstStored = static_cast<uint32_t>(m_store->rows.size());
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
    const int first = rowCount();
    if (!m_mapped) {
        beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
        endInsertRows();
        return;
    }
    std::vector<uint32_t> added;
    // New rows are folded first: Matches never matches a row that has no folded text.
    if (!m_filterFolded.empty()) FoldRows();
    for (uint32_t stored = firstStored; stored < m_store->rows.size(); ++stored) {
        // Appended rows join the sorted order at its end, so a later filter change still finds
        // them.
        if (!m_sorted.empty()) m_sorted.push_back(stored);
        if (m_filterFolded.empty() || Matches(stored, m_filterFolded)) added.push_back(stored);
    }
    // When the filter hides every new row, nothing is shown to change.
    if (added.empty()) return;
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    m_shown.insert(m_shown.end(), added.begin(), added.end());
    endInsertRows();
}

int MessageListModel::ResultMailbox(int row) const {
    if (!m_results) return -1;
    const uint32_t stored = StoredRow(row);
    // Mailboxes are looked up by stored row, so sorting and filtering keep each result with its
    // mailbox.
    return stored < m_resultMailbox.size() ? static_cast<int>(m_resultMailbox[stored]) : -1;
}

void MessageListModel::ShowResults(const std::vector<QString>& names, const std::vector<MessageListRow>& rows,
                                   const std::vector<uint32_t>& mailboxOfRow) {
    Clear();
    m_results = true;
    m_resultNames = names;
    m_resultMailbox = mailboxOfRow;
    // Rows without a mailbox get UINT32_MAX, and their column 0 stays empty.
    m_resultMailbox.resize(rows.size(), UINT32_MAX);
    // m_results is set before the rows arrive, so column 0 already reads as the Mailbox column.
    emit headerDataChanged(Qt::Horizontal, ColEnvelope, ColEnvelope);
    AppendRows(rows);
}

void MessageListModel::ResetView() {
    if (m_results) {
        m_results = false;
        m_resultNames.clear();
        m_resultMailbox.clear();
        emit headerDataChanged(Qt::Horizontal, ColEnvelope, ColEnvelope);
    }
    m_mapped = false;
    m_shown.clear();
    m_sorted.clear();
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    m_filter.clear();
    m_filterFolded.clear();
    m_pendingSortColumn = -1;
    m_pendingFilter = false;
}

void MessageListModel::FoldRows(const RowStore& store, RowKeys& k) {
    const size_t total = store.rows.size();
    // foldedStart holds one entry more than the rows folded so far; its last entry is where the
    // next row's text starts, so folding resumes after the last folded row.
    if (k.foldedStart.empty()) k.foldedStart.push_back(0);
    const size_t first = k.foldedStart.size() - 1;
    if (first >= total) return;
    // Each part of the rows is folded on its own thread into its own text,
    // then the parts are joined in order.
    struct Part {
        std::string text;
        std::vector<uint64_t> ends;  // relative to the part's text
    };
    // Under 50000 new rows one thread folds them all; otherwise one per hardware thread, between 1
    // and 16, where an unknown count of 0 becomes 1.
    const size_t threads =
        total - first < kRowsPerFoldThread ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
    std::vector<Part> parts(threads);
    const auto fold = [&](size_t part) {
        // Rows are split evenly: 120000 new rows over 4 threads give parts of 30000, the last
        // ending exactly at total.
        const size_t from = first + (total - first) * part / threads;
        const size_t to = first + (total - first) * (part + 1) / threads;
        Part& out = parts[part];
        out.ends.reserve(to - from);
        for (size_t i = from; i < to; ++i) {
            const Record& r = store.rows[i];
            for (int f = 0; f < 3; ++f) {
                const std::string_view raw = RawCell(store, r, f);
                std::string folded = listkeys::FoldUtf8(raw.data(), raw.size());
                // Byte 1 separates the three folded fields (To, From, Subject; the date is not
                // folded), so any inside a text becomes a space and no field can be split wrongly
                // or searched across.
                std::replace(folded.begin(), folded.end(), '\x01', ' ');
                if (f) out.text.push_back('\x01');
                out.text += folded;
            }
            out.ends.push_back(out.text.size());
        }
    };
    std::vector<std::thread> helpers;
    for (size_t part = 1; part < threads; ++part) helpers.emplace_back(fold, part);
    // The calling thread folds part 0 while the helpers fold the rest.
    fold(0);
    for (std::thread& t : helpers) t.join();
    for (const Part& part : parts) {
        const uint64_t base = k.folded.size();
        k.folded += part.text;
        // Each part's ends are relative to its own text, so they are shifted by the length already
        // joined.
        for (uint64_t end : part.ends) k.foldedStart.push_back(base + end);
    }
}

void MessageListModel::MakeDates(const RowStore& store, RowKeys& k) {
    // Dates resume where the last call stopped; a date that does not parse is stored as kUndated.
    for (size_t i = k.dates.size(); i < store.rows.size(); ++i) {
        const std::optional<int64_t> t = tallow::search::ParseMailDate(RawCell(store, store.rows[i], 3));
        k.dates.push_back(t ? *t : kUndated);
    }
}

void MessageListModel::MakeRanks(const RowStore& store, RowKeys& k, int field) {
    // Ranks that already cover every row are kept.
    if (k.ranks[field].size() == store.rows.size()) return;
    FoldRows(store, k);
    std::vector<std::string_view> texts;
    texts.reserve(store.rows.size());
    const std::string_view all = k.folded;
    for (size_t i = 0; i < store.rows.size(); ++i) {
        std::string_view row = all.substr(k.foldedStart[i], k.foldedStart[i + 1] - k.foldedStart[i]);
        // Skips one separator per earlier field: for "bob", "ann", "hi" joined by byte 1, field 1
        // yields "ann".
        for (int f = 0; f < field; ++f) row.remove_prefix(std::min(row.size(), row.find('\x01') + 1));
        texts.push_back(row.substr(0, row.find('\x01')));
    }
    // Ranks cover the whole store, so any later sort by this column is a sort of integers.
    k.ranks[field] = listkeys::CollationRanks(texts);
}

bool MessageListModel::FoldedReady() const { return m_store->keys.foldedStart.size() == m_store->rows.size() + 1; }

bool MessageListModel::KeyReady(int column) const {
    const RowKeys& k = m_store->keys;
    const size_t rows = m_store->rows.size();
    if (column == ColDate) return k.dates.size() == rows;
    if (column >= ColTo && column <= ColSubject) return k.ranks[column - ColTo].size() == rows;
    // Column 0 and the attachment column need no prepared key.
    return true;
}

void MessageListModel::PrepareKeys() {
    // The worker's copy keeps the store alive and raises its use count, so AppendRows copies
    // rather than writes into rows the worker reads.
    const std::shared_ptr<RowStore> store = m_store;
    const RowKeys& k = store->keys;
    const size_t rows = store->rows.size();
    const bool ready = k.foldedStart.size() == rows + 1 && k.dates.size() == rows && k.ranks[0].size() == rows &&
                       k.ranks[1].size() == rows && k.ranks[2].size() == rows;
    // Nothing to do for an empty store, for keys already complete, or while a worker is running.
    if (rows == 0 || ready || store->keysPending) return;
    store->keysPending = true;
    // The worker reads the rows, which stay as they are while it holds the
    // store, and makes keys of its own. Each key goes to the UI thread as soon
    // as it is made, in the order users need them: the filter's folded texts,
    // the dates, then the Subject, From and To ranks.
    QPointer<MessageListModel> model(this);
    QThreadPool::globalInstance()->start([store, model] {
        const auto deliver = [&](std::function<void(RowKeys&)> install, bool last) {
            // Each key is installed on the application object's thread, queued.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [store, model, install = std::move(install), last] {
                    install(store->keys);
                    // keysPending clears only with the last delivery, the To ranks.
                    if (last) store->keysPending = false;
                    if (model) model->KeysArrived(store);
                },
                Qt::QueuedConnection);
        };
        const size_t rows = store->rows.size();
        RowKeys keys;
        FoldRows(*store, keys);
        deliver(
            [folded = keys.folded, starts = keys.foldedStart, rows](RowKeys& k) mutable {
                // The UI thread may have folded the rows itself meanwhile; the worker's copy is
                // then dropped.
                if (k.foldedStart.size() != rows + 1) {
                    k.folded = std::move(folded);
                    k.foldedStart = std::move(starts);
                }
            },
            false);
        MakeDates(*store, keys);
        deliver(
            [dates = std::move(keys.dates), rows](RowKeys& k) mutable {
                if (k.dates.size() != rows) k.dates = std::move(dates);
            },
            false);
        // Subject, From and To, in that order.
        for (int field : {2, 1, 0}) {
            MakeRanks(*store, keys, field);
            deliver(
                [ranks = std::move(keys.ranks[field]), field, rows](RowKeys& k) mutable {
                    if (k.ranks[field].size() != rows) k.ranks[field] = std::move(ranks);
                },
                field == 0);
        }
    });
}

void MessageListModel::KeysArrived(const std::shared_ptr<RowStore>& store) {
    // Keys for a store no longer shown are kept in it but trigger nothing here.
    if (store != m_store) return;
    if (m_pendingFilter && FoldedReady()) {
        m_pendingFilter = false;
        const QString text = m_filter;
        // Clearing the stored filter makes SetFilter take the waiting text as new and filter every
        // row.
        m_filterFolded.clear();
        m_filter.clear();
        SetFilter(text);
    }
    if (m_pendingSortColumn >= 0 && KeyReady(m_pendingSortColumn)) {
        const int column = m_pendingSortColumn;
        m_pendingSortColumn = -1;
        Sort(column, m_pendingSortOrder);
    }
}

bool MessageListModel::Matches(uint32_t stored, const std::string& needle) const {
    const RowKeys& k = m_store->keys;
    // Rows not folded yet never match.
    if (stored + 1 >= k.foldedStart.size()) return false;
    const char* text = k.folded.data() + k.foldedStart[stored];
    const size_t len = k.foldedStart[stored + 1] - k.foldedStart[stored];
    return ::memmem(text, len, needle.data(), needle.size()) != nullptr;
}

void MessageListModel::ShowOrder(std::vector<uint32_t> shown) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_shown = std::move(shown);
    // Only a sort or a filter needs the mapping; the mailbox's order drops m_shown.
    m_mapped = !(m_sorted.empty() && m_filterFolded.empty());
    if (!m_mapped) m_shown.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void MessageListModel::Sort(int column, Qt::SortOrder order) {
    // While keys are being built the column is recorded as sorted, so the view's next comparison
    // treats it as done, and KeysArrived runs the sort.
    if (m_store->keysPending && !KeyReady(column)) {
        m_pendingSortColumn = column;  // applied when the keys arrive
        m_pendingSortOrder = order;
        m_sortColumn = column;
        m_sortOrder = order;
        return;
    }
    m_pendingSortColumn = -1;
    const size_t total = m_store->rows.size();
    // Column 0 or an unknown column means the mailbox's order.
    if (column <= ColEnvelope || column >= ColumnCount) {
        m_sortColumn = -1;
        m_sorted.clear();
    } else {
        m_sortColumn = column;
        m_sortOrder = order;
        std::vector<uint32_t> sorted(total);
        std::iota(sorted.begin(), sorted.end(), 0u);
        // Stable sorts keep equal rows in the mailbox's order.
        const bool down = order == Qt::DescendingOrder;
        const std::vector<Record>& rows = m_store->rows;
        if (column == ColAttachment) {
            // Ascending puts the rows with attachments first.
            std::stable_sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
                return down ? rows[a].hasAttachments < rows[b].hasAttachments
                            : rows[a].hasAttachments > rows[b].hasAttachments;
            });
        } else if (column == ColDate) {
            MakeDates();
            const std::vector<int64_t>& d = m_store->keys.dates;
            // Undated rows stay below the dated ones either way.
            std::stable_sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
                // A dated row sorts before an undated one in both directions.
                if ((d[a] == kUndated) != (d[b] == kUndated)) return d[b] == kUndated;
                return down ? d[a] > d[b] : d[a] < d[b];
            });
        } else {
            const int field = column - ColTo;
            MakeRanks(field);
            const std::vector<uint32_t>& rank = m_store->keys.ranks[field];
            std::stable_sort(sorted.begin(), sorted.end(),
                             [&](uint32_t a, uint32_t b) { return down ? rank[a] > rank[b] : rank[a] < rank[b]; });
        }
        m_sorted = std::move(sorted);
    }
    std::vector<uint32_t> shown;
    // The filter is applied again over the new order.
    if (!m_filterFolded.empty()) {
        const auto keep = [&](uint32_t stored) {
            if (Matches(stored, m_filterFolded)) shown.push_back(stored);
        };
        if (m_sorted.empty())
            for (uint32_t i = 0; i < total; ++i) keep(i);
        else
            for (uint32_t i : m_sorted) keep(i);
    } else {
        shown = m_sorted;
    }
    ShowOrder(std::move(shown));
}

void MessageListModel::SetFilter(const QString& text) {
    std::string needle = listkeys::Fold(text).toStdString();
    std::replace(needle.begin(), needle.end(), '\x01', ' ');
    // A text that folds the same, such as "Émile" after "emile", keeps what is shown and only
    // stores the typed text.
    if (needle == m_filterFolded) {
        m_filter = text;
        return;
    }
    // A non-empty filter waits for the worker's folded texts rather than folding on the UI thread;
    // an empty filter needs none.
    if (m_store->keysPending && !needle.empty() && !FoldedReady()) {
        m_filter = text;  // applied when the keys arrive
        m_pendingFilter = true;
        return;
    }
    m_pendingFilter = false;
    FoldRows();
    // A longer text that holds the previous one can only narrow what is shown.
    const bool narrows = m_mapped && !m_filterFolded.empty() && needle.find(m_filterFolded) != std::string::npos;
    std::vector<uint32_t> shown;
    if (!needle.empty()) {
        if (narrows) {
            for (uint32_t stored : m_shown)
                if (Matches(stored, needle)) shown.push_back(stored);
        } else if (m_sorted.empty()) {
            for (uint32_t i = 0; i < m_store->rows.size(); ++i)
                if (Matches(i, needle)) shown.push_back(i);
        } else {
            for (uint32_t i : m_sorted)
                if (Matches(i, needle)) shown.push_back(i);
        }
    } else {
        // An empty filter shows the sorted order, or, when unsorted, ends the mapping in
        // ShowOrder.
        shown = m_sorted;
    }
    m_filter = text;
    m_filterFolded = std::move(needle);
    ShowOrder(std::move(shown));
}
