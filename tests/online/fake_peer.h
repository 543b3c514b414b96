/*
 * Serves one connection at a time on a thread of its own: it reads a request, records it under a
 * lock, then sends fixed bytes or holds the connection open in silence. The socket listens before
 * the constructor returns, so a test can connect at once. The destructor raises the stop flag,
 * wakes the thread and joins it.
 */
#pragma once
// A tiny HTTP peer on the loopback address for the replies no real server sends: garbage,
// a megabyte, or nothing at all. It records what the game sent.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace zorvik::test {

class FakePeer {
public:
    enum class Mode { Reply, Silent };

    // `reply` is sent byte for byte, headers included; response() builds a well-formed one. Silent
    // mode does not use it.
    FakePeer(Mode m, std::string reply = {}) : mode(m), replyBytes(std::move(reply)) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname then tells which.
        a.sin_port = 0;
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 8);
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        worker = std::thread([this] { serve(); });
    }
    ~FakePeer() {
        // The flag comes first: it ends the silent wait, while the shutdown ends a blocked accept.
        stop = true;
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        worker.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::string request() {
        std::lock_guard<std::mutex> lock(guard);
        return received;
    }
    int requests() {
        std::lock_guard<std::mutex> lock(guard);
        return requestCount;
    }
    // An HTTP response with `body`.
    static std::string response(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    int port = 0;

private:
    void serve() {
        while (!stop) {
            const int c = ::accept(listener, nullptr, nullptr);
            if (c < 0) return;
            // After 0.2 s without data the request is taken as it stands.
            timeval tv{0, 200000};
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            std::string in;
            char buf[4096];
            // Read the head and as much body as Content-Length says.
            for (;;) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                in.append(buf, size_t(n));
                const size_t head = in.find("\r\n\r\n");
                if (head == std::string::npos) continue;
                size_t want = 0;
                const size_t cl = in.find("Content-Length: ");
                // 16 is the length of "Content-Length: ". With the blank line at 100 and a length
                // of 20, reading ends at 124 bytes.
                if (cl != std::string::npos && cl < head) want = std::stoul(in.substr(cl + 16));
                if (in.size() >= head + 4 + want) break;
            }
            {
                // Recorded before the reply goes out, so a client that has its answer is already
                // counted.
                std::lock_guard<std::mutex> lock(guard);
                received = in;
                ++requestCount;
            }
            if (mode == Mode::Reply) {
                size_t sent = 0;
                // send may take only part of the bytes; MSG_NOSIGNAL turns a closed connection
                // into an error instead of a signal.
                while (sent < replyBytes.size()) {
                    const ssize_t n =
                        ::send(c, replyBytes.data() + sent, replyBytes.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += size_t(n);
                }
            } else {
                while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ::close(c);
        }
    }

    Mode mode;
    std::string replyBytes;
    int listener = -1;
    std::atomic<bool> stop{false};
    std::mutex guard;
    std::string received;
    int requestCount = 0;
    std::thread worker;
};

// A loopback port with nobody listening on it.
inline int closedPort() {
    // Bound to get a free port number, then closed without ever listening, so connections are
    // refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

}  // namespace zorvik::test
