/*
 * Keeps circuit files and subcircuit bodies enciphered with AES-256-GCM. EncipherBytes and
 * DecipherFileBuffer are the core: whole files wrap their output in a fixed header, while text
 * blocks pass it through a line-safe encoding between marker lines. The cipher key is hashed from
 * the program's setting; a password enters only through a salted verifier, so deciphering and
 * accepting a password are separate results. Menu commands enter at OnFilePassword, which asks
 * through an installed dialog runner and then handles schematic and text documents differently.
 * Prompts and runners are shared state behind locks, and the cipher functions are loaded once on
 * first use.
 */
#include "circuit/file/password_protection.h"

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <string.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "circuit/circuit_services.h"
#include "circuit/file/circuit_file.h"
#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"
#include "core/files/file_codes.h"
#include "core/files/protected_file.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/utilities/small_dialogs.h"
#include "core/sys/global_locks.h"

namespace orvx {

namespace {

// Body layout: magic, salt, verifier, nonce, tag, cipher text. The magic and
// the verifier are bound into the cipher's authentication, so neither can be
// swapped for another file's.
constexpr char kBodyMagic[4] = {'O', 'V', 'C', '1'};
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kVerifierSize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kPrefixSize = sizeof kBodyMagic + kSaltSize + kVerifierSize;
// The prefix is 4 + 16 + 32 = 52 bytes; with 12 of nonce and 16 of tag the overhead is 80. A body
// holding no content is therefore exactly 80 bytes long, and anything shorter is rejected.
constexpr std::size_t kOverhead = kPrefixSize + kNonceSize + kTagSize;
// The count is not stored in the body, so changing it makes the verifiers of existing files stop
// matching their passwords, although their content still deciphers.
constexpr int kVerifierIterations = 100000;

// The cipher library is opened the first time a file or block is enciphered
// or deciphered. Linked into the program, its tables were relocated at every
// start: a fifth of a small run's page faults, for a rarely used feature.
// Without the library nothing can be enciphered, and protected content reads
// as unreadable.
#if OPENSSL_VERSION_MAJOR != 3
#error "the cipher library's file name below is that of its version 3"
#endif
constexpr const char* kCipherLibrary = "libcrypto.so.3";

// Function pointers typed from the OpenSSL headers. Using decltype takes only the signature and
// makes no reference to the symbol, so the program needs no link to the library. The pointers may
// be called only when loaded is true.
struct CipherLibrary {
  bool loaded = false;
  decltype(&::SHA256) sha256 = nullptr;
  decltype(&::PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
  decltype(&::EVP_sha256) evpSha256 = nullptr;
  decltype(&::EVP_aes_256_gcm) aes256Gcm = nullptr;
  decltype(&::EVP_CIPHER_CTX_new) contextNew = nullptr;
  decltype(&::EVP_CIPHER_CTX_free) contextFree = nullptr;
  decltype(&::EVP_CIPHER_CTX_ctrl) contextCtrl = nullptr;
  decltype(&::EVP_EncryptInit_ex) encryptInit = nullptr;
  decltype(&::EVP_EncryptUpdate) encryptUpdate = nullptr;
  decltype(&::EVP_EncryptFinal_ex) encryptFinal = nullptr;
  decltype(&::EVP_DecryptInit_ex) decryptInit = nullptr;
  decltype(&::EVP_DecryptUpdate) decryptUpdate = nullptr;
  decltype(&::EVP_DecryptFinal_ex) decryptFinal = nullptr;
  decltype(&::RAND_bytes) randomBytes = nullptr;
};

// F is deduced from the field passed in, so the looked-up address takes that field's signature.
// The name string must match the field, since the compiler cannot check one against the other.
template <typename F>
bool Bind(void* handle, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(handle, name));
  return function != nullptr;
}

CipherLibrary OpenCipherLibrary() {
  CipherLibrary lib;
  // Kept open for the rest of the run: the functions are used from it.
  void* handle = dlopen(kCipherLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return lib;
  // The chain stops at the first name that is not found, leaving loaded false and the later
  // pointers null. A function added to the struct needs its own Bind here.
  lib.loaded = Bind(handle, "SHA256", lib.sha256) && Bind(handle, "PKCS5_PBKDF2_HMAC", lib.pbkdf2) &&
               Bind(handle, "EVP_sha256", lib.evpSha256) && Bind(handle, "EVP_aes_256_gcm", lib.aes256Gcm) &&
               Bind(handle, "EVP_CIPHER_CTX_new", lib.contextNew) &&
               Bind(handle, "EVP_CIPHER_CTX_free", lib.contextFree) &&
               Bind(handle, "EVP_CIPHER_CTX_ctrl", lib.contextCtrl) &&
               Bind(handle, "EVP_EncryptInit_ex", lib.encryptInit) &&
               Bind(handle, "EVP_EncryptUpdate", lib.encryptUpdate) &&
               Bind(handle, "EVP_EncryptFinal_ex", lib.encryptFinal) &&
               Bind(handle, "EVP_DecryptInit_ex", lib.decryptInit) &&
               Bind(handle, "EVP_DecryptUpdate", lib.decryptUpdate) &&
               Bind(handle, "EVP_DecryptFinal_ex", lib.decryptFinal) &&
               Bind(handle, "RAND_bytes", lib.randomBytes);
  return lib;
}

// The library's functions, or null when it cannot be opened.
const CipherLibrary* Cipher() {
  // The static is initialised once, even with several threads calling, so a failed opening is also
  // remembered and not tried again during the run.
  static const CipherLibrary lib = OpenCipherLibrary();
  return lib.loaded ? &lib : nullptr;
}

// Clears secrets in a way the compiler may not drop as a dead store.
void Wipe(void* bytes, std::size_t size) { explicit_bzero(bytes, size); }

// Compares in time independent of where the bytes differ.
bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t size) {
  unsigned char difference = 0;
  // Differences are gathered with OR and the loop has no early exit; returning at the first
  // mismatch would make the time depend on its position.
  for (std::size_t i = 0; i < size; ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

// SHA-256 turns a setting of any length into the 32 bytes that AES-256 needs. Content enciphered
// under one setting fails authentication under another, so changing the setting makes earlier
// files unreadable.
void ProgramKey(const CipherLibrary& lib, unsigned char key[32]) {
  const std::string& setting = CircuitServices::Environment().protectionKey;
  lib.sha256(reinterpret_cast<const unsigned char*>(setting.data()), setting.size(), key);
}

// Runs PBKDF2 with HMAC-SHA-256 over the password and the stored salt. The random salt gives the
// same password a different verifier in each body, so checking a password means deriving again
// with that body's salt.
bool DeriveVerifier(const CipherLibrary& lib, std::string_view password, const unsigned char* salt,
                    unsigned char out[kVerifierSize]) {
  return lib.pbkdf2(password.data(), static_cast<int>(password.size()), salt, kSaltSize, kVerifierIterations,
                    lib.evpSha256(), kVerifierSize, out) == 1;
}

// Owns one cipher context and frees it on every return path. The context may be null if allocation
// failed, so callers test ctx before use; copying is disabled because two owners would free it
// twice.
struct CipherContext {
  const CipherLibrary& lib;
  EVP_CIPHER_CTX* ctx;
  explicit CipherContext(const CipherLibrary& l) : lib(l), ctx(l.contextNew()) {}
  ~CipherContext() { lib.contextFree(ctx); }
  CipherContext(const CipherContext&) = delete;
  CipherContext& operator=(const CipherContext&) = delete;
};

// Holds the program key for one operation and clears it on scope exit, including the early error
// returns.
struct WipedKey {
  unsigned char bytes[32];
  explicit WipedKey(const CipherLibrary& lib) { ProgramKey(lib, bytes); }
  ~WipedKey() { Wipe(bytes, sizeof bytes); }
};

// The position of a character is its 6-bit value, so the order is part of the stored format. Both
// directions use this one table.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Packs bytes into 6-bit characters without padding. The single byte 0x41 gives 0x41 >> 2 = 16,
// 'Q', then its last two bits shifted up to 16, again 'Q', so the result is "QQ".
std::string ToLineSafe(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += kAlphabet[(acc >> bits) & 0x3F];
    }
  }
  // One or two bytes left over leave 2 or 4 bits, which are padded with zeros on the right to make
  // a last character.
  if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 0x3F];
  return out;
}

// False on a character outside the alphabet (blanks and line ends skipped).
bool FromLineSafe(std::string_view text, std::string* bytes) {
  bytes->clear();
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    const char* at = std::strchr(kAlphabet, c);
    // strchr also matches the terminating zero of the alphabet, so a zero character has to be
    // refused separately.
    if (!at || c == 0) return false;
    acc = (acc << 6) | static_cast<std::uint32_t>(at - kAlphabet);
    bits += 6;
    // A byte is emitted as soon as 8 bits are present. For "QQ" the accumulator is 16 * 64 + 16 =
    // 1040 with 12 bits, and 1040 >> 4 gives 0x41; the 4 padding bits left at the end are dropped.
    if (bits >= 8) {
      bits -= 8;
      *bytes += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return true;
}

// The lines of a text with their line ends removed.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // The views point into the caller's text, which must outlive them. A final line end adds no
  // empty line: "a\r\nb\n" gives "a" and "b", while a blank line in the middle is kept as an empty
  // view.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string_view LeftTrimmed(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

// Matches a leading word in any letter case, after blanks. Only the line is raised to upper case,
// so letters in the word must already be upper case. The next character must not be a letter or
// digit: ".subckt amp" matches ".SUBCKT" but ".SUBCKTS" does not.
bool StartsWord(std::string_view line, std::string_view word) {
  line = LeftTrimmed(line);
  if (line.size() < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(line[k])) != word[k]) return false;
  return line.size() == word.size() || !std::isalnum(static_cast<unsigned char>(line[word.size()]));
}

bool IsSubcktLine(std::string_view line) { return StartsWord(line, ".SUBCKT"); }
bool IsEndsLine(std::string_view line) { return StartsWord(line, ".ENDS"); }
bool IsStartLine(std::string_view line) { return StartsWord(line, kEncryptedStart); }
bool IsEndLine(std::string_view line) { return StartsWord(line, kEncryptedEnd); }

// Ends every line with CR LF whatever the input used, so rebuilt text has uniform line ends.
void AppendLine(std::string& out, std::string_view line) {
  out.append(line);
  out += "\r\n";
}

}  // namespace

