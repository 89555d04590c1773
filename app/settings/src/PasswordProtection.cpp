// Authenticated encryption of stored passwords with a per-station key file.
#include <settings/PasswordProtection.h>

#include <win32/shellfolders.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <win32/posixcalls.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Turns passwords into text that can be stored, and back again, with AES-256-GCM from OpenSSL.
// ProtectPassword and UnprotectPassword both get their key from StationKey, which keeps it in a
// file under the user's configuration folder. The stored text is a prefix followed by the Base64
// of nonce, ciphertext and tag in that order, so both directions depend on the same three sizes.
// Text made under one key file cannot be read under another. An empty password skips all of this
// and is stored as an empty string.
constexpr size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;
constexpr char kPrefix[] = "gcm1:";
// Held by StationKey from making the folder to reading the key back. It serialises the threads of
// this process; a std::mutex does not reach other processes.
std::mutex g_keyMutex;

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Reads the station key, making it on first use.
bool StationKey(unsigned char key[kKeySize], std::string* error) {
  std::lock_guard<std::mutex> lock(g_keyMutex);
  std::string path = PasswordKeyFile();
  if (path.empty()) {
    SetError(error, "The station key has no folder: neither HOME nor XDG_CONFIG_HOME names one, and the user's "
                    "account has no home folder");
    return false;
  }
  std::string folder = path.substr(0, path.rfind('/'));
  int err = 0;
  if (!KxMakePrivateFolders(folder, &err)) {
    SetError(error, "Cannot create " + folder + ": " + std::strerror(err));
    return false;
  }
  // A new key: written whole to a fresh file before anyone reads it.
  unsigned char fresh[kKeySize];
  // A candidate key is drawn on each call, not just the first. The caller gets what is read back
  // from the file further down, so fresh is only a proposal and is wiped as soon as
  // KxCreatePrivateFile has had it.
  if (RAND_bytes(fresh, kKeySize) != 1) {
    OPENSSL_cleanse(fresh, kKeySize);
    SetError(error, "Cannot write the key file " + path);
    return false;
  }
  const KxNewFile made = KxCreatePrivateFile(path, fresh, kKeySize, &err);
  OPENSSL_cleanse(fresh, kKeySize);
  if (made == KxNewFile::Failed) {
    SetError(error, err ? "Cannot create the key file " + path + ": " + std::strerror(err)
                        : "Cannot write the key file " + path);
    return false;
  }
  switch (KxReadPrivateFile(path, key, kKeySize, &err)) {
    case KxPrivateRead::Read:
      return true;
    case KxPrivateRead::CannotOpen:
      SetError(error, "Cannot read the key file " + path + ": " + std::strerror(err));
      return false;
    case KxPrivateRead::NotPrivate:
      break;
  }
  SetError(error, "The key file " + path + " is not a private key file of this user");
  return false;
}

std::string Base64(const std::vector<unsigned char>& bytes) {
  // Four characters for each started group of three bytes, plus one for the NUL that
  // EVP_EncodeBlock appends: 36 bytes need 4 * 12 + 1 = 49. The resize to n, here 48, drops the
  // NUL again.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(n);
  return out;
}

bool FromBase64(const std::string& text, std::vector<unsigned char>& bytes) {
  if (text.empty() || text.size() % 4) return false;
  bytes.assign(text.size() / 4 * 3, 0);
  int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return false;
  // EVP_DecodeBlock counts padded positions as zero bytes, so they are taken off here: 48
  // characters ending in one '=' give n = 36, of which 35 are data. The length check at the top
  // ensures that both characters looked at exist.
  size_t pad = (text.end()[-1] == '=') + (text.end()[-2] == '=');
  bytes.resize(static_cast<size_t>(n) - pad);
  return true;
}

struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

std::string PasswordKeyFile() {
  // "" without a home: the key is then refused, never kept in a shared folder.
  const std::string base = KxXdgBaseFolder("XDG_CONFIG_HOME", ".config");
  return base.empty() ? base : base + "/koltoxu/station.key";
}

// clear and stored must be different strings, because stored is emptied before clear is read. On
// failure stored stays empty.
bool ProtectPassword(const std::string& clear, std::string& stored, std::string* error) {
  stored.clear();
  if (clear.empty()) return true;
  unsigned char key[kKeySize];
  if (!StationKey(key, error)) return false;
  // One buffer holds the whole record: an 8-character password takes 12 + 8 + 16 = 36 bytes.
  std::vector<unsigned char> out(kNonceSize + clear.size() + kTagSize);
  CipherContext c;
  int len = 0, total = 0;
  // The nonce must be new for each encryption, as GCM breaks down when one repeats under the same
  // key. The && chain stops at the first failure, so a null ctx never reaches OpenSSL.
  bool ok = c.ctx && RAND_bytes(out.data(), kNonceSize) == 1 &&
            EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key, out.data()) == 1 &&
            EVP_EncryptUpdate(c.ctx, out.data() + kNonceSize, &len, reinterpret_cast<const unsigned char*>(clear.data()),
                              static_cast<int>(clear.size())) == 1;
  total = len;
  ok = ok && EVP_EncryptFinal_ex(c.ctx, out.data() + kNonceSize + total, &len) == 1;
  total += len;
  // The tag can be fetched only after EVP_EncryptFinal_ex has finished the message.
  ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + kNonceSize + total) == 1;
  OPENSSL_cleanse(key, kKeySize);
  if (!ok) {
    SetError(error, "The password could not be protected");
    return false;
  }
  stored = kPrefix + Base64(out);
  return true;
}

bool UnprotectPassword(const std::string& stored, std::string& clear, std::string* error) {
  clear.clear();
  if (stored.empty()) return true;
  std::vector<unsigned char> bytes;
  if (stored.rfind(kPrefix, 0) != 0 || !FromBase64(stored.substr(sizeof kPrefix - 1), bytes) ||
      bytes.size() < kNonceSize + kTagSize) {
    SetError(error, "The stored password is not in its protected form");
    return false;
  }
  unsigned char key[kKeySize];
  if (!StationKey(key, error)) return false;
  size_t textSize = bytes.size() - kNonceSize - kTagSize;
  std::string out(textSize, '\0');
  CipherContext c;
  int len = 0;
  bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key, bytes.data()) == 1 &&
            EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(out.data()), &len, bytes.data() + kNonceSize,
                              static_cast<int>(textSize)) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, bytes.data() + kNonceSize + textSize) == 1;
  int last = 0;
  // The tag is checked here, so until this call succeeds the text in out is unverified. That is
  // why clear is assigned only afterwards and out is wiped on failure.
  ok = ok && EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &last) == 1;
  OPENSSL_cleanse(key, kKeySize);
  if (!ok) {
    OPENSSL_cleanse(out.data(), out.size());
    SetError(error, "The stored password does not decrypt with this station's key");
    return false;
  }
  clear = std::move(out);
  return true;
}
