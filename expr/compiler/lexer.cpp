// The tokenizer: reads the bound text into tokens, resolving every name on
// the spot (local names, the caller's names, run data, definitions, the
// symbol table), checking argument counts and analyses, and rewriting the
// functions whose later passes expect another form (default arguments,
// CASE groups, DDT quotients, integral start values, sub-expressions).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "core/errors/result_codes.h"
#include "core/math/random.h"
#include "core/numbers/engineering_numbers.h"
#include "core/str/str.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/eval/digital_expressions.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"
#include "expr/symbol_resolver.h"

namespace orvx {
namespace {

// The outermost context also sits in calls, so its size is one more than the number of open calls.
// OpenCall accepts a 19th nested call while the size is 19 and answers the 20th with 10409.
constexpr int kMaxNestedCalls = 19;
constexpr int kDisplayConflict = -1;  // internal: stop the loop, report at the end
constexpr uint64_t kFeatureExclusive = 0x20000000000000ULL;
constexpr uint64_t kFeatureRunHistory = 0x100000000000ULL;
// A symbol whose kinds hold some of these bits adds just those to its level. MergeScope explains
// what a symbol without them adds.
constexpr uint64_t kScopeUnits = 0x300003ffffULL;
constexpr uint32_t kTakesArguments = 0x380de9;

// Operands that have no storage of their own point here, so the evaluator has an address to read
// even when the circuit has none to offer.
double& g_sharedZero = CompileSharedZero();

bool IsBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// strchr also finds the terminating zero of its set, so without the test of c the '\0' that At
// returns past the end would count as a pin character.
bool IsPinChar(char c) { return IsLetter(c) || IsDigit(c) || (c && std::strchr("$%*+-./", c)); }
bool IsOperatorChar(char c) { return c && std::strchr("&*+-/^|~", c); }
bool IsCompareChar(char c) { return c && std::strchr("!<=>", c); }

// The same set as for pins, but without the point, so a word in a digital argument ends at ".".
bool IsDigitalPinWordChar(char c) { return IsLetter(c) || IsDigit(c) || (c && std::strchr("$%*+-/", c)); }

bool ContainsNoCase(std::string_view hay, std::string_view needle) {
  if (needle.empty()) return true;
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
    return std::toupper((unsigned char)a) == std::toupper((unsigned char)b);
  });
  return it != hay.end();
}

// The name follows the analysis current at compile time. PushStartValue compares the second
// argument of SUM with it, so the same text can get a different start value under another
// analysis.
const char* SweepVariableName() {
  switch (CurrentAnalysisType()) {
    case kAnalysisAC:
    case kAnalysisStability:
      return "F";
    case kAnalysisDC:
      return "DCINPUT1";
    default:
      return "T";
  }
}

}  // namespace

class Lexer {
 public:
  // Only references are kept, so expr must outlive the lexer, and its header must already exist
  // because it is dereferenced here.
  explicit Lexer(CExpr& expr) : e(expr), h(*expr.header), circuit(expr.Circuit()) {}
  int Run(bool retry);

 private:
  int MainLoop();
  int EndChecks();
  bool OperandMayStart() const;
  void SkipBlanks() {
    while (p < s.size() && IsBlank(s[p])) ++p;
  }
  // Reads past the end give '\0', which lets the scanners look one or two characters ahead without
  // bounds checks of their own.
  char At(size_t i) const { return i < s.size() ? s[i] : '\0'; }
  bool ParenFollows(size_t from) const {
    while (from < s.size() && IsBlank(s[from])) ++from;
    return At(from) == '(';
  }
  void CountArguments();
  int ArgumentCountAt(size_t open) const;
  size_t ArgumentEnd(size_t from) const;
  bool InLastArgument(size_t from) const;

  int PinText();
  int Sign();
  int Number();
  int DigitalLiteral();
  int Comma();
  int OpenParen();
  int CloseParen();
  int Word();
  int Resolve(const std::string& word, size_t start);
  int FoundSymbol(int record, const std::string& word, bool paren);
  int OpenCall(int record, const std::string& word, int definition);
  int AtOpen(CallContext& c);
  int AtComma(CallContext& c);
  int CloseCall(CallContext& c, int count);
  int CloseCircuitCall(CallContext& c, int count);
  int ConstantArgument(CallContext& c);
  int PushXVariable();
  int StoredVariable(int record, const std::string& word);
  bool InCurveArgument() const;
  // In stored-waveform mode, the variable just written becomes a reference
  // to a stepping case of its stored waveform.
  int StoredWaveformAfter(int firstToken, int symbol);
  // PART.NAME: a named quantity of the part's device; 1 when pushed.
  int PartQuantity(const std::string& word, const std::string& written);
  int PushStartValue(CallContext& c, bool alternate);
  int PushSyntheticConstant(double value, const char* text);
  int NewLocalName(const std::string& word, CallContext& c);
  void MergeScope(uint64_t features);
  void NoteDisplay(int kinds);
  // Hands back ReportError's code, so a caller can report and leave in one return statement.
  int Err(int code, std::string_view a = {}, std::string_view b = {}, std::string_view c = {}) {
    return e.ReportError(code, a, b, c);
  }

  CExpr& e;
  CRPNHeader& h;
  IExprCircuit& circuit;
  // An upper-case copy of e.text with the same length. A position in one is valid in the other,
  // and the code relies on that when it matches in s but quotes or compiles from e.text.
  std::string s;
  std::vector<int> argumentCounts;  // per "(" of s: its arguments (CountArguments)
  std::vector<char> lastArgument;   // per position of s: InLastArgument (CountArguments)
  size_t p = 0;
  // Counts the brackets read from the text only. Brackets added to the token list, such as those
  // of CASE groups, factorials and DDT quotients, leave it alone, so the comparisons with
  // CallContext::depth still hold.
  int depth = 0;
  // The open calls, innermost last. Entry 0 stands for the text outside every call and is not
  // popped, so back() is valid throughout the main loop.
  std::vector<CallContext> calls;
  // The scope bits gathered per nesting level. Calls of the same depth share one entry, filled as
  // each of them closes.
  std::vector<uint64_t> levelScope;
  // Set by NoteDisplay, which returns no code. MainLoop ends on it with 0, and EndChecks then
  // reports the clash.
  bool displayConflict = false;
  bool stopped = false;  // CASE with an even count ends the tokenizer
  // How many of h.localSlots have been given to loop names. It only grows, so two loops in one
  // text do not share a slot even when the first has closed.
  size_t slotsUsed = 0;
};

// Tells a sign from an operator: in "A-3" the "-" follows an operand and is a subtraction, while
// in "(-3" or at the start of the text it belongs to the operand that follows.
bool Lexer::OperandMayStart() const {
  if (e.tokenIndex < 0) return true;
  const ExprToken& t = e.tokens[e.tokenIndex];
  if (t.prec == kPrecOperand) return false;
  if (t.kind == kOpCloseParen) return false;
  return true;
}

// Fills both tables that ArgumentCountAt and InLastArgument look up. For "F(A,(B,C))" the outer
// and the inner bracket each count 2, since the comma inside the inner pair is charged to the
// innermost open bracket.
void Lexer::CountArguments() {
  // One pass over the text each: a scan from every "(" to its ")", or from
  // every word to the end of its argument list, would be quadratic (a long
  // text with unclosed brackets rescans to its end).
  struct Open {
    size_t at;
    int commas;
    bool any;
  };
  argumentCounts.assign(s.size(), 0);
  std::vector<Open> open;
  auto finish = [&] {
    const Open& o = open.back();
    // Commas plus one would give 1 for "F()". The flag tells empty or blank brackets, which count
    // 0, from a single argument.
    argumentCounts[o.at] = o.any ? o.commas + 1 : 0;
    open.pop_back();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '(') {
      // A nested bracket is content of the outer one, so "F(())" counts one argument outside and
      // none inside.
      if (!open.empty()) open.back().any = true;
      open.push_back({i, 0, false});
    } else if (c == ')') {
      // A ")" without a partner is ignored here, because the tables only have to be usable;
      // CloseParen deals with the bracket itself.
      if (!open.empty()) finish();
    } else if (!open.empty() && c == ',') {
      ++open.back().commas;
      open.back().any = true;
    } else if (!open.empty() && !IsBlank(c)) {
      open.back().any = true;
    }
  }
  while (!open.empty()) finish();

  // Whether the argument at each position is the last of its list: the
  // first "," or ")" of its level after it, read from the end backwards.
  lastArgument.assign(s.size() + 1, 1);
  // Works as a stack, because the text is read backwards: a ")" opens a group and saves the value
  // that applies after it, and the matching "(" restores it.
  std::vector<char> afterGroup;  // per ")" still unmatched: the value after it
  char next = 1;                 // the value of the position after the current one
  for (size_t i = s.size(); i-- > 0;) {
    const char c = s[i];
    if (c == ')') {
      afterGroup.push_back(next);
      next = 1;
    } else if (c == ',') {
      // What stands before a comma is not the last argument. In "F(A,B)" the entries of A and of
      // the comma are 0, those of B and ")" are 1, and those of "(" and F are back to 1.
      next = 0;
    } else if (c == '(') {
      // An unclosed "(" has no saved value and counts as last, in line with the end of the text,
      // which also counts as last.
      next = afterGroup.empty() ? 1 : afterGroup.back();
      if (!afterGroup.empty()) afterGroup.pop_back();
    }
    lastArgument[i] = next;
  }
}

