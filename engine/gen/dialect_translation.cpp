/*
 * Translates probe functions, function names and node names between the program's own notation and
 * other SPICE dialects. On reading, ConvertProbeFunctions splits a text and has
 * ProbeSuffixToFunction unfold it token by token. On writing, TranslateLineForDialect works in
 * place on context.tokenLine, which must already hold the split line: it treats node names first,
 * then function names, then folds probe functions back into suffixes, and joins the tokens last.
 * The node-naming callback is shared by all contexts and sits behind a mutex.
 */
#include "engine/gen/dialect_translation.h"

#include <mutex>
#include <new>
#include <vector>

#include "circuit/node_names.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/str/str.h"
#include "core/text/token_line.h"
#include "engine/context/thread.h"
#include "engine/spice/line_services.h"
#include "expr/symbol_index.h"

namespace orvx {
namespace {

struct Pair {
  const char* a;
  const char* b;
};

// Probe suffixes and their functions, in this order.
constexpr Pair kProbeSuffixes[] = {{"R", "RE"}, {"I", "IM"}, {"M", "MAG"}, {"P", "PH"}, {"G", "GD"}, {"DB", "DB"}};

constexpr Pair kSpice3Names[] = {{"ATN", "ATAN"}, {"LOG10", "LOG"}, {"PI", kPiText}, {"T", "TIME"},
                                 {"POW", "PWR"},  {"VAP", "VA"},    {"VAM", "VA"},   {"VBP", "VB"},
                                 {"VBM", "VB"},   {"IM", "IMG"}};
// LN and LOG form a chain here: LN becomes LOG, and a second pass over the same token would turn
// that into LOG10.
constexpr Pair kOtherNames[] = {{"ATN", "ATAN"}, {"LOG", "LOG10"}, {"LN", "LOG"}, {"PI", kPiText},
                                {"T", "TIME"},   {"POW", "PWR"},   {"VAP", "VA"}, {"VAM", "VA"},
                                {"VBP", "VB"},   {"VBM", "VB"},    {"IM", "IMG"}};

// Parenthesis levels followed while a line is translated.
constexpr int kMaxLevels = 50;

std::mutex g_namerLock;
NodeExportNamer g_namer;

bool IsIdentChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigitChar(c)) return false;
  return true;
}
// An empty token counts as punctuation, so the argument parsers below reject a missing node name.
bool IsPunctuation(std::string_view t) {
  return t.empty() || t == "(" || t == ")" || t == "," || t == "[" || t == "]";
}

// A node argument at j: "name" or "[" "name" "]"; j moves past it.
bool NodeArgument(const TokenLine& tokens, int& j) {
  // j moves only on success: by 3 for "[" "OUT" "]", by 1 for a bare name.
  const std::string_view t = tokens.Token(j);
  if (t == "[") {
    if (IsPunctuation(tokens.Token(j + 1)) || std::string_view(tokens.Token(j + 2)) != "]") return false;
    j += 3;
    return true;
  }
  if (IsPunctuation(t)) return false;
  ++j;
  return true;
}

// The node arguments "(" a [, b] ")" starting at the "(" at j; j ends on ")".
bool NodeArguments(const TokenLine& tokens, int& j) {
  // On a false return j may already have moved, so callers pass a scratch index.
  if (std::string_view(tokens.Token(j)) != "(") return false;
  ++j;
  if (!NodeArgument(tokens, j)) return false;
  if (std::string_view(tokens.Token(j)) == ",") {
    ++j;
    if (!NodeArgument(tokens, j)) return false;
  }
  return std::string_view(tokens.Token(j)) == ")";
}

std::string ExportNameOf(CThread& context, int number) {
  // The callback is copied under the lock and called after its release. A namer that itself calls
  // SetNodeExportNamer would otherwise deadlock on the non-recursive mutex.
  NodeExportNamer namer;
  {
    std::lock_guard<std::mutex> guard(g_namerLock);
    namer = g_namer;
  }
  if (namer) return namer(context, number);
  for (const NodeNameEntry& e : context.nodeNames.entries)
    if (e.number == number) return e.name;
  return std::to_string(number);
}

}  // namespace

// Hands back the previous callback so that a caller can restore it; an empty one brings back the
// default naming of ExportNameOf.
NodeExportNamer SetNodeExportNamer(NodeExportNamer namer) {
  std::lock_guard<std::mutex> guard(g_namerLock);
  NodeExportNamer old = std::move(g_namer);
  g_namer = std::move(namer);
  return old;
}

