/*
 * Turns a compressed file from the update server into an installed one. UncompressDownload unpacks
 * it, VerifyDownloadSignature checks it, and then StripDownloadHeader or ExtractFromArchive brings
 * out the content. The signature must be checked before the header is stripped, because the digest
 * covers the whole file as it stands and stripping rewrites it. Unpacked and extracted data goes
 * to a .part file that is renamed over the target once it is complete. Failures come back as
 * kUpdateFailed with a line through UpdateLines, except that the signature check returns its
 * reason as text.
 */
#include "shell/update/download_files.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/files/bin_file.h"
#include "core/files/file_system.h"
#include "core/str/str.h"

namespace orvx {

namespace {

constexpr std::size_t kUncompressBuffer = 16384;
constexpr std::size_t kStripBlock = 2048;
constexpr std::size_t kExtractBlock = 1024;
constexpr const char* kCryptoLibrary = "libcrypto.so.3";

// The buffer fits a format that uses each argument at most once, with 16 bytes to spare for the
// terminator. A format with a single %s simply ignores b.
std::string Format(const char* format, const std::string& a, const std::string& b = {}) {
  std::vector<char> out(std::strlen(format) + a.size() + b.size() + 16);
  std::snprintf(out.data(), out.size(), format, a.c_str(), b.c_str());
  return out.data();
}

// The system's text for the code with the path; "" when the code is 0.
std::string SystemErrorText(int code, const std::string& path) {
  if (code == 0) return {};
  return std::string(std::strerror(code)) + ": " + path;
}

struct FileCloser {
  // The result of fclose is dropped here. Code that must know whether its data reached the file
  // releases the pointer and closes the stream itself, as ExtractFromArchive does.
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool ReadExactly(std::FILE* f, void* data, std::size_t n) { return std::fread(data, 1, n, f) == n; }

// Builds the value from its lowest byte up, so the host's byte order does not matter: the bytes 10
// 27 00 00 (hex) give 0x2710, or 10000. Four bytes of FF read into an int32_t give -1, which is
// why callers test counts and sizes for negative values. On a short read the value is left
// untouched.
template <typename T>
bool ReadLittle(std::FILE* f, T& value) {
  unsigned char bytes[sizeof(T)];
  if (!ReadExactly(f, bytes, sizeof bytes)) return false;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  value = static_cast<T>(v);
  return true;
}

// The program's binary header with the tag "DLD".
bool ReadDownloadHeader(std::FILE* f) {
  // The CBinFile only borrows the stream for this one call. Callers go on reading from the
  // position right after the header.
  CBinFile file;
  file.stream = f;
  const int status = file.ReadHeader(kDownloadTag, nullptr);
  file.stream = nullptr;  // the caller's stream
  return status == 0;
}

// Sets the modification time (the access time stays; Linux keeps no
// creation time that a program may set).
void SetFileTimes(const std::string& path, std::int64_t modified) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(modified);
  times[1].tv_nsec = 0;
  // The result is ignored: a file whose time cannot be set still counts as updated.
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Returns to the position it started from, so it can be called in the middle of reading. The -1
// for a failure is smaller than any valid member size, so the caller's size check then refuses the
// member.
std::int64_t RemainingBytes(std::FILE* f) {
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end - here;
}

// The pointer types are taken from the OpenSSL headers, but the functions are looked up at run
// time. Use them only when loaded is true: binding stops at the first missing name and leaves the
// later pointers null.
struct CryptoLibrary {
  bool loaded = false;
  decltype(&::EVP_MD_CTX_new) mdNew = nullptr;
  decltype(&::EVP_MD_CTX_free) mdFree = nullptr;
  decltype(&::EVP_DigestInit_ex) digestInit = nullptr;
  decltype(&::EVP_DigestUpdate) digestUpdate = nullptr;
  decltype(&::EVP_DigestFinal_ex) digestFinal = nullptr;
  decltype(&::EVP_sha256) sha256 = nullptr;
  decltype(&::EVP_PKEY_new_raw_public_key) rawPublicKey = nullptr;
  decltype(&::EVP_PKEY_free) keyFree = nullptr;
  decltype(&::EVP_DigestVerifyInit) verifyInit = nullptr;
  decltype(&::EVP_DigestVerify) verify = nullptr;
};

template <typename F>
bool Bind(void* handle, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(handle, name));
  return function != nullptr;
}

// The signature library, opened when an update is first verified (the
// program's start does not pay for it).
const CryptoLibrary* Crypto() {
  // The static is set up once, even with several threads. A failure is kept as well, so a missing
  // library is not looked for again while the program runs. The handle stays open because the
  // pointers lead into the library.
  static const CryptoLibrary lib = [] {
    CryptoLibrary c;
    void* handle = dlopen(kCryptoLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return c;
    c.loaded =
        Bind(handle, "EVP_MD_CTX_new", c.mdNew) && Bind(handle, "EVP_MD_CTX_free", c.mdFree) &&
        Bind(handle, "EVP_DigestInit_ex", c.digestInit) && Bind(handle, "EVP_DigestUpdate", c.digestUpdate) &&
        Bind(handle, "EVP_DigestFinal_ex", c.digestFinal) && Bind(handle, "EVP_sha256", c.sha256) &&
        Bind(handle, "EVP_PKEY_new_raw_public_key", c.rawPublicKey) &&
        Bind(handle, "EVP_PKEY_free", c.keyFree) && Bind(handle, "EVP_DigestVerifyInit", c.verifyInit) &&
        Bind(handle, "EVP_DigestVerify", c.verify);
    return c;
  }();
  return lib.loaded ? &lib : nullptr;
}

// Two digits of either case make one byte: "a7" gives 10 * 16 + 7 = 167. Empty text succeeds with
// no bytes, so callers must check the length themselves. After a false return, out may hold the
// bytes converted so far.
bool FromHex(std::string_view hex, std::vector<unsigned char>& out) {
  if (hex.size() % 2) return false;
  out.clear();
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<unsigned char>(hi * 16 + lo));
  }
  return true;
}

}  // namespace

