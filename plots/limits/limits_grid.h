// The plot-row grid of the limits dialog, headless: what a cell shows and
// how its text goes back into the row, the column choice menus, the icon
// strip's clicks, the row menu's rules and the enable commands. The dialog
// mirrors the document's primary rows; every change goes through here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

class CAnalysisLimitsDoc;

// Ids of the grid's controls and commands.
inline constexpr int kGridFirstRowButton = 1250;
inline constexpr int kGridMaxSlots = 30;
inline constexpr int kGridFirstCell = 300;
inline constexpr int GridCellId(int slot, int column) { return kGridFirstCell + 100 * slot + column; }
inline constexpr int GridCellSlot(int id) { return (id - kGridFirstCell) / 100; }
inline constexpr int GridCellColumn(int id) { return (id - kGridFirstCell) % 100; }
inline constexpr int kCmdMoveRowUp = 17070;
inline constexpr int kCmdMoveRowDown = 17071;
inline constexpr int kCmdCutRow = 17072;
inline constexpr int kCmdDeleteRowItem = 17073;
inline constexpr int kCmdCopyRow = 17074;
inline constexpr int kCmdPasteRow = 17075;
inline constexpr int kCmdInsertRowItem = 17076;
inline constexpr int kCmdSortByPage = 17153;
inline constexpr int kCmdSortByPlot = 17154;
inline constexpr int kCmdEnablePageFirst = 17162;  // 17162..17164: states 0, 1, 2
inline constexpr int kCmdEnablePlotFirst = 17165;  // 17165..17167
inline constexpr int kCmdFirstColour = 19800;      // 64 colours
inline constexpr int kColourCount = 64;
inline constexpr int kCmdFirstColumnChoice = 4000;
// Header texts (16711 + item) and hint prompts.
inline constexpr int kHeaderTextFirst = 16711;
inline constexpr int kHeaderPromptFirst = 17125;  // the six columns
inline constexpr int kHeaderPromptScroll = 17121;
inline constexpr int kRowButtonPrompt = 19556;
// Prompts of the icon cells 0..5.
inline constexpr std::array<int, 6> kIconPrompts = {19555, 19550, 19551, 19552, 19553, 19554};
// Labels of the column choice menu.
inline constexpr int kLabelWaveformSources = 20811;
inline constexpr int kLabelAddBuffers = 20812;
inline constexpr int kLabelPages = 20813;
inline constexpr int kLabelPlots = 20814;
inline constexpr int kLabelNoPlot = 20850;

// Images of the icon-strip bitmap, in its order.
enum LimitsIconImage {
  kIconLogX = 0, kIconLinX, kIconLogY, kIconLinY, kIconNumOff, kIconNumOn, kIconEnable0, kIconEnable1, kIconEnable2
};

// What a cell shows; columns 4 and 5 join the range, grid and bold steps
// and the comment.
std::string GetPlotRowCellText(const CAnalysisLimitsDoc& doc, int row, int column);
// Stores a cell's text (the row is a primary row).
void SetPlotRowCell(CAnalysisLimitsDoc& doc, int row, int column, const std::string& text);
void SetPlotRowExpression(CAnalysisLimitsDoc& doc, int row, int column, const std::string& text);
// A cell lost the focus: its text into the row; the text the cell must show
// afterwards (the stored text when that differs from what was typed).
std::string CommitGridCellText(CAnalysisLimitsDoc& doc, int row, int column, const std::string& text);
// Whether the row is one of the fixed leading rows of its analysis.
bool IsFixedRow(const CAnalysisLimitsDoc& doc, int row);
// Expression cells of fixed rows cannot be edited.
bool GridCellEditable(const CAnalysisLimitsDoc& doc, int row, int column);
// AC and stability: a cell that the row's chart type leaves without meaning.
bool GridCellEnabledForChart(const CAnalysisLimitsDoc& doc, int row, int column);

// ---- Column choice menu.
struct ColumnChoiceMenu {
  std::vector<int> fixedCommands;   // sort and enable commands, in order
  std::vector<std::string> values;  // items 4000 + index ("" is item 4000 of the plot column)
  bool valuesInSubmenu = false;     // from the header
  bool waveformSources = false;     // X expression: the sources submenu and 14302 follow
};
ColumnChoiceMenu BuildColumnChoiceMenu(const CAnalysisLimitsDoc& doc, int column, bool wholeColumn);
// A value chosen for the whole column, stored into every primary row the
// value applies to.
void ApplyColumnChoice(CAnalysisLimitsDoc& doc, int column, const std::string& value);
// Whether text holds the word (case ignored; the letters start a word and
// are not followed by a letter, digit or underscore).
bool ContainsWord(const std::string& text, const char* word);

// ---- Icon strip.
// The images a row's icon cells show (-1: a blank box; cell 3 is the
// colour swatch, cell 5 the chart-type image).
std::array<int, 6> RowIconImages(const CAnalysisLimitsDoc& doc, int row);
// The icon cell under x, -1 when none (x below 2 or beyond the strip).
int IconCellAt(int x, int cellWidth, int cellCount);
void CycleRowEnable(CAnalysisLimitsDoc& doc, int row);
void CycleRowChartType(CAnalysisLimitsDoc& doc, int row);
void ToggleRowOption(CAnalysisLimitsDoc& doc, int row, unsigned bit);
void SetRowColour(CAnalysisLimitsDoc& doc, int row, int paletteIndex);
// Enable state of every primary row of the row's page (and plot).
void SetEnableForPage(CAnalysisLimitsDoc& doc, int row, int state);
void SetEnableForPlot(CAnalysisLimitsDoc& doc, int row, int state);

// ---- Row menu.
// Whether row menu item id is enabled for row r (17070..17076).
bool RowMenuItemEnabled(const CAnalysisLimitsDoc& doc, int r, int id);
// Runs a row menu item; the row that should get the focus afterwards, -1
// when nothing changed.
int RunRowMenuItem(CAnalysisLimitsDoc& doc, int r, int id);
// Expands the row's bracketed Y expression: the first expression stays in
// the row, each further one goes into a new row after it. 0, or the
// expansion's code after reporting it (the rows unchanged).
int ExpandRowYExpression(CAnalysisLimitsDoc& doc, int row);
// Moves row source to target (a row drag); false when refused.
bool DragPlotRow(CAnalysisLimitsDoc& doc, int source, int target);

}  // namespace orvx
