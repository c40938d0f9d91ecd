/*
 * Loads a demonstration script and answers the interpreter's questions about it. ReadDemoScript
 * collects the file's bytes and ParseDemoScript checks them in file order: header, code size,
 * code, label count, ids, offsets. The result is handed over only when everything fits; on failure
 * the output is an empty script.
 */
#include "shell/demo/demo_script.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "core/files/bin_file.h"
#include "core/files/file_codes.h"

namespace orvx {
namespace {

bool TakeInt(const std::uint8_t* data, std::size_t size, std::size_t* at, std::int32_t* value) {
  // Needs *at to be no greater than size, since the unsigned difference would otherwise wrap to a
  // huge value.
  if (size - *at < 4) return false;
  // Lowest byte first, whatever the host's byte order: 10 27 00 00 in hex gives 10000.
  const std::uint32_t v = static_cast<std::uint32_t>(data[*at]) | static_cast<std::uint32_t>(data[*at + 1]) << 8 |
                          static_cast<std::uint32_t>(data[*at + 2]) << 16 |
                          static_cast<std::uint32_t>(data[*at + 3]) << 24;
  *value = static_cast<std::int32_t>(v);
  *at += 4;
  return true;
}

}  // namespace

int ParseDemoScript(const std::uint8_t* data, std::size_t size, DemoScript* out) {
  *out = DemoScript{};
  if (size < static_cast<std::size_t>(kBinHeaderSize)) return kEndOfData;
  // Tag (4 bytes, zero-padded), version, product name (12), reserved word.
  char tag[5] = {};
  std::memcpy(tag, data, 4);
  char name[13] = {};
  // Each buffer is one byte longer than its field, so strcmp finds a terminator even when the
  // field is full.
  std::memcpy(name, data + 8, 12);
  if (std::strcmp(tag, kDemoScriptTag) != 0 || std::strcmp(name, "Orvane") != 0) return kHeaderMismatch;
  std::size_t at = kBinHeaderSize;
  std::int32_t codeSize = 0;
  if (!TakeInt(data, size, &at, &codeSize)) return kEndOfData;
  // The sign is tested before the casts to size_t below, where a negative size would become
  // enormous.
  if (codeSize < 0 || codeSize > kMaxDemoCodeSize) return kBadStringLength;
  if (size - at < static_cast<std::size_t>(codeSize)) return kEndOfData;
  DemoScript script;
  script.code.assign(data + at, data + at + codeSize);
  at += static_cast<std::size_t>(codeSize);
  std::int32_t labelCount = 0;
  if (!TakeInt(data, size, &at, &labelCount)) return kEndOfData;
  if (labelCount < 0) return kBadStringLength;
  // A label takes 8 bytes, 4 for its id and 4 for its offset. Dividing the remainder avoids an
  // overflowing product, and 20 bytes left allow 2 labels. This check is why the TakeInt results
  // below can be ignored.
  if ((size - at) / 8 < static_cast<std::size_t>(labelCount)) return kEndOfData;
  script.labelIds.resize(static_cast<std::size_t>(labelCount));
  script.labelOffsets.resize(static_cast<std::size_t>(labelCount));
  // The ids are stored together, followed by all the offsets in the same order.
  for (std::int32_t& id : script.labelIds) TakeInt(data, size, &at, &id);
  for (std::int32_t& offset : script.labelOffsets) {
    TakeInt(data, size, &at, &offset);
    // With empty code no offset is valid, so such a script can only have zero labels.
    if (offset < 0 || offset >= codeSize) return kBadStringLength;
  }
  *out = std::move(script);
  return 0;
}

int ReadDemoScript(const std::string& path, DemoScript* out) {
  *out = DemoScript{};
  std::ifstream in(path, std::ios::binary);
  if (!in) return kOpenFailedNoErrno;
  std::vector<std::uint8_t> bytes;
  // Only what a script can hold is read: a huge file is refused, not loaded.
  constexpr std::size_t kMostBytes = static_cast<std::size_t>(kMaxDemoCodeSize) * 2;
  char chunk[65536];
  // The last, partly filled chunk makes read fail but still has a count, so gcount keeps it from
  // being lost.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    // Tested after each chunk, so the buffer passes the limit by one chunk at most.
    if (bytes.size() > kMostBytes) return kBadStringLength;
  }
  return ParseDemoScript(bytes.data(), bytes.size(), out);
}

int FindDemoLabel(const DemoScript& script, std::int32_t id) {
  for (std::size_t i = 0; i < script.labelIds.size(); ++i)
    if (script.labelIds[i] == id) return script.labelOffsets[i];
  // Cannot be mistaken for an offset, since parsing refuses negative ones.
  return -1;
}

bool EvalDemoCondition(std::uint8_t condition, int weekday) {
  const int test = condition & 0x7F;
  bool holds = false;
  if (test == 1 || test == 78 || test == 79) holds = true;
  if (test == 80) holds = weekday == 5 || weekday == 6;
  // For example 208 is 80 negated and holds from Sunday to Thursday. An unknown test negated
  // always holds.
  return (condition & 0x80) ? !holds : holds;
}

}  // namespace orvx
