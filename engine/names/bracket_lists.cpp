#include "engine/names/bracket_lists.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "circuit/attributes.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

constexpr std::size_t kMaxNameLength = 99;

bool IsBlank(char c) { return HasClass(c, CC_BLANK); }
bool IsDigit(char c) { return HasClass(c, CC_DIGIT); }

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

// The "]" that closes the "[" at open, nesting counted; npos when none.
std::size_t MatchingBracket(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// The next "," outside brackets from i on, else the end of the text.
std::size_t NextTopLevelComma(std::string_view text, std::size_t i) {
  int depth = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']') --depth;
    if (text[i] == ',' && depth <= 0) break;
  }
  return i;
}

// The instances whose inside the program hides (a password-protected macro,
// or one inside it) give the lists neither nodes nor parts.
bool IsUnlistedInstance(const CThread& context, int instance) {
  return instance >= 2 && instance < context.instanceCount && context.instances &&
         context.IsMacroChainFlagged(instance);
}

// A list being made: each text once by its upper-case form, as the result
// list compares, with a hashed lookup because the expansion asks about every
// item it makes, duplicates included, and the result list's own lookup is
// linear. It starts with the keys of the list it will be added to, so it
// stays within that list's bound.
class Sink {
 public:
  Sink() = default;
  explicit Sink(const CachedStringList& into) : count_(into.items.size()) {
    for (const std::string& item : into.items) keys_.insert(Key(item));
  }
  int Add(const std::string& text) {
    if (text.empty()) return 0;
    std::string key = Key(text);
    if (keys_.count(key)) return 0;
    if (count_ >= static_cast<std::size_t>(kMaxBracketListItems)) return kErrOutOfMemory;
    keys_.insert(std::move(key));
    items_.push_back(text);
    ++count_;
    return 0;
  }
  const std::vector<std::string>& Items() const { return items_; }
  // The items made go into the result list, in order.
  void AddTo(CachedStringList& out) const {
    for (const std::string& item : items_) StrListAddUnique(out, item.c_str());
  }

 private:
  static std::string Key(std::string_view text) {
    std::string key(text);
    for (char& c : key) c = ToUpperChar(c);
    return key;
  }
  std::vector<std::string> items_;
  std::unordered_set<std::string> keys_;
  std::size_t count_ = 0;
};

class Expander {
 public:
  Expander(const CThread* context, bool expressionForm) : context_(context), expression_(expressionForm) {}

  // Expression form: the first bracket group, then the groups after it in
  // each text that an item of the first makes.
  int Text(std::string_view text, Sink& out, int depth) {
    if (depth > kMaxBracketNesting) return kErrOutOfMemory;
    const std::size_t open = text.find('[');
    if (open == std::string_view::npos) return 0;
    const std::size_t close = MatchingBracket(text, open);
    if (close == std::string_view::npos) return kErrListUnclosedBracket;
    const std::string_view prefix = text.substr(0, open);
    const std::string_view suffix = text.substr(close + 1);
    Sink inner;
    if (const int rc = List(text.substr(open + 1, close - open - 1), inner, depth + 1)) return rc;
    for (const std::string& item : inner.Items()) {
      std::string whole;
      whole.reserve(prefix.size() + item.size() + suffix.size());
      whole.append(prefix).append(item).append(suffix);
      if (const int rc = Made(whole.size())) return rc;
      Sink expanded;
      if (const int rc = Text(whole, expanded, depth + 1)) return rc;
      if (expanded.Items().empty()) {
        if (const int rc = out.Add(whole)) return rc;
        continue;
      }
      for (const std::string& e : expanded.Items())
        if (const int rc = out.Add(e)) return rc;
    }
    return 0;
  }

