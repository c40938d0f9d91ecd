/*
 * Builds the popup trees of names, functions and operators that a plot expression can take, and
 * turns a chosen command id back into text in a cell, field or grid column. BuildExpressionMenu
 * draws ids from one running counter and records the borders between its groups in the bounds that
 * ExpressionMenuIds shares process-wide. InsertExpressionItem reads those bounds to decide how an
 * id is inserted, so the menu it is given must be the one built last. ApplyMenuChoice routes a
 * choice to the node-name menu, a whole column or the focused target. Lists too long for a submenu
 * become one item that opens a chooser.
 */
#include "plots/limits/limits_expression_menus.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "core/commands/command_ids.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"
#include "expr/symbol_menus.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

constexpr int kLabelZoom = 20800, kLabelExpand = 20801, kLabelVariables = 20802, kLabelConstants = 20807,
              kLabelDefinitions = 20808, kLabelFunctions = 20809, kLabelWords = 20810,
              kLabelWaveforms = 20811, kLabelAddBuffers = 20812;
// Entries per menu column, passed to AppendNamed as its column argument.
constexpr int kNodeColumn = 10, kDefinitionColumn = 20, kWordColumn = 9;
constexpr std::size_t kWrapTextLimit = 500;
// Definitions of this kind are left out by AppendDefinitionMenus.
constexpr int kDefinitionKindHidden = 35;

// These tests take the bit number found by AnalysisOfFlags, not the flag itself. The -1 it gives
// for no analysis matches none of them.
bool IsTransient(int t) { return t == 0; }
bool IsDistortion(int t) { return t == 3 || t == 4; }
bool IsFrequency(int t) { return t == 1 || t == 5; }

// Text of a string id, the fallback when the language library has none.
std::string Label(int id, const char* fallback) {
  std::string text = Services::Strings().GetString(id);
  return text.empty() ? std::string(fallback) : text;
}

// The chooser items' labels where the language library has none: what
// the group's variables are.
std::string ChooserLabel(int chooserId) {
  static constexpr const char* kLabels[] = {
      "Device Voltages", "Device Currents", "Resistances",      "Energies",      "Power",
      "Charges",         "Capacitances",    "Fluxes",           "Inductances",   "B Fields",
      "H Fields",        "Input Noise",     "Output Noise",     "Node Voltages", "Digital States",
      "Conductances",    "Impedances",      "Device Quantities"};
  // The table is indexed by id minus 224, so a new chooser id needs a label at the same position.
  // For example, 237 gives index 13, "Node Voltages".
  static_assert(std::size(kLabels) == kExprChooserLast - kExprChooserFirst + 1);
  if (chooserId < kExprChooserFirst || chooserId > kExprChooserLast) return Label(chooserId, "");
  return Label(chooserId, kLabels[chooserId - kExprChooserFirst]);
}

ExprMenuNode Popup(std::string text) {
  ExprMenuNode node;
  node.text = std::move(text);
  node.popup = true;
  return node;
}

ExprMenuNode Item(std::string text, int id, bool columnBreak = false) {
  ExprMenuNode node;
  node.text = std::move(text);
  node.id = id;
  node.columnBreak = columnBreak;
  return node;
}

void AppendNamed(ExprMenuNode& popup, std::string text, int* nextId, int column) {
  const int n = static_cast<int>(popup.children.size());
  // The break is decided from the count before the item is added: with column 10, the 11th and
  // 21st entries start new columns. A column of 0 turns breaks off.
  popup.children.push_back(Item(std::move(text), (*nextId)++, column > 0 && n > 0 && n % column == 0));
}

// The lowest set bit among bits 0 to 7 wins. kExprMenuWaveforms is bit 10 and so is never taken
// for an analysis: 0x402 gives 1, and 0x400 alone gives -1.
int AnalysisOfFlags(int flags) {
  for (int t = 0; t < 8; ++t)
    if (flags & (1 << t)) return t;
  return -1;
}

// A menu shows "&" as the mnemonic marker; a literal one is doubled.
std::string MenuText(std::string_view name) {
  std::string text;
  for (char c : name) {
    text += c;
    if (c == '&') text += '&';
  }
  return text;
}

// When stop does not occur, find returns npos and substr returns the whole text.
std::string UpTo(const std::string& text, char stop) { return text.substr(0, text.find(stop)); }

}  // namespace

