#pragma once
// The rows of the message list: one record per listed message, with the four
// header texts kept as UTF-8 in a chunked arena, so that a million rows cost
// little more than their text and appending never copies what is stored.

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One row as the listing worker hands it over.
struct MessageListRow {
    uint64_t item = 0;  // index of the message in the mailbox's offset table
    std::u16string to, from, subject, date;
    bool hasAttachments = false;
};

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

    uint64_t ItemData(int row) const;
    QString CellText(int row, int column) const;
    bool HasAttachments(int row) const;

private:
    struct Record {
        uint64_t item;
        uint32_t chunk;
        uint32_t start;
        uint32_t len[4];
        bool hasAttachments;
    };
    // Appends text (at most kMaxCellChars code units) as UTF-8 to the current chunk.
    uint32_t Store(const std::u16string& text);

    std::vector<Record> m_rows;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    uint32_t m_chunkUsed = 0;
    QString m_mailboxName;
    QIcon m_envelope, m_paperClip, m_headerPage, m_headerClip;
};