// The error text doubles as the state of the run. The first failure fills it, later steps set it
// only while it is empty, and an empty text at the end means success. This way the first cause is
// the one reported.
int UncompressDownload(const std::string& source, const std::string& target, const std::string& label,
                       std::string& errorText, const UpdateLines& lines, std::int64_t limit) {
  lines.Progress("Uncompress file " + label);
  lines.Status("Uncompress file " + label);
  errorText.clear();
  gzFile in = gzopen(source.c_str(), "rb");
  const std::string partial = target + ".part";
  std::FILE* out = nullptr;
  if (!in) {
    errorText = Format("%s download file is corrupt.", label);
  } else if (!(out = std::fopen(partial.c_str(), "wb"))) {
    errorText = SystemErrorText(errno, target);
    if (errorText.empty()) errorText = Format("Can't open %s for writing.", target);
  } else {
    std::vector<char> buffer(kUncompressBuffer);
    std::int64_t total = 0;
    for (;;) {
      const int got = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()));
      if (got < 0) {
        int code = 0;
        // Copied now, because zlib's text is no longer valid once the file is closed.
        errorText = gzerror(in, &code);
        break;
      }
      // zlib reads a file that is no gzip stream as it stands: such a file
      // is not a download of the server.
      if (gzdirect(in)) {
        errorText = Format("%s download file is corrupt.", label);
        break;
      }
      if (got == 0) break;
      total += got;
      // The total is checked before the block is written, so no more than limit bytes reach the
      // disk. With a limit of 20000, a second full block brings the total to 32768 and the run
      // stops with 16384 written. A total equal to the limit still passes.
      if (total > limit) {
        errorText = Format("%s download file is corrupt.", label);
        break;
      }
      if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), out) !=
          static_cast<std::size_t>(got)) {
        errorText = "failed write";
        break;
      }
    }
    // A gzip stream cut short reads as its end: only a complete stream counts.
    if (errorText.empty() && !gzeof(in)) errorText = Format("%s download file is corrupt.", label);
    // Closing writes out what is still buffered, so a full disk may show up only here.
    if (std::fclose(out) != 0 && errorText.empty()) errorText = "failed fclose";
  }
  if (in) {
    // A stream cut short shows only when it is closed.
    const int closed = gzclose(in);
    // Tested ahead of the general case so that a cut-off stream is reported as a corrupt download
    // and not merely as a failed close.
    if (closed == Z_BUF_ERROR && errorText.empty()) errorText = Format("%s download file is corrupt.", label);
    if (closed != Z_OK && errorText.empty()) errorText = "failed close";
  }
  // The .part file lies in the target's own folder, so the rename stays on one file system and
  // replaces an existing target in one step.
  if (errorText.empty() && std::rename(partial.c_str(), target.c_str()) != 0)
    errorText = SystemErrorText(errno, target);
  if (!errorText.empty()) {
    std::remove(partial.c_str());
    lines.Message("File update failed:\nUncompress: " + errorText + "\nDownloading " + label);
    return kUpdateFailed;
  }
  return 0;
}