// Searches depth first, and the first hit wins. Popups are skipped as matches because they keep
// the default id 0, but their children are still searched.
const ExprMenuNode* ExprMenuNode::Find(int wanted) const {
  if (!popup && id == wanted) return this;
  for (const ExprMenuNode& child : children)
    if (const ExprMenuNode* hit = child.Find(wanted)) return hit;
  return nullptr;
}

ExprMenuNode* ExprMenuNode::Find(int wanted) {
  // Casting const away is valid here because this overload runs only on a non-const tree.
  return const_cast<ExprMenuNode*>(static_cast<const ExprMenuNode*>(this)->Find(wanted));
}

// Compares the direct children only, by exact text; deeper levels are not searched.
const ExprMenuNode* ExprMenuNode::Child(const std::string& wanted) const {
  for (const ExprMenuNode& child : children)
    if (child.text == wanted) return &child;
  return nullptr;
}

ExpressionMenuBounds& ExpressionMenuIds() {
  // All three bounds start at 3550, so until a menu has been built the ranges are empty and no id
  // from 3550 up matches one.
  static ExpressionMenuBounds bounds;
  return bounds;
}

int ChooserGroup(int chooserId) {
  // Has one entry per id from 224 to 241, in the same order as the labels in ChooserLabel. The
  // pairs must agree with the group calls in BuildExpressionMenu, or a long list would open the
  // chooser on another group than its submenu shows.
  static constexpr int kGroups[] = {15, 16, 23, 25, 24, 19, 20, 21, 22, 17, 18, 40, 41, -1, -1, 30, 26, 14};
  if (chooserId < kExprChooserFirst || chooserId > kExprChooserLast) return -1;
  return kGroups[chooserId - kExprChooserFirst];
}

// The fixed names come first and depend on the type alone: type 2 gets DCINPUT1, DCMIN and DCMAX,
// while type 5 gets T, TIME, F, FMIN and FMAX. The last five names are added only where the symbol
// index allows them in the analysis.
void AppendAnalysisVariables(ExprMenuNode& menu, int* nextId, int type) {
  std::vector<const char*> names;
  if (IsTransient(type) || IsFrequency(type)) names.insert(names.end(), {"T", "TIME"});
  if (IsTransient(type)) names.insert(names.end(), {"TSTART", "TMAX", "F"});
  if (IsFrequency(type)) names.insert(names.end(), {"F", "FMIN", "FMAX"});
  if (type == 2) names.insert(names.end(), {"DCINPUT1", "DCMIN", "DCMAX"});
  for (const char* name : {"DT", "VT", "TEMP", "S", "RND"})
    if (IsSymbolInAnalysis(name, type)) names.push_back(name);
  for (const char* name : names) menu.children.push_back(Item(name, (*nextId)++));
}

void AppendNodeSubmenu(ExprMenuNode& menu, const LimitsCircuitFacts& facts, int* nextId, char letter,
                       int kind, int chooserId) {
  const auto count = std::count_if(facts.nodeNames.begin(), facts.nodeNames.end(),
                                   [kind](const LimitsNodeFact& n) { return n.kind == kind; });
  if (count == 0) return;
  // The limit is tested on all names of the kind, including those in disabled sections, while the
  // popup lists enabled sections only. Exactly 25 names still give a submenu; 26 give one item
  // that carries the chooser id and uses up no id from nextId.
  if (count > kExprSubmenuLimit) {
    menu.children.push_back(Item(ChooserLabel(chooserId) + "...", chooserId));
    return;
  }
  ExprMenuNode popup = Popup(ChooserLabel(chooserId));
  for (const LimitsNodeFact& node : facts.nodeNames) {
    if (node.kind != kind || !facts.SectionEnabled(node.section)) continue;
    AppendNamed(popup, std::string(1, letter) + "(" + node.name + ")", nextId, kNodeColumn);
  }
  if (!popup.children.empty()) menu.children.push_back(std::move(popup));
}

