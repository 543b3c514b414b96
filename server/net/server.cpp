/*
 * Accepts TCP connections, reads HTTP requests from them, hands each to the Service and writes the
 * answer, using Boost.Asio and Beast. New connections are dealt in turn to several I/O contexts
 * with one thread each, and the steps of a connection run on its context's thread. A request the
 * service cannot answer at once goes to the worker pool, which posts the reply back to that
 * thread. Impl holds the limits, counts and stop flag they share. Call listen before run, which
 * blocks until stop has drained the connections or reached its deadline.
 */
#include "net/server.h"

#include <sys/resource.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "net/worker_pool.h"

namespace zorvik::server::net {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// The largest accept queue the system grants; asking for less drops bursts of connections.
int systemBacklog() {
    std::ifstream in("/proc/sys/net/core/somaxconn");
    int n = 0;
    if (in >> n && n > 0) return n;
    // The file could not be read or held no positive number.
    return SOMAXCONN;
}

// Raises the soft open-files limit to the hard one and leaves room for the database, the
// log and the files served.
int connectionsAllowed() {
    rlimit r{};
    // The limit is unknown, so a modest fixed figure stands in.
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return 900;
    if (r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
        // Read back because the raise may have been refused; only the limit in force counts.
        getrlimit(RLIMIT_NOFILE, &r);
    }
    // The cap of 1048576 also covers an unlimited setting and keeps the cast to int in range.
    const rlim_t n = std::min<rlim_t>(r.rlim_cur, 1 << 20);
    // 1024 descriptors allow 896 connections; at 256 or fewer half are kept back, so 200 allow
    // 100.
    return static_cast<int>(n > 256 ? n - 128 : n / 2);
}

// Views the same bytes, so the result lives no longer than the message it came from.
std::string_view view(beast::string_view s) { return {s.data(), s.size()}; }

bool sameText(std::string_view a, std::string_view b) {
    // Sizes first: std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

class Connection;

// What all connections share. Its counts need the mutex because admit runs on the accepting
// thread, while release runs wherever the last pointer to a connection is dropped.
struct Server::Impl {
    // limits is declared before pool, so it is already filled when the pool is built from it.
    Impl(Limits l, Service& s)
        : limits(std::move(l)), service(s), pool(limits.workers, limits.queue) {
        // Zero or less means one thread per hardware thread; hardware_concurrency may itself
        // return 0, hence the max with 1.
        if (limits.ioThreads <= 0)
            limits.ioThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        const int allowed = connectionsAllowed();
        // Zero or less means as many as the descriptors allow; a larger figure is cut down to
        // that.
        if (limits.maxConnections <= 0 || limits.maxConnections > allowed)
            limits.maxConnections = allowed;
        for (int i = 0; i < limits.ioThreads; ++i) {
            // The 1 tells Asio that a single thread will run this context, which run() keeps to.
            contexts.push_back(std::make_unique<asio::io_context>(1));
            // Without a guard, run() would return as soon as its context had no work; stop resets
            // them.
            guards.emplace_back(contexts.back()->get_executor());
        }
        // Sized before the threads start and not resized afterwards, so each thread can use its
        // own list without a lock.
        registry.resize(contexts.size());
        // With 1 MB in general and 8 MB for one path this ends at 8 MB, the parser's limit until
        // the path is known.
        largestBody = limits.maxBodyBytes;
        for (const auto& [path, bytes] : limits.pathBodyBytes)
            largestBody = std::max(largestBody, bytes);
        acceptor.emplace(*contexts[0]);
        retry.emplace(*contexts[0]);
    }

    // A true result takes a place that must be given back by one release, which ~Connection does.
    // A false one leaves the counts as they were.
    bool admit(const std::string& peer) {
        std::lock_guard lock(mutex);
        if (open >= limits.maxConnections) return false;
        // Such addresses skip only the per-address limit; they still count towards the total and
        // in perAddress, so release treats them like the rest.
        const bool unlimited =
            std::find(limits.unlimitedAddresses.begin(), limits.unlimitedAddresses.end(), peer) !=
            limits.unlimitedAddresses.end();
        int& n = perAddress[peer];
        if (!unlimited && n >= limits.connectionsPerAddress) {
            // The lookup above may just have made this entry; without the erase, refused peers
            // would fill the map when the per-address limit is 0.
            if (n == 0) perAddress.erase(peer);
            return false;
        }
        ++n;
        ++open;
        return true;
    }

    void release(const std::string& peer) {
        std::lock_guard lock(mutex);
        auto it = perAddress.find(peer);
        // An entry goes with its last connection, so the map holds only addresses that are
        // connected now.
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
        if (--open == 0) drained.notify_all();
    }

    // The body limit of a request target (its path before any query).
    long bodyLimitOf(std::string_view target) const {
        if (limits.pathBodyBytes.empty()) return limits.maxBodyBytes;
        std::string path;
        // Compares the decoded path, as the handlers see it: "/up%6Coad" gets the limit of
        // "/upload". A broken escape gets the general limit, and dispatch refuses it later.
        if (!percentDecode(target.substr(0, target.find('?')), path, false))
            return limits.maxBodyBytes;
        for (const auto& [p, bytes] : limits.pathBodyBytes)
            if (p == path) return bytes;
        return limits.maxBodyBytes;
    }

    void accept();
    void take(tcp::socket socket, std::size_t context);

    Limits limits;
    long largestBody = 0;
    Service& service;
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    // Per I/O context, touched only on its thread: the connections the stop must reach.
    std::vector<std::vector<std::weak_ptr<Connection>>> registry;
    std::optional<tcp::acceptor> acceptor;  // on the first context
    std::optional<asio::steady_timer> retry;
    WorkerPool pool;
    // Atomic because stop may be called from another thread while the I/O threads read it.
    std::atomic<bool> stopping{false};
    // Used only by accept, on the thread that runs the first context, so it needs no lock.
    std::size_t next = 0;

    // Guards open and perAddress; drained is signalled when open falls to 0.
    mutable std::mutex mutex;
    std::condition_variable drained;
    int open = 0;
    std::map<std::string, int> perAddress;
};

// One client connection, serving its requests one after another. Each pending read, write, timer
// wait or queued job holds a shared pointer to it; when the last of them ends, the object is
// destroyed and its place is released.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // Takes over a place that admit has already counted for `peer`. The timer uses the socket's
    // executor, so both complete on the same thread.
    Connection(Server::Impl& srv, tcp::socket socket, std::string peer, std::size_t context)
        : srv_(srv),
          socket_(std::move(socket)),
          timer_(socket_.get_executor()),
          buffer_(static_cast<std::size_t>(srv.limits.maxHeaderBytes) + 4096),
          peer_(std::move(peer)),
          context_(context) {}
    ~Connection() { srv_.release(peer_); }

    // Separate from the constructor because weak_from_this works only once a shared pointer owns
    // the object.
    void start() {
        auto& list = srv_.registry[context_];
        if (list.size() >= pruneAt_) {
            std::erase_if(list, [](const std::weak_ptr<Connection>& w) { return w.expired(); });
            pruneAt_ = std::max<std::size_t>(64, list.size() * 2);
        }
        list.push_back(weak_from_this());
        // The first request must begin within headSeconds; later ones get keepAliveSeconds.
        wait(srv_.limits.headSeconds);
    }

    // Stopping: a connection between requests, or still sending a head, ends now (nothing
    // of it was taken); one whose request was read ends after its answer.
    void stopIfIdle() {
        if (state_ == State::Idle || state_ == State::Head) close();
    }

private:
    // A request goes from Idle through Head, Body if there is one, Handling and Writing, then back
    // to Idle. The server's own refusals jump straight to Writing. Closed is final.
    enum class State { Idle, Head, Body, Handling, Writing, Closed };

    void arm(Clock::time_point at) {
        // Setting a new time cancels the wait before it, whose handler then sees an error and does
        // nothing. There is thus one deadline at a time, and reaching it closes the socket, which
        // makes the pending read or write fail.
        timer_.expires_at(at);
        timer_.async_wait([self = shared_from_this()](const beast::error_code& ec) {
            if (!ec) self->close();
        });
    }

    // Waits for the first bytes of the next request: a small read (at most a few KB held per
    // waiting connection), which also takes bytes already there without a round through the
    // poller.
    void wait(int seconds) {
        state_ = State::Idle;
        if (srv_.stopping) return close();
        // Bytes read beyond the previous request are the start of the next one, so go on without
        // waiting for more.
        if (buffer_.size() > 0) return readHead();
        // Gives back what a large request made the buffer grow to, before a wait that may be long.
        if (buffer_.capacity() > 8192) buffer_.shrink_to_fit();
        arm(Clock::now() + std::chrono::seconds(seconds));
        // An empty buffer asks for 512 bytes, one with 8192 for 4096.
        const std::size_t room = std::clamp<std::size_t>(buffer_.capacity(), 512, 4096);
        socket_.async_read_some(
            buffer_.prepare(room),
            [self = shared_from_this()](const beast::error_code& ec, std::size_t n) {
                if (ec || self->state_ != State::Idle) return self->close();
                self->buffer_.commit(n);
                self->readHead();
            });
    }

    void readHead() {
        state_ = State::Head;
        started_ = Clock::now();
        // A parser serves one message, so each request gets a fresh one.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(srv_.limits.maxHeaderBytes));
        // The largest any path allows; onHead narrows it once the path is known.
        parser_->body_limit(static_cast<std::uint64_t>(srv_.largestBody));
        // Absolute: a client trickling bytes cannot move it.
        arm(started_ + std::chrono::seconds(srv_.limits.headSeconds));
        // Bytes that arrive beyond the head stay in buffer_ for the body or the next request.
        http::async_read_header(socket_, buffer_, *parser_,
                                [self = shared_from_this()](const beast::error_code& ec,
                                                            std::size_t) { self->onHead(ec); });
    }

    void onHead(const beast::error_code& ec) {
        if (ec) return refuse(ec);
        const auto& msg = parser_->get();
        if (std::distance(msg.begin(), msg.end()) > srv_.limits.maxHeaderFields) return answer(431);
        // Only chunked: a body in any other coding has no length this server can tell.
        const auto coding = msg.find(http::field::transfer_encoding);
        if (coding != msg.end() && !sameText(view(coding->value()), "chunked")) return answer(501);
        const auto limit = static_cast<std::uint64_t>(srv_.bodyLimitOf(view(msg.target())));
        // A declared length is refused before any of the body is read, a chunked body once
        // its chunks pass the limit.
        if (parser_->content_length() && *parser_->content_length() > limit) return answer(413);
        // From here on the path's own limit holds, which is what stops a chunked body that grows
        // too long.
        parser_->body_limit(limit);
        // No body to wait for, as with a plain GET.
        if (parser_->is_done()) return dispatch();
        state_ = State::Body;
        arm(Clock::now() + std::chrono::seconds(srv_.limits.bodySeconds));
        // Such a client holds its body back until told to go on. The limits were checked first, so
        // a body declared too large is refused before it is sent.
        if (sameText(view(msg[http::field::expect]), "100-continue")) {
            // Static because the buffer must outlive the asynchronous write.
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(socket_, asio::buffer(kContinue),
                              [self = shared_from_this()](const beast::error_code& e, std::size_t) {
                                  if (e) return self->close();
                                  self->readBody();
                              });
            return;
        }
        readBody();
    }

    void readBody() {
        http::async_read(socket_, buffer_, *parser_,
                         [self = shared_from_this()](const beast::error_code& ec, std::size_t) {
                             if (ec) return self->refuse(ec);
                             self->dispatch();
                         });
    }

    void refuse(const beast::error_code& ec) {
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
            return answer(431);
        if (ec == http::error::body_limit) return answer(413);
        // Any code from Beast's HTTP errors leads to the category; bad_target has no meaning of
        // its own here. Errors of that category mean malformed input and get a 400, except the two
        // that only say the peer stopped sending.
        static const auto& httpErrors = beast::error_code(http::error::bad_target).category();
        if (ec.category() == httpErrors && ec != http::error::end_of_stream &&
            ec != http::error::partial_message)
            return answer(400);
        close();  // the peer left, or the deadline cut the connection
    }

    // A refusal of the server's own; the connection ends after it.
    void answer(int status) {
        request_ = Request{};
        request_.remoteAddr = peer_;
        // Copies what was parsed of the head, so that finish still has a method and target; the
        // target is cut to 256 characters.
        if (parser_) {
            request_.method = std::string(parser_->get().method_string());
            request_.target = std::string(parser_->get().target().substr(0, 256));
        }
        parser_.reset();
        response_ = Response{};
        response_.status = status;
        response_.close = true;
        response_.content(std::string(reasonOf(status)) + "\n", "text/plain; charset=utf-8");
        // Part of the request may still be unread, so the start of a next one could not be found.
        keepAlive_ = false;
        reply();
    }

    void dispatch() {
        auto msg = parser_->release();
        parser_.reset();
        // Handling has no deadline; reply sets a new one for the writing.
        timer_.cancel();
        state_ = State::Handling;
        // Follows the version and the Connection header: HTTP/1.1 stays open unless told to close,
        // HTTP/1.0 closes unless told to stay.
        keepAlive_ = msg.keep_alive();
        version_ = msg.version();
        request_ = Request{};
        Request& req = request_;
        req.remoteAddr = peer_;
        req.method = std::string(msg.method_string());
        if (req.method == "HEAD") {
            req.method = "GET";
            req.head = true;
        }
        req.target = std::string(msg.target());
        // "/a?b=1" splits into "/a" and "b=1"; without a ? the whole target is the path.
        const std::size_t q = req.target.find('?');
        const std::string_view rawPath = std::string_view(req.target).substr(0, q);
        if (q != std::string::npos) req.query = req.target.substr(q + 1);
        // Also refuses targets that do not begin with a slash, such as "*" or a full URL. A + in a
        // path stays a plus.
        if (rawPath.empty() || rawPath.front() != '/' || !percentDecode(rawPath, req.path, false))
            return answer(400);
        for (const auto& f : msg)
            req.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
        req.body = std::move(msg.body());
        parseParams(req.query, req.params);
        // A prefix test, so that a charset may follow the type.
        if (msg[http::field::content_type].starts_with("application/x-www-form-urlencoded"))
            parseParams(req.body, req.params);
        response_ = Response{};

        bool now = false;
        // Runs on the I/O thread, where the context's other connections wait for it, so serveNow
        // must not block. True means the response is ready to send.
        try {
            now = srv_.service.serveNow(request_, response_);
        } catch (...) {
            failed();
            now = true;
        }
        if (now) return reply();
        auto self = shared_from_this();
        // The job's copy of self keeps the connection alive. Until the reply is posted, request_
        // and response_ belong to the worker; no read or timer is pending that could touch them.
        const bool queued = srv_.pool.tryPost([self] {
            try {
                self->srv_.service.serve(self->request_, self->response_);
            } catch (...) {
                self->failed();
            }
            // Back to the connection's own thread, since an Asio socket must not be used from two
            // threads at once.
            asio::post(self->socket_.get_executor(), [self] { self->reply(); });
        });
        // The pool took no job, so the service fills in its busy answer here, on the I/O thread.
        if (!queued) {
            srv_.service.busy(request_, response_);
            reply();
        }
    }

    void failed() {
        // Starts afresh, so that nothing a handler had half filled in goes out with the 500.
        response_ = Response{};
        response_.status = 500;
        response_.content("Internal error\n", "text/plain; charset=utf-8");
    }

    void reply() {
        if (state_ == State::Closed) return;
        // Counted from the start of reading the head until the answer is ready; sending it is not
        // included.
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
        srv_.service.finish(request_, response_, ms);
        if (srv_.stopping || response_.close) keepAlive_ = false;
        state_ = State::Writing;
        arm(Clock::now() + std::chrono::seconds(srv_.limits.writeSeconds));
        if (!response_.file.empty()) {
            auto msg = std::make_shared<http::response<http::file_body>>();
            beast::error_code ec;
            msg->body().open(response_.file.c_str(), beast::file_mode::scan, ec);
            if (ec) {
                failed();
                return sendString();
            }
            // A large file may take longer, at no less than 32 KB a second.
            const auto size = msg->body().size();
            // Replaces the deadline set above. A file of 10485760 bytes adds 320 seconds to
            // writeSeconds.
            arm(Clock::now() + std::chrono::seconds(srv_.limits.writeSeconds) +
                std::chrono::seconds(size / 32768));
            return send(std::move(msg));
        }
        sendString();
    }

    void sendString() {
        auto msg = std::make_shared<http::response<http::string_body>>();
        msg->body() = std::move(response_.body);
        send(std::move(msg));
    }

    // Serves both file and string bodies. The completion handler holds msg, because the write
    // reads from it until it is done.
    template <class Message>
    void send(std::shared_ptr<Message> msg) {
        msg->version(version_);
        msg->result(static_cast<unsigned>(response_.status));
        // insert keeps earlier fields of the same name, so several Set-Cookie headers all go out.
        for (auto& [k, v] : response_.headers) msg->insert(k, v);
        msg->keep_alive(keepAlive_);
        if (request_.head) {
            // The length of the answer a GET would get, without its body.
            const auto size = msg->payload_size();
            msg->body() = typename Message::body_type::value_type{};
            msg->set(http::field::content_length, std::to_string(size ? *size : 0));
        } else
            msg->prepare_payload();
        // A 304 may only name the length of the 200 it stands for; it names none.
        if (response_.status == 304) msg->erase(http::field::content_length);
        http::async_write(socket_, *msg,
                          [self = shared_from_this(), msg](const beast::error_code& ec,
                                                           std::size_t) { self->written(ec); });
    }

    void written(const beast::error_code& ec) {
        if (ec || !keepAlive_) {
            beast::error_code ignored;
            socket_.shutdown(tcp::socket::shutdown_send, ignored);
            return close();
        }
        // Cleared before the wait, so that an idle connection does not hold its last request and
        // answer in memory.
        request_ = Request{};
        response_ = Response{};
        wait(srv_.limits.keepAliveSeconds);
    }

    void close() {
        // May be called more than once, for instance by the deadline and then by the read it cut
        // off.
        if (state_ == State::Closed) return;
        state_ = State::Closed;
        beast::error_code ec;
        // Cancelling the timer and closing the socket make the pending handlers finish with an
        // error and drop their pointers, which lets the object go.
        timer_.cancel();
        socket_.shutdown(tcp::socket::shutdown_both, ec);
        socket_.close(ec);
    }

    Server::Impl& srv_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    beast::flat_buffer buffer_;
    // Set from readHead until dispatch or answer takes what it needs.
    std::optional<http::request_parser<http::string_body>> parser_;
    // The key admit counted under; release needs the same text.
    std::string peer_;
    std::size_t context_;
    std::size_t pruneAt_ = 64;
    State state_ = State::Idle;
    Clock::time_point started_ = Clock::now();
    bool keepAlive_ = true;
    // Beast writes HTTP/1.1 as 11; this value serves refusals made before any request was read.
    unsigned version_ = 11;
    Request request_;
    Response response_;
};

void Server::Impl::accept() {
    // Deals connections out in turn: with four contexts 0, 1, 2, 3, then 0 again. The socket is
    // created on the chosen context, while this handler runs on the first.
    const std::size_t index = next++ % contexts.size();
    acceptor->async_accept(*contexts[index],
                           [this, index](const beast::error_code& ec, tcp::socket socket) {
                               if (stopping || ec == asio::error::operation_aborted) return;
                               if (ec) {
                                   // Out of descriptors or memory: try again shortly rather than spin.
                                   retry->expires_after(std::chrono::milliseconds(50));
                                   retry->async_wait([this](const beast::error_code& e) {
                                       if (!e && !stopping) accept();
                                   });
                                   return;
                               }
                               take(std::move(socket), index);
                               accept();
                           });
}

void Server::Impl::take(tcp::socket socket, std::size_t context) {
    beast::error_code ec;
    // Fails when the client has already gone; the socket then closes as it leaves scope.
    const auto endpoint = socket.remote_endpoint(ec);
    if (ec) return;
    std::string peer = endpoint.address().to_string();
    // An IPv6 listener shows IPv4 clients with this seven-character prefix. Without it they match
    // the plain form in unlimitedAddresses and count as one peer on either kind of listener.
    if (peer.starts_with("::ffff:")) peer.erase(0, 7);
    if (!admit(peer)) {
        // Said in one write that cannot block, then closed.
        static const std::string kFull =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: "
            "21\r\nConnection: close\r\n\r\nToo many connections\n";
        // The 21 in kFull is the length of its body with the line break; change them together.
        socket.non_blocking(true, ec);
        socket.write_some(asio::buffer(kFull), ec);
        socket.shutdown(tcp::socket::shutdown_both, ec);
        return;
    }
    // Sends small answers at once instead of holding them back to fill a packet.
    socket.set_option(tcp::no_delay(true), ec);
    auto c = std::make_shared<Connection>(*this, std::move(socket), std::move(peer), context);
    // Posted, so that start and all that follows run on the connection's own thread.
    asio::post(*contexts[context], [c] { c->start(); });
}

Server::Server(Limits limits, Service& service)
    : impl_(std::make_unique<Impl>(std::move(limits), service)) {}

// run must have returned before this, because its threads use the contexts destroyed here.
Server::~Server() {
    stop();
    // Handlers still queued hold connections; they end while the rest of the server lives.
    impl_->acceptor.reset();
    impl_->retry.reset();
    // This destroys the handlers left in the contexts and the connections they hold, whose
    // destructors call release. That needs mutex and perAddress, which are declared after contexts
    // and would be gone first if this were left to Impl's own destruction.
    impl_->contexts.clear();
}

// Returns the bound port, or 0 with `error` set. Port 0 lets the system choose one, which the
// result then tells. The host must be a numeric address; names are not looked up.
int Server::listen(const std::string& host, int port, std::string& error) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (ec) {
        error = "not an IP address: " + host;
        return 0;
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& a = *impl_->acceptor;
    a.open(endpoint.protocol(), ec);
    // Lets a restart bind while old connections linger in TIME_WAIT; a port that another
    // process listens on still fails.
    if (!ec) a.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) a.bind(endpoint, ec);
    if (!ec) a.listen(systemBacklog(), ec);
    if (ec) {
        // Copied before close, which overwrites ec.
        error = ec.message();
        a.close(ec);
        return 0;
    }
    return a.local_endpoint(ec).port();
}

