/*
 * Runs SQL on SQLite or PostgreSQL behind one Connection interface and shares the connections
 * through a bounded pool. Database::open() picks the backend from the URL and connects once;
 * lease() then hands out an idle connection or opens another up to the limit, and the Lease's
 * destructor gives it back through release(). Both backends take "?" parameters and return values
 * as text, which Row::integer() parses. The pool's state is guarded by one mutex, which is let go
 * while connecting or closing. A thread-local mark allows a thread one lease on a database at a
 * time, so callers pass the leased connection down.
 */
#include "storage/database.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "storage/migrations.h"

namespace zorvik::server {

// NULL reads as 0, and so does text that does not start with a number or does not fit 64 bits,
// because from_chars then leaves v untouched. "42" gives 42. A column index out of range throws
// from at().
std::int64_t Row::integer(std::size_t i) const {
    const auto& c = cols.at(i);
    if (!c) return 0;
    std::int64_t v = 0;
    std::from_chars(c->data(), c->data() + c->size(), v);
    return v;
}

namespace {

// Guards the count and the sum together, so that a reader never sees one updated without the
// other.
std::mutex gTimingMutex;
std::uint64_t gTimingCount = 0;
double gTimingSum = 0;

// Records in its destructor, so a statement that throws is timed too. The steady clock keeps a
// change of the system time out of the figure.
struct Timer {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~Timer() {
        DbTiming::add(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
};

// Opened with NOMUTEX, so SQLite does no locking of its own on the handle: two threads must not
// use one connection at once. The pool keeps to this by leasing it to one holder at a time.
class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open can still leave a handle, which holds the message and has to be
            // closed. It is null only when memory ran out, and closing null does nothing.
            std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw DatabaseError("cannot open " + path + ": " + msg);
        }
        // Waits up to 10 seconds for another connection's lock before a statement fails as busy.
        sqlite3_busy_timeout(db_, 10000);
        // WAL lets readers run beside the writer; FULL makes an acknowledged commit durable;
        // secure_delete overwrites what is deleted (dropped links and tokens) instead of
        // leaving it in free pages.
        script(
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; "
            "PRAGMA secure_delete=ON;");
    }
    ~SqliteConnection() override {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (auto& [sql, st] : cache_) sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    Dialect dialect() const override { return Dialect::Sqlite; }
    // IMMEDIATE takes the write lock at the start. A plain BEGIN would take it at the first write,
    // where a transaction that has already read can fail as busy without waiting. It also makes
    // writing transactions run one after another, which is why ReportService::store() locks the
    // member's row only on PostgreSQL.
    void begin() override { query("BEGIN IMMEDIATE", {}); }

    // Runs several statements separated by semicolons, without parameters or rows. The copy
    // supplies the terminating zero that a string_view may lack.
    void script(std::string_view sql) override {
        char* err = nullptr;
        if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "error";
            sqlite3_free(err);
            throw DatabaseError(msg);
        }
    }

