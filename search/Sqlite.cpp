/*
 * Wraps the SQLite C API in two move-only owners. SqliteDatabase opens a connection and prepares
 * statements. Each SqliteStatement finalizes its handle when it is destroyed or assigned over. A
 * failed prepare or a closed connection yields a statement with no handle, and its Step reports
 * SQLITE_MISUSE.
 */
#include "search/Sqlite.h"

#include <sqlite3.h>

namespace tallow::search {

// sqlite3_finalize accepts a null handle, so an empty or moved-from statement is destroyed without
// effect.
SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        // The held handle is released before taking the other's. The self-check keeps a self-move
        // from finalizing the handle it would keep.
        sqlite3_finalize(m_stmt);
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

void SqliteStatement::Bind(int index, int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }

void SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call.
    sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void SqliteStatement::BindNull(int index) { sqlite3_bind_null(m_stmt, index); }

int SqliteStatement::Step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE; }

void SqliteStatement::Reset() { sqlite3_reset(m_stmt); }

int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(m_stmt, column); }

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

std::string_view SqliteStatement::Text(int column) const {
    // The text is fetched before its byte count, the order SQLite asks for. The view is valid only
    // until the next Step, Reset or finalize.
    const unsigned char* text = sqlite3_column_text(m_stmt, column);
    if (!text) return {};
    return std::string_view(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
}

SqliteDatabase::~SqliteDatabase() { Close(); }

bool SqliteDatabase::Open(const std::string& path, bool create) {
    Close();
    // With NOMUTEX, the connection must be used by one thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    // SQLite may return a handle even when opening fails, so Close releases it. ErrorText then
    // falls back to its fixed message.
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        Close();
        return false;
    }
    // Waits up to 10 seconds for a lock held by another connection before reporting busy.
    sqlite3_busy_timeout(m_db, 10000);
    // An index is rebuilt from its mailbox whenever it is found damaged, so
    // a commit need not wait for the disk.
    sqlite3_exec(m_db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    return true;
}

void SqliteDatabase::Close() {
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool SqliteDatabase::Execute(const char* sql) {
    return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteStatement SqliteDatabase::Prepare(std::string_view sql) {
    SqliteStatement statement;
    if (m_db &&
        sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &statement.m_stmt, nullptr) != SQLITE_OK) {
        // On failure the statement is left without a handle, so IsValid() is false and ErrorText()
        // holds the reason.
        sqlite3_finalize(statement.m_stmt);
        statement.m_stmt = nullptr;
    }
    return statement;
}

std::string SqliteDatabase::ErrorText() const { return m_db ? sqlite3_errmsg(m_db) : "cannot open the index file"; }

}  // namespace tallow::search