// Checks the four signature bytes, zero included, and the zero-padded name at offset 8. The
// version in bytes 4 to 7 is not compared, so a header with another version number still passes.
bool IsProtectedFileHeader(const char* bytes, std::size_t size) {
  if (!bytes || size < kProtectedHeaderSize) return false;
  if (std::memcmp(bytes, "CRP\0", 4) != 0) return false;
  // The field is 12 bytes; the thirteenth stays zero so that strcmp ends even when the field is
  // full.
  char name[13] = {};
  std::memcpy(name, bytes + 8, 12);
  return std::strcmp(name, "Orvane") == 0;
}

std::string ProtectedFileHeader() {
  std::string header(kProtectedHeaderSize, '\0');
  std::memcpy(header.data(), "CRP", 3);
  const std::uint32_t version = kProtectedFileVersion;
  // Stores the version lowest byte first, independent of the machine's byte order; a version of 1
  // would be written as 01 00 00 00.
  for (int k = 0; k < 4; ++k) header[4 + k] = static_cast<char>((version >> (8 * k)) & 0xFF);
  std::memcpy(header.data() + 8, "Orvane", 6);
  return header;
}

bool IsEncryptedFileByPath(const char* path) {
  if (!path) return false;
  {
    // A file that is open as a document is reported as not encrypted, without reading the disk.
    // The lock covers only the walk through the list and is released before the file is opened.
    sys::GlobalLockGuard guard(sys::GlobalLock::DocumentList);
    for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
      if (doc->pathName == path) return false;
  }
  std::FILE* stream = std::fopen(path, "rb");
  if (!stream) return false;
  char header[kProtectedHeaderSize];
  const bool yes = std::fread(header, 1, sizeof header, stream) == sizeof header &&
                   IsProtectedFileHeader(header, sizeof header);
  std::fclose(stream);
  return yes;
}

