// How the text editor colours SPICE text: the class of every line
// (comments, switched-off conditional branches, conditional errors,
// enciphered blocks), the dot-command keyword at a line start, the runs of
// colour of one screen row, live "watch" values inside comments and the find
// highlights. The view draws the runs; nothing here paints.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/context/if_block_state.h"
#include "schematic/ctwindow/txtedit/text_trailer.h"

namespace orvx {

class TextBuffer;

// Length of the dot-command keyword at the start of text (0 when none); in
// plain text only the conditional keywords count.
int DotKeywordLength(const char* text, bool plainText);

// Whether a line (from its first non-blank character) is a comment line: '*',
// or ';' that does not begin ";$OVE".
bool IsCommentLine(const char* text);

// Whether a page text holds an active .IF or .ELIF whose condition is an
// expression rather than a plain number (such pages are re-read when the
// values they depend on change). Texts without ".if" (any case) are not
// walked; condition errors are not reported.
bool HasConditionalExpression(std::string_view text, CThread* context, int section,
                              const ConditionEvaluator& evaluate = {});

// What classification needs of the page and document.
struct ClassifyContext {
  bool hasWindow = true;   // nothing is classified for an editor without a window
  bool plainText = false;  // the document's SPICE type is plain text
  bool spicePage = true;   // the page holds SPICE text
  CThread* context = nullptr;
  int section = -1;
  ConditionEvaluator evaluate;  // empty: the context's expressions
};

// Rebuilds the editor's class array (one class per line).
void ClassifyLines(TextBuffer& editor, const ClassifyContext& context);

// The live values of watch expressions: whether the document's context 0
// holds a solution, and the value text of an expression (0, or an error code).
struct WatchEvaluator {
  std::function<bool()> hasSolution;
  std::function<int(const char* expression, char* value, int valueSize)> evaluate;
};
inline constexpr int kWatchValueSize = 350;
inline constexpr int kWatchExpressionMax = 99;
inline constexpr int kWatchTextMax = 180;

// One run of a row: text drawn from a column in a colour.
struct ColourRun {
  int column;
  std::string text;
  std::uint32_t colour;
};

// The comment part of a row (row holds the visible columns) with watch
// values, from startColumn on: 1 when drawn (runs appended), 0 when not; an
// evaluation failure sets *errorCode (and nothing is appended).
int DrawKeywordLine(const std::string& row, int startColumn, int columns, bool spicePage,
                    const WatchEvaluator* watch, const TextDisplaySettings& settings,
                    std::vector<ColourRun>* runs, int* errorCode);

// Base text colour of a page: the text colour (the disabled colour off SPICE
// pages); a colour equal to the background becomes its complement.
std::uint32_t BaseTextColour(const TextDisplaySettings& settings, bool spicePage);

// The colour runs of one screen row of a line of class lineClass.
std::vector<ColourRun> ColourRow(const std::string& row, int columns, std::uint8_t lineClass, bool spicePage,
                                 bool plainText, const TextDisplaySettings& settings,
                                 const WatchEvaluator* watch);

// A screen row of a line: the displayed characters from column skip on
// (tabs expanded to blanks, CR and LF one blank each), width columns padded
// with blanks (width -1: no limit, no padding).
std::string RenderRow(const TextBuffer& editor, std::int64_t lineStart, std::int64_t skip,
                      std::int64_t width);

// Displayed columns (from the window's first column) where the find text
// matches in a line (case-insensitive; whole words only when asked), left of
// the window's right edge.
std::vector<int> FindHighlightColumns(const TextBuffer& editor, std::int64_t lineStart,
                                      const std::string& find, bool wholeWord, std::int64_t hScroll,
                                      int columns);

}  // namespace orvx
