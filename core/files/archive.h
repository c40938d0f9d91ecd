// The document archive: a byte stream that one Serialize routine writes or
// reads, as the archive's direction says. Counts use the archive's count
// encoding: a 16-bit count below 0xFFFF, else 0xFFFF and a 32-bit count,
// else 0xFFFFFFFF after that and a 64-bit count (all little-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvx {

class Archive {
 public:
  // An archive that stores into an empty buffer.
  Archive();
  // An archive that loads from the bytes given.
  explicit Archive(std::string bytes);

  bool IsStoring() const { return storing_; }
  bool IsLoading() const { return !storing_; }

  void Write(const void* data, std::size_t n);
  void WriteCount(std::uint64_t count);
  // 0, or 15007 when fewer than n bytes remain (nothing is then taken).
  int Read(void* data, std::size_t n);
  int ReadCount(std::uint64_t* count);

  const std::string& Bytes() const { return bytes_; }
  std::size_t Remaining() const { return bytes_.size() - position_; }

 private:
  bool storing_;
  std::string bytes_;
  std::size_t position_ = 0;
};

}  // namespace orvx
