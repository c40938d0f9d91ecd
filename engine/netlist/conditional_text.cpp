#include "engine/netlist/conditional_text.h"

#include <array>
#include <cstring>
#include <string_view>

#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/str/str.h"

namespace orvx {

int QuietNetlistMessages = 0;

namespace {

bool IsKeywordEnd(char c) {
  return c == 0 || c == ' ' || c == '\t' || c == '(' || c == ';' || c == '\r' || c == '\n';
}
bool IsBlockEnd(char c) { return c == 0 || c == ' ' || c == '\t' || c == ';' || c == '\r' || c == '\n'; }

// Length of keyword at the start of text (any case) when a delimiter follows.
int MatchWord(const char* text, std::string_view keyword, bool (*delimiter)(char)) {
  if (!text || !str_starts_nocase(std::string_view(text, strnlen(text, keyword.size())), keyword)) return 0;
  return delimiter(text[keyword.size()]) ? static_cast<int>(keyword.size()) : 0;
}

// The reader's dot-keyword table: each index with its keyword and aliases.
const std::array<std::vector<std::string_view>, kDotKeywordTableSize>& DotKeywordTable() {
  static const std::array<std::vector<std::string_view>, kDotKeywordTableSize> table = [] {
    std::array<std::vector<std::string_view>, kDotKeywordTableSize> t;
    t[0] = {".INCLUDE", ".INC"};
    t[2] = {".PARAMETERS"};
    t[3] = {".DEFINE"};
    t[4] = {".IC"};
    t[5] = {".NODESET"};
    t[6] = {".OPTIONS", ".OPTION", ".OPTI", ".OPT"};
    t[10] = {".SKIP_L_LOOP"};
    t[11] = {".MODEL"};
    t[12] = {".LIBRARY", ".LIB"};
    t[13] = {".LIB"};
    t[14] = {".MACRO"};
    t[15] = {".PARAM", ".FUNC"};
    t[16] = {".FUNC"};
    t[17] = {".LOADOP"};
    t[18] = {".TR"};
    t[19] = {".HELP"};
    t[20] = {".TF"};
    t[21] = {".SENS"};
    t[22] = {".ARRAY"};
    t[23] = {".MEASURE", ".MEAS"};
    t[27] = {".VAR"};
    t[28] = {".WARNING"};
    t[29] = {".PATH"};
    return t;
  }();
  return table;
}

const char* SkipBlanks(const char* line) {
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}

}  // namespace

int MatchConditionalKeyword(const char* text) {
  if (!text) return 0;
  for (std::string_view keyword : {".IF", ".ELSE", ".ELIF", ".ENDIF"})
    if (int n = MatchWord(text, keyword, IsKeywordEnd)) return n;
  return 0;
}

int MatchDotKeyword(const char* text, int index) {
  if (index < 0 || index >= kDotKeywordTableSize) return 0;
  for (std::string_view keyword : DotKeywordTable()[static_cast<std::size_t>(index)])
    if (int n = MatchWord(text, keyword, IsKeywordEnd)) return n;
  return 0;
}

const std::vector<int>& DotKeywordSearchOrder() {
  static const std::vector<int> order = {0,  2,  3,  4,  5,  6,  10, 11, 12, 13, 14, 15,
                                         16, 17, 18, 19, 20, 21, 22, 23, 28, 29, 27};
  return order;
}

bool IsEncryptedStartLine(const char* line) {
  return line && std::strncmp(line, "$ENCRYPTED_START", 16) == 0;
}
bool IsEncryptedEndLine(const char* line) { return line && std::strncmp(line, "$ENCRYPTED_END", 14) == 0; }
bool IsSubcktLine(const char* line) { return MatchWord(line, ".SUBCKT", IsBlockEnd) != 0; }
bool IsEndsLine(const char* line) { return MatchWord(line, ".ENDS", IsBlockEnd) != 0; }
bool IsSpiceLine(const char* line) { return MatchWord(line, ".SPICE", IsBlockEnd) != 0; }
bool IsEndSpiceLine(const char* line) { return MatchWord(line, ".ENDSPICE", IsBlockEnd) != 0; }

void InitIfBlockState(IfBlockState* state, CThread* context, int section) {
  *state = IfBlockState{};
  state->context = context;
  state->section = section;
}

int IfBlockState::EvaluateCondition(const char* condition, int* code) {
  std::string text(SkipBlanks(condition));
  // The condition ends where a comment starts.
  if (std::size_t semi = text.find(';'); semi != std::string::npos) text.erase(semi);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.pop_back();
  double value = 0;
  int failure = 0;
  // A plain number needs no evaluator; anything else is an expression.
  int notNumber = 1;
  if (!text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string::npos)
    value = ParseNumber(text.c_str(), &notNumber);
  if (notNumber) {
    conditionIsExpression = true;
    if (evaluate) {
      failure = evaluate(text, &value);
    } else {
      std::string error;
      value = EvaluateTextWithResult(text.c_str(), &error, context, 0);
      if (!error.empty()) failure = kCondBadCondition;
    }
  }
  if (failure) {
    if (code) *code = failure;
    return -1;
  }
  return value != 0 ? 1 : 0;
}

bool IfBlockState::EvaluateLine(const char* line, int* code) {
  const char* p = SkipBlanks(line ? line : "");
  const int n = MatchConditionalKeyword(p);
  if (n == 0) return Active();
  if (n == 3) {  // .IF
    const bool parent = Active();
    Frame frame{parent, true, false, false};
    if (parent) {
      int result = EvaluateCondition(p + n, code);
      frame.active = result == 1;
      frame.taken = result != 0;  // a failed condition takes no branch at all
    }
    frames.push_back(frame);
    return parent;
  }
  if (frames.empty()) {
    if (code) *code = kCondWithoutIf;
    return true;
  }
  Frame& frame = frames.back();
  if (n == 6) {  // .ENDIF
    const bool parent = frame.parentActive;
    frames.pop_back();
    return parent;
  }
  if ((p[3] & ~0x20) == 'S') {  // .ELSE (.ELIF has the same length)
    if (frame.elseSeen && code) *code = kCondElseAfterElse;
    frame.active = frame.parentActive && !frame.taken;
    frame.taken = true;
    frame.elseSeen = true;
    return frame.parentActive;
  }
  // .ELIF
  if (frame.elseSeen && code) *code = kCondElseAfterElse;
  if (frame.parentActive && !frame.taken) {
    int result = EvaluateCondition(p + n, code);
    frame.active = result == 1;
    frame.taken = result != 0;
  } else {
    frame.active = false;
  }
  return frame.parentActive;
}

}  // namespace orvx