int StripDownloadHeader(const std::string& path, const UpdateLines& lines) {
  File f(std::fopen(path.c_str(), "r+b"));
  if (!f) {
    // A file that is not there cannot be put in place: say so.
    lines.Error("Error in file " + path);
    return kUpdateFailed;
  }
  if (!ReadDownloadHeader(f.get())) {
    lines.Error("File has a bad format " + path);
    return kUpdateFailed;
  }
  // The creation time is read only to get past it; the modification time is applied at the end.
  std::int64_t created = 0, modified = 0;
  if (!ReadLittle(f.get(), created) || !ReadLittle(f.get(), modified)) {
    lines.Error("Error in file " + path);
    return kUpdateFailed;
  }
  // Two times of 8 bytes each follow the header, hence the 16. The read position stays ahead of
  // the write position by exactly this distance, so moving the content down within the same file
  // never overwrites bytes that have not been read.
  const long start = kBinHeaderSize + 16;
  long readAt = start, writeAt = 0;
  std::vector<char> block(kStripBlock);
  bool failed = false;
  for (;;) {
    // A C stream opened for update must be repositioned between reading and writing, so the seeks
    // are needed even where the position would already be right.
    if (std::fseek(f.get(), readAt, SEEK_SET) != 0) {
      failed = true;
      break;
    }
    const std::size_t got = std::fread(block.data(), 1, block.size(), f.get());
    if (got == 0) {
      failed = std::ferror(f.get()) != 0;
      break;
    }
    if (std::fseek(f.get(), writeAt, SEEK_SET) != 0 || std::fwrite(block.data(), 1, got, f.get()) != got) {
      failed = true;
      break;
    }
    readAt += static_cast<long>(got);
    writeAt += static_cast<long>(got);
  }
  // Buffered bytes must be written before the cut, or a later flush could change the file again.
  // Content of 5000 bytes moves in blocks of 2048, 2048 and 904, and the file is then cut at 5000,
  // which drops the leftover tail.
  if (!failed && (std::fflush(f.get()) != 0 || ftruncate(fileno(f.get()), writeAt) != 0)) failed = true;
  // Closed before the times are set, since a write after that would replace the modification time.
  f.reset();
  if (failed) {
    lines.Error("Error in file " + path);
    return kUpdateFailed;
  }
  SetFileTimes(path, modified);
  return 0;
}

// Two dots anywhere refuse the name, so "a..b.txt" is turned down too. The cast to unsigned keeps
// bytes above 127 from comparing as less than a space, so names in UTF-8 pass.
bool IsSafeMemberName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < ' ' || c == 127 || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

