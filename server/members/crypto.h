#pragma once
// Random tokens and the hashes they are stored as.

#include <cstdint>
#include <string>

namespace zorvik::server {

// `bytes` random bytes as base64url without padding (32 bytes = 256 bits, 43 characters).
std::string randomToken(std::size_t bytes = 32);

// The stored form of a token: BLAKE2b-256 of it, in hex. A stolen table gives no token.
std::string tokenHash(const std::string& token);

// Constant-time equality for secrets compared in memory (CSRF tokens).
bool sameSecret(const std::string& a, const std::string& b);

// Must run once before any other call; false when libsodium cannot start.
bool cryptoInit();

}  // namespace zorvik::server
