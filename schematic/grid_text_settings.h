// What the text property sheet edits for a grid text or flag, and the rules
// around it that hold without a window: the settings record and its
// transfer to and from a grid text, the angle and delimiter fields, the
// style vote when formatted text turns plain, the numbering of an array
// of new texts, the step page's limits, grid snapping and the symbol menu.
// The sheet itself (desktop/schematic_render/grid_text_sheet.h) drives these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/cir_thread.h"
#include "core/profile/font_faces.h"

namespace orvx {

// A colour the sheet stores for "none" (no border, no fill).
inline constexpr std::uint32_t kTextColourNone = 0x0F000000;

struct TextSettings {
  int flagMarker = 0;  // a flag: no formula, delimiters, pin-it or Enable
  FontDesc font{};
  int weight = 1;  // border line weight 1..10
  std::string text;
  bool hasRtf = false;  // formatted text: rtf holds it
  std::string rtf;
  std::uint32_t borderColour = 0;
  std::uint32_t fillColour = 0xFFFFFF;
  int angle = 0;  // degrees 0..359
  int enabled = 0;
  int formula = 0;
  int justifyVertical = 1;    // 1 top, 2 bottom
  int justifyHorizontal = 2;  // 1 right, 2 left, 4 centre
  int gridSnap = 1;
  int pinIt = 0;
  char delimiters[3] = {0, 0, 0};
};

// The absolute value of the number a text starts with, modulo 360; 0 when
// it cannot be read or represented.
int NormalizeAngle(std::string_view text);
// The same, rewriting the text with "%d" when the value is not what it
// showed; returns the angle.
int NormalizeAngleText(std::string& text);

// The delimiter field stored: its first two characters, "[]" when empty.
void StoreDelimiters(std::string_view field, char delimiters[3]);

// The plain style when formatted text turns plain: each of bold (4),
// italic (2), underline (1) and strike-out (8) is set when more characters
// have it than lack it; the other bits of `style` stay. `characters` holds
// each character's style bits.
std::uint8_t VotePlainStyle(std::uint8_t style, const std::vector<std::uint8_t>& characters);

// The text after the typed one in an array of new texts: its trailing run
// of digits (none reads as 0) counted up by one, carried through the
// digits however many there are ("C9" -> "C10", "A" -> "A1").
std::string NextNumberedText(std::string_view text);

// The step page's counts are usable: at least one row and one column and
// at most kMaxArrayTexts texts in all.
inline constexpr unsigned kMaxArrayTexts = 1024;
bool StepCountsValid(unsigned rows, unsigned columns);

// A coordinate snapped when grid snap is switched on: 8 * (v / 8), plus 8
// when the remainder (signed as v) is 4 or more.
int SnapOnceToGrid(int value);

// Settings to a grid text and back (the transfer table of the sheet).
// Storing clears the cached line height and the formula's shown values,
// moves the text onto the grid when snap is switched on by this store,
// and marks a flag when `newFlag`; false when a text copy ran out of memory.
bool StoreToGridText(const TextSettings& settings, GridTextItem* text, bool newFlag);
void LoadFromGridText(const GridTextItem& text, TextSettings* settings);

// Settings of a new grid text or flag from the defaults of a page.
TextSettings NewTextSettings(const CircuitDisplaySettings& page, bool flag);

// The step page's values: signed steps in grid units, unsigned counts.
struct TextArraySteps {
  int xStep = 0, yStep = 0;
  unsigned columns = 1, rows = 1;
};

// Adds the array of texts an add sheet asks for at drawing position (x, y)
// on the current page of `pane`, in scope `level`: one "Add Text" undo
// step, the texts numbered on, flags marked, each selected; `snap` (may be
// empty) moves a non-flag text's position to a connection. Nothing for an
// empty text. The number of texts added; -1 after an out-of-memory report.
int AddGridTexts(CCirDoc& document, const TextSettings& settings, const TextArraySteps& steps, int x, int y,
                 int pane, int level, const std::function<void(int* x, int* y)>& snap);

// Writes edited settings back into a grid text: the first write of a sheet
// records the one "change text" undo step (clearing *firstApply); the
// document is marked changed and formulas are evaluated again.
void ApplyGridTextChanges(CCirDoc& document, GridTextItem* text, const TextSettings& settings,
                          int* firstApply);

// The symbol menu: 142 rows, each a submenu title (starting with "&"), a
// one-character symbol (Windows-1252) or a null row that closes the
// submenu. Row i has command kFirstSymbolCommand + i.
inline constexpr int kFirstSymbolCommand = 18250;
inline constexpr int kSymbolRows = 142;
const char* const* SymbolMenuRows();
// Whether the n-th item (from 0) of a submenu starts a new column: the
// 13th, 25th, 37th and 49th.
bool SymbolStartsColumn(int itemInSubmenu);
// The symbol of a command, one byte of the program's 8-bit text; empty for
// titles, null rows and other commands.
std::string SymbolOfCommand(int command);

}  // namespace orvx
