// The demonstration script demo.ov11: a binary tagged header with tag "DMO",
// the byte-code program and its label table (topics and jump or call
// targets). The file is outside input: every size and offset is checked when
// it is read, so the interpreter never looks outside the code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

inline constexpr char kDemoScriptTag[] = "DMO";
inline constexpr char kDemoScriptFile[] = "demo.ov11";
// A script larger than this is not a demonstration (the shipped one is a few KB).
inline constexpr std::int32_t kMaxDemoCodeSize = 16 * 1024 * 1024;

struct DemoScript {
  std::vector<std::uint8_t> code;
  std::vector<std::int32_t> labelIds;
  std::vector<std::int32_t> labelOffsets;  // each inside the code
};

// Reads the whole script file: 0, or the open error, the header error
// (kHeaderMismatch), kEndOfData for a file cut short, kBadStringLength for a
// size, count or label offset that does not fit the file.
int ReadDemoScript(const std::string& path, DemoScript* out);
// The same over bytes in memory (the file's own layout from the header on).
int ParseDemoScript(const std::uint8_t* data, std::size_t size, DemoScript* out);

// The code offset of the first label with the id, -1 when none.
int FindDemoLabel(const DemoScript& script, std::int32_t id);

// The condition byte of instructions 12 and 41: bit 7 negates; 1, 78 and 79
// hold always, 80 on Fridays and Saturdays (weekday 0 = Sunday), every
// other value never.
bool EvalDemoCondition(std::uint8_t condition, int weekday);

}  // namespace orvx
