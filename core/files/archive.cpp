/*
 * Keeps the whole stream in one string in memory: writing appends at its end, reading moves a
 * separate position forward, and a failed read leaves that position where it was.
 */
#include "core/files/archive.h"

#include <cstring>
#include <utility>

#include "core/files/file_codes.h"

namespace orvx {
namespace {

template <typename T>
void PutLittleEndian(std::string& bytes, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

Archive::Archive() : storing_(true) {}
Archive::Archive(std::string bytes) : storing_(false), bytes_(std::move(bytes)) {}

void Archive::Write(const void* data, std::size_t n) { bytes_.append(static_cast<const char*>(data), n); }

void Archive::WriteCount(std::uint64_t count) {
  // 0xFFFF marks the longer form, so 65535 cannot use the short one: it is stored as FF FF, then
  // FF FF 00 00.
  if (count < 0xFFFF) {
    PutLittleEndian<std::uint16_t>(bytes_, static_cast<std::uint16_t>(count));
    return;
  }
  PutLittleEndian<std::uint16_t>(bytes_, 0xFFFF);
  if (count < 0xFFFFFFFFu) {
    PutLittleEndian<std::uint32_t>(bytes_, static_cast<std::uint32_t>(count));
    return;
  }
  PutLittleEndian<std::uint32_t>(bytes_, 0xFFFFFFFFu);
  PutLittleEndian<std::uint64_t>(bytes_, count);
}

int Archive::Read(void* data, std::size_t n) {
  // Comparing n with what remains, not adding it to the position, keeps a huge n from wrapping
  // round.
  if (n > Remaining()) return kEndOfData;
  std::memcpy(data, bytes_.data() + position_, n);
  position_ += n;
  return 0;
}

int Archive::ReadCount(std::uint64_t* count) {
  auto take = [this](std::size_t size, std::uint64_t* value) {
    unsigned char raw[8] = {};
    if (int rc = Read(raw, size)) return rc;
    *value = 0;
    for (std::size_t i = 0; i < size; ++i) *value |= static_cast<std::uint64_t>(raw[i]) << (8 * i);
    return 0;
  };
  // A count cut off after its mark has already used bytes, so failure returns to this point and
  // leaves *count unset.
  const std::size_t start = position_;
  std::uint64_t value = 0;
  int rc = take(2, &value);
  if (rc == 0 && value == 0xFFFF) {
    rc = take(4, &value);
    if (rc == 0 && value == 0xFFFFFFFFu) rc = take(8, &value);
  }
  if (rc) {
    position_ = start;
    return rc;
  }
  *count = value;
  return 0;
}

}  // namespace orvx
