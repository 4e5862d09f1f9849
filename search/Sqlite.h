// A thin owner of SQLite handles: a database connection and its prepared
// statements, closed on destruction. Errors come back as false plus the
// connection's message; nothing throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tallow::search {

class SqliteStatement {
  public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept : m_stmt(other.m_stmt) { other.m_stmt = nullptr; }
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool IsValid() const { return m_stmt != nullptr; }
    // Placeholders count from 1.
    void Bind(int index, int64_t value);
    void Bind(int index, std::string_view text);
    void BindNull(int index);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    // Resets for another run; the bindings stay.
    void Reset();

    int64_t Int(int column) const;
    bool IsNull(int column) const;
    std::string_view Text(int column) const;

  private:
    friend class SqliteDatabase;
    sqlite3_stmt* m_stmt = nullptr;
};

class SqliteDatabase {
  public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens (creating when asked) the file at a UTF-8 path.
    bool Open(const std::string& path, bool create);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    bool Execute(const char* sql);
    SqliteStatement Prepare(std::string_view sql);

    // The connection's last error message.
    std::string ErrorText() const;

  private:
    sqlite3* m_db = nullptr;
};

}  // namespace tallow::search