// The archive has no index, so members are read one after another and unwanted content is skipped
// by seeking. Without all, the first match ends the search. With all, a failure ends the call, but
// members already renamed into place stay there.
int ExtractFromArchive(const std::string& archive, const std::string& member, const std::string& target,
                       bool all, const std::string& folder, const UpdateLines& lines) {
  File f(std::fopen(archive.c_str(), "rb"));
  if (!f) {
    std::string text = SystemErrorText(errno, archive);
    lines.Error(text.empty() ? Format("Can't open %s for reading.", archive) : text);
    return kUpdateFailed;
  }
  if (!ReadDownloadHeader(f.get())) {
    lines.Error("File has a bad format " + archive);
    return kUpdateFailed;
  }
  auto bad = [&](const std::string& name) {
    lines.Error(Format("Error extracting file %s from %s.", name, archive));
    return kUpdateFailed;
  };
  std::int32_t count = 0;
  if (!ReadLittle(f.get(), count) || count < 0 || count > kMaxArchiveMembers) return bad(member);
  int extracted = 0;
  std::vector<char> block(kExtractBlock);
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t nameLength = 0;
    // The length is checked before the string is allocated, so a damaged value cannot ask for a
    // huge block of memory.
    if (!ReadLittle(f.get(), nameLength) || nameLength < 1 || nameLength > 259) return bad(member);
    std::string name(static_cast<std::size_t>(nameLength), '\0');
    std::int64_t created = 0, modified = 0, size = 0;
    if (!ReadExactly(f.get(), name.data(), name.size()) || !ReadLittle(f.get(), created) ||
        !ReadLittle(f.get(), modified) || !ReadLittle(f.get(), size))
      return bad(member);
    // A member larger than what is left of the archive is a damaged archive,
    // and a name that would leave the target folder is never written.
    if (size < 0 || size > RemainingBytes(f.get())) return bad(all ? name : member);
    // This comes before the name is compared, so a refused name ends the call even when that
    // member would only have been skipped.
    if (!IsSafeMemberName(name)) return bad(name);
    if (!all && !str_equal_nocase(name, member)) {
      if (std::fseek(f.get(), static_cast<long>(size), SEEK_CUR) != 0) return bad(member);
      continue;
    }
    std::string path = target;
    if (all) {
      // A failed MakeFolder is accepted if FileAccess then returns 0, as for a folder that already
      // exists.
      if (MakeFolder(folder.c_str()) != 0 && FileAccess(folder.c_str(), 0) != 0) {
        lines.Error(Format("Can't open %s for writing.", folder + "/" + name));
        return kUpdateFailed;
      }
      path = folder + "/" + name;
    }
    lines.Progress("Updating file " + path);
    // Written beside the target and renamed: a failure half way leaves the
    // installed file as it was.
    const std::string partial = path + ".part";
    File out(std::fopen(partial.c_str(), "wb"));
    if (!out) {
      std::string text = SystemErrorText(errno, path);
      lines.Error(text.empty() ? Format("Can't open %s for writing.", path) : text);
      return kUpdateFailed;
    }
    // A member of 2500 bytes is copied as 1024, 1024 and 452. A size of 0 skips the loop and gives
    // an empty file.
    std::int64_t left = size;
    bool failed = false;
    while (left > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, kExtractBlock));
      if (!ReadExactly(f.get(), block.data(), want) ||
          std::fwrite(block.data(), 1, want, out.get()) != want) {
        failed = true;
        break;
      }
      left -= static_cast<std::int64_t>(want);
    }
    // Released from the pointer so that the result of closing can be tested. It must be closed
    // before the rename, or the target could appear without its last buffered bytes.
    if (std::fclose(out.release()) != 0) failed = true;
    if (failed || std::rename(partial.c_str(), path.c_str()) != 0) {
      std::remove(partial.c_str());
      return bad(name);
    }
    SetFileTimes(path, modified);
    ++extracted;
    if (!all) break;
  }
  // With all set, this is reached for an archive whose member count is 0, so an empty archive
  // counts as a failure.
  if (extracted == 0) {
    lines.Error(Format("Could not find %s in %s", member, archive));
    return kUpdateFailed;
  }
  return 0;
}

