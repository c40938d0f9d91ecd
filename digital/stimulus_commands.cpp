// The stimulus command language: values and formats, and the parser that
// turns a command text into one generator.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "circuit/attributes.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "digital/digital_network.h"
#include "digital/stimulus_internal.h"
#include "engine/context/thread.h"
#include "engine/gen/expansion.h"

namespace orvx {

namespace {

// Parses stimulus command text into one generator's command list, and holds the value and format
// helpers shared with stimulus files. GetStim checks the format against the pin count, adds a
// generator to the context's table and lets CommandParser fill it. The parser goes through the
// tokens once, turning labels and repeats into command indexes and values into bit strings laid
// out by the generator's format. A parse error is reported where it occurs and the new generator
// is taken out again. Keywords and hexadecimal digits match in upper case only.
constexpr int kMsgWidthNotPins = 13181, kMsgGotoSelf = 13182, kMsgGotoUnknown = 13183;
constexpr int kMsgUntilRelation = 13184, kMsgTimeAlone = 13185, kMsgGotoNoCount = 13186;
constexpr int kMsgFormatDigit = 13190, kMsgTooManyLabels = 13191, kMsgValueFormat = 13192;
constexpr int kMsgFormatWide = 13193, kMsgTooDeep = 13195, kMsgRepeatNoCount = 13196;
constexpr int kMsgRepeatCount = 13197, kMsgEndRepeatAlone = 13198, kMsgRepeatOpen = 13199;
constexpr int kMsgNoFormat = 13200, kMsgNoBy = 13201, kMsgPlusAlone = 13202, kMsgLabelNoName = 13203;
constexpr int kMsgNoTimes = 13204, kMsgLabelInRepeat = 13206, kMsgClockPeriod = 13207;
constexpr int kMsgUnknownWord = 11905;

// F is a digit under '4' but a plain symbol under '1' and '3'; R is not accepted under '4'. Null
// marks a format digit outside the language.
const char* AllowedCharacters(char digit) {
  switch (digit) {
    case '1':
      return "?01ZXRF";
    case '3':
      return "?01234567ZXRF";
    case '4':
      return "?01234567890ABCDEFZX";
    default:
      return nullptr;
  }
}

// Lower-case letters give -1, so value text has to arrive in upper case.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A leading '-' passes here so that -1, the endless count, reaches ReadTimesCount, which refuses
// anything lower.
bool StartsCount(std::string_view token) {
  return !token.empty() &&
         (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '{' || token[0] == '-');
}

// Reads the command text token by token.
class CommandTokens {
 public:
  // Tokens are views into this text, so it must outlive them.
  explicit CommandTokens(std::string_view text) : text_(text) {}
  // The next token; empty at the end. With `equalsSeparates`, '=' ends a
  // token and is skipped like a blank.
  std::string_view Next(bool equalsSeparates) {
    auto separator = [&](char c) {
      return c == ' ' || c == '(' || c == ')' || (equalsSeparates && c == '=');
    };
    while (at_ < text_.size() && separator(text_[at_])) ++at_;
    if (at_ >= text_.size()) return {};
    const std::size_t start = at_;
    // A braced expression is one token, blanks and parentheses included. Depth counting keeps
    // inner braces inside it: "{A*{B}} 1" gives "{A*{B}}" and then "1". Without a closing brace
    // the token runs to the end of the text.
    if (text_[at_] == '{') {
      int depth = 0;
      for (; at_ < text_.size(); ++at_) {
        if (text_[at_] == '{') ++depth;
        if (text_[at_] == '}' && --depth == 0) {
          ++at_;
          break;
        }
      }
      return text_.substr(start, at_ - start);
    }
    while (at_ < text_.size() && !separator(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The index is that of the command following the label, because the label leaves no command of its
// own.
struct Label {
  std::string name;
  int index;
};

// Holds a reference to a generator inside the table's vector, so no generator may be added to that
// table while a parser is at work.
class CommandParser {
 public:
  CommandParser(CThread& context, DrawingItem* component, StimulusGenerator& generator, int index,
                double clockPeriod)
      : t_(context), part_(component), g_(generator), index_(index), period_(clockPeriod) {}

  int Run(std::string_view command) {
    CommandTokens tokens(command);
    std::string_view token = tokens.Next(true);
    while (!token.empty()) {
      // The command is appended before it is parsed, so its index is known to labels, repeats and
      // jumps. For "LABEL=L +5 0 +5 1 +5 GOTO L 3 TIMES", L stands for index 0, the two values
      // take 0 and 1, and the GOTO takes 2 with target 0 and count 3.
      g_.commands.emplace_back();
      const int self = static_cast<int>(g_.commands.size()) - 1;
      if (token[0] == '+' || std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '{' ||
          token[0] == '.') {
        if (int rc = TimedCommand(tokens, token, self)) return rc;
      } else if (int rc = BlockCommand(tokens, token, self)) {
        return rc;
      }
      token = tokens.Next(true);
    }
    // Here a REPEAT still lacks its partner, and its target was not set.
    if (!open_.empty()) return Fail(kMsgRepeatOpen);
    return 0;
  }

 private:
  int Fail(int message, std::string_view text = {}) {
    const std::string copy(text);
    return ReportStimulusError(t_, part_, message, copy.c_str());
  }

  StimulusCommand& At(int index) { return g_.commands[static_cast<std::size_t>(index)]; }

  int BlockCommand(CommandTokens& tokens, std::string_view token, int self) {
    if (token == "LABEL") {
      if (!open_.empty()) return Fail(kMsgLabelInRepeat);
      std::string_view name = tokens.Next(true);
      if (name.empty()) return Fail(kMsgLabelNoName);
      if (static_cast<int>(labels_.size()) >= kMaxStimLabels) return Fail(kMsgTooManyLabels);
      labels_.push_back({std::string(name), self});
      // Removing the placeholder lets the next command take the index just stored for the label.
      g_.commands.pop_back();
      return 0;
    }
    if (token == "REPEAT") {
      At(self).flags = kStimRepeat;
      if (static_cast<int>(open_.size()) >= kMaxStimNesting) return Fail(kMsgTooDeep);
      // Pushed before the count is read; if the count is bad, the whole generator is dropped, so
      // the entry needs no undoing.
      open_.push_back(self);
      std::string_view count = tokens.Next(false);
      if (count.empty()) return Fail(kMsgRepeatNoCount);
      if (count == "FOREVER") {
        // FOREVER stands without TIMES; a TIMES after it would be read as the next command and
        // refused as an unknown word.
        At(self).count = -1;
        return 0;
      }
      if (!StartsCount(count)) return Fail(kMsgRepeatCount, count);
      return ReadTimesCount(tokens, count, self, kMsgRepeatCount);
    }
    if (token == "ENDREPEAT") {
      if (open_.empty()) return Fail(kMsgEndRepeatAlone);
      At(self).flags = kStimEndRepeat;
      const int repeat = open_.back();
      open_.pop_back();
      // Each end stores the other's index. In "REPEAT 2 TIMES +5 0 +5 1 ENDREPEAT" the REPEAT at 0
      // gets target 3 and the ENDREPEAT at 3 gets target 0.
      At(repeat).target = self;
      At(self).target = repeat;
      return 0;
    }
    return Fail(kMsgUnknownWord, token);
  }

  // A count and the word TIMES. Counts below -1 would never run out.
  int ReadTimesCount(CommandTokens& tokens, std::string_view count, int self, int badCount) {
    long value = 0;
    if (count[0] == '{') {
      std::string error;
      const std::string text(count);
      const double v = EvaluateTextWithResult(text.c_str(), &error, &t_, 0);
      if (!error.empty()) return ReportStimulusText(t_, part_, error);
      // Written as a negated comparison so that NaN is refused too; the bound keeps the rounded
      // count within an int. Halves round away from zero, so {2.5} gives 3.
      if (!(std::fabs(v) < 1e9)) return Fail(badCount, count);
      value = std::lround(v);
    } else {
      const std::string text(count);
      char* end = nullptr;
      value = std::strtol(text.c_str(), &end, 10);
      const bool digits = end != text.c_str() && std::isdigit(static_cast<unsigned char>(end[-1]));
      // A number too long for strtol comes back as the largest long, which this bound refuses; the
      // negative counterpart falls to the -1 test below.
      if (!digits || value > 1000000000L) return Fail(badCount, count);
    }
    if (value < -1) return Fail(badCount, count);
    At(self).count = static_cast<int>(value);
    if (tokens.Next(false) != "TIMES") return Fail(kMsgNoTimes);
    return 0;
  }

  // A trailing C counts clock periods: "3C" with a period of 2e-9 gives 6e-9 seconds. Without a
  // positive TIMESTEP such a time is an error.
  int ReadTime(std::string_view text, double* seconds) {
    std::string body(text);
    bool clock = false;
    if (!body.empty() && body[0] != '{' && (body.back() == 'C' || body.back() == 'c')) {
      clock = true;
      body.pop_back();
    }
    std::string error;
    const double v = EvaluateTextWithResult(body.c_str(), &error, &t_, 0);
    if (!error.empty()) return ReportStimulusText(t_, part_, error);
    if (clock) {
      if (!(period_ > 0)) return Fail(kMsgClockPeriod);
      *seconds = v * period_;
    } else {
      *seconds = v;
    }
    // A finite factor can still overflow when multiplied by the period, so the test follows the
    // scaling.
    if (!std::isfinite(*seconds)) return Fail(kMsgUnknownWord, text);
    return 0;
  }

  // The value text of a command: copied, checked and stored expanded.
  int StoreValue(std::string_view token, int self) {
    // The cut cannot make a wrong value fit: a checked format has at most 32 digits, so a text of
    // more than 99 characters is still too long afterwards.
    std::string value(token.substr(0, kMaxStimValueCopy));
    if (!CheckStimulusValue(t_, value, index_, part_)) return kErrAlreadyReported;
    At(self).value = ExpandStimulusValue(value, g_.format);
    return 0;
  }

  // Reads a time, then an action: a jump, a step up or down, or a value. The time is stored before
  // the action is known, so it applies to all three.
  int TimedCommand(CommandTokens& tokens, std::string_view token, int self) {
    std::string_view timeText = token;
    if (token[0] == '+') {
      At(self).flags = kStimRelative;
      timeText = token.substr(1);
      // Accepts "+ 5" as well as "+5" by taking the time from the next token.
      if (timeText.empty()) timeText = tokens.Next(false);
      if (timeText.empty()) return Fail(kMsgPlusAlone);
    } else {
      At(self).flags = kStimAbsolute;
    }
    double seconds = 0;
    if (int rc = ReadTime(timeText, &seconds)) return rc;
    At(self).time = seconds;

    std::string_view action = tokens.Next(false);
    if (action.empty()) return Fail(kMsgTimeAlone);
    if (action == "GOTO") {
      At(self).flags |= kStimGoto;
      std::string_view name = tokens.Next(false);
      const Label* label = nullptr;
      // Only labels already read are known, so jumps go backwards. When a name was used twice the
      // later label wins, as the loop does not stop at a match.
      for (const Label& l : labels_)
        if (l.name == name) label = &l;
      if (!label) return Fail(kMsgGotoUnknown, name);
      // Happens when the label directly precedes this GOTO: the loop would hold no command but the
      // jump itself.
      if (label->index == self) return Fail(kMsgGotoSelf);
      At(self).target = label->index;
      std::string_view next = tokens.Next(false);
      if (next.empty()) return Fail(kMsgGotoNoCount);
      if (next == "UNTIL") {
        std::string_view relation = tokens.Next(false);
        std::uint16_t bit = relation == "GT"   ? kStimUntilGt
                            : relation == "GE" ? kStimUntilGe
                            : relation == "LT" ? kStimUntilLt
                            : relation == "LE" ? kStimUntilLe
                                               : 0;
        if (!bit) return Fail(kMsgUntilRelation);
        // An UNTIL jump has no TIMES count, so its count stays 0; the relation bit and the stored
        // value describe its condition.
        At(self).flags |= bit;
        std::string_view value = tokens.Next(false);
        if (value.empty()) return Fail(kMsgTimeAlone);
        return StoreValue(value, self);
      }
      if (!StartsCount(next)) return Fail(kMsgGotoNoCount);
      return ReadTimesCount(tokens, next, self, kMsgGotoNoCount);
    }
    if (action == "INCR" || action == "DECR") {
      At(self).flags |= action == "INCR" ? kStimIncr : kStimDecr;
      if (tokens.Next(false) != "BY") return Fail(kMsgNoBy);
      std::string_view value = tokens.Next(false);
      if (value.empty()) return Fail(kMsgTimeAlone);
      // The step must fill the whole format like any other value: with format "44", "BY 01" is
      // accepted and stored as "00000001", while "BY 1" is refused.
      return StoreValue(value, self);
    }
    const char first = action[0];
    // Looks at the first character to tell a value from an unknown word; StoreValue checks the
    // whole text against the format.
    if (!(DigitValue(first) >= 0 || first == '?' || first == 'R' || first == 'X' || first == 'Z' ||
          action == "RND"))
      return Fail(kMsgUnknownWord, action);
    if (action == "RND" || first == '?') t_.randomStimulus = 1;
    return StoreValue(action, self);
  }

  CThread& t_;
  DrawingItem* part_;
  StimulusGenerator& g_;
  // Needed because CheckStimulusValue finds the format through the table, not through g_.
  int index_;
  double period_;
  std::vector<Label> labels_;
  std::vector<int> open_;  // the open REPEAT commands, innermost last
};

}  // namespace

// Creates the digital network on first use, so the table can be filled before anything else has
// made one. The table belongs to the network and goes away with it.
StimulusTable& StimulusGeneratorsOf(CThread& context) {
  if (!context.digitalNetwork) context.digitalNetwork = std::make_shared<DigitalNetwork>(context);
  return context.digitalNetwork->Stimuli;
}

void FreeStimulusGenerators(CThread& context) {
  // Without a network there is nothing to clear, and none is created for it.
  if (context.digitalNetwork) context.digitalNetwork->Stimuli.generators.clear();
}

// Returns the "already reported" code so that callers can pass it straight up without a second
// message.
int ReportStimulusError(CThread& context, DrawingItem* part, int message, const char* text) {
  ReportMessage(&context, 0, "dNE", static_cast<CMDIView*>(nullptr), part, message, text ? text : "");
  SetErrorLocation(context, part);
  return kErrAlreadyReported;
}

int ReportStimulusText(CThread& context, DrawingItem* part, const std::string& text) {
  // The text goes through "%s" so that a percent sign in it is not taken as a format directive.
  ReportMessage(&context, 0, "dNF", static_cast<CMDIView*>(nullptr), part, "%s", text.c_str());
  SetErrorLocation(context, part);
  return kErrAlreadyReported;
}

// For example "1144" gives 10, and "12" gives -1 as soon as the '2' is met.
int StimulusFormatWidth(std::string_view format) {
  int width = 0;
  for (char c : format) {
    if (c != '1' && c != '3' && c != '4') return -1;
    width += c - '0';
  }
  return width;
}

bool StimulusValueFits(std::string_view value, std::string_view format) {
  if (value.size() != format.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char* allowed = AllowedCharacters(format[i]);
    // The zero test is needed because strchr also finds the terminating zero of the allowed set,
    // which would let a null character through.
    if (!allowed || value[i] == 0 || !std::strchr(allowed, value[i])) return false;
  }
  return true;
}

// With format "44", "A5" becomes "10100101" and "X0" becomes "XXXX0000". Characters are not
// validated here, so callers check the value first.
std::string ExpandStimulusValue(std::string_view value, std::string_view format) {
  std::string bits;
  for (std::size_t i = 0; i < value.size() && i < format.size(); ++i) {
    const int size = format[i] - '0';
    const char c = value[i];
    const int digit = DigitValue(c);
    if (size == 1) {
      bits += c;
    } else if (digit >= 0 && (size == 4 || digit < 8)) {
      for (int b = size - 1; b >= 0; --b) bits += ((digit >> b) & 1) ? '1' : '0';
    } else {
      bits.append(static_cast<std::size_t>(size > 0 ? size : 0), c);
    }
  }
  return bits;
}

// The value may be rewritten, so callers expand it only after this call. An index outside the
// table gives 0 without a message.
int CheckStimulusValue(CThread& context, std::string& value, int generator, DrawingItem* component) {
  StimulusTable& table = StimulusGeneratorsOf(context);
  const StimulusGenerator* g = generator >= 0 && generator < static_cast<int>(table.generators.size())
                                   ? &table.generators[static_cast<std::size_t>(generator)]
                                   : nullptr;
  if (!g) return 0;
  if (value == "RND") {
    value.assign(g->format.size(), '?');
    context.randomStimulus = 1;
    return 1;
  }
  if (StimulusValueFits(value, g->format)) return 1;
  ReportStimulusError(context, component, kMsgValueFormat, value.c_str());
  return 0;
}

int CheckStimulusFormat(CThread& context, DrawingItem* component, std::string_view format, int pinCount) {
  const std::string text(format);
  auto fail = [&](int message) {
    ReportMessage(&context, 0, "dNME", static_cast<CMDIView*>(nullptr), component,
                  "Attribute:", ("FORMAT=" + text).c_str(), message);
    SetErrorLocation(context, component);
    return kErrAlreadyReported;
  };
  const int width = StimulusFormatWidth(format);
  // Empty is tested first, since its width of 0 would otherwise match a part without pins; the -1
  // of a bad digit is likewise caught before any size comparison.
  if (format.empty()) return fail(kMsgNoFormat);
  if (width < 0) return fail(kMsgFormatDigit);
  if (width > kMaxStimWidth) return fail(kMsgFormatWide);
  if (width != pinCount) return fail(kMsgWidthNotPins);
  return 0;
}

int GetStim(CThread& context, DrawingItem* component, int pinCount, std::string_view command,
            std::string_view format) {
  try {
    double period = 0;
    // Without this attribute the period stays 0, and only times given in clock periods are then
    // refused.
    if (const AttributeNode* a = FindAttribute(component, LookupAttributeIndex("TIMESTEP"));
        a && a->value && *a->value) {
      std::string error;
      period = EvaluateTextWithResult(a->value, &error, &context, 0);
      if (!error.empty()) return ReportStimulusText(context, component, error);
    }
    if (int rc = CheckStimulusFormat(context, component, format, pinCount)) return rc;

    StimulusTable& table = StimulusGeneratorsOf(context);
    // Taken before the new entry is added, so it is that entry's own index.
    const int index = static_cast<int>(table.generators.size());
    table.generators.emplace_back();
    StimulusGenerator& g = table.generators.back();
    g.width = StimulusFormatWidth(format);
    g.format = std::string(format);
    g.component = component;
    // Pins follow the bit string from the left, so pin 0 gets the most significant bit: value "8"
    // in format "4" is "1000", and pin 0 takes the '1'.
    for (int j = 0; j < g.width; ++j) g.pinBit.push_back(j);
    CommandParser parser(context, component, g, index, period);
    if (int rc = parser.Run(command)) {
      table.generators.pop_back();  // the count does not advance on failure
      return rc;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    SetErrorLocation(context, component);
    return kErrOutOfMemory;
  } catch (CMathErrorStr& e) {
    // The error is passed on to the caller with this function's name added to its stack.
    AppendErrorStack(e, "CThread::GetStim");
    throw;
  }
}

}  // namespace orvx
