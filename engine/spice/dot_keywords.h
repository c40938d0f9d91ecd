// The dot-command keywords of circuit texts: one table whose row index is the
// identity of a command throughout the program (the text reader, netlist
// generation and the text editor's colouring all ask by row). A row may fall
// back to a shorter spelling of the same command (".OPTIONS" accepts
// ".OPTION", ".OPTI" and ".OPT").
#pragma once

#include <cstddef>
#include <string_view>

namespace orvx {

enum DotKeywordRow : int {
  kDotInclude = 0,
  kDotInc = 1,
  kDotParameters = 2,
  kDotDefine = 3,
  kDotIc = 4,
  kDotNodeset = 5,
  kDotOptions = 6,
  kDotOption = 7,
  kDotOpti = 8,
  kDotOpt = 9,
  kDotSkipLLoop = 10,
  kDotModel = 11,
  kDotLibrary = 12,
  kDotLib = 13,
  kDotMacro = 14,
  kDotParam = 15,
  kDotFunc = 16,
  kDotLoadOp = 17,
  kDotTr = 18,
  kDotHelp = 19,
  kDotTf = 20,
  kDotSens = 21,
  kDotArray = 22,
  kDotMeasure = 23,
  kDotMeas = 24,
  kDotBeginMeasure = 25,
  kDotEndMeasure = 26,
  kDotVar = 27,
  kDotWarning = 28,
  kDotPath = 29,
  kDotIf = 30,
  kDotElse = 31,
  kDotElif = 32,
  kDotEndif = 33,
  kDotReltol = 34,
  kDotKeywordCount = 35,
};

// Length of the row's keyword (or of a fallback's) when the text starts with
// it, ignoring case, followed by a blank or control white space, the end of
// the text, "(" or the ";" of a comment; 0 otherwise.
std::size_t MatchDotKeyword(std::string_view text, int row);
// The same with an exact-case comparison.
std::size_t MatchDotKeywordCase(std::string_view text, int row);
// The keyword length when the text is ".IF", ".ELSE", ".ELIF" or ".ENDIF".
std::size_t IsConditionalDotLine(std::string_view text);
// The keyword text of a row; the row after the last gives "Passed", any other
// row "".
const char* DotKeywordName(int row);

}  // namespace orvx