// Returns the complete body, or an empty string on any failure. The two cannot be confused,
// because even empty content gives 80 bytes. An empty password is refused.
std::string EncipherBytes(std::string_view plain, std::string_view password) {
  const CipherLibrary* lib = Cipher();
  if (password.empty() || !lib) return {};
  std::string out(kOverhead + plain.size(), '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  std::memcpy(bytes, kBodyMagic, sizeof kBodyMagic);
  unsigned char* salt = bytes + sizeof kBodyMagic;
  unsigned char* verifier = salt + kSaltSize;
  unsigned char* nonce = bytes + kPrefixSize;
  unsigned char* tag = nonce + kNonceSize;
  unsigned char* body = tag + kTagSize;
  if (lib->randomBytes(salt, kSaltSize) != 1 || lib->randomBytes(nonce, kNonceSize) != 1) return {};
  // The salt must be filled before the verifier is derived from it, and both must be in place
  // before the prefix is authenticated below.
  if (!DeriveVerifier(*lib, password, salt, verifier)) return {};
  WipedKey key(*lib);
  CipherContext c(*lib);
  int n = 0;
  // An update with a null output feeds the 52 prefix bytes to the authentication without
  // enciphering them. GCM needs this before any content is processed.
  if (!c.ctx || lib->encryptInit(c.ctx, lib->aes256Gcm(), nullptr, key.bytes, nonce) != 1 ||
      lib->encryptUpdate(c.ctx, nullptr, &n, bytes, static_cast<int>(kPrefixSize)) != 1)
    return {};
  if (!plain.empty() &&
      lib->encryptUpdate(c.ctx, body, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                         static_cast<int>(plain.size())) != 1)
    return {};
  // The tag exists only after the final step, so it is fetched last and written into the space
  // reserved before the cipher text.
  if (lib->encryptFinal(c.ctx, body + plain.size(), &n) != 1 ||
      lib->contextCtrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag) != 1)
    return {};
  return out;
}

