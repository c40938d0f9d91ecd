// Text macros: one routine turns a text the user wrote into a result text.
// The text is a plain expression (its value formatted as a number), a
// string expression (quoted literals joined with "+", str(...) and
// if(condition, then, else)), free text with formulas between delimiters,
// or a text whose $-macros expand to something else. What a macro needs of
// the documents above the expression layer (their contexts and definitions,
// the $-macros of titles) comes through ITextMacroHost.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/profile/number_format.h"

namespace orvx {

class CDoc;
class CRPNHeader;
class CThread;
class CWnd;
struct ExprNameTable;

inline constexpr int kMacroModeNormal = 19606;
inline constexpr int kMacroModeLogicLevels = 19603;
// Nested if(...), str(...) and delimited formulas deeper than this are
// refused: a crafted text from a file must not exhaust the stack.
inline constexpr int kTextMacroMaxDepth = 100;

struct TextMacroArgs {
  CDoc* document = nullptr;       // its first context supplies the compile context and definitions
  CWnd* window = nullptr;         // an analysis view gives its plot document to the compile
  int scope = 1;                  // macro level of the definition substitution (1 top level)
  int section = 0;                // section whose definitions are used
  FormatSpec format;              // the number format of values
  int resultSize = 1100;          // the result never holds more than resultSize - 1 characters
  double* resultValue = nullptr;  // receives the real part of a plain expression's value
  const char* text = nullptr;
  int report = 0;  // 0 quiet: errors become text
  int exprMode = kMacroModeNormal;
  const char* delimiters = nullptr;  // opening, closing (0: the opening one closes)
  int errorWordMode = 0;
  short* cursorUse = nullptr;                  // set to 1 when a plot cursor variable is used
  std::vector<std::string>* pieces = nullptr;  // result of each delimited formula
  int caseIndex = 0;
  ExprNameTable* names = nullptr;
};

// 0 success; 15055 failure with the message in *result; 15002 out of
// memory; other evaluator codes with their message in *result.
int TextMacroEvaluate(const TextMacroArgs& args, std::string* result);

// Compiles text into target for the document's first context; the code of
// the compile.
int CompileMacroExpression(CDoc* document, CRPNHeader* target, std::string_view text, CWnd* window,
                           int report, int exprMode, int errorWordMode, ExprNameTable* names);

// The mode flags and context mask of a macro's compile.
struct MacroCompileMasks {
  int modeFlags = 0;
  int contextMask = 0;
};
MacroCompileMasks MacroCompileMasksFor(bool hasSolution, bool hasNodeStates, int analysisType);

// What macros need of the documents. The document layer registers the real
// host; the headless default knows no documents (plain compiles with no
// circuit), substitutes nothing and expands "$date" and "$time".
class ITextMacroHost {
 public:
  virtual ~ITextMacroHost() = default;
  virtual CThread* FirstContext(CDoc* /*document*/) { return nullptr; }
  // The context holds the per-node state words a run leaves behind.
  virtual bool HasNodeStates(CThread* /*context*/) { return false; }
  // The plot document of an analysis view; null for other windows.
  virtual void* ViewPlotDocument(CWnd* /*window*/) { return nullptr; }
  // The section's definitions expanded in text (mode 1, option 18); 0, or
  // 15055 when the expansion failed (reported unless quiet).
  virtual int Substitute(CDoc* /*document*/, int /*scope*/, int /*section*/, std::string_view text,
                         bool /*quiet*/, std::string* out) {
    *out = std::string(text);
    return 0;
  }
  virtual std::string ExpandDollarMacros(std::string_view text, CThread* context);
};
ITextMacroHost& TextMacroHost();
// Non-owning; null restores the default.
void SetTextMacroHost(ITextMacroHost* host);

// The default expansion: "$date" and "$time" (any case) become the local
// date (YYYY-MM-DD) and time (HH:MM:SS).
std::string ExpandDateTimeMacros(std::string_view text);

// The text of a digital value: the truncated value in the radix of the
// display kind (BIN, OCT, DEC, HEX), else its state letter.
std::string DigitalValueText(int displayKind, double value);

}  // namespace orvx