    std::vector<Row> query(std::string_view sql, const std::vector<Value>& params) override {
        Timer t;
        sqlite3_stmt* st = prepared(sql);
        sqlite3_reset(st);
        // The cached statement still carries the last call's values; clearing them makes a
        // parameter not bound this time NULL.
        sqlite3_clear_bindings(st);
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, so params[0] goes to parameter 1. SQLITE_TRANSIENT
            // makes it copy the text, so the binding does not depend on the caller's string.
            const int n = static_cast<int>(i + 1);
            if (auto* v = std::get_if<std::int64_t>(&params[i]))
                sqlite3_bind_int64(st, n, *v);
            else if (auto* s = std::get_if<std::string>(&params[i]))
                sqlite3_bind_text(st, n, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(st, n);
        }
        std::vector<Row> rows;
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                // Copied before the reset, since a later SQLite call may replace the message. The
                // reset ends the failed run, so that the cached statement holds no lock.
                std::string msg = sqlite3_errmsg(db_);
                sqlite3_reset(st);
                throw DatabaseError(msg);
            }
            Row row;
            const int n = sqlite3_column_count(st);
            for (int i = 0; i < n; ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_NULL)
                    row.cols.emplace_back(std::nullopt);
                else {
                    // The text is asked for before its length, because the call may convert the
                    // value: an integer 42 becomes "42" and then counts 2 bytes. Using the length
                    // keeps text with embedded zero bytes whole.
                    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                    row.cols.emplace_back(
                        std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(st);
        return rows;
    }

    void backupTo(const std::string& path) override {
        sqlite3* out = nullptr;
        if (sqlite3_open_v2(path.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            std::string msg = out ? sqlite3_errmsg(out) : "out of memory";
            sqlite3_close(out);
            throw DatabaseError("cannot create " + path + ": " + msg);
        }
        // A few pages at a time, so that writers are not held off for the whole copy.
        sqlite3_backup* b = sqlite3_backup_init(out, "main", db_, "main");
        int rc = b ? SQLITE_OK : sqlite3_errcode(out);
        // SQLITE_OK means that pages remain: 1000 pages take steps of 256, 256, 256 and 232, and
        // the last returns SQLITE_DONE. Busy and locked are tried again after the same short
        // sleep; another code ends the loop.
        while (b && (rc = sqlite3_backup_step(b, 256)) != SQLITE_DONE) {
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED || rc == SQLITE_OK) {
                sqlite3_sleep(5);
                continue;
            }
            break;
        }
        // Finishing releases the copy and leaves its result on `out`, so message and code are read
        // after it and before `out` is closed.
        if (b) sqlite3_backup_finish(b);
        std::string msg = sqlite3_errmsg(out);
        if (rc == SQLITE_DONE) rc = sqlite3_errcode(out);
        sqlite3_close(out);
        if (rc != SQLITE_OK && rc != SQLITE_DONE) throw DatabaseError("backup failed: " + msg);
    }

private:
    // Finds a statement by its exact text, and entries stay until the connection closes. Pass
    // values as parameters: SQL with values written into it would add an entry for each new text.
    // Just the first statement of `sql` is compiled; several at once need script().
    sqlite3_stmt* prepared(std::string_view sql) {
        for (auto& [s, st] : cache_)
            if (s == sql) return st;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, nullptr) !=
            SQLITE_OK)
            throw DatabaseError(sqlite3_errmsg(db_));
        cache_.emplace_back(std::string(sql), st);
        return st;
    }
    sqlite3* db_ = nullptr;
    // Owns a copy of the SQL, as the caller's view may be gone by the next lookup.
    std::vector<std::pair<std::string, sqlite3_stmt*>> cache_;
};

class PgConnection : public Connection {
public:
    explicit PgConnection(const std::string& url) {
        conn_ = PQconnectdb(url.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message lives inside conn_, so it is copied before PQfinish frees it. A failed
            // connect still returns an object that must be finished.
            std::string msg = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw DatabaseUnreachable("cannot connect to PostgreSQL: " + msg);
        }
        script("SET client_min_messages = warning");
    }
    ~PgConnection() override { PQfinish(conn_); }
    Dialect dialect() const override { return Dialect::Postgres; }
    void begin() override {
        // The flag is set only once BEGIN has succeeded, so a BEGIN that meets a broken link can
        // still reconnect and be sent again.
        query("BEGIN", {});
        inTransaction_ = true;
    }
    // Gives the state libpq last saw and sends nothing. A link that died while idle can still look
    // fine here; query() finds out when it uses it.
    bool usable() const override { return PQstatus(conn_) == CONNECTION_OK; }
    void backupTo(const std::string&) override {
        throw DatabaseError("backup works on SQLite only; for PostgreSQL use pg_dump");
    }

