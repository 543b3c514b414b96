#pragma once
// The registration dialog (template 131), in which a member reports the best score of the
// run, and the send-game dialog (template 380), in which the player names a friend to whom
// the web server mails the game.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zorvik::online {

// What the registration needs from the program around it.
struct RegistrationHooks {
    int32_t bestScore = 0;
    uint32_t playTimeAtBest = 0;
    uint32_t totalPlayTime = 0;                              // earlier runs and this one
    std::function<void()> clearScores;                       // the game's score and the best
    std::function<void(const std::string&)> storeLastLogin;  // the settings' "lastLogin"
};

inline constexpr uint32_t kRegistrationDialog = 131;
inline constexpr uint32_t kSendGameDialog = 380;
inline constexpr uint32_t kSentQuestion = 381;  // after the page opened: another friend?

// Control identifiers of the two templates.
namespace item {
inline constexpr uint16_t kLogin = 1003;
inline constexpr uint16_t kPassword = 1004;
inline constexpr uint16_t kNewUser = 1002;
inline constexpr uint16_t kLoginFrame = 1006;
inline constexpr uint16_t kPasswordFrame = 1008;
inline constexpr uint16_t kRegistrationBody = 1010;
inline constexpr uint16_t kRegistrationStatus = 1011;  // how the last try went
inline constexpr uint16_t kSender = 1014;
inline constexpr uint16_t kSenderFrame = 1015;
inline constexpr uint16_t kRecipientFrame = 1016;
inline constexpr uint16_t kRecipient = 1017;
inline constexpr uint16_t kSendGameBody = 1019;
inline constexpr uint16_t kSendGameStatus = 1020;  // what is wrong with the recipient
inline constexpr uint16_t kSentBody = 1021;
}  // namespace item

// An e-mail address as the send-game service takes it: a name, one "@" and a domain with a
// dot inside it, no blanks or control characters.
bool looksLikeMailAddress(std::string_view address);

// Both run modally over the main window and return 0 (-1 when they cannot be shown).
int runRegistrationDialog(const RegistrationHooks& hooks);
int runSendGameDialog();

}  // namespace zorvik::online
