/*
 * Takes switches and arguments out of a command line held either as one string or as a list of
 * arguments. In the string form LocateSwitch finds a switch outside quotes at the start of a
 * token, then FindSwitch or GetSwitchValue cuts or blanks it and trims what is left.
 * GetAnalysisSwitch runs FindSwitch over a table, while TakeFirstArgument makes its own scan for
 * the first token that is no switch. The caller's text or list is the only state: what is taken is
 * gone, so a later call sees just the remainder.
 */
#include "core/folders/command_switches.h"

#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {
namespace {

bool IsWhite(char c) { return HasClass(c, CC_BLANK); }

void TrimWhite(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && IsWhite(text[end - 1])) --end;
  std::size_t start = 0;
  while (start < end && IsWhite(text[start])) ++start;
  text = text.substr(start, end - start);
}

// Where switch_text stands in text as a switch (see FindSwitch), or npos.
std::size_t LocateSwitch(const std::string& text, std::string_view switch_text) {
  // An empty switch would match at the first token, so it counts as not found.
  if (switch_text.empty()) return std::string::npos;
  bool quoted = false;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '"') {
      quoted = !quoted;
      continue;
    }
    // Only at the start of a token: a '/' inside a path starts no switch.
    if (quoted || (pos > 0 && !IsWhite(text[pos - 1]) && text[pos - 1] != '"')) continue;
    if (!str_starts_nocase(std::string_view(text).substr(pos), switch_text)) continue;
    const std::size_t end = pos + switch_text.size();
    if (end < text.size()) {
      const char next = text[end];
      // The name must end here: "/D" is not found in "/DYNAMIC_DC", where 'Y' follows, but
      // "/DEBUG" is found in "/DEBUG/T".
      if (!IsWhite(next) && next != '"' && next != '/' && next != '=') continue;
    }
    return pos;
  }
  return std::string::npos;
}

}  // namespace

int FindSwitch(std::string& text, std::string_view switch_text, std::string* value) {
  if (value) value->clear();
  const std::size_t pos = LocateSwitch(text, switch_text);
  if (pos == std::string::npos) {
    TrimWhite(text);
    return -1;
  }
  std::size_t end = pos + switch_text.size();
  if (value) {
    std::size_t v = end;
    while (v < text.size() && IsWhite(text[v])) ++v;
    // In run /DEBUG "a b" the switch is at 4 and the quotes at 11 and 15; the value is a b, and
    // end becomes 16 so that one erase removes both.
    if (v < text.size() && text[v] == '"') {
      const std::size_t close = text.find('"', v + 1);
      // Without its closing quote the text is no value and stays.
      if (close != std::string::npos) {
        *value = text.substr(v + 1, close - v - 1);
        end = close + 1;
      }
    }
  }
  text.erase(pos, end - pos);
  TrimWhite(text);
  // The position was taken before the trim: "  /T x" gives 2 and leaves "x", so it need not fit
  // the new text.
  return static_cast<int>(pos);
}

int FindLetterSwitch(std::string& text, char letter) {
  const char sw[2] = {'/', letter};
  return FindSwitch(text, std::string_view(sw, 2));
}

std::string GetSwitchValue(std::string& text, std::string_view switch_text, std::string_view default_value) {
  const std::size_t pos = LocateSwitch(text, switch_text);
  if (pos == std::string::npos) {
    TrimWhite(text);
    return std::string(default_value);
  }
  // With "/POINTS=400 a.cir" the erase leaves "=400 a.cir", then '=' and 400 turn to blanks and
  // the trim leaves "a.cir". A switch with nothing after it gives an empty result, not
  // default_value.
  text.erase(pos, switch_text.size());
  std::size_t p = pos;
  while (p < text.size() && IsWhite(text[p])) text[p++] = ' ';
  if (p < text.size() && text[p] == '=') text[p++] = ' ';
  while (p < text.size() && IsWhite(text[p])) text[p++] = ' ';
  std::string result;
  while (p < text.size() && !IsWhite(text[p])) {
    result += text[p];
    text[p++] = ' ';
  }
  TrimWhite(text);
  return result;
}