// Returns 0 whenever the content is authentic, whatever the password. A wrong or null password
// shows only in accepted staying false while plain is still filled, so callers that require the
// password must check accepted themselves.
int DecipherFileBuffer(std::string_view data, const char* password, ScrambledText* holder, std::string* plain,
                       bool* accepted) {
  if (accepted) *accepted = false;
  if (plain) plain->clear();
  // The length is checked first so that the later subtraction cannot wrap, and the upper bound
  // keeps the content length within the int that OpenSSL takes.
  if (data.size() < kOverhead || std::memcmp(data.data(), kBodyMagic, sizeof kBodyMagic) != 0 ||
      data.size() - kOverhead > 0x7FFFFFF0u)
    return kErrProtectedUnreadable;
  const CipherLibrary* lib = Cipher();
  if (!lib) return kErrProtectedUnreadable;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  const unsigned char* salt = bytes + sizeof kBodyMagic;
  const unsigned char* verifier = salt + kSaltSize;
  const unsigned char* nonce = bytes + kPrefixSize;
  const unsigned char* tag = nonce + kNonceSize;
  const unsigned char* body = tag + kTagSize;
  const std::size_t length = data.size() - kOverhead;
  std::string out(length, '\0');
  WipedKey key(*lib);
  CipherContext c(*lib);
  int n = 0;
  // Mirrors the order used when enciphering: key and nonce, then the prefix, then the content. A
  // change to any prefix byte makes the final step fail.
  bool ok = c.ctx && lib->decryptInit(c.ctx, lib->aes256Gcm(), nullptr, key.bytes, nonce) == 1 &&
            lib->decryptUpdate(c.ctx, nullptr, &n, bytes, static_cast<int>(kPrefixSize)) == 1;
  if (ok && length > 0)
    ok = lib->decryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(out.data()), &n, body,
                            static_cast<int>(length)) == 1;
  // The expected tag must be set before the final step, which compares it. Until that succeeds the
  // bytes in out are unauthenticated, so on failure they are wiped and never handed back.
  ok = ok && lib->contextCtrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, const_cast<unsigned char*>(tag)) == 1;
  unsigned char last[16];
  ok = ok && lib->decryptFinal(c.ctx, last, &n) == 1;
  if (!ok) {
    Wipe(out.data(), out.size());
    return kErrProtectedUnreadable;
  }
  // The password is judged only after the content has proved authentic, so the salt and verifier
  // read here are known to be unaltered. The holder receives the password only on a match.
  if (password) {
    unsigned char derived[kVerifierSize];
    const std::string_view typed(password, std::strlen(password));
    const bool match =
        DeriveVerifier(*lib, typed, salt, derived) && SameBytes(derived, verifier, kVerifierSize);
    Wipe(derived, sizeof derived);
    if (match) {
      if (accepted) *accepted = true;
      if (holder) holder->Set(password);
    }
  }
  if (plain) *plain = std::move(out);
  return 0;
}

std::string EncipherTextBlock(std::string_view text, std::string_view password) {
  const std::string bytes = EncipherBytes(text, password);
  return bytes.empty() ? std::string() : ToLineSafe(bytes);
}

int DecipherTextBlock(std::string_view block, const char* password, std::string* plain) {
  std::string bytes;
  if (!FromLineSafe(block, &bytes)) return kErrProtectedUnreadable;
  bool accepted = false;
  if (int rc = DecipherFileBuffer(bytes, password, nullptr, plain, &accepted)) return rc;
  // Unlike the file form, a wrong password here is an error, and the text already deciphered is
  // wiped. A null password skips the check and returns the text.
  if (password && !accepted) {
    if (plain) {
      Wipe(plain->data(), plain->size());
      plain->clear();
    }
    return kErrProtectedUnreadable;
  }
  return 0;
}

