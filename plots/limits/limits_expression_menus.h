// The limits dialog's expression menus without their windows: the menu of
// everything a plot expression may name (analysis variables, constants,
// nodes, component quantities, definitions, functions, operators, waveform
// sources) and the node-name menu of the AC output field, as trees of items
// with command ids; what a chosen id does to the focused cell or field
// (inserted at the caret, wrapped around the text, or written into a whole
// grid column); the node list of the node chooser; and what the zoomed
// editor writes back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "plots/limits/limits_circuit_facts.h"
#include "plots/limits/plot_row.h"

namespace orvx {

class CAnalysisLimitsDoc;

// Command ids of the menus.
inline constexpr int kExprMenuFirstId = 3550;
inline constexpr int kExprFunctionFirstId = 3400;
inline constexpr int kExprFunctionLastId = 3549;
inline constexpr int kExprChooserFirst = 224;
inline constexpr int kExprChooserLast = 241;
inline constexpr int kChooserAnalogNodes = 237;
inline constexpr int kChooserDigitalNodes = 238;
inline constexpr int kCmdZoomCell = 17109;
inline constexpr int kCmdExpandCell = 17122;
inline constexpr int kNOutputField = 17136;  // the AC output field's control
// Flag of BuildExpressionMenu: the waveform-source group (with 1 << type).
inline constexpr int kExprMenuWaveforms = 0x400;
// Lists longer than this open a chooser instead of a submenu.
inline constexpr int kExprSubmenuLimit = 25;
// The node-name menu is built only for at most this many analog names.
inline constexpr int kNodeNameMenuLimit = 24;

// A menu item, or a popup when it has children (popup set).
struct ExprMenuNode {
  std::string text;
  int id = 0;
  bool popup = false;
  bool columnBreak = false;  // starts a new column
  bool enabled = true;
  std::vector<ExprMenuNode> children;

  // The item with the id in this tree; null when none.
  const ExprMenuNode* Find(int id) const;
  ExprMenuNode* Find(int id);
  // The popup with the text among the children; null when none.
  const ExprMenuNode* Child(const std::string& text) const;
};

// The id ranges of the last expression menu built (process-wide): 3550 to
// b1 - 1 plain names, b1 to b2 - 1 operator words, b2 to b3 - 1 waveform
// sources.
struct ExpressionMenuBounds {
  int b1 = kExprMenuFirstId, b2 = kExprMenuFirstId, b3 = kExprMenuFirstId;
};
ExpressionMenuBounds& ExpressionMenuIds();

// The chooser group of a chooser id (224 -> 15 ...); -1 for 237, 238 and
// ids outside 224-241.
int ChooserGroup(int chooserId);

// The expression menu. flags: 1 << analysis type, kExprMenuWaveforms for
// the waveform sources; commandItems adds zoom and expand, bufferItem the
// add-buffers command. Sets the process-wide bounds.
ExprMenuNode BuildExpressionMenu(const LimitsCircuitFacts& facts, bool commandItems, bool bufferItem,
                                 int flags);
ExprMenuNode BuildExpressionMenu(const CAnalysisLimitsDoc& document, bool commandItems, bool bufferItem,
                                 int flags);
// The menu's groups (each appends to menu and advances *nextId where it uses ids).
void AppendAnalysisVariables(ExprMenuNode& menu, int* nextId, int analysisType);
void AppendNodeSubmenu(ExprMenuNode& menu, const LimitsCircuitFacts& facts, int* nextId, char letter,
                       int kind, int chooserId);
void AppendComponentKindMenu(ExprMenuNode& menu, const LimitsCircuitFacts& facts, int group, int* nextId,
                             int chooserId);
void AppendConstantMenu(ExprMenuNode& menu, int* nextId);
void AppendDefinitionMenus(ExprMenuNode& menu, const LimitsCircuitFacts& facts, int* nextId);

// The AC output field's node menu; nothing with more than 24 analog names.
std::optional<ExprMenuNode> BuildNodeNameMenu(const LimitsCircuitFacts& facts);

class IExpressionTarget;
// A choice of the node-name menu into the AC output field: the name
// replaces the selection; false for an id the menu does not have.
bool InsertNodeNameItem(int id, IExpressionTarget& target, const ExprMenuNode& nodeMenu);

// The focused cell or field a choice goes into.
class IExpressionTarget {
 public:
  virtual ~IExpressionTarget() = default;
  virtual std::string Text() const = 0;
  // Replaces the selection (the caret inserts).
  virtual void ReplaceSelection(const std::string& text) = 0;
  // Replaces the whole text.
  virtual void SetText(const std::string& text) = 0;
  virtual void Focus() {}
};

// A string as target (a plot row's field): both replacements set it.
class StringExpressionTarget : public IExpressionTarget {
 public:
  explicit StringExpressionTarget(std::string* text) : text_(text) {}
  std::string Text() const override { return *text_; }
  void ReplaceSelection(const std::string& text) override { *text_ = text; }
  void SetText(const std::string& text) override { *text_ = text; }

