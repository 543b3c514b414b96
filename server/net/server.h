#pragma once
// An event-driven HTTP/1.1 server: a few I/O threads hold every connection, idle or slow;
// handlers that may block run on a bounded worker pool. The limits below are enforced here,
// before a handler sees a request.

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/message.h"

namespace zorvik::server::net {

struct Limits {
    int ioThreads = 0;          // 0: one per core
    int workers = 32;           // threads for handlers that may block
    int queue = 256;            // requests allowed to wait for a worker; beyond it: busy()
    int headSeconds = 10;       // absolute deadline for a request's head, from its first byte
    int bodySeconds = 10;       // absolute deadline for its body, from the end of the head
    int keepAliveSeconds = 30;  // idle wait for the next request on an open connection
    int writeSeconds = 30;      // an answer not taken by then ends the connection
    int maxHeaderBytes = 16 * 1024;
    int maxHeaderFields = 100;
    long maxBodyBytes = 256 * 1024;  // any transfer encoding
    // Paths (exact, as decoded) whose bodies have a limit of their own in place of
    // maxBodyBytes, larger or smaller.
    std::vector<std::pair<std::string, long>> pathBodyBytes;
    int maxConnections = 0;  // 0: what the open-files limit allows
    int connectionsPerAddress = 256;
    std::vector<std::string> unlimitedAddresses;  // trusted proxies: no per-address limit
    int stopSeconds = 10;  // graceful stop: what is in flight may finish within this
};

// What the server calls; every call gets the request and fills the response.
class Service {
public:
    virtual ~Service() = default;
    // On an I/O thread: answer now (no database, no hash) and return true, or return
    // false to have serve() run on a worker.
    virtual bool serveNow(const Request& req, Response& res) = 0;
    virtual void serve(const Request& req, Response& res) = 0;
    // The worker pool is full: answer at once without blocking.
    virtual void busy(const Request& req, Response& res) = 0;
    // Every answer passes here before it is sent, refusals of the server's own (400, 413,
    // 431) too; `req` may then hold only what was read. On the thread that made it.
    virtual void finish(const Request& req, Response& res, double milliseconds) = 0;
};

class Server {
public:
    Server(Limits limits, Service& service);
    ~Server();
    Server(const Server&) = delete;

    // Binds and listens with the system's largest backlog. The bound port, or 0 with
    // `error` set ("Address already in use").
    int listen(const std::string& host, int port, std::string& error);
    // Serves until stop(); returns once every thread has ended.
    void run();
    // From any thread, once: stops accepting, closes idle connections, lets requests in
    // flight finish within the limits' stop time, then ends run().
    void stop();

    // Open connections and requests in the worker pool, for metrics.
    int connections() const;
    int workersBusy() const;

    struct Impl;  // the sockets and threads, in server.cpp

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zorvik::server::net