// Replaces a whole file image, header included, by its plain text in the same buffer and updates
// the size. The content is in place even when the password was cancelled or wrong; that outcome is
// told by the return code and by locking the document.
int DecryptFileBuffer(const char* fileName, CCirDoc* document, ScrambledText* holder, char* buffer,
                      std::int64_t* size) {
  if (!buffer || !size || *size < static_cast<std::int64_t>(kProtectedHeaderSize) ||
      !IsProtectedFileHeader(buffer, static_cast<std::size_t>(*size)))
    return kErrProtectedUnreadable;
  std::string password;
  bool given = false;
  // Without a file name nobody is asked. That and a cancelled prompt both leave the password null,
  // which ends below in kErrAlreadyReported, while a wrong one gives kErrProtectedUnreadable.
  if (fileName) given = PromptFilePassword(fileName, &password) == 1;
  std::string plain;
  bool accepted = false;
  const std::string_view body(buffer + kProtectedHeaderSize,
                              static_cast<std::size_t>(*size) - kProtectedHeaderSize);
  const int rc = DecipherFileBuffer(body, given ? password.c_str() : nullptr, holder, &plain, &accepted);
  std::fill(password.begin(), password.end(), '\0');
  if (rc) return rc;
  // The plain text is shorter than the stored bytes: it fits in place.
  std::memcpy(buffer, plain.data(), plain.size());
  // The removed header and 80 bytes of overhead leave room for this terminating zero.
  buffer[plain.size()] = 0;
  *size = static_cast<std::int64_t>(plain.size());
  Wipe(plain.data(), plain.size());
  if (!accepted) {
    if (document) document->locked = true;
    return given ? kErrProtectedUnreadable : kErrAlreadyReported;
  }
  return 0;
}

namespace {

// The program's protected-file service: content always deciphered; a
// password given beforehand must be the right one.
class ProtectedFileCipher final : public IProtectedFileCipher {
 public:
  // Works in place like DecryptFileBuffer but asks nobody, adds no terminating zero and leaves the
  // buffer untouched on error. With no preset password it succeeds and returns passwordUsed empty.
  int Decrypt(std::FILE*, const char* presetPassword, std::string& passwordUsed, char* buffer,
              std::int64_t& length) override {
    passwordUsed.clear();
    if (!buffer || length < static_cast<std::int64_t>(kProtectedHeaderSize) ||
        !IsProtectedFileHeader(buffer, static_cast<std::size_t>(length)))
      return kErrProtectedUnreadable;
    std::string plain;
    bool accepted = false;
    ScrambledText holder;
    const std::string_view body(buffer + kProtectedHeaderSize,
                                static_cast<std::size_t>(length) - kProtectedHeaderSize);
    if (int rc = DecipherFileBuffer(body, presetPassword, &holder, &plain, &accepted)) return rc;
    if (presetPassword && !accepted) {
      Wipe(plain.data(), plain.size());
      return kErrProtectedUnreadable;
    }
    std::memcpy(buffer, plain.data(), plain.size());
    length = static_cast<std::int64_t>(plain.size());
    Wipe(plain.data(), plain.size());
    // Accepted can be true only when a preset password was given, so the pointer is not null here.
    if (accepted) passwordUsed = presetPassword;
    return 0;
  }
};

}  // namespace

void InstallProtectedFileCipher() {
  // The service is handed over by address, so the object is static and stays valid after this
  // function returns.
  static ProtectedFileCipher cipher;
  Services::SetCipher(&cipher);
}

// Returns 1 with the password, or 2 when the entry was cancelled or refused. An installed prompt
// takes precedence over the built-in dialog, and both cut the entry to kPasswordMaxLength, so a
// password is shortened the same way at each entry.
int PromptFilePassword(const char* fileName, std::string* password) {
  if (password) password->clear();
  const std::string name = GetFileName(fileName ? fileName : "");
  auto& prompt = CircuitServices::Environment().promptFilePassword;
  if (prompt) {
    std::string typed;
    const int r = prompt(name.c_str(), &typed);
    if (r != 1) return 2;
    if (typed.size() > static_cast<std::size_t>(kPasswordMaxLength)) typed.resize(kPasswordMaxLength);
    if (password) *password = std::move(typed);
    return 1;
  }
  // The program's text-entry dialog (headless: cancelled).
  InputRequest request;
  InputRequest::Init(&request);
  const std::string caption = "Password: " + name;
  // Only a pointer is stored, so the caption string must live until the dialog has returned.
  request.caption = caption.c_str();
  request.flags = kInputCaption;
  request.textSize = kPasswordEntryLimit;
  request.templateId = kPasswordPromptTemplate;
  const int result = RunEditTextDialog(&request);
  if (result == 1 && password) {
    *password = request.text;
    if (password->size() > static_cast<std::size_t>(kPasswordMaxLength)) password->resize(kPasswordMaxLength);
  }
  // The typed text is cleared before the request is freed, also when the dialog was cancelled.
  std::fill(request.text.begin(), request.text.end(), '\0');
  InputRequest::Free(&request);
  return result == 1 ? 1 : 2;
}

