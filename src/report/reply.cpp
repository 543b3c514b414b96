/*
 * Writes and reads the server's short text reply. formatReply puts status and version on their own
 * lines, then the message, then the optional ticket and upload lines; parseReply trims the text
 * and picks the same parts out by position or line prefix. Reading never fails: absent parts come
 * out as 0 or empty.
 */
#include "report/reply.h"

#include <climits>

#include "report/protocol.h"

namespace zorvik::report {
namespace {

// A narrower set than leadingInt skips, which also takes vertical tab and form feed.
bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// atoi's reading: leading white space, an optional sign, digits; 0 when there are none.
// Clamped rather than overflowing on absurdly long digit runs.
int leadingInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n' ||
                            s[i] == '\v' || s[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Holding v one above INT_MAX keeps the next multiplication small however many digits
        // follow, and still lets "-2147483648" come out exactly as INT_MIN.
        if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

std::string formatReply(int status, int version, std::string_view message, std::string_view ticket,
                        std::string_view upload) {
    std::string head = std::to_string(status) + "\r\n" + std::to_string(version) + "\r\n";
    std::string tail;
    if (!ticket.empty()) tail = "\r\nticket=" + std::string(ticket);
    // An upload id without a ticket is dropped.
    if (!ticket.empty() && !upload.empty()) tail += "\r\nupload=" + std::string(upload);
    std::string msg;
    // Each CR or LF becomes its own blank, so "a\r\nb" turns into "a  b" and the message stays on
    // one line.
    for (char c : message) msg.push_back(c == '\r' || c == '\n' ? ' ' : c);
    // Only the message is shortened, never the ticket or upload. With the 6-character head
    // "0\r\n1\r\n" and no tail, room is 248 and the reply at most 254. The subtraction is unsigned
    // and can wrap, so the test below must come before room is used.
    const std::size_t room = kMaxMessageChars - 1 - head.size() - tail.size();
    if (head.size() + tail.size() >= kMaxMessageChars - 1)
        msg.clear();
    else if (msg.size() > room)
        msg.resize(room);
    return head + msg + tail;
}

Reply parseReply(std::string_view bytes) {
    // The game terminates what it read as text: nothing after a NUL counts.
    bytes = bytes.substr(0, bytes.find('\0'));
    std::size_t b = 0, e = bytes.size();
    while (b < e && isBlank(bytes[b])) ++b;
    while (e > b && isBlank(bytes[e - 1])) --e;
    const std::string_view text = bytes.substr(b, e - b);

    Reply r;
    r.status = leadingInt(text);
    const std::size_t lf = text.find('\n');
    r.versionGameId = lf == std::string_view::npos ? 0 : leadingInt(text.substr(lf + 1));
    // The message is the start of the whole text, status and version lines included.
    r.message = std::string(text.substr(0, kMaxMessageChars));
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The first non-empty value wins; later lines with the same prefix are ignored.
        if (line.starts_with("ticket=") && r.ticket.empty()) r.ticket = std::string(line.substr(7));
        if (line.starts_with("upload=") && r.upload.empty()) r.upload = std::string(line.substr(7));
        pos = end + 1;
    }
    return r;
}

}  // namespace zorvik::report
