// Fixtures of the update tests: the server's files built in memory (the
// "DLD" container, gzip, the byte scrambling), a signing key of the tests'
// own, and a scratch program folder.
#pragma once

#include <openssl/evp.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "shell/update/download_files.h"
#include "shell/update/download_transfer.h"

namespace orvx::update_fixtures {

// Writes the low byte first: 946684800 is 0x386D4380, so four bytes come out as 80 43 6D 38. A
// negative size cast to unsigned keeps its two's complement pattern.
inline void PutLittle(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Builds the 24 bytes that open both container kinds: a 4-byte tag, 4 zero bytes, a 12-byte name
// padded with zeros and 4 more zero bytes. At most three tag letters are used, so the fourth byte
// stays zero.
inline std::string Header(const char* tag = "DLD") {
  std::string out(4, '\0');
  for (int i = 0; i < 3 && tag[i]; ++i) out[static_cast<std::size_t>(i)] = tag[i];
  PutLittle(out, 0, 4);
  std::string name = "Orvane";
  name.resize(12, '\0');
  out += name;
  PutLittle(out, 0, 4);
  return out;
}

// Marks "use the real length". A value of its own is needed because tests also store false sizes,
// such as -5.
inline constexpr std::int64_t kOwnSize = INT64_MIN;  // the content's own size

struct Member {
  std::string name, content;
  std::int64_t size = kOwnSize;
};

// The header is followed by a 4-byte member count. A member takes 28 bytes plus its name and
// content, so one member "x" holding "1" gives 24 + 4 + 30 = 58 bytes. Names and sizes are written
// unchecked, which lets tests build broken archives.
inline std::string Archive(const std::vector<Member>& members, const char* tag = "DLD") {
  std::string out = Header(tag);
  PutLittle(out, members.size(), 4);
  for (const Member& m : members) {
    PutLittle(out, m.name.size(), 4);
    out += m.name;
    PutLittle(out, 1000, 8);
    PutLittle(out, 946684800, 8);  // 2000-01-01
    PutLittle(
        out,
        static_cast<std::uint64_t>(m.size == kOwnSize ? static_cast<std::int64_t>(m.content.size()) : m.size),
        8);
    out += m.content;
  }
  return out;
}

// Has no name or size field: 24 + 16 bytes come first, and the content runs to the end of the
// file.
inline std::string SingleFile(const std::string& content, const char* tag = "DLD") {
  std::string out = Header(tag);
  PutLittle(out, 1000, 8);
  PutLittle(out, 946684800, 8);
  return out + content;
}

inline std::string Gzip(const std::string& data) {
  z_stream z{};
  // Adding 16 to the 15 window bits makes zlib write a gzip wrapper instead of its own.
  deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives room for the whole result, so a single deflate call with Z_FINISH is
  // enough. The unused rest is cut off afterwards.
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Applies the update byte mapping to a copy, as the server would; RunTransfer has to undo it.
inline std::string Scramble(std::string data) {
  for (char& c : data) c = static_cast<char>(ScrambleUpdateByte(static_cast<unsigned char>(c)));
  return data;
}

inline std::string Hex(const unsigned char* bytes, std::size_t n) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

// An Ed25519 key pair of the tests.
class SigningKey {
 public:
  SigningKey() {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(context);
    // key_ is null on entry, so OpenSSL allocates the key; the destructor frees it.
    EVP_PKEY_keygen(context, &key_);
    EVP_PKEY_CTX_free(context);
  }
  ~SigningKey() { EVP_PKEY_free(key_); }
  // A copy would hold the same pointer and free the key twice.
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  std::string PublicHex() const {
    unsigned char raw[32];
    // n is the buffer size going in and the key length coming out; 32 bytes become 64 hex digits.
    std::size_t n = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_, raw, &n);
    return Hex(raw, n);
  }
  // The signature of the uncompressed content under the remote name.
  std::string Sign(const std::string& remoteName, const std::string& content) const {
    unsigned char digest[32];
    unsigned length = 0;
    EVP_Digest(content.data(), content.size(), digest, &length, EVP_sha256(), nullptr);
    // What gets signed is a statement made from the name and the content's SHA-256 in hex, not the
    // content itself.
    const std::string statement = SignedStatement(remoteName, Hex(digest, 32));
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest, so that argument stays null and the statement is signed in
    // one call.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_);
    unsigned char signature[64];
    std::size_t n = sizeof signature;
    EVP_DigestSign(context, signature, &n, reinterpret_cast<const unsigned char*>(statement.data()),
                   statement.size());
    EVP_MD_CTX_free(context);
    return Hex(signature, n);
  }

 private:
  EVP_PKEY* key_ = nullptr;
};

// A fresh folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvx_update_XXXXXX").string();
    // mkdtemp replaces the six X characters in the buffer it is given, so the pattern must be a
    // writable string.
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // The error_code form does not throw on a failed removal, which matters inside a destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    // Parent folders are created first, so names such as "Data/a.cir" work; an existing file is
    // overwritten.
    std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
    std::ofstream(*this / name, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, so use Has to tell the two apart.
  std::string Read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Has(const std::string& name) const { return std::filesystem::exists(*this / name); }

 private:
  std::string path_;
};

}  // namespace orvx::update_fixtures