int ProbeSuffixToFunction(TokenLine& tokens, int index) {
  const std::string token = tokens.Token(index);
  if (token.size() < 2) return 0;
  const char first = static_cast<char>(token[0] & ~0x20);
  if (first != 'I' && first != 'V') return 0;
  // These two would otherwise be cut at their final G and wrapped in GD.
  if (str_equal_nocase(token, "IG") || str_equal_nocase(token, "IMG")) return 0;
  int close = index + 1;
  if (!NodeArguments(tokens, close)) return 0;
  const bool db = token.size() >= 3 && str_equal_nocase(std::string_view(token).substr(token.size() - 2), "DB");
  const std::string suffix = db ? token.substr(token.size() - 2) : token.substr(token.size() - 1);
  const char* function = nullptr;
  for (const Pair& p : kProbeSuffixes)
    if (str_equal_nocase(suffix, p.a)) function = p.b;
  if (!function) return 0;
  // The edits run from back to front so that close stays valid. For VM ( 1 ) with index 0, close
  // is 3: the token becomes V, ")" goes in at 4, then "(" and MAG at 0, giving MAG ( V ( 1 ) ).
  // SetToken signals failure with false, InsertToken with a nonzero value.
  if (!tokens.SetToken(index, token.substr(0, token.size() - suffix.size()).c_str())) return kErrOutOfMemory;
  if (tokens.InsertToken(close + 1, ")")) return kErrOutOfMemory;
  if (tokens.InsertToken(index, "(")) return kErrOutOfMemory;
  if (tokens.InsertToken(index, function)) return kErrOutOfMemory;
  return 0;
}