    void script(std::string_view sql) override {
        // PQexec accepts several statements in one string, which PQexecParams in query() does not.
        PGresult* r = PQexec(conn_, std::string(sql).c_str());
        const auto s = PQresultStatus(r);
        std::string msg = errorText(r);
        PQclear(r);
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) throw DatabaseError(msg);
    }

    std::vector<Row> query(std::string_view sql, const std::vector<Value>& params) override {
        Timer t;
        // "?" becomes $1, $2, …; our statements hold no "?" inside literals.
        std::string text;
        // "a = ? AND b = ?" becomes "a = $1 AND b = $2".
        int n = 0;
        for (char c : sql) {
            if (c == '?') {
                text.push_back('$');
                text += std::to_string(++n);
            } else {
                text.push_back(c);
            }
        }
        // libpq gets pointers into `values`, so it is sized once up front and must live until the
        // last PQexecParams below.
        std::vector<std::string> values(params.size());
        std::vector<const char*> ptrs(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (auto* v = std::get_if<std::int64_t>(&params[i]))
                values[i] = std::to_string(*v);
            else if (auto* s = std::get_if<std::string>(&params[i]))
                values[i] = *s;
            // A null pointer is libpq's way to pass NULL; an empty string has a real pointer and
            // stays an empty string.
            ptrs[i] =
                std::holds_alternative<std::nullptr_t>(params[i]) ? nullptr : values[i].c_str();
        }
        // No types are given, so the server infers them from the statement. The final 0 asks for
        // results as text, the form Row expects.
        PGresult* r = PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr,
                                   ptrs.data(), nullptr, nullptr, 0);
        auto s = PQresultStatus(r);
        // A link that broke while the connection sat idle (the server restarted): outside a
        // transaction nothing was done yet, so make the link again and run the statement once
        // more.
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && !inTransaction_ &&
            PQstatus(conn_) != CONNECTION_OK) {
            PQclear(r);
            // Reconnects in place with the same settings. If that fails, the connection stays
            // unusable and release() drops it from the pool.
            PQreset(conn_);
            if (PQstatus(conn_) != CONNECTION_OK)
                throw DatabaseUnreachable("PostgreSQL connection lost: " + linkError());
            reconnects_.fetch_add(1);
            r = PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr,
                             ptrs.data(), nullptr, nullptr, 0);
            s = PQresultStatus(r);
        }
        // Cleared even when the statement failed, so that the flag does not outlast the
        // transaction. The match is on the exact text: "commit" or "COMMIT;" would leave it set
        // and switch the reconnect off.
        const bool ends = sql == "COMMIT" || sql == "ROLLBACK";
        if (ends) inTransaction_ = false;
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
            std::string msg = errorText(r);
            PQclear(r);
            throw DatabaseError(msg);
        }
        std::vector<Row> rows;
        const int nr = PQntuples(r), nc = PQnfields(r);
        for (int i = 0; i < nr; ++i) {
            Row row;
            // NULL is asked for separately, because PQgetvalue gives an empty string for it.
            for (int j = 0; j < nc; ++j) {
                if (PQgetisnull(r, i, j))
                    row.cols.emplace_back(std::nullopt);
                else
                    row.cols.emplace_back(std::string(
                        PQgetvalue(r, i, j), static_cast<std::size_t>(PQgetlength(r, i, j))));
            }
            rows.push_back(std::move(row));
        }
        PQclear(r);
        return rows;
    }

    // Shared by all PostgreSQL connections of the process, so the count outlives the one that
    // reconnected; atomic because they run on different threads.
    static std::atomic<std::uint64_t> reconnects_;

private:
    // The statement's own error, or the link's when the statement never reached the server
    // (libpq leaves the result's text empty then).
    std::string errorText(const PGresult* r) const {
        std::string msg = r ? PQresultErrorMessage(r) : "";
        if (msg.empty()) msg = linkError();
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        return msg;
    }
    std::string linkError() const {
        std::string msg = PQerrorMessage(conn_);
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        return msg.empty() ? "no reply from the server" : msg;
    }
    PGconn* conn_ = nullptr;
    bool inTransaction_ = false;
};

std::atomic<std::uint64_t> PgConnection::reconnects_{0};

// The lease this thread holds, if any (see Lease).
thread_local const Database* tLeaseHeld = nullptr;

}  // namespace

// Wall-clock time in whole seconds, for stored times; waits and timings here use the steady clock
// instead.
std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void DbTiming::add(double seconds) {
    std::lock_guard lock(gTimingMutex);
    ++gTimingCount;
    gTimingSum += seconds;
}
void DbTiming::read(std::uint64_t& count, double& sum) {
    std::lock_guard lock(gTimingMutex);
    count = gTimingCount;
    sum = gTimingSum;
}

// `open` counts idle and leased connections and also those still being made; it must not pass
// `max`. The mutex guards the list and the counts, and `freed` is signalled when a connection or a
// slot becomes available.
struct Database::Impl {
    mutable std::mutex mutex;
    std::condition_variable freed;
    std::vector<std::unique_ptr<Connection>> idle;
    int open = 0;
    int max = 1;
    std::chrono::milliseconds wait{2000};
    std::uint64_t leases = 0, timeouts = 0, dropped = 0;
};

// Marks the thread, so a lease must end on the thread that took it: ended elsewhere, it would
// leave this mark set and the next lease() here would throw.
Lease::Lease(Database& db, std::unique_ptr<Connection> c) : db_(&db), c_(std::move(c)) {
    tLeaseHeld = db_;
}

Lease::~Lease() {
    // An empty lease has nothing to return and must not clear the mark.
    if (!c_) return;
    tLeaseHeld = nullptr;
    db_->release(std::move(c_));
}

// Rolls back what was not committed, as on the early return in ReportService::flag(). Declare it
// after its Lease, so that this runs before the connection goes back. An error is swallowed, since
// one leaving a destructor would end the program.
Transaction::~Transaction() {
    if (!done_) {
        try {
            c_.rollback();
        } catch (const DatabaseError&) {}
    }
}

