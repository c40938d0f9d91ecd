// The tips of the day: the binary tip file of the program folder and the
// dialog's settings (whether it opens at start-up, the tip shown next).
//
// File layout (little-endian): the count N (int32); N directory entries of
// 8 bytes, the offset of the tip from the start of the file (int32) and an
// int32 the reader skips; at each offset the text length L (int32) and L
// bytes of text, lines separated by CR LF. The first line is the heading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/commands/command_ids.h"

namespace orvx {

inline constexpr const char* kTipFileName = "tip.ov11";

struct TipSettings {
  bool show = true;        // the dialog opens at start-up
  std::int32_t index = 0;  // the tip shown next
};
TipSettings& TipOfTheDaySettings();
// Registers the settings file's "Tip" section (Show yes/no, Index).
void RegisterTipSettings();

// The tip of number *index of the file: *index wraps into the file's range
// (a negative index is the last tip) and is stored so. A file that cannot
// be read, or whose counts, offsets or lengths do not fit in it, gives the
// error text with the path; a file without tips gives no text.
std::optional<std::string> ReadTipText(const std::string& path, std::int32_t* index);
// The same for the program folder's tip file and the settings' index.
std::optional<std::string> GetTipText();
// The heading of a tip: its text up to the first carriage return.
std::size_t TipHeadingLength(const std::string& tip);

}  // namespace orvx
