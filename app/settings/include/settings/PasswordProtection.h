// Protected form of the stored server passwords: AES-256-GCM under a random key of this
// station, kept in a file of the user's configuration folder readable by the user only
// ($XDG_CONFIG_HOME/koltoxu/station.key, made on first use). The form is text:
// "gcm1:" followed by the base64 of the 12-byte nonce, the cipher text and the 16-byte tag.
#pragma once

#include <string>

// The placeholder that password edits show for a stored password: means "unchanged"
// when editing, "nothing entered" when adding.
inline constexpr const char kPasswordPlaceholder[] = "00000000000000";

// The protected form of a password; empty for an empty password. False when the key
// cannot be made or read (the reason in error).
bool ProtectPassword(const std::string& clear, std::string& stored, std::string* error = nullptr);
// The clear password of a stored form; empty for an empty form. False for a form that
// does not decrypt under this station's key (altered, another station's, or clear text).
bool UnprotectPassword(const std::string& stored, std::string& clear, std::string* error = nullptr);
// The key file's path.
std::string PasswordKeyFile();