Database::Database(std::string url, Dialect d, int poolSize, int leaseWaitMs)
    : impl_(std::make_unique<Impl>()), url_(std::move(url)), dialect_(d) {
    // Values below 1 are raised to 1: a pool of 0 could never hand out a connection.
    impl_->max = poolSize < 1 ? 1 : poolSize;
    impl_->wait = std::chrono::milliseconds(leaseWaitMs < 1 ? 1 : leaseWaitMs);
}
Database::~Database() = default;

std::unique_ptr<Database> Database::open(const std::string& url, int poolSize, int leaseWaitMs) {
    // Whatever lacks these two prefixes is taken as a SQLite path.
    const bool pg = url.starts_with("postgresql://") || url.starts_with("postgres://");
    std::unique_ptr<Database> db(
        new Database(url, pg ? Dialect::Postgres : Dialect::Sqlite, poolSize, leaseWaitMs));
    // Counts the first connection by hand, as release() does not raise `open`. Without this, one
    // idle connection would give inUse = 0 - 1 = -1.
    db->impl_->open = 1;
    db->release(db->connect());  // fail early on a bad URL
    return db;
}

std::unique_ptr<Connection> Database::connect() {
    if (dialect_ == Dialect::Postgres) return std::make_unique<PgConnection>(url_);
    return std::make_unique<SqliteConnection>(url_);
}

Lease Database::lease() {
    // Thrown even when the pool has room. With a pool of one, the thread would otherwise wait for
    // a connection it holds itself.
    if (tLeaseHeld == this)
        throw std::logic_error("a second database lease on one thread (pass the first down)");
    // Fixed once, so waking up without getting a connection does not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + impl_->wait;
    std::unique_lock lock(impl_->mutex);
    for (;;) {
        if (!impl_->idle.empty()) {
            auto c = std::move(impl_->idle.back());
            impl_->idle.pop_back();
            if (!c->usable()) {
                // Known dead (libpq saw the link go): close it and make a new one below.
                --impl_->open;
                ++impl_->dropped;
                // Closing may take time, so it happens unlocked. The loop then starts over,
                // because the pool may have changed meanwhile.
                lock.unlock();
                c.reset();
                lock.lock();
                continue;
            }
            ++impl_->leases;
            return Lease(*this, std::move(c));
        }
        if (impl_->open < impl_->max) {
            // Reserves the slot before unlocking; otherwise two threads could both see 4 of 5 open
            // and make 6.
            ++impl_->open;
            lock.unlock();
            try {
                auto c = connect();
                lock.lock();
                ++impl_->leases;
                lock.unlock();
                return Lease(*this, std::move(c));
            } catch (...) {
                // Gives the reserved slot back and wakes one waiter, which can now try to connect
                // itself.
                lock.lock();
                --impl_->open;
                impl_->freed.notify_one();
                throw;
            }
        }
        // A timeout counts only if there is still neither an idle connection nor a free slot, so
        // one returned right at the deadline is taken on the next round.
        if (impl_->freed.wait_until(lock, deadline) == std::cv_status::timeout &&
            impl_->idle.empty() && impl_->open >= impl_->max) {
            ++impl_->timeouts;
            throw DatabaseBusy("no database connection came free in time");
        }
    }
}

void Database::release(std::unique_ptr<Connection> c) {
    std::unique_lock lock(impl_->mutex);
    if (!c->usable()) {
        // A broken connection frees its slot instead of going back to the list; the waiter woken
        // below can open a new one in it.
        --impl_->open;
        ++impl_->dropped;
        lock.unlock();
        c.reset();
        impl_->freed.notify_one();
        return;
    }
    impl_->idle.push_back(std::move(c));
    impl_->freed.notify_one();
}

PoolCounters Database::counters() const {
    std::lock_guard lock(impl_->mutex);
    PoolCounters out;
    out.leases = impl_->leases;
    out.leaseTimeouts = impl_->timeouts;
    // Adds connections the pool dropped to those that reconnected in place. A failed reconnect is
    // not in the second figure; it shows as a drop once released.
    out.reconnects = impl_->dropped + PgConnection::reconnects_.load();
    out.open = impl_->open;
    // With 5 open and 3 idle this gives 2; a connection still being made counts as in use.
    out.inUse = impl_->open - static_cast<int>(impl_->idle.size());
    return out;
}

int Database::migrate() {
    // Takes a lease like other callers, so the calling thread must not hold one already.
    auto c = lease();
    return applyMigrations(*c);
}

}  // namespace zorvik::server