void Server::run() {
    // Queued before any thread starts; it takes effect once the first context runs below.
    impl_->accept();
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < impl_->contexts.size(); ++i)
        threads.emplace_back([this, i] { impl_->contexts[i]->run(); });
    // The calling thread serves the first context itself, so run blocks until stop ends the
    // contexts.
    impl_->contexts[0]->run();
    for (auto& t : threads) t.join();
}

// Must not be called on an I/O thread: it waits for connections that need those threads to finish.
void Server::stop() {
    Impl& s = *impl_;
    // Only the first call does the work; a later one returns at once, perhaps before the first is
    // done.
    if (s.stopping.exchange(true)) return;
    const auto deadline = Clock::now() + std::chrono::seconds(s.limits.stopSeconds);
    // Posted because the acceptor and the retry timer are used on the first context's thread.
    asio::post(*s.contexts[0], [&s] {
        beast::error_code ec;
        s.acceptor->close(ec);
        s.retry->cancel();
    });
    for (std::size_t i = 0; i < s.contexts.size(); ++i)
        asio::post(*s.contexts[i], [&s, i] {
            for (auto& w : s.registry[i])
                if (auto c = w.lock()) c->stopIfIdle();
        });
    {
        std::unique_lock lock(s.mutex);
        // Ends early when release counts the last connection out, otherwise at the deadline.
        s.drained.wait_until(lock, deadline, [&] { return s.open == 0; });
    }
    // Gets the same point in time rather than a fresh span, so the two waits share stopSeconds.
    s.pool.stop(deadline);
    // The contexts must run until now, since workers post their replies to them. stop then ends
    // each run() even if work is left.
    for (auto& g : s.guards) g.reset();
    for (auto& c : s.contexts) c->stop();
}

// Counts from admission until the Connection object is destroyed, so one that is just closing is
// still included.
int Server::connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->open;
}

int Server::workersBusy() const { return impl_->pool.busy(); }

}  // namespace zorvik::server::net
