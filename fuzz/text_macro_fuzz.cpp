// A grid text or plot text evaluated as a text macro: the first byte picks
// the delimiters (none, "[]", "||" or "{}"), the result size and the number
// format; the rest is the text. Plain expressions, string expressions with
// nested if/str, delimited formulas and $-macros all run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "expr/ui/text_macro.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  if (size == 0) return 0;
  static const char* const kDelimiters[] = {nullptr, "[]", "|", "{}"};
  static const int kSizes[] = {1100, 16, 1, 550};
  static const char* const kFormats[] = {"3", "6e", "16g", "0f"};
  const std::uint8_t selector = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  TextMacroArgs args;
  SetFormatSpec(&args.format, kFormats[(selector >> 4) & 3]);
  args.text = text.c_str();
  args.delimiters = kDelimiters[selector & 3];
  args.resultSize = kSizes[(selector >> 2) & 3];
  args.exprMode = (selector & 0x40) ? kMacroModeLogicLevels : kMacroModeNormal;
  double value = 0;
  short cursorUse = 0;
  std::vector<std::string> pieces;
  args.resultValue = &value;
  args.cursorUse = &cursorUse;
  args.pieces = &pieces;
  std::string result;
  TextMacroEvaluate(args, &result);
  // The result never grows past its size.
  if (result.size() >= static_cast<std::size_t>(args.resultSize) && args.resultSize > 0) __builtin_trap();
  return 0;
}
