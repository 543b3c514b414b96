/*
 * Speaks HTTP over a plain loopback socket and picks answers apart as text. Received bytes gather
 * in one buffer shared by the two reading methods, so whatever one call reads beyond its need
 * waits for the next. The end of the stream is remembered, and nothing is read from the socket
 * after it. The free functions take apart a reply or look at process limits and memory without
 * touching a connection.
 */
#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>

namespace zorvik::server::test {

RawConnection::RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect leaves fd_ at -1, which open() shows and the other methods check before
    // they use the socket.
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) close();
}

RawConnection::~RawConnection() { close(); }

void RawConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    // The reset makes a second close, such as the destructor's, do nothing. buffer_ is kept, so an
    // answer already received whole can still be read.
    fd_ = -1;
}

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty() && fd_ >= 0) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error; the default SIGPIPE would
        // end the test process.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return fd_ >= 0;
}

namespace {

// Waits for bytes; false on time-out. Appends what came; sets `ended` at end of stream.
bool fill(int fd, std::string& buffer, bool& ended, std::chrono::steady_clock::time_point until) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::max<long>(0, left)));
        if (ready <= 0) {
            // An interrupted poll is no time-out: the time left is computed anew, and only when
            // none remains does the wait fail.
            if (left <= 0) return false;
            continue;
        }
        char buf[65536];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            // An orderly close and a reset both count as the end of the stream. The result is
            // still true, because the wait itself was answered.
            ended = true;
            return true;
        }
        buffer.append(buf, static_cast<std::size_t>(n));
        return true;
    }
}

}  // namespace

std::string RawConnection::readReply(double seconds, bool headOnly) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    for (;;) {
        const std::size_t headEnd = buffer_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const std::string head = buffer_.substr(0, headEnd + 4);
            const std::string length = headerOf(head, "Content-Length");
            // A 100-byte head with Content-Length 5 makes 105 bytes. The answer to a HEAD may name
            // a length whose body never comes, so headOnly ignores it.
            const std::size_t total =
                headEnd + 4 + (length.empty() || headOnly ? 0 : std::stoul(length));
            if (buffer_.size() >= total) {
                std::string reply = buffer_.substr(0, total);
                // Pipelined answers that follow stay in the buffer.
                buffer_.erase(0, total);
                return reply;
            }
        }
        if (ended_ || fd_ < 0 || !fill(fd_, buffer_, ended_, until)) return "";
    }
}

bool RawConnection::closedWithin(double seconds) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (!ended_ && fd_ >= 0)
        if (!fill(fd_, buffer_, ended_, until)) return false;
    return true;
}

int statusOf(const std::string& reply) {
    // In "HTTP/1.1 200" the code starts at offset 9 and ends at 12.
    if (reply.size() < 12 || reply.compare(0, 5, "HTTP/") != 0) return 0;
    return std::atoi(reply.c_str() + 9);
}

std::string headerOf(const std::string& reply, const std::string& name) {
    std::size_t pos = reply.find("\r\n");
    while (pos != std::string::npos && pos + 2 < reply.size()) {
        const std::size_t end = reply.find("\r\n", pos + 2);
        if (end == std::string::npos) break;
        const std::string line = reply.substr(pos + 2, end - pos - 2);
        // The blank line ends the head, so a body is never searched.
        if (line.empty()) break;
        const std::size_t colon = line.find(':');
        if (colon == name.size()) {
            bool same = true;
            for (std::size_t i = 0; i < colon; ++i)
                same = same && std::tolower(static_cast<unsigned char>(line[i])) ==
                                   std::tolower(static_cast<unsigned char>(name[i]));
            if (same) {
                std::string v = line.substr(colon + 1);
                while (!v.empty() && v.front() == ' ') v.erase(0, 1);
                return v;
            }
        }
        pos = end;
    }
    return "";
}

long residentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
        in.ignore(1 << 16, '\n');
    }
    return 0;
}

long raiseOpenFiles() {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
    // Read again, so the result is the limit in force even if setrlimit was refused.
    getrlimit(RLIMIT_NOFILE, &r);
    return static_cast<long>(r.rlim_cur);
}

}  // namespace zorvik::server::test
