/*
 * Matches a parameter text against a scanf-like template and writes the values found through the
 * caller's pointers. TemplateCursor cuts both the text and the template into tokens;
 * TemplateTokens keeps a cut template with the counts needed to jump over a group, and
 * TemplateTokenCache reuses it for later scans. ScanByTemplate walks the two side by side: a match
 * moves both, while an absent optional group moves only the template and advances the output
 * index, so that later values keep their slots. With a context, cursor and cache belong to it, so
 * a scan started inside another would move the outer one's cursor.
 */
#include "engine/spice/template_scanner.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "expr/eval/calculate_text.h"

namespace orvx {
namespace {

// Each of these is a token by itself even without blanks around it: "A=(1" cuts into A, =, ( and
// 1.
constexpr std::string_view kSingles = ",=()[]<>";
constexpr std::size_t kFieldSize = 1000;

bool IsWordStart(char c) { return HasClass(c, CC_IDENT_START); }
bool IsWordChar(char c) { return HasClass(c, CC_IDENT); }
// Exactly "%" and one more character; a lone "%" in a template is one character long and so counts
// as plain text.
bool IsDirective(std::string_view token) { return token.size() == 2 && token[0] == '%'; }
bool IsWord(std::string_view token) { return !token.empty() && IsWordStart(token[0]); }

}  // namespace

// With kNext, moves past blanks and cuts the token that starts there, leaving its bounds in start
// and end; kSet first moves to a position, and kPeek only looks at the character after the token.
// An empty token means the text is used up.
std::string_view TemplateCursor::Step(CThread* context, std::size_t position, int actions) {
  if (actions & kSet) start = end = std::min(position, text.size());
  if (actions & kPeek)
    return std::string_view(text).substr(std::min(end, text.size()), end < text.size() ? 1 : 0);
  if (!(actions & kNext)) return Token();
  field = false;
  std::size_t p = end;
  while (p < text.size() && HasClass(text[p], CC_BLANK)) ++p;
  start = end = p;
  // A ";" where a token would start ends the text. Setting both bounds to the size makes the
  // following steps return empty too.
  if (p >= text.size() || text[p] == ';') {
    start = end = text.size();
    return {};
  }
  const char c = text[p];
  if (IsWordStart(c)) {
    while (end < text.size() && IsWordChar(text[end])) ++end;
  } else if (kSingles.find(c) != std::string_view::npos) {
    end = p + 1;
  } else if (c == '%' && p + 1 < text.size() && (IsWordStart(text[p + 1]) || text[p + 1] == '*')) {
    end = p + 2;
  } else if (isText) {
    // Values in the text are cut as whole SPICE fields, so "-1" is one token. A length below 1
    // becomes 1, so each step moves the cursor on and a loop over tokens comes to an end.
    const int length =
        GetNextField(context, text.c_str() + p, 0, nullptr, 0, kFieldExpression | kFieldNoTrailing);
    end = p + static_cast<std::size_t>(std::max(length, 1));
    field = true;
  } else {
    while (end < text.size() && text[end] != ' ' &&
           std::string_view(",=()[]<>%").find(text[end]) == std::string_view::npos)
      ++end;
    // A character that stops the loop at once, such as a "%" with no directive letter after it, is
    // taken alone; an empty token here would be read as the end of the template.
    if (end == p) end = p + 1;
  }
  end = std::min(end, text.size());
  return Token();
}

// Cuts the template once and stores with each token what a skip needs: how many output directives
// precede it and where the skip ends. In "[A=%f B=%d] C=%f" the "]" has two directives before it
// and A has none, so skipping from A moves the output index by two.
void TemplateTokens::Cut(std::string_view pattern) {
  text.assign(pattern.substr(0, std::min(pattern.size(), kTemplateBufferSize - 1)));
  tokens.clear();
  TemplateCursor cursor;
  cursor.text = text;
  std::vector<std::size_t> open;
  std::vector<std::size_t> close;  // of each token that is "[": its "]", or none
  std::uint16_t count = 0;
  for (std::string_view t = cursor.Step(nullptr, 0, TemplateCursor::kSet | TemplateCursor::kNext); !t.empty();
       t = cursor.Step(nullptr, 0, TemplateCursor::kNext)) {
    Token token;
    token.start = static_cast<std::uint16_t>(cursor.start);
    token.end = static_cast<std::uint16_t>(cursor.end);
    token.directivesBefore = count;
    // "%*" consumes a text token without an output, so it is kept apart from the directives and
    // leaves the count alone.
    if (t == "%*")
      token.kind = kSkipDirective;
    else if (IsDirective(t))
      token.kind = kDirective, ++count;
    else if (t == ",")
      token.kind = kComma;
    else if (t == "=")
      token.kind = kEquals;
    else if (t == "[")
      token.kind = kOpen, open.push_back(tokens.size());
    else if (t == "]")
      token.kind = kClose;
    else if (t == "<")
      token.kind = kRepeat;
    else if (t == ">")
      token.kind = kRepeatEnd;
    close.push_back(std::string::npos);
    // A "]" with no open "[" pairs with nothing. A "[" that is never closed keeps npos, which
    // sends its skip to the end of the template.
    if (token.kind == kClose && !open.empty()) {
      close[open.back()] = tokens.size();
      open.pop_back();
    }
    tokens.push_back(token);
  }
  directives = count;
  // A skip counts "[" and "]" from its first token until the count falls
  // to zero: at a "]", or past the "]" of a nested group.
  const std::size_t n = tokens.size();
  std::vector<std::uint16_t> endFrom(n + 1, static_cast<std::uint16_t>(n));
  // Runs backwards because each entry is built from later ones. In "[ A [ B ] C ]", tokens 0 to 6,
  // B ends at 4, the inner "[" takes the entry after its "]" and so ends at 6, and A ends at 6 as
  // well.
  for (std::size_t i = n; i-- > 0;) {
    if (tokens[i].kind == kClose)
      endFrom[i] = static_cast<std::uint16_t>(i);
    else if (tokens[i].kind == kOpen)
      endFrom[i] = close[i] == std::string::npos ? static_cast<std::uint16_t>(n) : endFrom[close[i] + 1];
    else
      endFrom[i] = endFrom[i + 1];
    tokens[i].groupEnd = endFrom[i];
  }
}

// Finds a template by its text and cuts it only when it is new. The result is a reference into a
// slot; once the slots are full, a later miss may cut another template over it.
const TemplateTokens& TemplateTokenCache::Get(std::string_view pattern) {
  // The lookup uses the shortened text because that is what a slot stores; the full text of an
  // overlong template would match no slot and be cut again at each call.
  const std::string_view cut = pattern.substr(0, std::min(pattern.size(), kTemplateBufferSize - 1));
  for (std::size_t i = 0; i < used_; ++i)
    if (slots_[i].text == cut) return slots_[i];
  // Free slots are filled first, then slots are replaced in turn, however recently they were used.
  TemplateTokens& slot = slots_[used_ < kSlots ? used_++ : next_++ % kSlots];
  slot.Cut(cut);
  return slot;
}

namespace {

bool IsTemperatureOperand(const CalculatedValue& result) {
  return result.runTime && (result.runTimeOperand == "TEMP" || result.runTimeOperand == "TEMPER");
}

// An instance value that reads TEMP is taken once, at the temperature the
// circuit is generated for; the report says so, as the run's other
// temperatures leave it as it is.
double TemperatureReadOnce(CThread& context, DrawingItem* part, const std::string& field,
                           const std::string& value) {
  double number = 0;
  int runDependent = 0;
  // A text that cannot be evaluated for the run counts as 0.
  if (EvaluateTextForRun(&context, value.c_str(), &number, &runDependent, nullptr) != 0) return 0;
  // Warns only when the run has several temperatures, and only from the context with index 0, so
  // other contexts do not repeat the message.
  if (context.generation.severalTemperatures && context.contextIndex == 0)
    ReportMessage(
        &context, 0, "NF", part,
        "#WThe instance value %s reads TEMP once, when the circuit is generated, at %g degrees; the "
        "run's other temperatures do not change it.",
        field.c_str(), context.caseTemperature);
  return number;
}

}  // namespace

// Walks template and text until either runs out, then checks that no text is left and that the
// rest of the template is optional. outputs is indexed by directive order, and the type behind
// each pointer must fit the directive's letter, since it is written through a cast.
int ScanByTemplate(CThread* context, const char* text, const char* pattern, DrawingItem* part,
                   std::span<void* const> outputs) {
  if (!text || !*text) return 0;
  TemplateCursor localText;
  TemplateTokens localTemplate;
  TemplateCursor& src = context ? context->templateText : localText;
  const std::string_view patternText = pattern ? pattern : "";
  if (!context) localTemplate.Cut(patternText);
  const TemplateTokens& tmpl = context ? context->templateTokens.Get(patternText) : localTemplate;
  const std::size_t count = tmpl.tokens.size();
  src.text = text;
  src.isText = true;
  src.Step(context, 0, TemplateCursor::kSet | TemplateCursor::kNext);

  // The template's current token, its text and kind; past the last one the
  // text is empty.
  std::size_t at = 0;
  auto token = [&]() { return tmpl.Text(at); };
  auto kind = [&]() { return at < count ? tmpl.tokens[at].kind : TemplateTokens::kOther; };

  auto fail = [&](int message, std::string_view a, std::string_view b = {}) {
    const std::string first(a), second(b);
    if (part)
      ReportMessage(context, 0, "EN", message, part, first.c_str(), second.c_str());
    else
      ReportMessage(context, 0, "E", message, first.c_str(), second.c_str());
    return kErrAlreadyReported;
  };

  // Index of the next directive's output; skipped and absent values advance it too.
  std::size_t out = 0;
  // Text of the template token just left. "[" here means that nothing of a group has matched yet,
  // so a mismatch drops the group instead of failing.
  std::string_view previous;
  int depth = 0;
  // One flag for each open group, with index 0 for the level outside them: whether a value was
  // read there.
  std::vector<bool> readValue(1, false);
  bool inRepeat = false;
  int repeatDepth = 0;
  std::size_t repeatTemplate = 0, repeatOutput = 0, textAtRestart = std::string::npos;
  int idleRestarts = 0;
  bool stopped = false;

  // Begins another pass of "<...>" at its first token, writing to the same outputs as the pass
  // before. With "<[A=%f][B=%f]>", the text "B=1 A=2" reads B into output 1, restarts, and then
  // finds A for output 0. Restarts that leave the text where it was are counted, and the guard
  // ends the scan when there are too many.
  auto restart = [&]() {
    if (src.start == textAtRestart) {
      if (++idleRestarts >= kTemplateRestartGuard) stopped = true;
    } else {
      idleRestarts = 0;
    }
    textAtRestart = src.start;
    at = repeatTemplate;
    out = repeatOutput;
    depth = repeatDepth;
    readValue.assign(static_cast<std::size_t>(depth) + 1, false);
    previous = "<";
  };
  auto nextTemplate = [&]() {
    previous = token();
    if (at < count) ++at;
  };
  auto output = [&]() -> void* { return out < outputs.size() ? outputs[out] : nullptr; };
  // Skips the rest of the optional group whose "[" was already passed: the
  // template moves after its "]" and outputs advances once for every
  // directive inside.
  // Moves the template from token i (inside a group) to where the group's
  // skip ends, counting the directives passed as outputs.
  auto passGroupFrom = [&](std::size_t i) {
    const std::size_t stop = tmpl.tokens[i].groupEnd;
    const std::size_t before = stop < count ? tmpl.tokens[stop].directivesBefore : tmpl.directives;
    out += before - tmpl.tokens[i].directivesBefore;
    at = stop;
  };
  // Depth and flags fall back one level. The final step leaves "]" in previous, so the next token
  // is no longer taken for the first of a group.
  auto skipGroup = [&]() {
    if (at < count) passGroupFrom(at);
    --depth;
    readValue.resize(static_cast<std::size_t>(depth) + 1);
    nextTemplate();
  };

  // At a "[": the group starts with a keyword other than the text's token.
  auto namesOtherGroup = [&](std::string_view x) {
    return at + 1 < count && tmpl.tokens[at + 1].kind == TemplateTokens::kOther &&
           !str_equal_nocase(tmpl.Text(at + 1), x);
  };

  while (!stopped && at < count && !src.Token().empty()) {
    const std::string_view t = token();
    const TemplateTokens::Kind k = kind();
    const std::string_view x = src.Token();
    if (k == TemplateTokens::kSkipDirective) {
      src.Step(context, 0, TemplateCursor::kNext);
      nextTemplate();
    } else if (k == TemplateTokens::kDirective) {
      // A word that follows neither "=" nor "," is taken as the next keyword and stays in the
      // text. With "%f OFF%d" and the text "OFF", %f is passed over and the flag still lands in
      // output 1.
      if (IsWord(x) && previous != "=" && previous != ",") {
        ++out;  // the value is absent
        nextTemplate();
        continue;
      }
      // The value is a whole SPICE field, such as X*2 or -1, not only the
      // token the cursor cut (a token cut as a field already is one).
      if (!src.field) {
        const int length = GetNextField(context, src.text.c_str() + src.start, 0, nullptr, 0,
                                        kFieldExpression | kFieldNoTrailing);
        // The end only moves forward, so a shorter field length cannot cut off part of the token
        // already taken.
        src.end = std::max(
            src.end, std::min(src.text.size(), src.start + static_cast<std::size_t>(std::max(length, 0))));
      }
      const std::string field(src.Token());
      std::string value = field;
      if (CDefineTable* table = context ? context->definitions : nullptr) {
        SourcePos place;
        place.placeKind = 1;
        // Substitution works in the scope of the part's macro instance, or of instance 1 when no
        // part is given.
        place.macroInstance = part ? part->place.macroInstance : 1;
        place.object = part;
        const int rc = table->Substitute(value, place.macroInstance, field, 0, kSubstEvaluate, 0, &place, -1);
        if (rc == kErrOutOfMemory) return rc;
        if (rc != 0) return kErrAlreadyReported;
      }
      // A value that comes out as OFF counts as not given: its output is left untouched and the
      // text token stays, so a later OFF keyword in the template can take it.
      if (str_equal_nocase(value, "OFF")) {
        ++out;
        nextTemplate();
        continue;
      }
      CalculatedValue result = CalculateText(value);
      if (result.code == 0 && context && IsTemperatureOperand(result))
        result.value.re = TemperatureReadOnce(*context, part, field, value);
      const double number = result.value.re;
      // Only %s accepts a text that does not evaluate; it keeps the text with value 0 and kind 2.
      if (result.code != 0 && t != "%s") {
        ReportMessage(context, 0, "FN", "%s", part, result.error.c_str());
        return kErrAlreadyReported;
      }
      // A value whose output is null or beyond the list is still checked and consumed, only not
      // stored.
      if (void* target = output()) {
        switch (t[1]) {
          case 'd': {
            // Cut toward zero and held to the range of int, as converting an out-of-range double
            // is undefined: 2.9 gives 2, 1e12 gives INT_MAX and NaN gives 0.
            const double truncated = std::trunc(number);
            *static_cast<int*>(target) = std::isnan(truncated)          ? 0
                                         : truncated >= double(INT_MAX) ? INT_MAX
                                         : truncated <= double(INT_MIN) ? INT_MIN
                                                                        : static_cast<int>(truncated);
            break;
          }
          case 's': {
            auto* record = static_cast<TemplateValue*>(target);
            record->text = value;
            record->value = result.code == 0 ? number : 0;
            record->kind = result.code == 0 ? 1 : 2;
            break;
          }
          case 't': {
            auto* record = static_cast<GivenValue*>(target);
            record->value = number;
            record->given = 1;
            break;
          }
          default:
            *static_cast<double*>(target) = number;
            break;
        }
      }
      ++out;
      readValue[static_cast<std::size_t>(depth)] = true;
      src.Step(context, 0, TemplateCursor::kNext);
      nextTemplate();
    } else if (k == TemplateTokens::kComma || k == TemplateTokens::kEquals) {
      if (x == t) {
        src.Step(context, 0, TemplateCursor::kNext);
        nextTemplate();
      } else if (previous == "[") {
        // Missing punctuation at the start of a group means the group is absent. Inside a repeat
        // this begins the next pass; elsewhere the group is skipped.
        if (inRepeat)
          restart();
        else
          skipGroup();
      } else {
        return fail(11902, t, x);
      }
    } else if (k == TemplateTokens::kOpen && namesOtherGroup(x)) {
      // Optional groups whose keywords the text does not give: the same as
      // entering each and skipping it, without the steps between.
      do {
        passGroupFrom(at + 1);
        nextTemplate();
      } while (kind() == TemplateTokens::kOpen && namesOtherGroup(x));
    } else if (k == TemplateTokens::kOpen) {
      ++depth;
      readValue.push_back(false);
      nextTemplate();
    } else if (k == TemplateTokens::kClose) {
      const bool read = readValue[static_cast<std::size_t>(depth)];
      // A group directly inside the repeat that read a value starts the next pass, so its siblings
      // are offered again from the first one. Other groups hand their mark to the level around
      // them, which thereby also counts as having read something.
      if (read && inRepeat && depth == repeatDepth + 1) {
        restart();
        continue;
      }
      if (depth > 0) {
        --depth;
        readValue.pop_back();
        if (read) readValue[static_cast<std::size_t>(depth)] = true;
      }
      nextTemplate();
    } else if (k == TemplateTokens::kRepeat) {
      inRepeat = true;
      repeatDepth = depth;
      repeatTemplate = at + 1;
      repeatOutput = out;
      nextTemplate();
    } else if (k == TemplateTokens::kRepeatEnd) {
      // Reached when nothing in the pass caused a restart; the remaining text is then matched
      // against what follows the ">".
      inRepeat = false;
      nextTemplate();
    } else if (str_equal_nocase(t, x)) {
      src.Step(context, 0, TemplateCursor::kNext);
      const std::size_t after = tmpl.tokens[at].end;
      nextTemplate();
      // A keyword joined to its directive ("OFF%d") is a flag.
      if (kind() == TemplateTokens::kDirective && tmpl.tokens[at].start == after) {
        if (void* target = output()) *static_cast<int*>(target) = 1;
        ++out;
        readValue[static_cast<std::size_t>(depth)] = true;
        if (inRepeat) {
          restart();
          continue;
        }
        nextTemplate();
      }
    } else if (previous == "[") {
      skipGroup();
    } else {
      return fail(11902, t, x);
    }
  }
  // Text beyond the template is an error, except after the restart guard has stopped the scan.
  if (!src.Token().empty() && !stopped) return fail(11904, std::string_view(src.text).substr(src.start));
  // What is left of the template must be optional.
  while (at < count) {
    const TemplateTokens::Kind k = kind();
    if (k == TemplateTokens::kOpen) {
      ++depth;
      nextTemplate();
      skipGroup();
    } else if (k == TemplateTokens::kClose || k == TemplateTokens::kRepeat || k == TemplateTokens::kRepeatEnd) {
      if (k == TemplateTokens::kClose && depth > 0) --depth;
      nextTemplate();
    } else if (depth > 0 && inRepeat && depth <= repeatDepth) {
      nextTemplate();
    } else {
      // Something required is left, which can also be the rest of a group already begun: "A="
      // against "[A=%f]" leaves %f and reports 11900.
      return fail(11900, token());
    }
  }
  return 0;
}

}  // namespace orvx