  int List(std::string_view text, Sink& out, int depth) {
    if (depth > kMaxBracketNesting) return kErrOutOfMemory;
    std::size_t pos = SkipBlanks(text, 0);
    if (pos == text.size()) return 0;
    for (;;) {
      const std::size_t nameEnd = ReadName(text, pos);
      const std::string_view name = text.substr(pos, nameEnd - pos);
      const std::size_t next = SkipBlanks(text, nameEnd);
      std::size_t after = nameEnd;
      if (next < text.size() && text[next] == '[') {
        if (const int rc = Groups(text, name, next, &after, out, depth)) return rc;
      } else if (!name.empty() && std::all_of(name.begin(), name.end(), IsDigit) && next < text.size() &&
                 text[next] == ':') {
        std::uint64_t first = 0, last = 0;
        std::size_t at = pos;
        if (ParseNumberRange(text, &at, &first, &last) == 0) {
          after = at;
          for (std::uint64_t n = first;; ++n) {
            const std::string item = std::to_string(n);
            if (const int rc = Made(item.size())) return rc;
            if (const int rc = Item(item, out)) return rc;
            if (n == last) break;
          }
        } else if (const int rc = Item(std::string(name), out)) {
          return rc;
        }
      } else if (const int rc = Item(std::string(name), out)) {
        return rc;
      }
      pos = SkipBlanks(text, after);
      if (pos == text.size()) return 0;
      if (text[pos] != ',') return kErrListBadSeparator;
      pos = SkipBlanks(text, pos + 1);
      if (pos == text.size()) return kErrListEndsWithComma;
    }
  }

  int Wildcard(std::string_view text, Sink& out) {
    if (!context_) return 0;
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos) return 0;
    const std::string_view prefix = text.substr(0, at);
    const bool nodes = at + 1 < text.size() && text[at + 1] == '@';
    const CThread& c = *context_;
    // Each wildcard walks a table of the circuit: many wildcards over a large
    // circuit are work as items are.
    const std::size_t walked = nodes ? c.nodeNames.entries.size() : static_cast<std::size_t>(c.items.count);
    if (const int rc = Walked(walked)) return rc;
    if (nodes && prefix.empty()) {
      for (const int nodeClass : {kNodeClassAnalog, kNodeClassDigital}) {
        const int count = std::max(nodeClass == kNodeClassAnalog ? c.nodeCount : c.digitalNodeCount, 0);
        const std::vector<const NodeNameEntry*> entries = c.NodeEntriesByNumber(count + 1, 1, nodeClass);
        for (int n = 1; n <= count; ++n) {
          const NodeNameEntry* e = entries[static_cast<std::size_t>(n)];
          if (!e || IsUnlistedInstance(c, e->instance)) continue;
          if (const int rc = out.Add(c.StripNodeNamePrefix(e->name.c_str(), 1, true))) return rc;
        }
      }
      return 0;
    }
    if (nodes) {
      for (const NodeNameEntry& e : c.nodeNames.entries)
        if (str_starts_nocase(e.name, prefix))
          if (const int rc = out.Add(e.name)) return rc;
      return 0;
    }
    for (CNode* n = c.items.head; n; n = n->next) {
      const auto* item = static_cast<const DrawingItem*>(n);
      if (item->kind != kItemComponent || !c.IsComponentEnabled(item, -1) ||
          IsUnlistedInstance(c, item->place.macroInstance))
        continue;
      const char* part = GetAttributeText(item, kAttrIdPart);
      if (part && *part && str_starts_nocase(part, prefix))
        if (const int rc = out.Add(part)) return rc;
    }
    return 0;
  }

 private:
  // A name from pos on: its end.
  std::size_t ReadName(std::string_view text, std::size_t pos) const {
    std::size_t i = pos;
    while (i < text.size() && i - pos < kMaxNameLength) {
      const char c = text[i];
      const bool taken = HasClass(c, CC_ALNUM) ||
                         (expression_ && (c == '_' || c == '$' ||
                                          (c == '.' && !(i + 1 < text.size() && text[i + 1] == '.'))));
      if (!taken) break;
      ++i;
    }
    for (int k = 0; expression_ && k < 2 && i < text.size() && text[i] == '@'; ++k) ++i;
    return i;
  }

  // The bracket group at open after name, its suffix name and the further
  // groups up to the next "," or the end; *after is where the item ends.
  int Groups(std::string_view text, std::string_view name, std::size_t open, std::size_t* after, Sink& out,
             int depth) {
    const std::size_t close = MatchingBracket(text, open);
    if (close == std::string_view::npos) return kErrListUnclosedBracket;
    Sink inner;
    if (const int rc = List(text.substr(open + 1, close - open - 1), inner, depth + 1)) return rc;
    const std::size_t suffixStart = SkipBlanks(text, close + 1);
    const std::size_t suffixEnd = ReadName(text, suffixStart);
    const std::string_view suffix = text.substr(suffixStart, suffixEnd - suffixStart);
    *after = suffixEnd;
    Sink further;
    const std::size_t again = SkipBlanks(text, suffixEnd);
    const bool hasFurther = again < text.size() && text[again] == '[';
    if (hasFurther) {
      const std::size_t end = NextTopLevelComma(text, again);
      if (const int rc = List(text.substr(again, end - again), further, depth + 1)) return rc;
      *after = end;
    }
    static const std::vector<std::string> kNoFurther{std::string()};
    for (const std::string& f : hasFurther ? further.Items() : kNoFurther)
      for (const std::string& i : inner.Items()) {
        std::string item;
        item.reserve(name.size() + i.size() + suffix.size() + f.size());
        item.append(name).append(i).append(suffix).append(f);
        if (const int rc = Made(item.size())) return rc;
        if (const int rc = Item(item, out)) return rc;
      }
    return 0;
  }

  int Item(const std::string& item, Sink& out) {
    if (expression_ && !item.empty() && item.back() == '@') return Wildcard(item, out);
    return out.Add(item);
  }

  // Counts an item made and its bytes against the expansion's bounds.
  int Made(std::size_t bytes) {
    ++itemsMade_;
    bytesMade_ += static_cast<std::int64_t>(bytes);
    return itemsMade_ > kMaxBracketItemsMade || bytesMade_ > kMaxBracketBytesMade ? kErrOutOfMemory : 0;
  }

  int Walked(std::size_t entries) {
    entriesWalked_ += static_cast<std::int64_t>(entries);
    return entriesWalked_ > kMaxBracketEntriesWalked ? kErrOutOfMemory : 0;
  }

  const CThread* context_;
  bool expression_;
  std::int64_t itemsMade_ = 0;
  std::int64_t bytesMade_ = 0;
  std::int64_t entriesWalked_ = 0;
};