int Lexer::ArgumentCountAt(size_t open) const {
  // Top-level commas plus one; 0 for empty brackets.
  return open < argumentCounts.size() && s[open] == '(' ? argumentCounts[open] : 0;
}

size_t Lexer::ArgumentEnd(size_t from) const { return orvx::ArgumentEnd(s, from); }

bool Lexer::InLastArgument(size_t from) const { return from >= s.size() || lastArgument[from] != 0; }

// Adds a symbol's scope bits to the innermost open level. A symbol that names no unit counts for
// all of them, unless bit 0x100000000 is set, in which case it adds nothing. A function's name is
// merged before OpenCall, so it counts for the level around the call and not for its arguments.
void Lexer::MergeScope(uint64_t features) {
  uint64_t& scope = calls.back().scopeFlags;
  if (features & kScopeUnits)
    scope |= features & kScopeUnits;
  else if (!(features & 0x100000000ULL))
    scope |= kScopeUnits;
}

// Only operands and functions outside every call shape how the result is displayed; arguments are
// ignored. A function's own name is noted before its context is pushed, so an outermost function
// does count.
void Lexer::NoteDisplay(int kinds) {
  if (calls.size() == 1 && e.SetDisplayKind(kinds)) displayConflict = true;
}

// Lexes the whole text and leaves the tokens in e and the flags in h. The end token, the scope and
// the renaming below are done after a failure as well, so the token list is closed off even when a
// code is returned.
int Lexer::Run(bool retry) {
  e.storedWaveformMode = retry || ((e.modeFlags & 0x400) && e.text.find('@') != std::string::npos);
  h.performanceCount = 0;
  h.tokenizerPending = 0;
  e.errorStart = e.errorEnd = 0;
  InitSymbolIndexes();
  // Must come before the main loop, because NewLocalName hands out the slots from the front and
  // adds one only when they run out.
  if (int rc = e.PrepareLoopSlots(e.text)) return e.ReportError(rc);

  s = e.text;
  // Each character is replaced by exactly one, which keeps the positions of s and e.text the same.
  // Braces become brackets, so the rest of the lexer knows one kind only.
  for (char& c : s) {
    if (c == '{')
      c = '(';
    else if (c == '}')
      c = ')';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  e.textLength = static_cast<int>(s.size());
  CountArguments();
  calls.assign(1, CallContext{});
  calls[0].argClass = static_cast<uint32_t>(e.contextMask);
  // Marks the outermost context as having its bracket already, since no "(" of its own will
  // follow.
  calls[0].opened = true;
  levelScope.assign(kMaxNestedCalls + 2, 0);
  e.tokenIndex = -1;
  h.scopeFlags = 0;
  h.featureFlags = 0;
  h.displayKind = 0;

  int rc = 0;
  SkipBlanks();
  if (p >= s.size()) {
    rc = Err(10411, e.text);
  } else {
    // A leading plus is dropped here whatever contextMask is. Sign would do so only in contexts
    // that hold one of the bits in 0x202800.
    if (s[p] == '+') ++p;
    rc = MainLoop();
    if (!rc) rc = EndChecks();
  }

  // The range must still mark the place in the text where the lexer stopped, whatever pushing the
  // end token does to it.
  int saveStart = e.errorStart, saveEnd = e.errorEnd;
  if (int endRc = e.PushToken(kOpEnd, 0, "")) {
    if (!rc) rc = endRc;
  }
  e.errorStart = saveStart;
  e.errorEnd = saveEnd;
  // Calls are still open here after an error or an early stop. Their scope bits are folded in just
  // as CloseParen does for calls that close.
  while (calls.size() > 1) {
    levelScope[calls.size() - 1] |= calls.back().scopeFlags;
    calls.pop_back();
  }
  levelScope[0] |= calls[0].scopeFlags;
  // The outermost level with scope bits decides alone; deeper levels are not mixed in. If level 0
  // has none and level 1 has 0x3, the header gets 0x3, and it stays 0 when no level has bits.
  for (uint64_t scope : levelScope)
    if (scope) {
      h.scopeFlags = scope;
      break;
    }
  // The extra arguments were already written while the calls closed, so later passes need only
  // know SUM and DEL. With the rest written by CloseCall, DDT(y) ends up as (DEL(y)/DEL(x)).
  for (int i = 0; i < e.tokenIndex; ++i) {
    ExprToken& t = e.tokens[i];
    if (t.kind == kOpSdt || t.kind == kOpSd) {
      t.kind = kOpSum;
      t.text = "SUM";
    } else if (t.kind == kOpDdt || t.kind == kOpDd) {
      t.kind = kOpDel;
      t.text = "DEL";
    }
  }
  return rc;
}

// Dispatches on the next character and on what the innermost call accepts. The order of the tests
// matters: pin text comes before numbers, so the 2 in V(2) is tried as a node name, and whatever
// no test claims goes to Word.
int Lexer::MainLoop() {
  while (!stopped && !displayConflict) {
    SkipBlanks();
    if (p >= s.size()) break;
    CallContext& c = calls.back();
    char ch = s[p];
    e.errorStart = static_cast<int>(p);
    e.errorEnd = static_cast<int>(p) + 1;
    bool mayStart = OperandMayStart();
    int rc = 0;
    // A "+" or "-" cannot start a pin, so that a sign is still seen as one, but PinText accepts
    // both inside the name.
    if (calls.size() > 1 && c.opened && mayStart && (c.argClass & 0x500) && IsPinChar(ch) &&
        !(ch == '-' || ch == '+')) {
      rc = PinText();
    } else if (mayStart && (c.argClass & 0x202800) && (ch == '+' || ch == '-')) {
      // Requires that an operand may start; otherwise the sign goes to Word and becomes a binary
      // operator.
      rc = Sign();
    } else if ((c.argClass & 0x200800) &&
               (IsDigit(ch) || ch == '.' || ((ch == 'R' || ch == 'V') && IsDigit(At(p + 1))))) {
      rc = Number();
    } else if ((c.argClass & 0x40) && ch == '\'' && At(p + 1) && std::strchr("01FRX", At(p + 1))) {
      rc = DigitalLiteral();
    } else if (ch == ',' && calls.size() > 1 && c.opened && depth == c.depth) {
      rc = Comma();
    } else if (ch == '(') {
      rc = OpenParen();
    } else if (ch == ')') {
      rc = CloseParen();
    } else {
      rc = Word();
    }
    if (rc) return rc;
  }
  return 0;
}

// Checks that need the whole text. They run before the end token is pushed, so tokenIndex 0 below
// means that the text gave a single token.
int Lexer::EndChecks() {
  if ((h.featureFlags & kFeatureExclusive) && (h.featureFlags & ~kFeatureExclusive))
    return Err(10466, e.text);
  int& kinds = h.displayKind;
  // The finer kind wins: a text that fits both digital displays is no clash, and only 5 State is
  // kept.
  if ((kinds & kDisplay2State) && (kinds & kDisplay5State)) kinds &= ~kDisplay2State;
  // A single operand that can be shown both ways follows the context: analog when contextMask has
  // bit 0x800, otherwise 2 State.
  if (e.tokenIndex == 0 && kinds == (kDisplayAnalog | kDisplay2State))
    kinds = (e.contextMask & 0x800) ? kDisplayAnalog : kDisplay2State;
  static constexpr std::pair<int, const char*> kNames[] = {
      {kDisplay2State, "'2 State' "}, {kDisplay5State, "'5 State' "}, {kDisplayPinDly, "'PinDly' "},
      {kDisplayTrn, "'TRN' "},        {kDisplayAnalog, "'Analog' "},  {kDisplayBin, "'BIN' "},
      {kDisplayOct, "'OCT' "},        {kDisplayDec, "'DEC' "},        {kDisplayHex, "'HEX' "},
      {kDisplayDif, "'DIF[A|D]' "}};
  int count = 0;
  std::string list;
  for (auto [bit, name] : kNames)
    if (kinds & bit) {
      ++count;
      list += name;
    }
  // More than one kind left cannot share a display. With 2 State, 5 State and Analog noted, 2
  // State is dropped above and the message lists '5 State' 'Analog'.
  if (count > 1) {
    e.errorStart = e.errorEnd = 0;
    return Err(10429, list);
  }
  return 0;
}

// Reads the argument of a circuit call, first as a node, then as the name of a part or pin. If
// neither fits, p goes back and Word reads the same text by its own rules.
int Lexer::PinText() {
  CallContext& c = calls.back();
  size_t start = p;
  while (p < s.size() && IsPinChar(s[p])) ++p;
  std::string pin = s.substr(start, p - start);
  e.errorStart = static_cast<int>(start);
  e.errorEnd = static_cast<int>(p);
  bool digital = c.digitalArgs != 0;
  if (c.argClass & 0x101) {
    int node = circuit.FindNodeNumber(pin, digital, e.macroIndex);
    size_t after = p;
    while (after < s.size() && IsBlank(s[after])) ++after;
    // The call may change its kind only while this is its sole argument; with a second one, the
    // operands already written and those to come would belong to different functions.
    if (node < 0 && c.argCount == 0 && At(after) == ')') {
      // V( of a digital node reads D(; D( of an analog node reads its
      // bridge node, or V( when it has none.
      if (c.opcode == kOpVoltage) {
        node = circuit.FindNodeNumber(pin, true, e.macroIndex);
        if (node >= 0) {
          c.opcode = kOpDigitalState;
          c.name = "D";
          digital = true;
        }
      } else if (c.opcode == kOpDigitalState && circuit.FindNodeNumber(pin, false, e.macroIndex) >= 0) {
        for (const char* bridge : {"$ATOD", "$DTOA"}) {
          node = circuit.FindNodeNumber(pin + bridge, true, e.macroIndex);
          if (node >= 0) break;
        }
        if (node < 0) {
          node = circuit.FindNodeNumber(pin, false, e.macroIndex);
          c.opcode = kOpVoltage;
          c.name = "V";
          digital = false;
        }
      }
    }
    if (node >= 0) {
      // Analog and digital nodes alike are numbered 1 to their count (0 is
      // ground).
      if (e.document && node > circuit.NodeCount(digital)) return Err(10408, pin, e.text);
      // The token carries the text of the whole call, such as V(OUT), because CloseCircuitCall
      // drops the brackets and leaves this operand alone. The kind pushed is provisional, and
      // SetNodeOperand chooses the final one.
      if (int rc = e.PushToken(kOpRealAddress, kPrecOperand, c.name + "(" + pin + ")")) return rc;
      if (int rc = e.SetNodeOperand(e.tokenIndex, node, digital)) return rc;
      // Only analog nodes named in macro 1 without a point are listed in the header; a name such
      // as X1.OUT is left out of both lists.
      if (h.nodeNumbers && e.macroIndex == 1 && !digital && pin.find('.') == std::string::npos)
        h.nodeNumbers->entries.push_back({node, 0});
      if (h.references && e.macroIndex == 1 && !digital && pin.find('.') == std::string::npos)
        h.references->AddNode(circuit, node);
      // The context has room for two nodes, but the counter goes on, because CloseCircuitCall
      // compares it with the number of arguments to see whether all of them were nodes.
      if (c.nodeOperands < 2) {
        c.nodes[c.nodeOperands] = node;
        c.pinTexts[c.nodeOperands] = pin;
      }
      ++c.nodeOperands;
      return 0;
    }
  }
  // Only the first argument can name a part. Its text is kept in pinTexts[0], and the operand
  // pushed has no address, as the quantity is settled when the call closes and ResolveCircuitCall
  // gets the context.
  if (c.argCount == 0 && (c.argClass & 0x400)) {
    if (e.partPatterns && At(p) == '@') pin = s.substr(start, ++p - start);
    c.pinTexts[0] = pin;
    std::string text = (c.argClass & 0x1000) ? c.name + "(" + pin + ")" : pin;
    if (int rc = e.PushAddress(nullptr, text)) return rc;
    if (e.atOption && At(p) == '@') {
      // The template keeps "%s" where the pin text and its "@" stood.
      if (h.templateText.empty()) h.templateText = e.text;
      // The text from the pin to its "@" is replaced as written: "V(R1@)" becomes "V(%s)". The
      // search runs in the template, not at start, because earlier replacements may have shifted
      // the positions.
      size_t at = h.templateText.find(e.text.substr(start, p - start + 1));
      if (at != std::string::npos) h.templateText.replace(at, p - start + 1, "%s");
      ++p;
    }
    return 0;
  }
  p = start;
  return Word();
}

// A plus in front of an operand has no effect and yields no token. A minus is either folded into
// the number that follows or written as a token of its own.
int Lexer::Sign() {
  char sign = s[p++];
  SkipBlanks();
  if (sign == '+') return 0;
  CallContext& c = calls.back();
  bool literalNumber = (c.argClass & 0x200000) && (IsDigit(At(p)) || At(p) == '.');
  if (literalNumber) {
    // The sign stays with the number; a number read as a part name, or a
    // factorial, gets a sign of its own in front.
    int before = e.tokenIndex;
    if (int rc = Number()) return rc;
    ExprToken& t = e.tokens[e.tokenIndex];
    // Exactly one constant token means a plain number, so "-3" becomes the constant -3. For "-3!"
    // Number writes FACT(3), and negating the last token would hit the wrong place; the sign goes
    // in front and the result is -(3!), that is -6.
    if (e.tokenIndex == before + 1 && (t.kind == kOpConstant || t.kind == kOpDelayConstant)) {
      t.value.re = -t.value.re;
      t.text = "-" + t.text;
      return 0;
    }
    // Read before the insertion, which puts another token at this index.
    int pos = e.tokens[before + 1].pos;
    if (int rc = e.InsertTokenAt(before + 1)) return rc;
    e.tokens[before + 1] = ExprToken{kOpUnaryMinus, kPrecPrefix, {}, nullptr, 0, "-", 0, pos};
    return 0;
  }
  return e.PushToken(kOpUnaryMinus, kPrecPrefix, "-");
}

// Reads digits with an optional exponent or scale letter, where the letter may also stand for the
// decimal point, followed by unit letters. p stays at the start until the number is accepted, so
// Word can still read the same text as a name.
int Lexer::Number() {
  CallContext& c = calls.back();
  size_t start = p;
  size_t q = p;
  bool bad = false;
  bool plain = true;  // digits, points and exponent only
  bool pointBySuffix = false;
  bool leadingRV = s[q] == 'R' || s[q] == 'V';
  int points = 0;
  if (leadingRV) {
    ++q;
    // The leading letter takes the place of the point, so a real point after it is the second one:
    // R5 reads as .5, and R5.1 is rejected.
    ++points;
    plain = false;
    pointBySuffix = true;
  }
  while (q < s.size() && (IsDigit(s[q]) || s[q] == '.')) {
    if (s[q] == '.' && ++points > 1) bad = true;
    ++q;
  }
  int exponentSize = 0;  // magnitude of the exponent, saturated
  size_t numberEnd = q;
  // An E that starts EXP is not an exponent; without this exception the missing digits would make
  // the number bad. In "2EXP" the value is 2, and the letters are skipped as units.
  if (At(q) == 'E' && !(At(q + 1) == 'X' && At(q + 2) == 'P')) {
    size_t r = q + 1;
    if (At(r) == '+' || At(r) == '-') ++r;
    if (!IsDigit(At(r))) {
      bad = true;
      q = r;
    } else {
      // Any number of digits may follow; the magnitude only needs to be
      // known up to the limit below.
      for (; IsDigit(At(r)); ++r)
        if (exponentSize < 100000) exponentSize = exponentSize * 10 + (At(r) - '0');
      q = r;
    }
    numberEnd = q;
  } else if (!leadingRV && At(q) && std::strchr("FPNUMKGTRV", At(q))) {
    plain = false;
    // MEG must be tested before the single letter, or its M would be taken alone and EG would be
    // left over as units.
    size_t suffix = (At(q) == 'M' && At(q + 1) == 'E' && At(q + 2) == 'G') ? 3 : 1;
    q += suffix;
    // Digits after the letter make it the decimal point, as in 4K7. With a point already present,
    // as in 4.1K7, the number has two and is rejected.
    if (IsDigit(At(q))) {
      if (points > 0) bad = true;
      pointBySuffix = true;
      while (IsDigit(At(q))) ++q;
    }
    numberEnd = q;
  }
  while (q < s.size() && IsLetter(s[q]) && s[q] != '_') ++q;  // units
  std::string numberText = s.substr(start, numberEnd - start);
  std::string text = s.substr(start, q - start);
  e.errorStart = static_cast<int>(start);
  e.errorEnd = static_cast<int>(q);
  // The sign of the exponent is not looked at, so 1E307 and 1E-307 are both refused, and 1E306
  // passes this test.
  if (bad || exponentSize >= 307) return Err(10404, text, e.text);

  // R5 or 4K7 may be a part name instead.
  if (leadingRV || pointBySuffix) {
    size_t nameEnd = start;
    while (nameEnd < s.size() && (IsLetter(s[nameEnd]) || IsDigit(s[nameEnd]))) ++nameEnd;
    if (circuit.FindPartDevice(s.substr(start, nameEnd - start), 0)) return Word();
  }

  double value = 0;
  if (plain) {
    value = std::strtod(numberText.c_str(), nullptr);
  } else {
    std::string parse = numberText;
    // ParseNumber gets a form with a real point: R5 becomes .5 and 4R7 becomes 4.7. Other letters,
    // as in 4K7, are left for it to interpret.
    if (leadingRV)
      parse[0] = '.';
    else if (pointBySuffix && (parse.back() != 'G' || parse.find("MEG") == std::string::npos)) {
      size_t letter = parse.find_first_of("RV");
      if (letter != std::string::npos) parse[letter] = '.';
    }
    int error = 0;
    value = ParseNumber(parse.c_str(), &error);
    if (error) return Err(10404, text, e.text);
  }
  // The exponent limit does not bound the result, since many digits in front of the exponent can
  // still carry it beyond a double.
  if (!std::isfinite(value)) return Err(10404, text, e.text);
  p = q;

  // The "!" of "!=" is a comparison and must not be consumed here.
  bool factorial = At(p) == '!' && At(p + 1) != '=';
  if (factorial) {
    // The operator follows its number in the text but has to be a function in front of it for the
    // later passes, so 3! is written as the tokens FACT ( 3 ).
    if (int rc = e.PushToken(kOpFact, kPrecFunction, "!")) return rc;
    if (int rc = e.PushOpenParen()) return rc;
  }
  int kind = c.opcode == kOpDigitalDelay ? kOpDelayConstant : kOpConstant;
  if (int rc = e.PushToken(kind, kPrecOperand, text)) return rc;
  e.tokens[e.tokenIndex].value = ComplexValue{value, 0};
  if (factorial) {
    ++p;
    if (int rc = e.PushCloseParen()) return rc;
  }
  NoteDisplay(kDisplayAnalog);
  return 0;
}

// MainLoop has already checked that one of 0, 1, F, R or X follows the quote. The token's index is
// the place of that letter in kDigitalStateLetters, which must therefore hold all five.
int Lexer::DigitalLiteral() {
  CallContext& c = calls.back();
  char letter = s[p + 1];
  int kind = (c.argClass & 0x20) ? kOpDigitalLiteralArg : kOpDigitalLiteral;
  if (int rc = e.PushToken(kind, kPrecOperand, s.substr(p, 2))) return rc;
  // The distance from the start of the set serves as the state number, so the order of the letters
  // in kDigitalStateLetters matters to whoever reads the token.
  e.tokens[e.tokenIndex].index = std::strchr(kDigitalStateLetters, letter) - kDigitalStateLetters;
  p += 2;
  h.featureFlags |= 0x400000;
  NoteDisplay(kDisplay2State | kDisplay5State);
  return 0;
}

// Ends one argument and prepares the next. The comma is not always written: voltage differences
// replace it with a minus, DER drops it and CASE closes a group around it.
int Lexer::Comma() {
  CallContext& c = calls.back();
  // An argument may not be empty, neither the first, as in "F(,A)", nor a later one, as in
  // "F(A,,B)".
  const ExprToken& last = e.tokens[e.tokenIndex];
  if (last.kind == kOpOpenParen || last.kind == kOpComma) return Err(10403, e.text);
  // From here argCount is the number of finished arguments, and so the zero-based index of the one
  // about to be read. AtComma depends on this.
  ++c.argCount;
  if (int rc = e.CheckArgCount(c.argCount, c.symbol, ',', c.definition, static_cast<int>(p))) return rc;
  ++p;
  if ((c.argClass & 0x1000) && c.opcode == kOpVoltage) {
    // V(a,b) reads V(a)-V(b).
    if (c.nodeOperands == 0) return Err(10408, c.pinTexts[0], e.text);
    // Circuit calls have no function token, but their bracket stays, so V(A,B) becomes (V(A)-V(B))
    // and keeps its value inside a larger expression.
    return e.PushToken(kOpSubtract, kPrecSubtract, "-");
  }
  if (c.opcode == kOpDer) return AtComma(c);  // the comma between its arguments is dropped
  // Conditions and values alternate. CASE(c1,v1,c2,v2,d) is written as
  // (IFTHEN(c1,v1),IFTHEN(c2,v2),IFTHEN(d)), and CloseCall then renames the last group to DEFAULT.
  if (c.opcode == kOpCase && c.argCount % 2 == 0) {
    if (int rc = e.PushCloseParen()) return rc;
    if (int rc = e.PushToken(kOpComma, kPrecComma, ",")) return rc;
    if (int rc = e.PushToken(kOpIfThen, kPrecFunction, "IFTHEN")) return rc;
    if (int rc = e.PushOpenParen()) return rc;
    c.argClass = 0x269;
    return 0;
  }
  if (int rc = e.PushToken(kOpComma, kPrecComma, ",")) return rc;
  return AtComma(c);
}

// Sets what the next argument may contain, and reads it here and now if it cannot go through the
// main loop. Commas reach it after argCount has been raised.
int Lexer::AtComma(CallContext& c) {
  switch (c.opcode) {
    case kOpCase:
      c.argClass = 0x80;
      return 0;
    case kOpSdt:
    case kOpSd:
      if (c.argCount == 1) {
        // The x variable is their second argument.
        if (int rc = PushXVariable()) return rc;
        if (int rc = e.PushToken(kOpComma, kPrecComma, ",")) return rc;
        // The inserted variable counts as an argument. SDT(y,0) is thus closed with a count of 3,
        // which tells CloseCall that the start value was given.
        ++c.argCount;
        c.argClass = 0x200000;
      }
      return 0;
    case kOpSum:
      if (c.argCount == 2) c.argClass = 0x200000;
      return 0;
    case kOpRms:
    case kOpAvg:
      if (c.argCount == 1) c.argClass = 0x200000;
      return 0;
    case kOpPn:
      if (c.argCount == 1) c.argClass = 0x800;
      return 0;
    case kOpAddCurves:
      return e.ParseCurveArgument(&p, &c.argClass);
    case 513:
    case 514:
    case 515:
      c.argClass = 0x804;
      break;
    case kOpSeries:
    case kOpProd:
      // The fourth argument is not lexed into this token list; its text is handed over whole. It
      // has to be compiled now, while the loop's name is still in scope, as CloseCall removes it.
      if (c.argCount == 3) {
        size_t end = ArgumentEnd(p);
        int rc = e.CompileLazyArgument(std::string_view(e.text).substr(p, end - p), static_cast<int>(p));
        p = end;
        return rc;
      }
      return 0;
    default:
      break;
  }
  // A performance function's condition (its second argument; the margins
  // have none) is a sub-expression of its own, which the function
  // evaluates at each point it looks at.
  if ((c.featureFlags & 0x80000000ULL) && c.argCount == 1 && c.name != "PHASE_MARGIN" &&
      c.name != "GAIN_MARGIN") {
    SkipBlanks();
    size_t end = ArgumentEnd(p);
    const std::string argument = e.text.substr(p, end - p);
    const int index = e.NewSubExpression();
    if (index < 0) return kErrAlreadyReported;
    // A copy is passed because the callee may move it; the lexer itself goes on from the end of
    // the argument found above.
    int position = static_cast<int>(p);
    if (int rc = e.CompileArgument(e.text, &position, index, 0)) return rc;
    if (int rc = e.PushToken(kOpBranch, kPrecOperand, argument)) return rc;
    e.tokens[e.tokenIndex].index = index;
    p = end;
    c.argClass = 0x800;
    return 0;
  }
  // The parameters after a performance function's waveform are numbers.
  if ((c.featureFlags & 0x80000000ULL) && c.argCount == 1) c.argClass = 0x800;
  // The argument is evaluated at once instead of being lexed. This relies on the class being up to
  // date, so it comes after the assignments above.
  if (c.argClass & 0x4) return ConstantArgument(c);
  return 0;
}

// The same character either opens the call whose name was just read or groups operands. It is the
// former as long as the innermost context has not seen its bracket.
int Lexer::OpenParen() {
  CallContext& c = calls.back();
  bool opensCall = calls.size() > 1 && !c.opened;
  if (!opensCall && calls.size() > 1 && !(c.argClass & kTakesArguments)) return e.ReportUnknownName(c.symbol);
  ++depth;
  ++p;
  if (int rc = e.PushOpenParen()) return rc;
  if (!opensCall) return 0;
  c.opened = true;
  // Marks the call's own bracket in the token list. CloseParen and CloseCall find empty brackets,
  // single arguments and the call's tokens relative to it.
  c.parenIndex = e.tokenIndex;
  return AtOpen(c);
}

// Prepares the first argument, as AtComma does for the later ones. p stands just after the
// bracket.
int Lexer::AtOpen(CallContext& c) {
  switch (c.opcode) {
    case kOpCase:
      if (int rc = e.PushToken(kOpIfThen, kPrecFunction, "IFTHEN")) return rc;
      if (int rc = e.PushOpenParen()) return rc;
      c.argClass = 0x269;
      return 0;
    case kOpDifa:
      c.argClass = 0x800;
      return 0;
    case kOpDifd:
      c.argClass = 0x840;
      return 0;
    case kOpPn:
      c.argClass = 0x200000;
      return 0;
    case 513:
    case 514:
    case 515:
      c.argClass = 1;
      return 0;
    case kOpDer: {
      // The first argument is compiled on its own, to be differentiated.
      size_t end = ArgumentEnd(p);
      // Kept for the text of the final operand, because the argument itself is not lexed into this
      // list.
      c.argumentText = e.text.substr(p, end - p);
      c.branch = e.NewSubExpression();
      if (c.branch < 0) return kErrAlreadyReported;
      int position = static_cast<int>(p);
      if (int rc = e.CompileArgument(e.text, &position, c.branch, 0)) return rc;
      if (int r2 = e.PushToken(kOpBranch, kPrecOperand, c.argumentText)) return r2;
      e.tokens[e.tokenIndex].index = c.branch;
      p = end;
      return 0;
    }
    default:
      break;
  }
  // The first argument of a performance function names a waveform. It is tried as a WAVEINDEX
  // reference, as an existing curve and finally as an expression to compile, and the call gets a
  // single operand that holds the waveform's number.
  if (c.featureFlags & 0x80000000ULL) {
    // Size 2 means that only this call is open, so performance functions inside other calls are
    // not counted.
    if (calls.size() == 2) ++h.performanceCount;
    size_t end = ArgumentEnd(p);
    std::string arg = s.substr(p, end - p);
    while (!arg.empty() && IsBlank(arg.back())) arg.pop_back();
    int waveform = -1;
    if (arg.rfind("WAVEINDEX[", 0) == 0 && arg.back() == ']') {
      // The prefix has 10 characters and the final bracket one more: WAVEINDEX[12] has 13
      // characters and leaves "12". Anything but digits leaves waveform at -1, and the searches
      // below go on.
      std::string digits = arg.substr(10, arg.size() - 11);
      if (!digits.empty() && std::all_of(digits.begin(), digits.end(), IsDigit))
        waveform = std::atoi(digits.c_str());
    }
    if (waveform < 0) waveform = circuit.FindCurve(arg);
    if (waveform < 0) {
      CRPNHeader temporary;
      int reference = -1;
      if (e.FindOrCompileCurve(&reference, arg, static_cast<int>(p), temporary, nullptr) == 0)
        waveform = reference;
    }
    // These two negative numbers are markers and not indexes. They differ from -1, so the test
    // below lets them through, and the token carries them.
    if (waveform < 0 && e.measureFallback)
      waveform = (c.name == "PHASE_MARGIN" || c.name == "GAIN_MARGIN") ? -10 : -9;
    if (waveform == -1) {
      e.errorStart = static_cast<int>(p);
      e.errorEnd = static_cast<int>(end);
      return Err(10435, e.text.substr(p, end - p));
    }
    if (int rc = e.PushToken(kOpWaveformRef, kPrecOperand, e.text.substr(p, end - p))) return rc;
    e.tokens[e.tokenIndex].index = waveform;
    p = end;
    return 0;
  }
  if (c.opcode == kOpAddCurves) return e.ParseCurveArgument(&p, &c.argClass);
  if (c.argClass & 0x4) return ConstantArgument(c);
  return 0;
}

// Replaces the argument by one constant whose value is worked out during lexing; the text shown
// for it comes from the parser. p ends at the "," or ")" behind it, which the main loop then
// handles.
int Lexer::ConstantArgument(CallContext& c) {
  SkipBlanks();
  size_t end = ArgumentEnd(p);
  std::string arg = e.text.substr(p, end - p);
  while (!arg.empty() && IsBlank(arg.back())) arg.pop_back();
  double value = 0;
  std::string shown;
  if (int rc = e.ParseConstantArgument(arg, static_cast<int>(p), &value, &shown, 90)) return rc;
  int kind = c.opcode == kOpDigitalDelay ? kOpDelayConstant : kOpConstant;
  if (int rc = e.PushToken(kind, kPrecOperand, shown)) return rc;
  e.tokens[e.tokenIndex].value = ComplexValue{value, 0};
  p = end;
  return 0;
}

int Lexer::CloseParen() {
  --depth;
  // A ")" without a partner is passed on with the error range set on it, and what PushCloseParen
  // answers is returned.
  if (depth < 0) {
    e.errorStart = static_cast<int>(p);
    e.errorEnd = static_cast<int>(p) + 1;
    ++p;
    return e.PushCloseParen();
  }
  CallContext& c = calls.back();
  // OpenCall stored the depth that holds inside the call's brackets, so after the decrement above,
  // the matching bracket leaves one less. Other brackets only close a group.
  bool closesCall = calls.size() > 1 && c.opened && depth == c.depth - 1;
  if (!closesCall) {
    ++p;
    return e.PushCloseParen();
  }
  const ExprToken& last = e.tokens[e.tokenIndex];
  // Commas give one less than the number of arguments, except for empty brackets, where the last
  // token is still the call's own "(": F() counts 0, F(A) counts 1 and F(A,B) counts 2.
  int count = (last.kind == kOpOpenParen && e.tokenIndex == c.parenIndex) ? c.argCount : c.argCount + 1;
  e.errorStart = static_cast<int>(p);
  e.errorEnd = static_cast<int>(p) + 1;
  if (int rc = e.CheckArgCount(count, c.symbol, ')', c.definition, static_cast<int>(p))) return rc;
  ++p;
  int rc = CloseCall(c, count);
  if (rc) return rc;
  // Must precede the pop, as both the level and its bits come from the context about to go.
  levelScope[calls.size() - 1] |= calls.back().scopeFlags;
  calls.pop_back();
  return 0;
}

int Lexer::PushSyntheticConstant(double value, const char* text) {
  if (int rc = e.PushToken(kOpComma, kPrecComma, ",")) return rc;
  if (int rc = e.PushConstant(value, text)) return rc;
  // Marks an operand that the user did not write.
  e.tokens[e.tokenIndex].synthetic = 1;
  return 0;
}

int Lexer::PushXVariable() {
  return e.PushAxisVariable(!(calls.back().opcode == kOpSd || calls.back().opcode == kOpDd));
}

// Writes the start value the user left out of an integral or a mean. It is either the constant 0
// or the address of the sweep's start, which is read at evaluation.
int Lexer::PushStartValue(CallContext& c, bool alternate) {
  if (int rc = e.PushToken(kOpComma, kPrecComma, ",")) return rc;
  if (c.opcode == kOpSum) {
    // SUM over anything but the sweep variable starts from 0.
    int second = -1;
    int d = 0;
    int commas = 0;
    for (int i = c.parenIndex + 1; i < e.tokenIndex; ++i) {
      const ExprToken& t = e.tokens[i];
      if (t.kind == kOpOpenParen)
        ++d;
      else if (t.kind == kOpCloseParen)
        --d;
      else if (t.kind == kOpComma && d == 0) {
        if (++commas == 1) second = i + 1;
      }
    }
    // tokenIndex is the comma just written, so the test means that the second argument is one
    // token and names the sweep variable. In SUM(V(1),T) under transient analysis, T is at index 4
    // and the comma at 5.
    bool sweep = second >= 0 && second + 1 == e.tokenIndex && e.tokens[second].text == SweepVariableName();
    if (!sweep) {
      if (int rc = e.PushConstant(0.0, "0.0")) return rc;
      e.tokens[e.tokenIndex].synthetic = 1;
      return 0;
    }
  }
  void* address = circuit.SweepStartAddress(alternate);
  if (int rc = e.PushAddress(address ? address : &g_sharedZero, "STARTVAR")) return rc;
  e.tokens[e.tokenIndex].synthetic = 1;
  return 0;
}

// Completes the argument list when the call's ")" is read, before that bracket is written.
// Arguments added here therefore end up inside the brackets.
int Lexer::CloseCall(CallContext& c, int count) {
  // The class in the context changes from argument to argument, so the symbol's own flags are
  // asked as well.
  if (c.argClass & 0x1000 || ExprSymbolAt(c.symbol).flags & 0x1000) return CloseCircuitCall(c, count);
  // The function's token is kept by index: pushing the tokens below can
  // grow (and so move) the token buffer.
  const int fn = c.tokenIndex;
  switch (c.opcode) {
    case kOpHarm:
    case kOpFfts:
    case kOpFs:
    case kOpRes:
    case kOpHa:
    case kOpHe:
    case kOpHo: {
      // Fills up the missing arguments, the second with 1 for HA, HE and HO and 0 for the others,
      // the third with 1 for RES and 1G for the others. FS(y) becomes FS(y,0,1G), and RES(y)
      // becomes RES(y,0,1).
      int largest = (c.opcode == kOpHarm || c.opcode == kOpFfts) ? 2 : 3;
      bool harmonic = c.opcode == kOpHa || c.opcode == kOpHe || c.opcode == kOpHo;
      for (int k = count + 1; k <= largest; ++k) {
        int rc = 0;
        if (k == 2)
          rc = harmonic ? PushSyntheticConstant(1, "1") : PushSyntheticConstant(0, "0");
        else
          rc = c.opcode == kOpRes ? PushSyntheticConstant(1, "1") : PushSyntheticConstant(1e9, "1G");
        if (rc) return rc;
      }
      break;
    }
    case kOpThd:
    case kOpIhd:
    case kOpHarmn:
      if (count == 1)
        if (int rc = PushSyntheticConstant(-1.0, "-1.0")) return rc;
      break;
    case kOpBin:
      // The number of arguments varies, so it is written as an extra last one: three arguments are
      // followed by the constant 3.
      if (int rc = PushSyntheticConstant(count, std::to_string(count).c_str())) return rc;
      break;
    case kOpDifa:
    case kOpDifd:
      if (count == 2)
        if (int rc = PushSyntheticConstant(0.0, "0.0")) return rc;
      break;
    case kOpCase:
      if (count % 2 == 0) {
        stopped = true;  // brackets stay open; the syntax check reports it
        return 0;
      }
      if (int rc = e.PushCloseParen()) return rc;
      // The last group is the default. OpenCall refuses a CASE inside a CASE, so the first IFTHEN
      // met going backwards is this call's own.
      for (int i = e.tokenIndex; i > c.parenIndex; --i)
        if (e.tokens[i].kind == kOpIfThen) {
          e.tokens[i].kind = kOpDefault;
          e.tokens[i].text = "DEFAULT";
          break;
        }
      break;
    case kOpSum:
    case kOpSdt:
    case kOpSd: {
      // Stored in the function token to tell a start value written by the user, 1, from one
      // supplied here, 0.
      int given = count >= 3 ? 1 : 0;
      if (count == 1 && c.opcode != kOpSum) {
        if (int rc = e.PushToken(kOpComma, kPrecComma, ",")) return rc;
        if (int rc = PushXVariable()) return rc;
        count = 2;
      }
      if (count == 2)
        if (int rc = PushStartValue(c, false)) return rc;
      if (fn >= 0) e.tokens[fn].index = given;
      break;
    }
    case kOpRms:
    case kOpAvg:
      if (count == 1)
        if (int rc = PushStartValue(c, true)) return rc;
      break;
    case kOpJn:
    case kOpYn:
      if (count == 2)
        if (int rc = PushSyntheticConstant(-10, "-10")) return rc;
      break;
    case kOpTable:
      // One argument followed by pairs gives an odd count, such as 1 + 2*2 = 5. That count is then
      // appended as a constant.
      if (count % 2 == 0) return Err(10430, c.name);
      if (int rc = PushSyntheticConstant(count, std::to_string(count).c_str())) return rc;
      break;
    case kOpRndi: {
      const ExprToken& last = e.tokens[e.tokenIndex];
      // Only a lone constant can be judged at this point; a computed argument passes. The negated
      // comparison refuses 0 and negative values.
      if (last.kind == kOpConstant && e.tokenIndex == c.parenIndex + 1 && !(last.value.re > 0))
        return Err(10445);
      break;
    }
    case kOpLast: {
      const ExprToken& last = e.tokens[e.tokenIndex];
      // The last argument must be a single constant that directly follows its comma. An
      // expression, even one with a constant value, leaves another token in that place and fails.
      bool ok = e.tokenIndex >= 1 && last.kind == kOpConstant && last.value.re >= 0 &&
                e.tokens[e.tokenIndex - 1].kind == kOpComma;
      if (!ok) {
        e.errorStart = e.errorEnd = 0;
        return 10439;
      }
      break;
    }
    case kOpSeries:
    case kOpProd:
      if (c.localName >= 0) {
        // The name leaves scope; its slot stays with the header.
        auto& names = h.localNames;
        // Inner loops close before outer ones, so nothing in front of this entry has been erased
        // and the stored index still fits.
        if (c.localName < static_cast<int>(names.size())) names.erase(names.begin() + c.localName);
        auto& loops = e.loops->entries;
        // Searched from the end, as the loop being closed is the one opened last.
        for (int i = static_cast<int>(loops.size()) - 1; i >= 0; --i)
          if (loops[static_cast<size_t>(i)].text == c.pinTexts[1]) {
            e.loops->RemoveAt(i);
            break;
          }
      }
      break;
    case kOpDer: {
      // The second argument must be one variable.
      int from = c.parenIndex + 2;
      const ExprToken& var = e.tokens[e.tokenIndex];
      bool single = e.tokenIndex == from && (var.kind == kOpRealAddress || var.kind == kOpComplexAddress ||
                                             var.kind == kOpIntAddress);
      if (!single) return Err(10437, var.text, e.text);
      std::string error;
      CRPNHeader& branch = *h.branches[static_cast<size_t>(c.branch)];
      // The variable is identified by its address, which is why only operands that carry an
      // address pass the test above.
      if (int rc = circuit.Differentiate(branch, var.address, &error)) {
        if (rc == kErrMessageReady) return Err(kErrMessageReady, error);
        return rc;
      }
      // Built before the tokens are given up, because var refers to one of them.
      std::string text = "DER(" + c.argumentText + "," + var.text + ")";
      // The derivative replaces the call: one branch operand.
      e.tokenIndex = c.parenIndex - 1;
      if (int rc = e.PushToken(kOpBranch, kPrecOperand, text)) return rc;
      e.tokens[e.tokenIndex].index = c.branch;
      return 0;
    }
    case kOpUnif:
    case kOpAunif:
    case kOpGauss:
    case kOpAgauss: {
      // The numbers are drawn once per compile and stored as constants, so evaluating the same
      // tokens again gives the same sample.
      RandomContext& random = circuit.Random();
      double first = NextRandom(random), second = 0;
      bool pair = c.opcode == kOpGauss || c.opcode == kOpAgauss;
      if (pair) {
        // A pair inside the unit disk, as the Gaussian draw needs.
        second = NextRandom(random);
        for (int guard = 0; guard < 1000; ++guard) {
          double a = 2 * first - 1, b = 2 * second - 1;
          // Both numbers are mapped from 0..1 to -1..1. A draw of 0.9 and 0.9 gives 0.8 and 0.8,
          // whose squares sum to 1.28, and is repeated; 0.5 and 0.9 gives 0.64 and is kept. After
          // 1000 rounds the last pair is used as it is.
          if (a * a + b * b < 1) break;
          first = NextRandom(random);
          second = NextRandom(random);
        }
      }
      if (int rc = e.PushToken(kOpComma, kPrecComma, ",")) return rc;
      if (int rc = e.PushToken(kOpRandomConstant, kPrecOperand, "RNDC")) return rc;
      e.tokens[e.tokenIndex].value = ComplexValue{first, 0};
      e.tokens[e.tokenIndex].synthetic = 1;
      if (pair) {
        if (int rc = e.PushToken(kOpComma, kPrecComma, ",")) return rc;
        if (int rc = e.PushToken(kOpRandomConstant, kPrecOperand, "RNDC")) return rc;
        e.tokens[e.tokenIndex].value = ComplexValue{second, 0};
        e.tokens[e.tokenIndex].synthetic = 1;
      }
      h.featureFlags |= 0x400000000ULL;
      break;
    }
    default:
      break;
  }
  if (int rc = e.PushCloseParen()) return rc;
  // OpenCall wrote an extra "(" in front of the function. The second closing bracket below matches
  // it, so the quotient is one operand in the surrounding expression.
  if (c.opcode == kOpDdt || c.opcode == kOpDd) {
    // DDT(y) reads (DEL(y)/DEL(x)).
    if (int rc = e.PushToken(kOpDivide, 11, "/")) return rc;
    if (int rc = e.PushToken(kOpDel, kPrecFunction, "DEL")) return rc;
    if (int rc = e.PushOpenParen()) return rc;
    if (int rc = PushXVariable()) return rc;
    if (int rc = e.PushCloseParen()) return rc;
    if (int rc = e.PushCloseParen()) return rc;
  }
  return 0;
}

// Closes a call for a circuit quantity. When every argument was a node, the operands are already
// complete; otherwise the circuit works out the quantity from the context.
int Lexer::CloseCircuitCall(CallContext& c, int count) {
  int open = c.parenIndex;
  bool voltage = c.opcode == kOpVoltage || c.opcode == kOpDigitalState;
  if (voltage && c.nodeOperands == count && count >= 1) {
    if (count == 1) {
      // The node operand stands alone.
      e.tokens[open] = std::move(e.tokens[open + 1]);
      // The operand has moved onto its opening bracket, and cutting the list here drops the token
      // behind it. V(OUT) is then one token that starts at open, as StoredWaveformAfter expects.
      e.tokenIndex = open;
    } else if (int rc = e.PushCloseParen()) {
      return rc;
    }
    return StoredWaveformAfter(open, c.symbol);
  }
  // Parts and device quantities belong to the circuit.
  e.errorStart = c.namePos;
  int before = e.tokenIndex;
  if (int rc = e.ResolveCircuitCall(c, count)) return rc;
  // A part kind without that voltage leaves the argument as it was.
  if (e.tokenIndex == open - 1) e.tokenIndex = before;
  return StoredWaveformAfter(open, c.symbol);
}

// The innermost context is not looked at; when a circuit call is being closed, that is the call
// itself. Only the calls around it matter.
bool Lexer::InCurveArgument() const {
  for (size_t i = 0; i + 1 < calls.size(); ++i)
    if (calls[i].featureFlags & 0x80000000ULL) return true;
  return false;
}

// firstToken is where the operand begins and the last token is where it ends. Outside
// stored-waveform mode the tokens stay as they are.
int Lexer::StoredWaveformAfter(int firstToken, int symbol) {
  if (!e.storedWaveformMode) return 0;
  return e.MakeStoredWaveformRef(&p, firstToken, symbol, InCurveArgument());
}

// Cuts out the next word and has it resolved. Every branch moves p by at least one character, so
// the main loop advances and Resolve may look at word[0] without a test.
int Lexer::Word() {
  CallContext& c = calls.back();
  size_t start = p;
  char ch = s[p];
  // Operators come first, as the digital words below may contain the same characters. "**" is
  // taken as one operator.
  if (IsOperatorChar(ch)) {
    p += (ch == '*' && At(p + 1) == '*') ? 2 : 1;
  } else if (IsCompareChar(ch)) {
    while (IsCompareChar(At(p))) ++p;
  } else if ((c.argClass & 0x161) && !(c.argClass & 0x800) && IsDigitalPinWordChar(ch)) {
    while (IsDigitalPinWordChar(At(p))) ++p;
  } else if (e.measureMode && s.compare(p, 8, "'MEASURE") == 0) {
    // Measurement names: 'Measure1'.Value and the like.
    p += 8;
    while (IsLetter(At(p)) || IsDigit(At(p)) || At(p) == '\'' || At(p) == '.') ++p;
  } else if (IsLetter(ch)) {
    ++p;
    while (IsLetter(At(p)) || IsDigit(At(p)) || At(p) == '.') ++p;
  } else {
    ++p;
  }
  std::string word = s.substr(start, p - start);
  return Resolve(word, start);
}

// Declares the loop variable, which is the first argument of SERIES or PROD. The word is not
// looked up; it must be new, so a nested loop cannot reuse the name of the loop around it.
int Lexer::NewLocalName(const std::string& word, CallContext& c) {
  bool plain = !word.empty() &&
               std::all_of(word.begin(), word.end(), [](char x) { return IsLetter(x) || IsDigit(x); });
  bool taken = false;
  for (auto& [name, slot] : h.localNames)
    if (name == word) taken = true;
  for (auto& entry : e.loops->entries)
    if (entry.text == word) taken = true;
  if (!plain || taken || IsReservedSymbolName(word, false, e.modeFlags))
    return Err(c.opcode == kOpSeries ? 10433 : 10453, word);
  // Slots made before lexing come first; more are added when a text holds
  // more loops than were counted.
  if (slotsUsed >= h.localSlots.size()) h.localSlots.push_back(0.0);
  double* slot = &h.localSlots[slotsUsed++];
  h.localNames.emplace_back(word, slot);
  // The position is needed when the call closes, to take the name out of scope again.
  c.localName = static_cast<int>(h.localNames.size()) - 1;
  c.pinTexts[1] = word;
  if (int rc = e.loops->Push(slot, word)) return Err(rc);
  if (int rc = e.PushToken(kOpLocalName, kPrecOperand, word)) return rc;
  // The token reads the slot directly, so the loop can change the variable by writing to the slot.
  e.tokens[e.tokenIndex].address = slot;
  return 0;
}

// Tries the sources of names in a fixed order, and the first hit wins: a loop variable hides a
// caller's name, which hides run data, definitions, part quantities and finally the symbol table.
// Changing the order changes what existing texts mean.
int Lexer::Resolve(const std::string& word, size_t start) {
  CallContext& c = calls.back();
  if (e.collectedNames && IsLetter(word[0]) &&
      std::find(e.collectedNames->begin(), e.collectedNames->end(), word) == e.collectedNames->end())
    e.collectedNames->push_back(word);
  e.errorStart = static_cast<int>(start);
  e.errorEnd = static_cast<int>(p);
  bool paren = ParenFollows(p);

  // 1. Local names of SERIES and PROD.
  if ((c.opcode == kOpSeries || c.opcode == kOpProd) && c.argCount == 0 && calls.size() > 1)
    return NewLocalName(word, c);
  if (!paren) {
    // Read from the newest entry, so the innermost loop is found first.
    for (auto it = e.loops->entries.rbegin(); it != e.loops->entries.rend(); ++it)
      if (it->text == word) {
        if (int rc = e.PushAddress(it->slot, word)) return rc;
        NoteDisplay(kDisplayAnalog);
        return 0;
      }
  }
  // 2. The caller's names.
  if (!paren && e.callerNames) {
    ExprNameTable& t = *e.callerNames;
    for (size_t i = 0; i < t.names.size(); ++i) {
      if (t.names[i].empty() || !str_equal_nocase(t.names[i], word)) continue;
      // Names beyond the end of the mask list are accepted in every context. A name whose mask
      // does not fit is passed over, and a later entry with the same name can still match.
      uint32_t mask = i < t.classMasks.size() ? t.classMasks[i] : 0xffffffffu;
      if (!(mask & c.argClass)) continue;
      if (!t.addresses.empty()) {
        if (int rc = e.PushAddress(t.addresses[i], word)) return rc;
        NoteDisplay(kDisplayAnalog);
      } else {
        int kind = (mask == 1 && (c.argClass & 0x20)) ? kOpCallerDigitalClassName : kOpCallerDigitalName;
        if (int rc = e.PushToken(kind, kPrecOperand, word)) return rc;
        e.tokens[e.tokenIndex].index = static_cast<int64_t>(i);
        NoteDisplay(kDisplay2State | kDisplay5State);
      }
      return 0;
    }
  }
  // 3. Measurements and curves of the plot document.
  if ((e.measureMode || (e.modeFlags & 0x47f)) && e.document) {
    int record = circuit.FindRunDataName(word);
    if (record < 0 && e.measureMode && !paren) {
      // Results of the plot's measurements, "'MeasureN'." prefix included.
      int code = 0;
      record = e.ResolveMeasureReference(e.text.substr(start, word.size()), &code);
      if (code) return code;
    } else if (record < 0 && e.measureMode && paren && e.plot && e.plot->HasMeasureDefinition(word, -1, -1)) {
      // A call of a measurement block: the name with its argument list (to
      // the end of the text when the brackets do not balance, which the
      // lookup reports) stands for the result of the instance it makes.
      size_t open = p;
      while (open < s.size() && IsBlank(s[open])) ++open;
      size_t close = open;
      int depth = 0;
      for (; close < s.size(); ++close) {
        if (s[close] == '(') ++depth;
        if (s[close] == ')' && --depth == 0) {
          ++close;
          break;
        }
      }
      int code = 0;
      record = e.ResolveMeasureReference(word + std::string(s.substr(open, close - open)), &code);
      if (code) return code;
      // Jumps over the argument list, which is part of the name here, so its brackets do not reach
      // OpenParen and depth stays right.
      if (record >= 0) p = close;
    }
    if (record >= 0) {
      if (int rc = e.PushToken(kOpRunDataName, kPrecOperand, word)) return rc;
      e.tokens[e.tokenIndex].index = record;
      h.featureFlags |= 0x8000000000000ULL;
      NoteDisplay(kDisplayAnalog);
      return 0;
    }
  }
  // 4. Definitions of the circuit.
  if (e.document) {
    ExprDefinition def = circuit.FindDefinition(word, e.macroIndex);
    if (def.index >= 0) {
      // A function named without an argument list is not called; it becomes a defined-name operand
      // like a variable.
      if (def.isFunction && paren) {
        h.featureFlags |= 0x20000000000ULL;
        int record = OpcodeIndex(kOpUserFunction);
        return OpenCall(record, word, def.index);
      }
      if (int rc = e.PushToken(kOpDefinedName, kPrecOperand, word)) return rc;
      e.tokens[e.tokenIndex].index = def.index;
      h.featureFlags |= def.isFunction ? 0x20000000000ULL : 0x4000000000000ULL;
      NoteDisplay(kDisplayAnalog);
      return 0;
    }
  }
  // 5. Named quantities of a part's device (PART.NAME).
  if (!paren && word.find('.') != std::string::npos &&
      PartQuantity(word, e.text.substr(start, word.size()))) {
    NoteDisplay(kDisplayAnalog);
    return 0;
  }
  // 6. The symbol table.
  SymbolUse use;
  // Describes the call to ResolveSymbol, so that symbols sharing a name can be told apart by their
  // argument list, its length and the kind of part named first.
  use.hasArgumentList = paren;
  if (paren) {
    // ParenFollows has found a "(" behind the blanks, so this loop ends inside the text.
    size_t open = p;
    while (IsBlank(s[open])) ++open;
    use.argumentCount = ArgumentCountAt(open);
    size_t a = open + 1;
    while (a < s.size() && IsBlank(s[a])) ++a;
    if (IsLetter(At(a))) {
      size_t b = a;
      while (b < s.size() && b - a < 99 && (IsLetter(s[b]) || IsDigit(s[b]) || s[b] == '.')) ++b;
      // Asks about the part now, before the argument itself is lexed, because the choice of symbol
      // depends on it.
      use.firstArgumentDeviceClasses = circuit.FindPartDevice(s.substr(a, b - a), 0);
      ExprDevice matched;
      if (e.partPatterns && At(b) == '@' && e.MatchPartPattern(s.substr(a, b - a + 1), &matched))
        use.firstArgumentDeviceClasses = matched.classBits;
    }
  }
  uint32_t classes = c.argClass;
  // The last argument is read under the class of a condition, but a default is a value, so the
  // mask is inverted: 0x269 becomes 0xffd96.
  if (c.opcode == kOpCase && InLastArgument(p)) classes = ~c.argClass & 0xfffffu;  // a CASE default
  int record = ResolveSymbol(word, use, classes, e.modeFlags);
  if (record >= 0) return FoundSymbol(record, word, paren);
  // 7. Model parameters in netlist mode.
  if ((e.modeFlags & 0x900) == 0x900 && e.modelType >= 0 && !paren) {
    int parameter = ModelParamIndex(e.modelType, word);
    if (parameter >= 0) {
      if (int rc = e.PushToken(kOpModelParameter, kPrecOperand, word)) return rc;
      e.tokens[e.tokenIndex].index = parameter;
      NoteDisplay(kDisplayAnalog);
      return 0;
    }
  }
  // 8. Free names of a check-only compile.
  if (e.boundMode == 1 && !paren && IsLetter(word[0]) && e.BindFreeParameter(word)) {
    NoteDisplay(kDisplayAnalog);
    return 0;
  }
  if (FindSymbol(word) >= 0) {
    // The name exists but does not fit this place. Inside a call the message names the function
    // and the argument, counted from 1.
    if (calls.size() == 1) return Err(10436, word, e.text);
    return Err(10422, c.name, std::to_string(c.argCount + 1), e.text);
  }
  if (!ContainsNoCase(e.text, word)) return Err(10401, e.text);
  return Err(10402, word, e.text);
}

// Checks that the symbol may be used in this mode and analysis, notes what it contributes to the
// header and writes it as a call, a variable, an operator or a constant. The checks come first, so
// a refused symbol leaves no flags behind.
int Lexer::FoundSymbol(int record, const std::string& word, bool paren) {
  const ExprSymbol& sym = ExprSymbolAt(record);
  int mode = e.modeFlags;
  if ((mode & 0x200) && ((sym.analyses & 0x400) || (sym.kinds & kFeatureRunHistory))) return Err(10452, word);
  if (circuit.RunInProgress() && (sym.kinds & 0x3)) return Err(10432, word);
  if ((sym.analyses & 0x400) && !(mode & 0x400) && (!(sym.analyses & 0x47f) || !(mode & 0x47f))) {
    if (e.quietVariant) return 10467;
    return Err(10425, word);
  }
  // The symbol supports none of the analyses in the mode. A compile without a running analysis may
  // still bind the word as a free parameter; otherwise the error code depends on the current
  // analysis.
  if ((sym.analyses & ~0x400 & mode) == 0) {
    if (mode == 0x80 || (mode & 0x100) || (mode & 0x800)) {
      if (!paren && e.BindFreeParameter(word)) {
        NoteDisplay(kDisplayAnalog);
        return 0;
      }
      if (e.quietVariant) return 10467;
      return Err(e.quiet ? 10434 : 10432, word);
    }
    switch (CurrentAnalysisType()) {
      case kAnalysisTransient:
        return Err(10428, word);
      case kAnalysisAC:
        return Err(10426, word);
      case kAnalysisDC:
        return Err(10427, word);
      case kAnalysisHmDistortion:
        return Err(10421, word);
      case kAnalysisImDistortion:
        return Err(10456, word);
      case kAnalysisStability:
        return Err(10465, word);
      default:
        break;
    }
  }
  if ((h.featureFlags & kFeatureExclusive) && (sym.kinds & kFeatureExclusive)) return Err(10466, e.text);
  h.featureFlags |= sym.kinds;
  // This bit serves the check at the top only and is removed again, so it does not make other
  // features clash with an exclusive one in EndChecks.
  h.featureFlags &= ~kFeatureRunHistory;
  MergeScope(sym.kinds);
  NoteDisplay(static_cast<int>(sym.classes));
  // Returns 0 on purpose: the main loop stops by itself and EndChecks names the kinds that clash.
  if (displayConflict) return 0;

  // Returned before a token is written. The word is accepted only in stored-waveform mode, which
  // Run switches on when it is called with retry.
  if (word == "LOOPGAIN" && !e.storedWaveformMode) return kErrRetryStoredWaveform;
  if (e.storedWaveformMode && (sym.kinds & 0x4000080000ULL)) return Err(10459, word);

  // In curve-reference mode circuit quantities and stored values name
  // curves of the plot.
  if (e.curveOption && !e.storedWaveformMode && (sym.flags & 0x2001000))
    return e.MakeCurveRef(word, &p, false);
  // Without a bracket the same name can still be a variable or a constant, which the tests below
  // decide.
  if ((sym.flags & kTakesArguments) && paren) return OpenCall(record, word, -1);

  if (sym.flags & 0xE000000) {
    int rc = StoredVariable(record, word);
    if (rc) return rc;
    return StoredWaveformAfter(e.tokenIndex, record);
  }
  if (sym.flags & 0x1400000) return e.PushToken(sym.opcode, sym.binding, word);
  if (sym.flags & 0x800000) return e.PushConstant(sym.value, word);
  return Err(10402, word, e.text);
}

// Writes the operand for a symbol with storage, choosing the token kind by the type of the value:
// real, integer or complex. Data of a table or curve has no variable address and is written as
// kOpCurveNoTable unless it names a record.
int Lexer::StoredVariable(int record, const std::string& word) {
  const ExprSymbol& sym = ExprSymbolAt(record);
  const bool data = sym.opcode == kOpImport || sym.opcode == kOpBuffer || sym.opcode == kOpCurveX ||
                    sym.opcode == kOpCurveY;
  void* address = nullptr;
  if (data && At(p) == '[') {
    // A rewritten waveform reference "[curve][record]": the value of the
    // curve axis's record, set before each point is evaluated.
    int indexes[2] = {-1, -1};
    size_t q = p;
    for (int& index : indexes) {
      if (At(q) != '[') break;
      size_t digits = ++q;
      long long n = 0;
      while (IsDigit(At(q))) {
        // Stops growing at seven digits, so the value fits an int however long the text is.
        if (n < 1000000) n = n * 10 + (At(q) - '0');
        ++q;
      }
      if (q == digits || At(q) != ']') break;
      ++q;
      index = static_cast<int>(n);
    }
    // The loop breaks at the first malformed index, so a valid second one implies a valid first:
    // "[2][15]" gives 2 and 15. Otherwise p has not moved and the brackets are left for the main
    // loop.
    if (indexes[1] >= 0) {
      // The operand is named as the user wrote it (from the data list)
      // wherever a message quotes it.
      std::string shown = word + s.substr(p, q - p);
      e.FormatDataReference(shown, sym.opcode);
      p = q;
      if (void* value = e.plot->DataReferenceValue(indexes[0], e.runDataColumn, indexes[1])) {
        int rc = e.PushToken(kOpComplexAddress, kPrecOperand, shown);
        if (!rc) e.tokens[e.tokenIndex].address = value;
        return rc;
      }
    }
  }
  if (!data) {
    address = e.VariableAddress(record);
    // A cursor of a plot without cursors has no value to read.
    if (!address && StorageHomeOf(sym.flags) == StorageHome::kPlotCursor) return Err(810, word);
  }
  if (sym.flags & 0x2000000) {
    if (data) return e.PushToken(kOpCurveNoTable, kPrecOperand, word);
    return e.PushAddress(address ? address : &g_sharedZero, word);
  }
  if (sym.flags & 0x8000000) {
    int rc = e.PushToken(kOpIntAddress, kPrecOperand, word);
    if (!rc) e.tokens[e.tokenIndex].address = address;
    return rc;
  }
  int rc = e.PushToken(data ? kOpCurveNoTable : kOpComplexAddress, kPrecOperand, word);
  if (!rc && !data) e.tokens[e.tokenIndex].address = address;
  return rc;
}

// Splits at the last point, so the part's own name may contain points: X1.R2.VALUE looks up part
// X1.R2. A result of 0 lets Resolve try the next source.
int Lexer::PartQuantity(const std::string& word, const std::string& written) {
  size_t dot = word.rfind('.');
  // The offset found in word is used in written as well, so both must have the same length.
  if (dot == std::string::npos || dot == 0 || dot + 1 == word.size() || written.size() != word.size())
    return 0;
  ExprDevice device;
  if (!circuit.FindPart(word.substr(0, dot), e.macroIndex, &device) || !device.handle) return 0;
  if (ComponentTypeRow(device.componentType).modelType < 0) return 0;
  // The quantity's name is compared as written, case included.
  return e.EmitPartParameter(device, written.substr(dot + 1), word);
}

// Starts a call when its name is read; the "(" comes later and OpenParen finishes the work. The
// context takes over the symbol's flags, which the argument handlers may then change for this call
// alone.
int Lexer::OpenCall(int record, const std::string& word, int definition) {
  const ExprSymbol& sym = ExprSymbolAt(record);
  if (static_cast<int>(calls.size()) > kMaxNestedCalls) return Err(10409, e.text);
  if (sym.opcode == kOpCase)
    for (const CallContext& open : calls)
      if (open.opcode == kOpCase) return Err(10423);
  CallContext call;
  call.argClass = sym.flags;
  call.opcode = sym.opcode;
  call.classMask = sym.deviceClasses;
  call.symbol = record;
  call.digitalArgs = (sym.deviceClasses >> 16) & 1;
  call.featureFlags = sym.kinds;
  // The depth that will hold once the call's bracket has been read; Comma and CloseParen compare
  // with it.
  call.depth = depth + 1;
  call.definition = definition;
  call.name = word;
  call.namePos = e.errorStart;
  if (sym.opcode == kOpDdt || sym.opcode == kOpDd)
    if (int rc = e.PushOpenParen()) return rc;
  call.tokenIndex = -1;
  // Circuit quantities, digital delays and CASE get no function token, so tokenIndex stays -1 for
  // them. Where a token is written, it must precede the bracket.
  if (!(sym.flags & 0x1000) && sym.opcode != kOpDigitalDelay && sym.opcode != kOpCase) {
    if (int rc = e.PushToken(sym.opcode, sym.binding, word)) return rc;
    call.tokenIndex = e.tokenIndex;
    if (definition >= 0) e.tokens[e.tokenIndex].index = definition;
  }
  // This can move the contexts, so references to calls.back() taken earlier are stale afterwards.
  // The callers return at once and do not use theirs again.
  calls.push_back(std::move(call));
  return 0;
}

// Each run gets a new lexer, so a retry starts without contexts or slots counted by the run
// before; only what is stored in the CExpr carries over.
int CExpr::Lex(bool retry) {
  Lexer lexer(*this);
  return lexer.Run(retry);
}

// Turns an existing token into a node operand. Digital nodes point to their state; in an AC
// compile the node is kept by number and the header is marked complex; otherwise the token points
// to the node's value.
int CExpr::SetNodeOperand(int index, int node, bool digital) {
  ExprToken& t = tokens[index];
  t.prec = kPrecOperand;
  if (digital) {
    t.kind = kOpDigitalNode;
    t.address = boundMode == 1 ? nullptr : Circuit().NodeStateAddress(node);
  } else if (acType) {
    t.kind = kOpNodeByIndex;
    t.index = node;
    header->complex = 1;
  } else {
    t.kind = kOpRealAddress;
    double* a = Circuit().NodeValueAddress(node);
    // A negative node gives a null address, which IsOperandToken rejects. A check-only compile,
    // one that inserts probes and a node without storage all read the shared zero instead.
    t.address = node < 0 ? nullptr : (boundMode == 1 || insertProbes || !a) ? &g_sharedZero : a;
  }
  return 0;
}

// False for a node token without a node, for a state token and for a real operand without an
// address. Tokens of other kinds pass.
bool IsOperandToken(const ExprToken& t) {
  if (t.kind == kOpNodeByIndex && t.index == -1) return false;
  if (t.kind == kOpStateByIndex) return false;
  if (t.kind == kOpRealAddress && !t.address) return false;
  return true;
}

}  // namespace orvx