int EncryptFileOnDisk(const char* path, std::string_view password) {
  if (!path || password.empty()) return kErrProtectedUnreadable;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ReportMessage(nullptr, 0, "E", kErrNoSuchFile, path);
    return kErrAlreadyReported;
  }
  // The file is read completely before the same path is opened for writing, since the result
  // replaces it. A failure to encipher returns before that opening and leaves the file as it was.
  const std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    ReportMessage(nullptr, 0, "E", kFileErrorBase + 5, path);
    return kErrAlreadyReported;
  }
  const std::string body = EncipherBytes(plain, password);
  if (body.empty()) return kErrOutOfMemory;
  CBinFile out;
  int rc = out.OpenWrite(path);
  if (rc == 0) {
    out.WriteHeader("CRP", kProtectedFileVersion);
    out.Write(body.data(), body.size());
  }
  // Close runs even after a failed opening; its result counts only when there was no earlier
  // error, so the first cause is the one reported.
  const int closed = out.Close();
  if (rc == 0) rc = closed;
  if (rc) {
    ReportMessage(nullptr, 0, "E", rc, path);
    return kErrAlreadyReported;
  }
  return 0;
}

std::mutex& SaveNamePromptLock() {
  static std::mutex lock;
  return lock;
}
// The reference is to shared state: hold SaveNamePromptLock while reading or assigning through it.
ProtectSaveNamePrompt& SaveNamePrompt() {
  static ProtectSaveNamePrompt prompt;
  return prompt;
}

void SetProtectSaveNamePrompt(ProtectSaveNamePrompt prompt) {
  std::lock_guard guard(SaveNamePromptLock());
  SaveNamePrompt() = std::move(prompt);
}

namespace {

int ProtectCircuitDocumentAt(CCirDoc* document, std::string_view password, const std::string& path) {
  // The document keeps the password first, so the save writes the protected form.
  document->password.Set(std::string(password).c_str());
  const int rc = SaveCircuitFileCurrent(document, path.c_str(), 0);
  // A failed save takes the password off again, so the document does not count as protected when
  // no protected file was written.
  if (rc) document->password.Clear();
  return rc;
}

}  // namespace

int ProtectCircuitDocument(CCirDoc* document, std::string_view password) {
  if (!document || password.empty()) return kErrProtectedUnreadable;
  if (document->pathName.empty()) {
    // An untitled circuit is saved under a name first, as every save asks.
    ProtectSaveNamePrompt prompt;
    {
      std::lock_guard guard(SaveNamePromptLock());
      // The prompt is copied under the lock and called after its release, so a long dialog blocks
      // no other thread and the prompt may itself call SetProtectSaveNamePrompt.
      prompt = SaveNamePrompt();
    }
    std::string path;
    if (!prompt || !prompt(*document, &path) || path.empty()) return kErrAlreadyReported;
    const int rc = ProtectCircuitDocumentAt(document, password, path);
    // The document takes the new name and title only once the save has worked; after a failure it
    // is still untitled.
    if (rc == 0) {
      document->pathName = path;
      document->SetTitle(path.c_str());
    }
    return rc;
  }
  return ProtectCircuitDocumentAt(document, password, document->pathName);
}

// True only for a start marker inside a .SUBCKT, as one outside does not count. The search for the
// marker text first spares splitting texts that do not contain it.
bool HasEncipheredSubcircuitBlock(std::string_view text) {
  if (text.find(kEncryptedStart) == std::string_view::npos) return false;
  int depth = 0;
  for (std::string_view line : SplitLines(text)) {
    if (IsSubcktLine(line))
      ++depth;
    else if (IsEndsLine(line))
      depth = depth > 0 ? depth - 1 : 0;
    else if (depth > 0 && IsStartLine(line))
      return true;
  }
  return false;
}