// The signature covers these exact bytes, so any change to the layout makes existing signatures
// fail. Because the name is part of the text, a signature issued for one remote file does not pass
// for another.
std::string SignedStatement(std::string_view remoteName, std::string_view sha256Hex) {
  while (!remoteName.empty() && remoteName.front() == '/') remoteName.remove_prefix(1);
  return "ORVX update file\n" + std::string(remoteName) + "\n" + std::string(sha256Hex) + "\n";
}

// An empty result also stands for a missing crypto library, which is why VerifyDownloadSignature
// asks for the library first and can then name the right cause.
std::string FileSha256(const std::string& path) {
  const CryptoLibrary* lib = Crypto();
  if (!lib) return {};
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return {};
  EVP_MD_CTX* context = lib->mdNew();
  if (!context) return {};
  std::string hex;
  if (lib->digestInit(context, lib->sha256(), nullptr) == 1) {
    std::vector<char> block(65536);
    bool ok = true;
    std::size_t got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), f.get())) > 0)
      if (lib->digestUpdate(context, block.data(), got) != 1) ok = false;
    unsigned char digest[32];
    unsigned length = 0;
    // A read error ends the loop just as the end of the file does, so the stream is tested before
    // the digest is accepted.
    if (ok && !std::ferror(f.get()) && lib->digestFinal(context, digest, &length) == 1 && length == 32) {
      static const char* const kDigits = "0123456789abcdef";
      for (unsigned char byte : digest) {
        // The high half of the byte comes first: 0xA7 becomes "a7".
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 15]);
      }
    }
  }
  lib->mdFree(context);
  return hex;
}

// The key and the signature text are checked before the file is opened, so a missing or malformed
// one is reported without hashing anything. An Ed25519 public key has 32 bytes and a signature 64.
// The caller must treat any non-empty result as a refusal.
std::string VerifyDownloadSignature(const std::string& path, std::string_view remoteName,
                                    std::string_view signatureHex, std::string_view publicKeyHex) {
  std::vector<unsigned char> key, signature;
  if (publicKeyHex.empty()) return "no public key of the update server is set";
  if (!FromHex(publicKeyHex, key) || key.size() != 32) return "the update server's public key is not valid";
  if (signatureHex.empty()) return "the update server publishes no signature for it";
  if (!FromHex(signatureHex, signature) || signature.size() != 64)
    return "its published signature is not valid";
  const CryptoLibrary* lib = Crypto();
  if (!lib) return "the signature library is not available";
  const std::string digest = FileSha256(path);
  if (digest.empty()) return "it cannot be read";
  const std::string statement = SignedStatement(remoteName, digest);
  EVP_PKEY* pkey = lib->rawPublicKey(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
  if (!pkey) return "the update server's public key is not valid";
  EVP_MD_CTX* context = lib->mdNew();
  bool good = false;
  // Ed25519 does its own hashing, so no digest is named and the whole statement goes in with one
  // call. Only a result of 1 means a match; errors return other values, some of them negative.
  if (context && lib->verifyInit(context, nullptr, nullptr, nullptr, pkey) == 1)
    good = lib->verify(context, signature.data(), signature.size(),
                       reinterpret_cast<const unsigned char*>(statement.data()), statement.size()) == 1;
  if (context) lib->mdFree(context);
  lib->keyFree(pkey);
  return good ? std::string() : "its signature does not match";
}

std::string BackupName(const std::string& path, std::string_view version) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? path.substr(0, dot) : path;
  const std::string extension = hasExtension ? path.substr(dot) : std::string();
  const std::size_t first = version.find('.');
  const std::string_view tail = first == std::string_view::npos ? std::string_view() : version.substr(first);
  return stem + std::string(tail) + extension;
}

}  // namespace orvx
