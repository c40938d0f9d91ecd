// Text traffic between the system clipboard and the schematic: SPICE text
// copied from a Text page becomes grid texts of the program clipboard, and
// selected grid texts are written back as SPICE text. A line that begins
// with "+" continues the line before it, both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/component_def.h"
#include "core/errors/result_codes.h"
#include "core/profile/font_faces.h"

namespace orvx {

class CCirThread;
class CCirView;
struct CNodeList;

// The progress prompt shown while texts are copied.
inline constexpr const char* kCopyingPrompt = "copying %d%%.";
// Out of memory while making a grid text.

// One statement of clipboard text: its lines joined with CR LF (the "+" of
// each continuation removed), the number of continuations, and the offset
// of the text that follows it.
struct ClipboardTextEntry {
  std::string text;
  int continuations = 0;
  std::size_t end = 0;
};

// Splits CR LF text into statements: CR LF followed by "+" continues the
// statement, any other CR LF ends it. Empty entries are kept.
std::vector<ClipboardTextEntry> SplitClipboardText(std::string_view text);

// Rounds a drawing coordinate to the nearest multiple of 8 (ties up).
inline std::int32_t RoundToTextGrid(std::int32_t v) { return (v + 4) / 8 * 8; }

// Where the grid texts made from clipboard text go and how they look.
struct GridTextPlacement {
  FontDesc font{};
  std::int32_t section = 0;
  std::int32_t page = 0;
  std::int32_t fileIndex = -1;
  int lineHeight = 16;
  // The page's defaults apply (a circuit view with a current section).
  bool pageDefaults = false;
  std::uint8_t gridSnap = 0;
  std::uint8_t justifyH = 0;
  std::uint8_t justifyV = 0;
};

// Appends one selected grid text per non-empty statement of the CR LF text
// to the list, each below the one before; an empty statement takes no room.
// The progress callback gets the percentage of the text consumed after each
// text while some remains. Returns 0, or kErrOutOfMemory when a text could
// not be made (the texts made so far stay).
int AppendGridTextsFromText(std::string_view text, CNodeList& list, const GridTextPlacement& placement,
                            const std::function<void(int percent)>& progress = {});

// The placement for the view: a circuit view takes the current page's
// section, page and font (its grid-text font while moving Text-page text,
// else its text font) and, with a current section, the page's defaults; a
// text view takes its current page, section 0 and the text font of the
// first page.
GridTextPlacement PlacementForView(const CCirView& view, bool movingText);

// Replaces the program clipboard's contents with grid texts made from the
// clipboard's text, its line ends made CR LF first (this platform's
// clipboard text ends lines with LF); without text the program clipboard is left as it was.
// Returns 0 or the message reported (kErrOutOfMemory, code "PE").
int CaptureClipboardText(const CCirView& view, bool movingText = false);

// The selected grid texts of the list as one text: CR LF first, then the
// texts in list order separated by CR LF, a "+" after every line feed
// inside a text. Empty when none is selected. The progress callback gets
// the share written after each grid text of the list.
std::string SelectedGridTextsAsText(const CNodeList& texts, const std::function<void(int percent)>& progress = {});

// Writes the circuit's selected grid texts: into the string when one is
// given, else onto the clipboard. Returns false when none is selected.
bool CopyGridTextsToClipboard(const CCirThread& circuit, std::string* out = nullptr);

// A new copy (str_free) with "+" after every line feed; null for null or
// when memory ran out.
char* AddContinuationMarks(const char* text);

// Steps the position of repeated pastes right across the visible area
// (left, top, width, height), row by row, and back to the top.
void NextPastePosition(std::int32_t* x, std::int32_t* y, const Rect& block, std::int32_t left, std::int32_t top,
                       std::int32_t width, std::int32_t height);

}  // namespace orvx

namespace orvx {

struct PlaceRecord;

// Longest value-reference chain followed; a longer one is a loop.
inline constexpr int kMaxValueRefLinks = 64;

// Offsets [start, end) of the SPICE statement holding the line (from 0) of
// CR LF text: its "+" continuation lines and the comment lines among them
// included, the last line end excluded. False past the text's end.
bool GetStatementRange(std::string_view text, int line, std::int64_t* start, std::int64_t* end);

// The text a schematic object contributes when pasted into a Text page
// (str_free): for a chain of references that ends in a line of a Text page,
// that line's whole statement from the page's editor; otherwise the grid
// text the chain ends at, with continuation marks. Null when there is no
// such text, the chain is longer than kMaxValueRefLinks, or memory ran out.
char* GetValueRefText(const PlaceRecord& reference, const CCirThread& circuit);

}  // namespace orvx