// Enciphers the lines between .SUBCKT and .ENDS and keeps those two lines readable. Returns 1 when
// a body already contains a start marker; out and blocks are written only on success.
int EncryptSubcircuitBodies(std::string_view text, std::string_view password, std::string* out, int* blocks) {
  std::string result, body;
  int depth = 0, count = 0;
  // Turns the collected lines into one marked block. An empty body adds nothing and is not
  // counted, so .SUBCKT followed directly by .ENDS stays unchanged.
  auto flush = [&]() -> bool {
    if (body.empty()) return true;
    const std::string cipher = EncipherTextBlock(body, password);
    if (cipher.empty()) return false;
    AppendLine(result, kEncryptedStart);
    for (std::size_t k = 0; k < cipher.size(); k += kCipherLineLength)
      AppendLine(result, std::string_view(cipher).substr(k, kCipherLineLength));
    AppendLine(result, kEncryptedEnd);
    body.clear();
    ++count;
    return true;
  };
  for (std::string_view line : SplitLines(text)) {
    const bool header = IsSubcktLine(line), end = IsEndsLine(line);
    if (depth > 0 && !header && !end) {
      if (IsStartLine(line)) return 1;
      AppendLine(body, line);
      continue;
    }
    // Each .SUBCKT or .ENDS closes the block collected so far. With R1 in A, then a nested B
    // holding R2, then R3 back in A, the result is three blocks, and B's own header and end stay
    // readable between them.
    if (!flush()) return kErrOutOfMemory;
    if (header) ++depth;
    if (end && depth > 0) --depth;
    AppendLine(result, line);
  }
  // Writes out a body whose .ENDS never came, which would otherwise be lost.
  if (!flush()) return kErrOutOfMemory;
  if (out) *out = std::move(result);
  if (blocks) *blocks = count;
  return 0;
}

// Replaces each marked block by its plain lines and copies the rest, wherever the markers stand.
// One failing block fails the whole call and leaves out untouched. A start inside a block and a
// block without an end both give kErrNestedEncryptedBlock.
int DecryptMarkedBlocks(std::string_view text, const char* password, std::string* out) {
  std::string result, block;
  bool inside = false;
  for (std::string_view line : SplitLines(text)) {
    if (IsStartLine(line)) {
      if (inside) return kErrNestedEncryptedBlock;
      inside = true;
      block.clear();
      continue;
    }
    if (inside && IsEndLine(line)) {
      block += "\n ";
      std::string plain;
      if (int rc = DecipherTextBlock(block, password, &plain)) return rc;
      // The plain text is added as it is, because EncryptSubcircuitBodies enciphered its lines
      // together with their line ends.
      result += plain;
      inside = false;
      continue;
    }
    if (inside) {
      block.append(line);
      block += '\n';
    } else {
      AppendLine(result, line);
    }
  }
  if (inside) return kErrNestedEncryptedBlock;
  if (out) *out = std::move(result);
  return 0;
}

namespace {

CircuitPage* FirstTextPage(CCirDoc& document) {
  CCirThread& cir = document.circuit;
  // A negative current section means none is selected; the first one is searched then.
  const int section = cir.GetCurrentSection() < 0 ? 0 : cir.GetCurrentSection();
  for (int p = 0; p < cir.GetPageCount(section); ++p) {
    CircuitPage* page = cir.GetPage(section, p);
    if (page && page->Type == kPageText) return page;
  }
  return nullptr;
}

}  // namespace

// Works as a toggle: a page with an enciphered subcircuit block is deciphered, any other is
// enciphered. The page is changed only after the whole text has been converted.
int ApplyTextPagePassword(CircuitPage& page, const std::string& path, std::string_view password,
                          bool* decrypted) {
  if (decrypted) *decrypted = false;
  if (password.empty()) return 0;
  const std::string text = CCirThread::GetPageText(page);
  const std::string typed(password);
  std::string out;
  if (HasEncipheredSubcircuitBlock(text)) {
    // Set before the work is tried, so it tells which direction was chosen and not whether it
    // succeeded.
    if (decrypted) *decrypted = true;
    if (int rc = DecryptMarkedBlocks(text, typed.c_str(), &out)) {
      ReportMessage(nullptr, 0, "E", rc, path.c_str());
      return kErrAlreadyReported;
    }
    return CCirThread::SetPageText(page, out);
  }
  int blocks = 0;
  const int rc = EncryptSubcircuitBodies(text, password, &out, &blocks);
  if (rc == 1) return kTextPasswordStopped;
  if (rc) return rc;
  if (blocks == 0) {
    ReportMessage(nullptr, 0, "E", kMsgNoSubcircuitBody);
    return 0;
  }
  if (int set = CCirThread::SetPageText(page, out)) return set;
  ReportMessage(nullptr, 0, "E", kMsgBlocksEnciphered, std::to_string(blocks).c_str());
  return 0;
}

