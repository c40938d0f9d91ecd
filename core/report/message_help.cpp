// Help texts of messages from "help.ov11": little-endian int32 count N, N
// pairs of int32 (offset of the text record, message number), and at each
// offset an int32 length L followed by L bytes of text.
#include <cstdint>
#include <cstdio>

#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"

namespace orvx {
namespace {

bool ReadInt32(std::FILE* f, std::int32_t* value) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  *value = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
  return true;
}

}  // namespace

std::string ReadMessageHelp(const std::string& path, int message, int* exists) {
  if (VerboseLevel() == 1) VerboseLog("Open '%s' for input.\n", path.c_str());
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  std::string text;
  std::fseek(f, 0, SEEK_END);
  long fileSize = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  std::int32_t count = 0;
  if (!ReadInt32(f, &count)) count = 0;
  // The file's own figures are not trusted beyond its size.
  if (count < 0 || static_cast<long>(count) > fileSize / 8)
    count = fileSize > 0 ? static_cast<std::int32_t>(fileSize / 8) : 0;
  std::int32_t offset = -1;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t entryOffset = 0, number = 0;
    if (!ReadInt32(f, &entryOffset) || !ReadInt32(f, &number)) break;
    if (number == message) {
      offset = entryOffset;
      break;
    }
  }
  if (offset >= 0) {
    if (exists) {
      *exists = 1;
    } else {
      std::int32_t length = 0;
      if (std::fseek(f, offset, SEEK_SET) == 0 && ReadInt32(f, &length) && length > 0 &&
          static_cast<long>(length) <= fileSize - offset - 4) {
        text.resize(static_cast<std::size_t>(length));
        text.resize(std::fread(text.data(), 1, text.size(), f));
      }
    }
  }
  std::fclose(f);
  return text;
}

std::string GetMessageHelp(int message, int* exists) {
  return ReadMessageHelp(ProgramFolderPath("help.ov11"), message, exists);
}

}  // namespace orvx