void AppendComponentKindMenu(ExprMenuNode& menu, const LimitsCircuitFacts& facts, int group, int* nextId,
                             int chooserId) {
  if (!facts.componentGroups) return;
  // Two passes: only the count of this first call is used, to choose between nothing, a chooser
  // item and a submenu. The second call supplies the items, and their ids are taken as given.
  const ComponentGroupMenu counted = facts.componentGroups(group, nextId, false);
  if (counted.count <= 0) return;
  if (counted.count > kExprSubmenuLimit) {
    menu.children.push_back(Item(ChooserLabel(chooserId) + "...", chooserId));
    return;
  }
  const ComponentGroupMenu built = facts.componentGroups(group, nextId, true);
  ExprMenuNode popup = Popup(ChooserLabel(chooserId));
  for (const auto& [text, id] : built.items) popup.children.push_back(Item(text, id));
  if (!popup.children.empty()) menu.children.push_back(std::move(popup));
}

void AppendConstantMenu(ExprMenuNode& menu, int* nextId) {
  ExprMenuNode popup = Popup(Label(kLabelConstants, "Constants"));
  for (const char* name : {"E", "J", "PI", "TRUE", "FALSE"})
    popup.children.push_back(Item(name, (*nextId)++));
  menu.children.push_back(std::move(popup));
}

void AppendDefinitionMenus(ExprMenuNode& menu, const LimitsCircuitFacts& facts, int* nextId) {
  ExprMenuNode outer = Popup(Label(kLabelDefinitions, "Definitions"));
  // At least one pass is made, so with an empty section list the definitions of section 0 can
  // still appear, under "Main". A section without a name gets the same heading.
  const int sections = std::max<int>(1, static_cast<int>(facts.sections.size()));
  for (int s = 0; s < sections; ++s) {
    if (!facts.SectionEnabled(s)) continue;
    const std::string name = s < static_cast<int>(facts.sections.size()) ? facts.sections[s].name : "";
    ExprMenuNode popup = Popup(name.empty() ? "Main" : name);
    for (const LimitsDefinitionFact& d : facts.definitions) {
      if (d.section != s || d.kind == kDefinitionKindHidden) continue;
      std::string text = d.name;
      if (d.isFunction) {
        text += "(";
        // A function is listed with its argument names, such as "f(x,y)", or "f()" when it has
        // none. The whole text is what a choice later inserts.
        for (std::size_t i = 0; i < d.arguments.size(); ++i) text += (i ? "," : "") + d.arguments[i];
        text += ")";
      }
      AppendNamed(popup, std::move(text), nextId, kDefinitionColumn);
    }
    if (!popup.children.empty()) outer.children.push_back(std::move(popup));
  }
  if (!outer.children.empty()) menu.children.push_back(std::move(outer));
}

ExprMenuNode BuildExpressionMenu(const CAnalysisLimitsDoc& document, bool commandItems, bool bufferItem,
                                 int flags) {
  return BuildExpressionMenu(CircuitFactsOf(document), commandItems, bufferItem, flags);
}