// Digits from *i on as an unsigned number, the largest value when it does
// not fit; false when there are none.
bool ReadUnsigned(std::string_view text, std::size_t* i, std::uint64_t* value) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  const std::size_t start = *i;
  std::uint64_t v = 0;
  for (; *i < text.size() && IsDigit(text[*i]); ++*i) {
    const auto digit = static_cast<std::uint64_t>(text[*i] - '0');
    v = v > (kMax - digit) / 10 ? kMax : v * 10 + digit;
  }
  *value = v;
  return *i > start;
}

}  // namespace

int ParseNumberRange(std::string_view text, std::size_t* position, std::uint64_t* first,
                     std::uint64_t* last) {
  std::size_t i = *position;
  std::uint64_t a = 0, b = 0;
  if (!ReadUnsigned(text, &i, &a)) return 1;
  i = SkipBlanks(text, i);
  if (i >= text.size() || text[i] != ':') return 1;
  i = SkipBlanks(text, i + 1);
  if (!ReadUnsigned(text, &i, &b)) return 1;
  *first = std::min(a, b);
  *last = std::max(a, b);
  *position = i;
  return 0;
}

int ExpandBracketText(const CThread* context, std::string_view text, CachedStringList& out,
                      bool expressionForm) {
  Expander expander(context, expressionForm);
  Sink sink(out);
  const int rc = expressionForm ? expander.Text(text, sink, 0) : expander.List(text, sink, 0);
  sink.AddTo(out);
  return rc;
}

int ExpandNameList(const CThread* context, std::string_view text, CachedStringList& out,
                   bool expressionForm) {
  Expander expander(context, expressionForm);
  Sink sink(out);
  const int rc = expander.List(text, sink, 0);
  sink.AddTo(out);
  return rc;
}

int ExpandNameWildcard(const CThread* context, CachedStringList& out, std::string_view text) {
  Expander expander(context, true);
  Sink sink(out);
  const int rc = expander.Wildcard(text, sink);
  sink.AddTo(out);
  return rc;
}

}  // namespace orvx
