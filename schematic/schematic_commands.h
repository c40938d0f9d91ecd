// The circuit window's schematic commands that need no window: the display
// switches and grid styles, the zoom Fit chooses, enabling and disabling the
// selection, the flags and their labels, the next object under the selected
// one, and aligning the selection to a reference object.
#pragma once

#include <string>
#include <vector>

#include "circuit/cir_thread.h"
#include "core/commands/command_ids.h"

namespace orvx {

struct GridTextItem;
struct AttributeNode;

// Display switches and grid styles.
// The window's other schematic commands.
// ALIGNLEFT, ALIGNRIGHT, ALIGNTOP and ALIGNBOTTOM: AlignSelection's kinds 1 to 4.
inline constexpr int kAlignCommands[] = {kCmdAlignLeft, kCmdAlignLeft + 1, kCmdAlignLeft + 2,
                                         kCmdAlignBottom};
inline constexpr int kCmdFlagFirst = 22000, kCmdFlagLast = 22499;
inline constexpr int kFlagMenuColumn = 20;
// Refresh hints of these commands.
inline constexpr int kHintAligned = 8744, kHintObjectsChanged = 66616, kHintTextMoved = 197688;

// The display switches and the grid styles (COMPTEXT .. BORDERONE,
// GRID_NONE .. GRAPH_PAPER); the grid styles alone, in the order of their
// drop-down.
const std::vector<int>& DisplayOptionCommands();
inline constexpr int kGridStyleCommands[] = {kCmdGridNone,  kCmdGridNormal,   kCmdGridBold5,
                                             kCmdGridBold6, kCmdGridBoldUser, kCmdGraphPaper};
bool IsDisplayOptionCommand(int id);
// Changes the setting of one: a switch toggles; BORDER gives mode 0 after 1,
// else 1 (BORDERONE: 0 after 2, else 2); a grid style becomes the style, or
// GRID_NONE when it already was. True when the nodes must be numbered
// again (node numbers, node voltages, pin connections, connection warnings).
bool ApplyDisplayOption(CircuitFileSettings& settings, int id);
// Whether a display option's menu item is checked.
bool DisplayOptionChecked(const CircuitFileSettings& settings, int id);

// The zoom (drawing units per pixel) that fits an extent needing `need`
// units per pixel: the smallest table factor of at least `need`, 16 above
// 16, 0.25 below 0.25.
double FitZoom(double need);
// Fit again at the zoom already in force returns to the zoom before it:
// the pane's new (current, previous) pair.
void ChooseFitZoom(double need, double* current, double* previous);

// DISABLE (false) or ENABLE (true) the selected items and grid texts (not
// graphic objects, and no flag text is disabled), one undo step "Disable" or
// "Enable" before the first change. The count changed.
int SetSelectionEnabled(CCirDoc& document, bool enable);

// A flag: a grid text with the flag bit, a text, a section and of the
// circuit itself.
bool IsFlagText(const GridTextItem& text);
std::vector<GridTextItem*> FlagTexts(const CCirThread& circuit);
// "page:" before the text when the flag's section has two schematic pages
// or more; with several sections "section:page:".
std::string FlagLabel(const CCirThread& circuit, const GridTextItem& flag);
// The flags' popup menu: ids 22000 + i, at most 500 entries, a new column
// starting at every 20th.
struct FlagMenuEntry {
  int id = 0;
  std::string text;
  bool newColumn = false;
  GridTextItem* flag = nullptr;
};
std::vector<FlagMenuEntry> FlagMenuEntries(const CCirThread& circuit);

// SELNEXT on a section's page with exactly one object selected: the search
// rectangle (empty: the selected object's rectangle) stays; the object is
// deselected and the next object whose rectangle, grown by 2, meets it is
// selected. The object selected, null when none was selected alone.
void* SelectNextObject(CCirDoc& document, int section, int page, Rect* searchRect);

// The object the alignment commands align to: the first selected item, grid
// text or attribute text of a page.
struct AlignReference {
  DrawingItem* item = nullptr;
  GridTextItem* text = nullptr;
  AttributeNode* attribute = nullptr;
  DrawingItem* attributeOwner = nullptr;
  int section = -1, page = -1;
  Rect rect{0, 0, 0, 0};
  bool Exists() const { return item || text || attribute; }
};
AlignReference FindAlignReference(CCirDoc& document, int section, int page);
// ALIGNLEFT (1) .. ALIGNBOTTOM (4): the selected objects of the reference's
// page meet its edge; one undo step labelled `label` before the first
// change. True when anything moved.
bool AlignSelection(CCirDoc& document, const AlignReference& reference, int kind, const std::string& label);

// The colour of the selection COLOR starts from: the last selected grid
// text's, else the last selected item's, when no attribute text is
// selected; else the last selected attribute text's; -1 nothing selected.
std::int64_t SelectionColour(const CCirDoc& document);
// The colour given to the selection (ColorDefault: each object's default):
// a selected item's attribute texts and the item itself (a drawn object its
// outline, others their colour and, unless it is none, their fill), an
// unselected item's selected attribute texts, the selected grid texts.
// One undo step "Color Change" before. False when nothing is selected.
inline constexpr int kCmdSwatchFirst = 19800, kCmdSwatchLast = 19863;
bool ApplyColourToSelection(CCirDoc& document, std::uint32_t colour);

// MOVETEXT from a schematic page: the selected grid texts of the section's
// page leave it and their text is added at the end of the section's Text
// page (textPage), under one undo step "Move Text". The range of the added
// text in the page's text; false (nothing changes) when no grid text of
// the page is selected or the page is no text page.
bool MoveGridTextsToTextPage(CCirDoc& document, int section, int page, int textPage, std::int64_t* start,
                             std::int64_t* end);
// MOVETEXT from a Text or Info page: the text [start, end) leaves the page
// and becomes grid texts of the section's schematic page at the drawing
// point, under one undo step "Move Text". False when the range is empty or
// the section has no schematic page.
bool MoveTextToSchematic(CCirDoc& document, int section, int textPage, std::int64_t start, std::int64_t end,
                         GridPoint at);

// FONT: the font the selection offers first (false: nothing selected that
// has one), and giving a font to the selection under one undo step "Font
// Change" (colours stay).
bool SelectionFont(const CCirDoc& document, FontDesc* font);
bool ApplyFontToSelection(CCirDoc& document, const FontDesc& font);

// RESETNODEPOS's share of the nodes: every node label of the section that
// was dragged goes back to its node. True when one moved.
bool ResetNodeLabelOffsets(CCirDoc& document, int section);

}  // namespace orvx