 private:
  std::string* text_;
};

// The choosers that long lists open (windows of the window layer).
class IExpressionChooser {
 public:
  virtual ~IExpressionChooser() = default;
  // The limit-function chooser for a group; nothing on Cancel.
  virtual std::optional<std::string> PickFromList(int group, int id, const std::string& menuText) = 0;
  // The node list (kind 0 analog "V", 1 digital "D"); nothing on Cancel.
  virtual std::optional<std::string> PickNode(int kind, int id, const std::string& menuText) = 0;
};

// "SUM(y,X)", "CS(y,f)", "CC(y,t)", else "name(y,?,...)" with one "?" for
// every argument after the first; y is the target's text trimmed (at most
// 500 characters), "?" when empty. Replaces the target's whole text.
void WrapInFunction(const std::string& xText, IExpressionTarget& target, const std::string& function);
// What WrapInFunction writes.
std::string WrappedExpression(const std::string& xText, const std::string& text, const std::string& function);

// What a chosen id does to the target; false when the id is not one of the
// menu's (nothing changes). chooser may be null (the chooser ids are then
// not handled).
bool InsertExpressionItem(int id, IExpressionTarget& target, const ExprMenuNode& menu,
                          const std::string& xText, IExpressionChooser* chooser);

// The grid columns a choice or the zoomed editor may fill: page, X, Y, X
// range, Y range (PlotRowColumn values); the row's text, null for others.
std::string* PlotRowField(PlotRow& row, int column);

// A choice applied to a whole grid column: every primary row from the first
// non-fixed one. Function items wrap each row's own field with its own X;
// other items go into the first row's field and the later rows copy it. The
// circuit is marked modified and the dialog refilled. Stops at, and returns
// false for, the first row not handled.
bool ApplyChoiceToColumn(CAnalysisLimitsDoc& document, int column, int id, const ExprMenuNode& menu,
                         IExpressionChooser* chooser);

// Where the dialog's command handler sends a menu choice.
struct MenuChoiceTarget {
  IExpressionTarget* focused = nullptr;    // the focused cell or field
  std::string focusedRowX;                 // the focused row's X expression
  int selectedColumn = -1;                 // a selected header column, -1 none
  bool outputFieldFocused = false;         // the AC output field has the focus
  const ExprMenuNode* nodeMenu = nullptr;  // the node-name menu, when built
};
// A choice of the expression menu or the node-name menu: into the output
// field, into a selected column, or into the focused cell. false when not
// handled.
bool ApplyMenuChoice(CAnalysisLimitsDoc& document, int id, const ExprMenuNode& menu,
                     const MenuChoiceTarget& where, IExpressionChooser* chooser);

// The zoomed editor's text as a cell takes it: line feeds and carriage
// returns become blanks.
std::string ZoomEditorResult(const std::string& text);
// The zoomed editor's text into every primary row of the column; the fixed
// leading rows (which their set-up rebuilds) keep their expressions. false
// for a column that cannot be edited so. Marks the circuit modified, resets
// the run counter and refills the dialog.
bool StoreZoomTextInColumn(CAnalysisLimitsDoc& document, int column, const std::string& text);

// The node chooser's lines: for the AC output field (command 17136) the
// numbered analog names; otherwise, with the list flag, "%c(%s)" ("V" for
// kind 0, "D" for kind 1) of the numbered names of the kind, plain names
// without it. section -1 takes every enabled section; disabled sections are
// skipped.
std::vector<std::string> NodeChooserLines(const LimitsCircuitFacts& facts, int kind, bool listFlag,
                                          int command, int section);

}  // namespace orvx