int ConvertProbeFunctions(CThread& context, std::string& text, bool* converted) {
  if (converted) *converted = false;
  if (CurrentDialect(context) == kOrvxSpice) return 0;
  TokenLine tokens;
  if (const int r = tokens.Split(text.c_str(), kTokenAnyNameChar)) return r;
  for (int i = 0; i < tokens.Count(); ++i) {
    // ProbeSuffixToFunction returns 0 whether or not it rewrote anything; the grown token count is
    // what shows a rewrite.
    const int before = tokens.Count();
    if (const int r = ProbeSuffixToFunction(tokens, i)) return r;
    if (converted && tokens.Count() != before) *converted = true;
  }
  std::string out;
  try {
    for (int i = 0; i < tokens.Count(); ++i) {
      const std::string_view t = tokens.Token(i);
      if (t == "[" || t == "]") continue;
      out += t;
      out += ' ';
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  // The caller's text is replaced only here, so a failed split, rewrite or join leaves it as it
  // was.
  text = std::move(out);
  return 0;
}

std::string_view TargetFunctionName(std::string_view name, int target) {
  if (target == kSpice3) {
    for (const Pair& p : kSpice3Names)
      if (str_equal_nocase(name, p.a)) return p.b;
  } else {
    for (const Pair& p : kOtherNames)
      if (str_equal_nocase(name, p.a)) return p.b;
  }
  return {};
}

bool ExportNodeName(CThread& context, std::string& out, std::string_view token, int scope, bool /*dFunction*/,
                    const DialectExport& options) {
  // out holds the unchanged token unless a branch below replaces it, also when the result is
  // false.
  out.assign(token);
  if (token.size() >= 6) {
    // Interface nodes such as OUT$ATOD keep their names for all targets, even SPICE2G, where other
    // nodes become numbers.
    const std::string_view tail = token.substr(token.size() - 5);
    if (str_equal_nocase(tail, "$ATOD") || str_equal_nocase(tail, "$DTOA")) return true;
  }
  for (const NodeNameEntry& e : context.nodeNames.entries) {
    if (e.number < 0 || e.instance != scope || !str_equal_nocase(e.name, token)) continue;
    out = options.target == kSpice2G ? std::to_string(e.number) : ExportNameOf(context, e.number);
    return true;
  }
  // Outside an export the spelling stays and the result only tells whether the node is known.
  if (!options.exportMode) return context.nameTries.FindNode(token) >= 0;
  if (options.target != kSpice2G && AllDigits(out)) {
    // At most nine digits reach std::stoi, so the value fits a 32-bit int and the call cannot
    // throw for range.
    out = ExportNameOf(context, std::stoi(out.substr(0, 9)));
    return true;
  }
  return false;
}

std::optional<std::string> TranslateLineForDialect(CThread& context, int scope, DialectExport& options) {
  // This is a reference: the context's own tokens are overwritten, and after a failure they may be
  // left partly translated.
  TokenLine& tokens = context.tokenLine;
  const int target = options.target;
  try {
    const std::string_view head = tokens.Token(0);
    const bool icLine = str_equal_nocase(head, ".ic") || str_equal_nocase(head, ".nodeset");

    // Node names inside the arguments of node functions.
    struct Level {
      // True when the parenthesis was opened by a node-list function, so the tokens directly
      // inside it are node names.
      bool nodes;
      bool d;
    };
    std::vector<Level> levels;
    for (int i = 0; i < tokens.Count(); ++i) {
      const std::string t = tokens.Token(i);
      if (t == "(") {
        const std::string before = i > 0 ? str_upper_copy(tokens.Token(i - 1)) : std::string();
        if (static_cast<int>(levels.size()) < kMaxLevels)
          levels.push_back({!before.empty() && IsNodeListFunction(before), before == "D"});
        continue;
      }
      if (t == ")") {
        if (!levels.empty()) levels.pop_back();
        continue;
      }
      // Only the innermost parenthesis counts: a nested call to another function suspends node
      // translation until its ")" pops the level.
      if (levels.empty() || !levels.back().nodes || t == ",") continue;
      std::string out;
      if (!ExportNodeName(context, out, t, scope, levels.back().d, options)) continue;
      // With the flag set, V(OUT) becomes V([OUT]). Names starting with a digit and the arguments
      // of D stay bare.
      if (target == kPSpice && !levels.back().d && (options.flags & kTranslateBracketNodes) && !out.empty() &&
          !IsDigitChar(out[0]))
        out = "[" + out + "]";
      if (!tokens.SetToken(i, out.c_str())) return std::nullopt;
    }

    if (target != kOrvxSpice) {
      // Function names, once per token.
      for (int i = 0; i < tokens.Count(); ++i) {
        const std::string_view t = tokens.Token(i);
        std::string_view to = TargetFunctionName(t, target);
        // Overrides the PWR of the name tables for these two targets when exporting; powerWritten
        // passes that on to the caller.
        if (options.exportMode && (target == kPSpice || target == kSpice3) && str_equal_nocase(t, "POW")) {
          to = "POWER";
          options.powerWritten = true;
        }
        if (!to.empty() && !tokens.SetToken(i, std::string(to).c_str())) return std::nullopt;
      }
      // Probe functions back to suffix form: MAG(V(1)) becomes VM(1).
      for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i + 2 < tokens.Count() && !changed; ++i) {
          const std::string_view f = tokens.Token(i);
          const char* suffix = nullptr;
          for (const Pair& p : kProbeSuffixes)
            if (f == p.b) suffix = p.a;
          if (!suffix || std::string_view(tokens.Token(i + 1)) != "(") continue;
          const std::string inner = tokens.Token(i + 2);
          if (inner.empty() || !IsLetter(inner[0])) continue;
          int close = i + 3;
          // For MAG ( V ( 1 ) ) with i at 0, close runs from 3 to 5 and the outer ")" must be at
          // 6. Dropping tokens 0, 1 and 6 and adding the suffix to token 2 leaves VM ( 1 ).
          // Without the outer ")" directly behind, as in MAG(V(1)+1), the function form stays.
          if (!NodeArguments(tokens, close) || std::string_view(tokens.Token(close + 1)) != ")") continue;
          // Remove the extra ")" first, then the function and its "(".
          std::vector<std::string> rebuilt;
          for (int k = 0; k < tokens.Count(); ++k) {
            if (k == i || k == i + 1 || k == close + 1) continue;
            rebuilt.push_back(k == i + 2 ? inner + suffix : std::string(tokens.Token(k)));
          }
          for (std::size_t k = 0; k < rebuilt.size(); ++k)
            if (!tokens.SetToken(static_cast<int>(k), rebuilt[k].c_str())) return std::nullopt;
          if (!tokens.SetToken(static_cast<int>(rebuilt.size()), "")) return std::nullopt;
          changed = true;
        }
      }
    }

    // Join.
    std::string out;
    const int count = tokens.Count();
    for (int i = 0; i < count; ++i) {
      std::string t = tokens.Token(i);
      if (i > 0) {
        const std::string_view prev = tokens.Token(i - 1);
        const std::string_view next = tokens.Token(i + 1);
        // A name standing alone as an argument, between "(" or "," and ")" or ",", may still be a
        // node that the first loop did not cover. In an export it gets its export name here.
        if ((prev == "(" || prev == ",") && !t.empty() && !IsDigitChar(t[0]) && IsLetter(t[0]) &&
            (next == ")" || next == ",")) {
          int number = context.nameTries.FindNode(t);
          if (number >= 0 && options.exportMode) t = ExportNameOf(context, number);
        }
        // Tokens are joined without blanks except where two would run together, such as two names
        // or ")" before a name. Around "?" and ":" and before "(" on .ic and .nodeset lines a
        // blank is added too.
        const bool blank = (icLine && next == "(") ||
                           ((IsIdentChar(prev.back()) || prev.back() == ')') && !t.empty() && IsIdentChar(t[0])) ||
                           prev == "?" || prev == ":" || t == "?" || t == ":";
        if (blank) out += ' ';
      }
      out += t;
    }
    if (target == kSpice2G) out = str_upper_copy(out);
    return out;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace orvx
