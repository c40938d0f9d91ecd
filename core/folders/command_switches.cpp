#include "core/folders/command_switches.h"

#include "core/str/str.h"

namespace orvx {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int FindSwitch(std::string& text, std::string_view switch_text, std::string* value) {
  if (switch_text.empty()) return -1;
  bool quoted = false;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted || (pos > 0 && !IsBlank(text[pos - 1]))) continue;
    if (!str_starts_nocase(std::string_view(text).substr(pos), switch_text)) continue;
    std::size_t end = pos + switch_text.size();
    if (end < text.size()) {
      char next = text[end];
      if (!IsBlank(next) && next != '"' && next != '/' && next != '=') continue;
    }
    if (value) {
      value->clear();
      std::size_t v = end;
      while (v < text.size() && IsBlank(text[v])) ++v;
      if (v < text.size() && text[v] == '=') ++v;
      while (v < text.size() && IsBlank(text[v])) ++v;
      if (v < text.size() && text[v] == '"') {
        std::size_t close = text.find('"', v + 1);
        if (close == std::string::npos) close = text.size();
        *value = text.substr(v + 1, close - v - 1);
        end = close < text.size() ? close + 1 : close;
      }
    }
    text.erase(pos, end - pos);
    return static_cast<int>(pos);
  }
  return -1;
}

CommandArgs MakeCommandArgs(int argc, const char* const* argv) {
  CommandArgs args;
  for (int i = 1; i < argc && argv; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return args;
}

int FindSwitch(CommandArgs& args, std::string_view switch_text, std::string* value) {
  if (switch_text.empty()) return -1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!str_starts_nocase(arg, switch_text)) continue;
    if (arg.size() != switch_text.size() && arg[switch_text.size()] != '=') continue;
    if (value)
      *value =
          arg.size() == switch_text.size() ? std::string() : std::string(arg.substr(switch_text.size() + 1));
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace orvx