ExprMenuNode BuildExpressionMenu(const LimitsCircuitFacts& facts, bool commandItems, bool bufferItem,
                                 int flags) {
  // When several analysis bits are set, the whole menu follows the lowest one.
  const int type = AnalysisOfFlags(flags);
  ExprMenuNode menu = Popup("");
  // One counter runs through the groups in the order they are built, so an id means something only
  // together with the menu it came from.
  int next = kExprMenuFirstId;
  if (commandItems) {
    menu.children.push_back(Item(Label(kLabelZoom, "Zoom..."), kCmdZoomCell));
    menu.children.push_back(Item(Label(kLabelExpand, "Expand"), kCmdExpandCell));
  }

  ExprMenuNode variables = Popup(Label(kLabelVariables, "Variables"));
  AppendAnalysisVariables(variables, &next, type);
  SymbolMenuModel options;
  AppendOptionsMenu(options, next);
  for (const MenuPopupModel& model : options.popups) {
    ExprMenuNode popup = Popup(model.label.empty() ? Label(kOptionsMenuStringId, "Options") : model.label);
    for (const MenuItemModel& item : model.items)
      popup.children.push_back(Item(item.text, item.id, item.columnBreak));
    if (!popup.children.empty()) variables.children.push_back(std::move(popup));
  }
  AppendNodeSubmenu(variables, facts, &next, 'V', 0, kChooserAnalogNodes);
  AppendNodeSubmenu(variables, facts, &next, 'D', 1, kChooserDigitalNodes);
  // Decides which component quantities are offered. Groups 15, 16 and 24 are tried for every type,
  // 14 also for type 2, the storage and field groups only for types 0, 3 and 4, and 30 and 26 only
  // for types 1 and 5.
  const bool tranOrDist = IsTransient(type) || IsDistortion(type);
  const auto group = [&](int g, int chooser) {
    AppendComponentKindMenu(variables, facts, g, &next, chooser);
  };
  group(15, 224);
  group(16, 225);
  if (tranOrDist) group(25, 227);
  group(24, 228);
  if (tranOrDist || type == 2) group(14, 241);
  if (tranOrDist) {
    group(23, 226);
    group(19, 229);
    group(20, 230);
    group(21, 231);
    group(22, 232);
    group(17, 233);
    group(18, 234);
  }
  if (IsFrequency(type)) {
    group(30, 239);
    group(26, 240);
    ExprMenuNode noise = Popup("NOISE");
    noise.children.push_back(Item("INOISE", next++));
    noise.children.push_back(Item("ONOISE", next++));
    variables.children.push_back(std::move(noise));
  }
  menu.children.push_back(std::move(variables));

  AppendConstantMenu(menu, &next);
  AppendDefinitionMenus(menu, facts, &next);

  // Function items keep the ids the function menu gives them instead of taking them from next.
  // InsertExpressionItem wraps only ids from 3400 to 3549.
  if (std::optional<SymbolMenuModel> functions = BuildFunctionMenu(type)) {
    ExprMenuNode outer = Popup(Label(kLabelFunctions, "Functions"));
    for (const MenuPopupModel& model : functions->popups) {
      ExprMenuNode popup = Popup(model.label);
      for (const MenuItemModel& item : model.items)
        popup.children.push_back(Item(item.text, item.id, item.columnBreak));
      outer.children.push_back(std::move(popup));
    }
    menu.children.push_back(std::move(outer));
  }

  ExpressionMenuBounds& bounds = ExpressionMenuIds();
  // Closes the range of plain names. A group of names that draws on next must be added above this
  // line; below it, its ids would be inserted as operator words or waveform sources.
  bounds.b1 = next;
  ExprMenuNode words = Popup(Label(kLabelWords, "Operators"));
  std::set<std::string> seen;
  const int32_t bit = AnalysisBit(type);
  for (const ExprSymbol& s : ExprSymbols()) {
    // The duplicate test has to stay last: a name is remembered only once it has passed the other
    // tests, so an entry for another analysis does not hide a later one of the same name that
    // fits.
    if (!(s.flags & kSymbolOperator) || !*s.name || !(s.analyses & bit) || !seen.insert(s.name).second)
      continue;
    // The label doubles each "&", and InsertExpressionItem undoes this before inserting the word.
    AppendNamed(words, MenuText(s.name), &next, kWordColumn);
  }
  if (!words.children.empty()) menu.children.push_back(std::move(words));
  bounds.b2 = next;
  if (flags & kExprMenuWaveforms) {
    ExprMenuNode sources = Popup(Label(kLabelWaveforms, "Waveform Sources"));
    for (const std::string& source : facts.waveformSources) sources.children.push_back(Item(source, next++));
    if (bufferItem)
      sources.children.push_back(Item(Label(kLabelAddBuffers, "Add Waveform Buffers..."), kCmdBufferDialog));
    if (!sources.children.empty()) menu.children.push_back(std::move(sources));
  }
  // Without the waveform flag b3 equals b2, which leaves the waveform range empty.
  bounds.b3 = next;
  return menu;
}

std::optional<ExprMenuNode> BuildNodeNameMenu(const LimitsCircuitFacts& facts) {
  const auto analog = std::count_if(facts.nodeNames.begin(), facts.nodeNames.end(),
                                    [](const LimitsNodeFact& n) { return n.kind == 0; });
  // The count takes in analog names that are unnumbered or in disabled sections, although neither
  // kind is listed. The result can therefore be a menu with no items, which differs from nullopt.
  if (analog > kNodeNameMenuLimit) return std::nullopt;
  ExprMenuNode menu = Popup("");
  // Ids start at 3550 as in the expression menu, and the shared bounds are not touched. The same
  // id can thus stand for a node here and a variable there, so it must be looked up in its own
  // menu.
  int next = kExprMenuFirstId;
  // Walks backwards, so the last node name comes first in the menu.
  for (auto it = facts.nodeNames.rbegin(); it != facts.nodeNames.rend(); ++it)
    if (it->kind == 0 && it->numbered && facts.SectionEnabled(it->section))
      AppendNamed(menu, it->name, &next, kNodeColumn);
  return menu;
}

