// Any bytes as the message-help file (an index of offsets and numbers, then
// counted texts) and as an extended dialog template (the caption and the
// texts of controls by id).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  fuzz::WriteRootFile("help.ov11", data, size);
  const std::string path = RootFolderPath("help.ov11");
  // The numbers the file names in its first and last index entries, and one
  // it is unlikely to name.
  std::int32_t numbers[3] = {0, 0, 12345};
  if (size >= 12) std::memcpy(&numbers[0], data + 8, 4);
  if (size >= 4) std::memcpy(&numbers[1], data + size - 4, 4);
  for (const std::int32_t number : numbers) {
    int exists = 0;
    ReadMessageHelp(path, number, &exists);
    ReadMessageHelp(path, number);
  }

  std::string text;
  std::uint16_t lastWord = 0;
  if (size >= 2) std::memcpy(&lastWord, data + size - 2, 2);
  for (const int item : {0, 1, 2, static_cast<int>(lastWord)}) DialogTemplateItemText(data, size, item, text);
  const std::size_t units = size / sizeof(char16_t);
  std::u16string wide(units, u'\0');
  if (units) std::memcpy(wide.data(), data, units * sizeof(char16_t));
  Utf16ToProgramText(wide.data(), wide.size());
  return 0;
}
