#pragma once
// The storage layer: one small interface over SQLite and PostgreSQL. Statements are
// written once with "?" placeholders and always take their values as parameters.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zorvik::server {

using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;

struct Row {
    std::vector<std::optional<std::string>> cols;
    bool isNull(std::size_t i) const { return !cols.at(i); }
    std::string text(std::size_t i) const { return cols.at(i).value_or(""); }
    std::int64_t integer(std::size_t i) const;
};

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// No connection came free within the pool's wait: the caller answers "busy".
struct DatabaseBusy : DatabaseError {
    using DatabaseError::DatabaseError;
};

// The database cannot be reached now (down or restarting): for a caller the same as busy,
// a moment's refusal to try again, not a fault of the request.
struct DatabaseUnreachable : DatabaseBusy {
    using DatabaseBusy::DatabaseBusy;
};

enum class Dialect { Sqlite, Postgres };

class Connection {
public:
    virtual ~Connection() = default;
    virtual std::vector<Row> query(std::string_view sql, const std::vector<Value>& params = {}) = 0;
    // Several statements without parameters (migrations).
    virtual void script(std::string_view sql) = 0;
    virtual Dialect dialect() const = 0;
    // Starts a write transaction that holds its locks from the start.
    virtual void begin() = 0;
    void commit() { query("COMMIT"); }
    void rollback() { query("ROLLBACK"); }
    // False once the link to the database is gone; the pool then makes a new one.
    virtual bool usable() const { return true; }
    // SQLite's online backup into a new file; PostgreSQL refuses (pg_dump does it).
    virtual void backupTo(const std::string& path) = 0;
};

// A connection borrowed from the pool; goes back when destroyed (or is closed when its link
// broke). A thread holds one lease at a time: a second one while the first is held could wait
// for itself, so lease() refuses it.
class Database;
class Lease {
public:
    Lease(Database& db, std::unique_ptr<Connection> c);
    Lease(Lease&& o) noexcept : db_(o.db_), c_(std::move(o.c_)) {}
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    Connection* operator->() { return c_.get(); }
    Connection& operator*() { return *c_; }

private:
    Database* db_;
    std::unique_ptr<Connection> c_;
};

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& c) : c_(c) { c_.begin(); }
    ~Transaction();
    void commit() {
        c_.commit();
        done_ = true;
    }

private:
    Connection& c_;
    bool done_ = false;
};

// What the pool has seen, for /metrics.
struct PoolCounters {
    std::uint64_t leases = 0;         // connections handed out
    std::uint64_t leaseTimeouts = 0;  // waits that ended in DatabaseBusy
    std::uint64_t reconnects = 0;     // broken connections closed and replaced
    int open = 0;                     // connections open now
    int inUse = 0;                    // of those, leased now
};

class Database {
public:
    // "postgresql://…" or "postgres://…" opens PostgreSQL; anything else is a SQLite file path.
    // A lease waits at most `leaseWaitMs` for a free connection.
    static std::unique_ptr<Database> open(const std::string& url, int poolSize,
                                          int leaseWaitMs = 2000);
    ~Database();
    // Throws DatabaseBusy when no connection comes free in time, DatabaseError when none can
    // be made, std::logic_error when this thread holds a lease already.
    Lease lease();
    Dialect dialect() const { return dialect_; }
    // Applies the numbered migrations not yet recorded in schema_version; returns the version.
    int migrate();
    void release(std::unique_ptr<Connection> c);
    PoolCounters counters() const;

private:
    Database(std::string url, Dialect d, int poolSize, int leaseWaitMs);
    std::unique_ptr<Connection> connect();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string url_;
    Dialect dialect_;
};

// Unix seconds (UTC): every stored time is one of these.
std::int64_t unixNow();

// Statement timing shared by every connection, for /metrics.
struct DbTiming {
    static void add(double seconds);
    static void read(std::uint64_t& count, double& sum);
};

}  // namespace zorvik::server
