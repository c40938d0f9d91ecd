#include "expr/compiler/expression_list.h"

namespace orvx {

namespace {

constexpr int kErrUnbalancedBracket = 10406;
constexpr int kErrListTooLong = 5503;

// The first '[' ... ']' group holding a comma at its own level, from `from`
// on: its start and end (the ']'); false when there is none. *balanced is
// cleared for a bracket without its partner.
bool FindListGroup(std::string_view text, std::size_t from, std::size_t* start, std::size_t* end,
                   bool* balanced) {
  bool quoted = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ']') {
      *balanced = false;
      return false;
    }
    if (c != '[') continue;
    int depth = 0, paren = 0;
    bool comma = false;
    std::size_t j = i;
    for (; j < text.size(); ++j) {
      const char d = text[j];
      if (d == '"') quoted = !quoted;
      if (quoted) continue;
      if (d == '[') ++depth;
      if (d == '(') ++paren;
      if (d == ')') --paren;
      if (d == ']' && --depth == 0) break;
      if (d == ',' && depth == 1 && paren == 0) comma = true;
    }
    if (j >= text.size()) {
      *balanced = false;
      return false;
    }
    if (comma) {
      *start = i;
      *end = j;
      return true;
    }
    i = j;  // a plain bracketed index stays as written
  }
  return false;
}

// The elements of the list between start and end (brackets excluded).
std::vector<std::string> SplitGroup(std::string_view inner) {
  std::vector<std::string> parts;
  int depth = 0;
  bool quoted = false;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= inner.size(); ++i) {
    const char c = i < inner.size() ? inner[i] : ',';
    if (c == '"') quoted = !quoted;
    if (quoted && i < inner.size()) continue;
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if (c == ',' && depth <= 0) {
      std::string_view part = inner.substr(from, i - from);
      while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
      while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
      parts.emplace_back(part);
      from = i + 1;
    }
  }
  return parts;
}

}  // namespace

int ExpandExpressionList(CThread* /*context*/, std::string_view text, std::vector<std::string>& items,
                         std::string* errorText) {
  items.clear();
  std::vector<std::string> pending{std::string(text)};
  std::vector<std::size_t> scanFrom{0};
  while (!pending.empty()) {
    std::string current = std::move(pending.back());
    const std::size_t from = scanFrom.back();
    pending.pop_back();
    scanFrom.pop_back();
    std::size_t start = 0, end = 0;
    bool balanced = true;
    if (!FindListGroup(current, from, &start, &end, &balanced)) {
      if (!balanced) {
        if (errorText) *errorText = std::string(text);
        items.clear();
        return kErrUnbalancedBracket;
      }
      items.push_back(std::move(current));
      continue;
    }
    const std::vector<std::string> parts =
        SplitGroup(std::string_view(current).substr(start + 1, end - start - 1));
    if (items.size() + pending.size() + parts.size() > static_cast<std::size_t>(kMaxExpressionListItems)) {
      if (errorText) *errorText = std::string(text);
      items.clear();
      return kErrListTooLong;
    }
    // Pushed in reverse so the first element is taken first.
    for (auto p = parts.rbegin(); p != parts.rend(); ++p) {
      std::string next = current.substr(0, start) + *p;
      const std::size_t resume = next.size();
      next += current.substr(end + 1);
      pending.push_back(std::move(next));
      scanFrom.push_back(resume);
    }
  }
  return 0;
}

}  // namespace orvx