bool InsertNodeNameItem(int id, IExpressionTarget& target, const ExprMenuNode& nodeMenu) {
  const ExprMenuNode* item = nodeMenu.Find(id);
  if (!item) return false;
  target.ReplaceSelection(item->text);
  return true;
}

std::string WrappedExpression(const std::string& xText, const std::string& text,
                              const std::string& function) {
  // The text is cut to 500 characters before it is trimmed, so leading blanks count towards the
  // limit.
  std::string y(str_trim_blanks(std::string_view(text).substr(0, kWrapTextLimit)));
  if (y.empty()) y.push_back('?');
  std::string result = function;
  result += '(';
  result += y;
  // With text "V(1)" and X "T", SUM gives "SUM(V(1),T)".
  if (function == "SUM") {
    result += ',';
    result += xText;
  } else if (function == "CS" || function == "COH") {
    result += ",f";
  } else if (function == "CC") {
    result += ",t";
  } else {
    // Starts at 1 because y already fills the first argument: a minimum of 3 arguments gives
    // "name(y,?,?)", and a minimum of 1 adds nothing.
    for (int i = 1; i < SymbolMinArgs(function); ++i) result += ",?";
  }
  result += ')';
  return result;
}

// Wraps the target's entire text, not just its selection, and calls SetText only when the result
// differs.
void WrapInFunction(const std::string& xText, IExpressionTarget& target, const std::string& function) {
  const std::string current = target.Text();
  const std::string result = WrappedExpression(xText, current, function);
  if (result != current) target.SetText(result);
}

bool InsertExpressionItem(int id, IExpressionTarget& target, const ExprMenuNode& menu,
                          const std::string& xText, IExpressionChooser* chooser) {
  const ExprMenuNode* item = menu.Find(id);
  // Chooser ids are tested first and do not depend on the bounds. The two node ids go to PickNode
  // because ChooserGroup has no group for them.
  if (id >= kExprChooserFirst && id <= kExprChooserLast) {
    if (!chooser || !item) return false;
    const std::string text = item->text;
    std::optional<std::string> chosen = (id == kChooserAnalogNodes || id == kChooserDigitalNodes)
                                            ? chooser->PickNode(id == kChooserDigitalNodes ? 1 : 0, id, text)
                                            : chooser->PickFromList(ChooserGroup(id), id, text);
    // On Cancel nothing is inserted, yet the id still counts as handled.
    if (chosen) target.ReplaceSelection(*chosen);
    return true;
  }
  if (!item) return false;
  const ExpressionMenuBounds& bounds = ExpressionMenuIds();
  if (id >= kExprFunctionFirstId && id <= kExprFunctionLastId) {
    WrapInFunction(xText, target, item->text);
    target.Focus();
    return true;
  }
  if (id >= bounds.b1 && id < bounds.b2) {
    // Menus show a literal "&" doubled.
    std::string word;
    // Each pair of "&" becomes one, so the label "&&&&" gives the word "&&". Skipping the second
    // of a pair keeps it from starting another.
    for (std::size_t i = 0; i < item->text.size(); ++i) {
      word += item->text[i];
      if (item->text[i] == '&' && i + 1 < item->text.size() && item->text[i + 1] == '&') ++i;
    }
    // The blanks keep an operator word from running into the names on either side.
    target.ReplaceSelection(" " + word + " ");
    return true;
  }
  if (id >= bounds.b2 && id < bounds.b3) {
    target.ReplaceSelection(item->text);
    target.Focus();
    return true;
  }
  if (id >= kExprMenuFirstId && id < bounds.b1) {
    // Only the part before a tab is inserted; a label without a tab goes in whole.
    target.ReplaceSelection(UpTo(item->text, '\t'));
    return true;
  }
  return false;
}

// The pointer refers into the row itself, so it is valid only as long as the row stays in place.
std::string* PlotRowField(PlotRow& row, int column) {
  switch (column) {
    case kColumnPage:
      return &row.page;
    case kColumnXExp:
      return &row.xExp;
    case kColumnYExp:
      return &row.yExp;
    case kColumnXRng:
      return &row.xRng;
    case kColumnYRng:
      return &row.yRng;
    default:
      return nullptr;
  }
}

