#pragma once
// The server's reply to a report:
// "status\r\nversion\r\nmessage[\r\nticket=…[\r\nupload=…]]".

#include <string>
#include <string_view>

namespace zorvik::report {

struct Reply {
    int status = 0;         // leading integer of the text, 0 when there is none
    int versionGameId = 0;  // integer after the first LF, 0 when there is no LF
    std::string message;    // the first 255 characters of the trimmed text
    std::string ticket;     // the value of a "ticket=" line, empty when there is none
    std::string upload;     // the value of an "upload=" line: the id the game's recording
                            // is posted with (kRecordingPath); empty when there is none
};

// Server side. The message loses line breaks and is cut so that the whole reply stays
// under 255 characters; the ticket line comes only when `ticket` is not empty, the upload
// line only after a ticket line.
std::string formatReply(int status, int version, std::string_view message,
                        std::string_view ticket = {}, std::string_view upload = {});

// Game side: trims blanks, CR, LF and TAB at both ends, then reads the fields as above.
Reply parseReply(std::string_view bytes);

}  // namespace zorvik::report