int ApplyTextPassword(CCirDoc* document, std::string_view password, bool* decrypted) {
  if (decrypted) *decrypted = false;
  if (!document || password.empty()) return 0;
  CircuitPage* page = FirstTextPage(*document);
  if (!page) return 0;
  const int rc = ApplyTextPagePassword(*page, document->pathName, password, decrypted);
  // Stopped means the page was not changed, so nothing is saved and the caller sees no error.
  if (rc == kTextPasswordStopped) return 0;
  if (rc) return rc;
  // The changed text is written at once, as the text window's own command
  // does: left only in memory, the plain bodies would be one save away from
  // the file while the window showed them enciphered (or the reverse).
  document->ClearUndo();
  // Marked before the save, so a failed save or an untitled document remains marked as changed.
  document->modified = true;
  if (!document->pathName.empty()) {
    const int saved = SaveCircuitFileCurrent(document, document->pathName.c_str(), 0);
    if (saved) return saved;
    document->modified = false;
  }
  const std::string typed(password);
  // Stored after the save, in contrast to ProtectCircuitDocumentAt: the save above writes a text
  // file with enciphered blocks, and is not made with this password.
  document->password.Set(typed.c_str());
  return 0;
}

namespace {

std::mutex& DialogLock() {
  static std::mutex lock;
  return lock;
}
FilePasswordDialogRunner& DialogRunner() {
  static FilePasswordDialogRunner runner;
  return runner;
}

}  // namespace

void SetFilePasswordDialogRunner(FilePasswordDialogRunner runner) {
  std::lock_guard guard(DialogLock());
  DialogRunner() = std::move(runner);
}

bool RunFilePasswordDialog(CCirDoc* document, bool decrypt, std::string* password) {
  return RunFilePasswordDialog(document ? document->pathName : std::string(), decrypt, password);
}

bool RunFilePasswordDialog(const std::string& path, bool decrypt, std::string* password) {
  FilePasswordDialogRunner runner;
  {
    std::lock_guard guard(DialogLock());
    // Copied under the lock and run outside it, so the dialog can stay open without blocking
    // SetFilePasswordDialogRunner.
    runner = DialogRunner();
  }
  if (!runner) return false;
  CFilePassword dialog;
  dialog.decrypt = decrypt;
  dialog.caption = std::string(decrypt ? "Decript File " : "Encript File ") + path;
  // A dialog that never confirms is not asked for ever.
  for (int round = 0; round < 100; ++round) {
    if (runner(dialog) != 1) return false;
    for (std::string* field : {&dialog.password, &dialog.confirmation})
      if (field->size() > static_cast<std::size_t>(kPasswordMaxLength)) field->resize(kPasswordMaxLength);
    // Only enciphering needs the two entries to agree; for deciphering the confirmation is
    // ignored. Both are cut to the maximum length first, so they are compared in the form that is
    // returned.
    if (decrypt || dialog.password == dialog.confirmation) {
      if (password) *password = dialog.password;
      std::fill(dialog.password.begin(), dialog.password.end(), '\0');
      std::fill(dialog.confirmation.begin(), dialog.confirmation.end(), '\0');
      return true;
    }
    ReportMessage(nullptr, 0, "E", kMsgPasswordsDiffer);
  }
  return false;
}

// Cancelling or entering nothing returns 0 and changes nothing. The caller is asked to close the
// document only after a schematic has been saved in protected form.
int OnFilePassword(CCirDoc* document, bool* closeDocument) {
  if (closeDocument) *closeDocument = false;
  if (!document) return 0;
  const bool text = document->kind != kDocSchematic;
  bool decrypt = false;
  if (text) {
    const CircuitPage* page = FirstTextPage(*document);
    // Chooses the wording and confirmation of the dialog. ApplyTextPagePassword repeats the same
    // test to choose the direction, so the two must stay alike.
    decrypt = page && HasEncipheredSubcircuitBlock(CCirThread::GetPageText(*page));
  }
  std::string password;
  if (!RunFilePasswordDialog(document, decrypt, &password) || password.empty()) return 0;
  int rc = 0;
  if (text) {
    rc = ApplyTextPassword(document, password, nullptr);
  } else {
    rc = ProtectCircuitDocument(document, password);
    if (rc == 0 && closeDocument) *closeDocument = true;
  }
  std::fill(password.begin(), password.end(), '\0');
  return rc;
}

bool IsMacroInstanceLocked(const CCirThread& circuit, int instance) {
  // Instances 0 and 1 are never locked; the chain is looked up only for higher numbers.
  return instance > 1 && circuit.IsMacroChainFlagged(instance, true);
}

bool IsFilePasswordEnabled(bool busy, bool modelessToolCurrent, bool dynamicRunShown) {
  return !busy && !modelessToolCurrent && !dynamicRunShown;
}

}  // namespace orvx
