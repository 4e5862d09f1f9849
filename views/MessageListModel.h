#pragma once
// The rows of the message list: one record per listed message, with the four
// header texts kept as UTF-8 in a chunked arena, so that a million rows cost
// little more than their text and appending never copies what is stored.

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/MessageListRow.h"

class MessageListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { ColEnvelope = 0, ColAttachment, ColTo, ColFrom, ColSubject, ColDate, ColumnCount };
    // The role that answers the row's item data (the message index).
    static constexpr int ItemDataRole = Qt::UserRole + 1;
    // A cell keeps at most this many UTF-16 code units: enough for any header
    // a person reads, and a damaged mailbox cannot make the list grow without bound.
    static constexpr size_t kMaxCellChars = 4096;

    explicit MessageListModel(QObject* parent = nullptr);
    ~MessageListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Column 0's item text: the name of the mailbox file (hidden by the width, shown as tip).
    void SetMailboxName(const QString& name);
    QString MailboxName() const { return m_mailboxName; }

    void Clear();
    void AppendRows(const std::vector<MessageListRow>& rows);

    // Rows kept per mailbox while it stays open: a listing that ran to its
    // end keeps its rows under the mailbox's key, and clicking that mailbox
    // again shows them without reading it. Kept rows are shared, not copied.
    void KeepRowsFor(const void* mailbox);
    // Shows the rows kept for the mailbox in the empty list; false when none are kept.
    bool ShowKeptRows(const void* mailbox);
    bool HasKeptRows(const void* mailbox) const { return m_kept.count(mailbox) != 0; }
    // A rescan or a snapshot load: the mailboxes are gone, and so are their rows.
    void ForgetKeptRows();

    // Search results: rows of several mailboxes; column 0 names each row's
    // mailbox (mailboxOfRow indexes names). Ends with Clear.
    void ShowResults(const std::vector<QString>& names, const std::vector<MessageListRow>& rows,
                     const std::vector<uint32_t>& mailboxOfRow);
    bool ShowsResults() const { return m_results; }
    // The row's mailbox as an index into the names given, -1 outside results.
    int ResultMailbox(int row) const;

    uint64_t ItemData(int row) const;
    QString CellText(int row, int column) const;
    bool HasAttachments(int row) const;

    // Sorting and filtering show the stored rows through a permutation: a
    // row keeps its texts and item data wherever it is shown. Sorting is
    // stable; Date sorts by the time the Date field names (in UTC), rows
    // without a readable date last; the attachment column puts rows with
    // attachments first; column 0 (or -1) restores the mailbox's order.
    // Rows appended while sorted or filtered go below the others.
    void Sort(int column, Qt::SortOrder order);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }
    // Keeps the rows whose To, From or Subject holds the text, ignoring case
    // and diacritics; an empty text keeps every row.
    void SetFilter(const QString& text);
    // Makes the sort and filter keys of the shown rows on a worker, so that
    // the first sort or keystroke after a listing finds them ready. Until
    // they arrive, a sort or filter that needs them waits (the UI does not):
    // it is applied when they come. Call it once a listing has ended.
    void PrepareKeys();
    bool KeysPending() const { return m_store->keysPending; }
    QString Filter() const { return m_filter; }
    // Rows stored, whatever the filter shows.
    int TotalRows() const { return static_cast<int>(m_store->rows.size()); }
    // The stored row a shown row is, and back (-1 when filtered out).
    uint32_t StoredRow(int row) const;
    std::vector<int> ShownRows(const std::vector<uint32_t>& storedRows) const;

  private:
    struct Record {
        uint64_t item;
        uint32_t chunk;
        uint32_t start;
        uint32_t len[4];
        bool hasAttachments;
    };
    // Folded texts and sort keys of a listing's rows, kept with the rows
    // (kept rows bring their keys along). Made on a worker once a listing
    // has ended (PrepareKeys), or on the UI thread for rows added since.
    struct RowKeys {
        std::string folded;                 // To \x01 From \x01 Subject, folded, row after row
        std::vector<uint64_t> foldedStart;  // per row, and one past the last
        std::vector<int64_t> dates;         // UTC seconds; kUndated when unreadable
        std::vector<uint32_t> ranks[3];     // collation ranks of To, From, Subject
    };
    // The rows of one listing and the text arena their cells point into.
    // A store another thread reads is never changed (AppendRows copies a
    // shared store first); its keys are the UI thread's.
    struct RowStore {
        std::vector<Record> rows;
        std::vector<std::unique_ptr<char[]>> chunks;
        uint32_t chunkUsed = 0;
        RowKeys keys;
        bool keysPending = false;  // a worker is making its keys
    };
    static constexpr int64_t kUndated = INT64_MAX;
    const Record* RecordAt(int row) const;
    static std::string_view RawCell(const RowStore& store, const Record& r, int field);
    std::string_view RawCell(const Record& r, int field) const { return RawCell(*m_store, r, field); }
    static void FoldRows(const RowStore& store, RowKeys& keys);  // folds the rows not folded yet
    static void MakeDates(const RowStore& store, RowKeys& keys);
    static void MakeRanks(const RowStore& store, RowKeys& keys, int field);
    void FoldRows() { FoldRows(*m_store, m_store->keys); }
    void MakeDates() { MakeDates(*m_store, m_store->keys); }
    void MakeRanks(int field) { MakeRanks(*m_store, m_store->keys, field); }
    bool FoldedReady() const;
    bool KeyReady(int column) const;  // the key a sort by this column compares
    // A key the worker made has arrived: a sort or filter asked for meanwhile
    // that it serves is applied.
    void KeysArrived(const std::shared_ptr<RowStore>& store);
    bool Matches(uint32_t stored, const std::string& needle) const;
    // Recomputes m_shown from the sort order and the filter, telling the views.
    void ShowOrder(std::vector<uint32_t> shown);
    void ResetView();
    // Appends text (at most kMaxCellChars code units) as UTF-8 to the current chunk.
    uint32_t Store(const std::u16string& text);

    std::shared_ptr<RowStore> m_store;  // never null; kept rows share theirs
    // The shown rows as stored rows; unused (identity) while m_mapped is false.
    bool m_mapped = false;
    std::vector<uint32_t> m_shown;
    std::vector<uint32_t> m_sorted;  // every stored row in sort order (empty: mailbox order)
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_filter;
    std::string m_filterFolded;
    std::map<const void*, std::shared_ptr<RowStore>> m_kept;
    // Asked for while the keys were being made (column -1: none).
    int m_pendingSortColumn = -1;
    Qt::SortOrder m_pendingSortOrder = Qt::AscendingOrder;
    bool m_pendingFilter = false;
    QString m_mailboxName;
    bool m_results = false;
    std::vector<QString> m_resultNames;
    std::vector<uint32_t> m_resultMailbox;  // per stored row
    QIcon m_envelope, m_paperClip, m_headerPage, m_headerClip;
};