bool ApplyChoiceToColumn(CAnalysisLimitsDoc& document, int column, int id, const ExprMenuNode& menu,
                         IExpressionChooser* chooser) {
  const bool function = id >= kExprFunctionFirstId && id <= kExprFunctionLastId;
  const int rows = document.PrimaryRowCount();
  bool handled = true;
  // Points at the first filled field inside document.rows, so the rows must not be added, removed
  // or moved while the loop runs.
  const std::string* first = nullptr;
  for (int r = std::max(0, static_cast<int>(document.fixedRowCount)); r < rows; ++r) {
    PlotRow& row = document.rows[r];
    std::string* field = PlotRowField(row, column);
    if (!field) {
      handled = false;
      break;
    }
    // A function is applied to each row separately, so "V(1)" and "V(2)" each keep their own text
    // inside the call. Any other item is inserted once and then copied, which also means that a
    // chooser opens once for the column and not once per row.
    if (function || !first) {
      StringExpressionTarget target(field);
      if (!InsertExpressionItem(id, target, menu, row.xExp, chooser)) {
        handled = false;
        break;
      }
      if (!function) first = field;
    } else {
      *field = *first;
    }
  }
  // Reached on every path, also after a break.
  document.MarkCircuitModified();
  document.FillLimitsDialog(true);
  return handled;
}

bool ApplyMenuChoice(CAnalysisLimitsDoc& document, int id, const ExprMenuNode& menu,
                     const MenuChoiceTarget& where, IExpressionChooser* chooser) {
  // The output field comes first because its menu shares ids with the expression menu. The result
  // is returned directly, so an id missing from the node menu is not tried elsewhere.
  if (where.outputFieldFocused && where.nodeMenu && where.focused)
    return InsertNodeNameItem(id, *where.focused, *where.nodeMenu);
  // A selected column takes precedence over the focused cell.
  if (where.selectedColumn >= 0)
    return ApplyChoiceToColumn(document, where.selectedColumn, id, menu, chooser);
  if (!where.focused) return false;
  return InsertExpressionItem(id, *where.focused, menu, where.focusedRowX, chooser);
}

std::string ZoomEditorResult(const std::string& text) {
  std::string result = text;
  // Each character is replaced singly, so a CR LF pair becomes two blanks and the length stays the
  // same.
  std::replace(result.begin(), result.end(), '\n', ' ');
  std::replace(result.begin(), result.end(), '\r', ' ');
  return result;
}

bool StoreZoomTextInColumn(CAnalysisLimitsDoc& document, int column, const std::string& text) {
  const std::string value = ZoomEditorResult(text);
  const bool expression = column == kColumnXExp || column == kColumnYExp;
  // Only the X and Y expression columns skip the fixed rows. With two fixed rows, a Y expression
  // is stored from row index 2 on, but a page or range from row 0.
  const int start = expression ? std::max(0, static_cast<int>(document.fixedRowCount)) : 0;
  const int rows = document.PrimaryRowCount();
  for (int r = start; r < rows; ++r) {
    std::string* field = PlotRowField(document.rows[r], column);
    // Whether a field exists depends on the column alone, so this return happens at the first row,
    // before anything is written.
    if (!field) return false;
    *field = value;
  }
  document.runCounter = 0;
  document.MarkCircuitModified();
  document.SetLimitsDialogChanged();
  document.FillLimitsDialog(true);
  return true;
}

std::vector<std::string> NodeChooserLines(const LimitsCircuitFacts& facts, int kind, bool listFlag,
                                          int command, int section) {
  std::vector<std::string> lines;
  const bool output = command == kNOutputField;
  for (const LimitsNodeFact& node : facts.nodeNames) {
    if (!node.numbered || !facts.SectionEnabled(node.section)) continue;
    if (section >= 0 && node.section != section) continue;
    // For the output field, kind and listFlag are ignored: only analog names are listed, always
    // plain.
    if (output) {
      if (node.kind == 0) lines.push_back(node.name);
      continue;
    }
    if (node.kind != kind) continue;
    // A digital node named "5" gives "D(5)" with the list flag and "5" without it.
    lines.push_back(listFlag ? std::string(1, kind == 1 ? 'D' : 'V') + "(" + node.name + ")" : node.name);
  }
  return lines;
}

}  // namespace orvx