std::string TakeFirstArgument(std::string& text) {
  std::string argument;
  std::size_t first = std::string::npos, last = 0;
  bool quoted = false, inSwitch = false;
  int depth = 0;
  // Widens the span to cut and copies the character unless it is a grouping quote. The scan stops
  // at the first ungrouped white space, so first to last holds nothing but the argument.
  auto take = [&](std::size_t i, bool copy) {
    if (first == std::string::npos) first = i;
    last = i;
    if (copy) argument += text[i];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Tested before quotes and switches, so quotes, blanks and '/' inside "<...>" are plain
    // characters.
    if (depth > 0) {
      if (c == '<') ++depth;
      if (c == '>') --depth;
      take(i, true);
      continue;
    }
    if (inSwitch) {
      if (IsWhite(c)) inSwitch = false;
      continue;
    }
    if (quoted) {
      if (c == '"')
        quoted = false, take(i, false);
      else
        take(i, true);
      continue;
    }
    if (c == '"') {
      quoted = true;
      take(i, false);
      continue;
    }
    if (IsWhite(c)) {
      if (first != std::string::npos) break;
      continue;
    }
    if (c == '/' && first == std::string::npos) {
      // A token that holds another '/' is a path, not a switch.
      std::size_t end = i + 1;
      while (end < text.size() && !IsWhite(text[end]) && text[end] != '/') ++end;
      if (end >= text.size() || text[end] != '/') {
        inSwitch = true;
        continue;
      }
    }
    if (c == '<') depth = 1;
    take(i, true);
  }
  // For /T "my file.cir" x the span is 3 to 15, quotes included; the argument is my file.cir and
  // the switch stays in text.
  if (first != std::string::npos) text.erase(first, last - first + 1);
  TrimWhite(text);
  return argument;
}

int GetAnalysisSwitch(std::string& text) {
  struct AnalysisSwitch {
    std::string_view name;
    int number;
  };
  // Removal order; every one present goes.
  static constexpr AnalysisSwitch kSwitches[] = {{"/T", 0},          {"/A", 1},          {"/D", 2},
                                                 {"/DYNAMIC_DC", 7}, {"/DYNAMIC_AC", 6}, {"/HD", 3},
                                                 {"/ID", 4},         {"/STABILITY", 5}};
  // Priority of the numbers, highest first.
  static constexpr int kPriority[] = {5, 4, 3, 6, 7, 2, 1, 0};
  // Indexed by analysis number, so it must be larger than the highest number in kSwitches.
  bool present[8] = {};
  for (const AnalysisSwitch& s : kSwitches)
    if (FindSwitch(text, s.name) >= 0) present[s.number] = true;
  // "/D /STABILITY x.cir" has marked 2 and 5; 5 comes first here and is returned, with "x.cir"
  // left in text.
  for (int number : kPriority)
    if (present[number]) return number;
  return kAnalysisSwitchNone;
}

void BlankWhitespace(std::string& text) {
  for (char& c : text)
    if (IsWhite(c)) c = ' ';
}

int SkipQuotedText(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != '"') return 1;
  const std::size_t close = text.find('"', pos + 1);
  if (close == std::string_view::npos) {
    pos = text.size();
    return 0;
  }
  pos = close + 1;
  return 1;
}

std::string CopyIdentifier(std::string_view text, std::size_t& pos, std::size_t max_length) {
  std::string out;
  // When max_length stops the copy, pos stands on the next letter of the same word.
  while (pos < text.size() && out.size() < max_length &&
         (HasClass(text[pos], CC_LOWER | CC_UPPER) || text[pos] == '_'))
    out += text[pos++];
  return out;
}

CommandArgs MakeCommandArgs(int argc, const char* const* argv) {
  CommandArgs args;
  // Entry i holds argv[i + 1]; a null pointer becomes an empty string so the indexes stay in step.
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
    // arg views the entry erased here, so value has to be filled first. Unlike the text form, this
    // one leaves value as it was when nothing matches.
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace orvx
