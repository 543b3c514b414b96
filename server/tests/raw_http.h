#pragma once
// HTTP spoken by hand over a socket, for the requests no well-behaved client would send:
// trickled, oversized, pipelined, held open.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace zorvik::server::test {

class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    bool open() const { return fd_ >= 0; }
    // False once the server has closed or reset the connection.
    bool send(std::string_view bytes);
    // One whole answer (head and Content-Length body; the head alone for a HEAD), or ""
    // when the connection ends first or nothing comes within `seconds`.
    std::string readReply(double seconds = 30, bool headOnly = false);
    // True when the server ends the connection within `seconds` (bytes it sends first,
    // such as a refusal, are kept for readReply).
    bool closedWithin(double seconds);
    void close();

private:
    int fd_ = -1;
    std::string buffer_;
    bool ended_ = false;
};

// The status code of an answer, or 0.
int statusOf(const std::string& reply);
// A header's value in an answer (names compare without case), or "".
std::string headerOf(const std::string& reply, const std::string& name);
// The resident memory of a process in KiB, from /proc.
long residentKiB(pid_t pid);
// Raises this process's open-files limit as far as it goes; returns it.
long raiseOpenFiles();

}  // namespace zorvik::server::test
