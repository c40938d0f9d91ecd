#include "shell/main_window/tip_file.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"
#include "core/folders/folders.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

// A tip file larger than this is not one (the shipped file is a few KB).
constexpr std::uintmax_t kTipFileLimit = 16u << 20;

std::int32_t Int32At(const std::vector<char>& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}

std::string FileErrorText(int code, const std::string& path) {
  std::string text;
  ErrorCodeText(text, code, path, true);
  // The category marks are never shown.
  if (text.size() >= 2 && (text[0] == '#' || text[0] == '%') && (text[1] == 'E' || text[1] == 'W'))
    text.erase(0, 2);
  return text;
}

std::string DamagedText(const std::string& path) {
  return "The tip file '" + path + "' is damaged: its counts or offsets do not fit in the file.";
}

int TipSection(SettingsFileContext& file) {
  TipSettings& tips = TipOfTheDaySettings();
  if (file.mode == 1) {
    file.WriteYesNo("Show", tips.show);
    return file.WriteInt("Index", tips.index);
  }
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    if (strcasecmp(key, "Show") == 0)
      tips.show = strcasecmp(value, "Yes") == 0;
    else if (strcasecmp(key, "Index") == 0)
      tips.index = static_cast<std::int32_t>(std::strtol(value, nullptr, 10));
  }
  return file.status;
}

}  // namespace

TipSettings& TipOfTheDaySettings() {
  static TipSettings settings;
  return settings;
}

void RegisterTipSettings() {
  RegisterSettingsSection("Tip", TipSection, [] { TipOfTheDaySettings() = TipSettings{}; });
}

std::optional<std::string> ReadTipText(const std::string& path, std::int32_t* index) {
  CBinFile file;
  if (const int code = file.OpenRead(path.c_str())) return FileErrorText(code, path);
  file.Close();
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kTipFileLimit) return DamagedText(path);
  std::vector<char> bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    return FileErrorText(kErrAccessDenied, path);
  if (bytes.size() < 4) return DamagedText(path);
  const std::int32_t count = Int32At(bytes, 0);
  if (count <= 0) return std::nullopt;
  // Every directory entry must lie inside the file.
  if (static_cast<std::uintmax_t>(count) > (bytes.size() - 4) / 8) return DamagedText(path);
  std::int32_t at = *index;
  if (at < 0) at = count - 1;
  at %= count;
  *index = at;
  const std::int32_t offset = Int32At(bytes, 4 + 8 * static_cast<std::size_t>(at));
  if (offset < 0 || static_cast<std::uintmax_t>(offset) + 4 > bytes.size()) return DamagedText(path);
  const std::int32_t length = Int32At(bytes, static_cast<std::size_t>(offset));
  if (length < 0 ||
      static_cast<std::uintmax_t>(offset) + 4 + static_cast<std::uintmax_t>(length) > bytes.size())
    return DamagedText(path);
  return std::string(bytes.data() + offset + 4, static_cast<std::size_t>(length));
}

std::optional<std::string> GetTipText() {
  return ReadTipText(ProgramFolderPath(kTipFileName), &TipOfTheDaySettings().index);
}

std::size_t TipHeadingLength(const std::string& tip) {
  const std::size_t cr = tip.find('\r');
  return cr == std::string::npos ? tip.size() : cr;
}

}  // namespace orvx
