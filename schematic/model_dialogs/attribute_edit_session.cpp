/*
 * Edits one schematic part through a private copy, copy_, and writes it back when the dialog
 * applies. Loading a part fills the copy, works out which attribute names its model, then loads
 * the model grid and the statement texts. Callers address attributes by row number, counted over
 * the copy's nodes that lack the hidden flag, so removing or hiding one shifts those after it.
 * ApplyValue and CheckValueChoice take typed text and keep dependent attributes and the grid in
 * step. ApplyChanges checks the model names, writes the grid and statement text, and then swaps
 * the attributes into the part. A go-to step goes on to load another part into the same session.
 */
#include "schematic/model_dialogs/attribute_edit_session.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <utility>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "catalog/model_value_check.h"
#include "catalog/model_value_texts.h"
#include "circuit/cir_thread.h"
#include "circuit/edit_mark.h"
#include "core/errors/error_texts.h"
#include "core/files/document_links.h"
#include "core/files/search_paths.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/model_library_services.h"
#include "engine/gen/mosfets.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/model_text.h"
#include "engine/spice/spice_tables.h"
#include "schematic/model_dialogs/attribute_edit_helpers.h"
#include "schematic/model_dialogs/macro_source.h"
#include "schematic/model_dialogs/model_filter.h"
#include "schematic/model_dialogs/source_waveforms.h"
#include "schematic/standard_values/fit_command.h"
#include "schematic/standard_values/standard_value_fitter.h"

namespace orvx {

using namespace attribute_edit;

namespace {

// Component types only these rules name.
constexpr int kTypeTie = 23;

// Turns a null name into an empty string, so callers can compare and build strings from the result
// without a null test.
std::string NameOf(AttributeId identity) {
  const char* name = GetAttributeName(identity);
  return name ? name : "";
}

// This one flag decides what counts as a row. RowCount, RowToNode, RowOf and RowTexts must all use
// the same test, or their row numbers would stop matching.
bool Visible(const AttributeNode* node) { return (node->displayFlags & kAttrHiddenFromList) == 0; }

// The comparison is exact, so "10k" and "10K" both stay in a list. The order of first appearance
// is kept.
bool AddOnce(std::vector<std::string>* list, const std::string& value) {
  if (std::find(list->begin(), list->end(), value) != list->end()) return false;
  list->push_back(value);
  return true;
}

AttributeId SliderOrigin() { return AttrName("SLIDER_ORG"); }

}  // namespace

// redrawMode and noUndo are just stored here. select is compared by address, so it has to point
// into the part's own attribute list and not into a copy.
AttributeEditSession::AttributeEditSession(CCirDoc* document, ComponentItem* item,
                                           const AttributeNode* select, int redrawMode, bool noUndo)
    : document_(document), redrawMode_(redrawMode), noUndo_(noUndo) {
  // Must come before LoadItemCopy: FillCopy starts by freeing this list, which needs an
  // initialised header.
  InitAttributeList(&copy_.attributes);
  LoadItemCopy(item);
  // A hidden attribute, or one the part does not have, selects past the
  // last row.
  if (select) {
    // Counts the visible nodes ahead of select. With a visible, a hidden and then the selected
    // visible node, the result is row 1.
    attrToSelect_ = 0;
    for (CNode* n = item ? item->attributes.head : nullptr; n && n != select; n = n->next)
      if (Visible(static_cast<AttributeNode*>(n))) ++attrToSelect_;
    // RowCount() is one past the last valid row, so RowToNode returns null for it and no attribute
    // is picked.
    if (!Visible(select)) attrToSelect_ = RowCount();
  }
}

AttributeEditSession::~AttributeEditSession() { FreeCopy(); }

void AttributeEditSession::FreeCopy() { copy_.attributes.FreeAll(); }

// Rebuilds copy_ from the part. The caller must pass a non-null item. The fields listed here are
// the ones the copy carries; the rest keep the zero values of a fresh ComponentItem.
void AttributeEditSession::FillCopy(ComponentItem* item) {
  FreeCopy();
  // The emptied list header is carried over the reset below, because assigning a fresh
  // ComponentItem would wipe what InitAttributeList set up.
  CNodeList attributes = copy_.attributes;
  copy_ = ComponentItem{};
  copy_.attributes = attributes;
  copy_.kind = kItemComponent;
  copy_.x = item->x, copy_.y = item->y;
  copy_.endX = item->endX, copy_.endY = item->endY;
  copy_.rotation = item->rotation;
  copy_.style = item->style;
  copy_.displayFlags = item->displayFlags;
  copy_.showPinMarkers = item->showPinMarkers;
  copy_.showCurrent = item->showCurrent, copy_.showPower = item->showPower;
  copy_.showCondition = item->showCondition, copy_.showPackagePins = item->showPackagePins;
  copy_.place = item->place;
  copy_.nodeCount = item->nodeCount;
  copy_.spiceDialect = item->spiceDialect;
  copy_.chosenShape = item->chosenShape;
  // A copy cut short by memory keeps what it has: the user still sees
  // those attributes; the message says what happened. Such a copy is never
  // written back (it would drop the attributes it lacks from the part).
  copyShort_ = CopyAttributes(&copy_, item) != 0;
  if (copyShort_) ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
  // SetupForItem reads the definition from the copy, so this has to be set before that runs.
  copy_.definition = item->definition;
}

// With a null item the previous copy and grid stay as they are, and the null item_ makes the next
// ApplyChanges return Closed at once.
void AttributeEditSession::LoadItemCopy(ComponentItem* item) {
  item_ = item;
  if (!item) return;
  FillCopy(item);
  SetupForItem();
}

// Derives the model state from the copy alone, so FillCopy must have run. Type, model type and
// model attribute are settled before LoadGrid and LoadDefinitions. A copy without a definition is
// treated as type 0.
void AttributeEditSession::SetupForItem() {
  componentType_ = copy_.definition ? copy_.definition->type : 0;
  const ComponentTypeEntry& row = ComponentTypeRow(componentType_);
  modelType_ = row.modelType;
  // Rows with digitalKind 1 name their model in the timing model attribute, except model types 18
  // and 19, which use the plain model attribute like the other parts.
  modelAttr_ =
      row.digitalKind == 1 && modelType_ != 18 && modelType_ != 19 ? kAttrIdTimingModel : kAttrIdModel;
  hasModel_ = modelType_ >= 0;
  // A part whose type has no model of its own can still carry an I/O model attribute. That one
  // then acts as the part's model, with its own model type.
  if (!hasModel_ && NodeNamed(kAttrIdIoModel)) {
    hasModel_ = true;
    modelAttr_ = kAttrIdIoModel;
    modelType_ = kIoModelType;
  }
  attrsChanged_ = false;
  grid_.Clear();
  modelNameChanged_ = false;
  LoadGrid();
  LoadDefinitions();
}

// Clears what the previous part left behind before anything is rebuilt. A go-to step reuses the
// session, so a field missed here would show the old part's text on the new one.
void AttributeEditSession::LoadDefinitions() {
  statementText_.clear();
  statementModified_ = false;
  statementEnabled_ = true;
  statementSource_.clear();
  defineGrid_ = {};
  ibisWanted_ = false;
  subcktHeader1_.clear();
  subcktHeader2_.clear();
  subcktPins_.clear();
  SyncMacroParameters();
  RebuildStatementText(true);
}

AttributeNode* AttributeEditSession::NodeNamed(AttributeId identity) const {
  return FindAttribute(&copy_, identity);
}

int AttributeEditSession::RowCount() const {
  int count = 0;
  for (CNode* n = copy_.attributes.head; n; n = n->next)
    if (Visible(static_cast<AttributeNode*>(n))) ++count;
  return count;
}

// Maps a row number to its node and returns null for a negative or too large row. The number drops
// by one at each visible node passed: for visible A, hidden B, visible C, row 1 skips B and
// returns C. The callers below rely on the null result as their range check.
AttributeNode* AttributeEditSession::RowToNode(int row) const {
  if (row < 0) return nullptr;
  for (CNode* n = copy_.attributes.head; n; n = n->next) {
    auto* node = static_cast<AttributeNode*>(n);
    if (!Visible(node)) continue;
    if (row-- == 0) return node;
  }
  return nullptr;
}

// The inverse of RowToNode. A hidden node, or one from another list, gives -1.
int AttributeEditSession::RowOf(const AttributeNode* node) const {
  int row = 0;
  for (CNode* n = copy_.attributes.head; n; n = n->next) {
    if (!Visible(static_cast<AttributeNode*>(n))) continue;
    if (n == node) return row;
    ++row;
  }
  return -1;
}

// Builds one text for each visible node, in list order, so an index into the result is also a row
// number for RowToNode.
std::vector<std::string> AttributeEditSession::RowTexts() const {
  std::vector<std::string> rows;
  for (CNode* n = copy_.attributes.head; n; n = n->next) {
    auto* node = static_cast<AttributeNode*>(n);
    if (!Visible(node)) continue;
    int allocated = 0;
    char* text = GetDisplayText(node, kAttrShowName | kAttrShowValue, &allocated, false);
    std::string row = text ? text : "";
    // GetDisplayText reports through allocated whether the text has to be freed here. The string
    // was copied into row first, so freeing it now is fine.
    if (allocated) str_free(&text);
    if (row.size() > kAttrRowTextLimit) row.resize(kAttrRowTextLimit);
    // A value may span several lines, but a list row shows one, so line breaks become blanks.
    std::replace(row.begin(), row.end(), '\r', ' ');
    std::replace(row.begin(), row.end(), '\n', ' ');
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string AttributeEditSession::RowName(int row) const {
  const AttributeNode* node = RowToNode(row);
  return node ? NameOf(node->identity) : "";
}

std::string AttributeEditSession::RowValue(int row) const { return ValueOf(RowToNode(row)); }

// A row asked for in the constructor wins. Otherwise the choice depends on the part type and falls
// back to row 1, the second visible attribute, when no row starts with the wanted word.
int AttributeEditSession::InitialRow() const {
  if (attrToSelect_ != -1) return attrToSelect_;
  // Matches the start of the displayed row text without regard to case, so the result depends on
  // the name leading that text. It is a prefix test: "PARAM:" finds the first macro parameter
  // whatever its name.
  const auto rowStarting = [&](const char* word) {
    const std::vector<std::string> rows = RowTexts();
    const std::size_t n = std::strlen(word);
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].size() >= n && str_equal_nocase(std::string_view(rows[i]).substr(0, n), word))
        return static_cast<int>(i);
    return -1;
  };
  const ComponentTypeEntry& row = ComponentTypeRow(componentType_);
  switch (componentType_) {
    case kTypeTie:
      return rowStarting("PART");
    case kRowBlank:
      return rowStarting("TEXT");
    case kRowStim:
      return rowStarting("COMMAND");
    case kRowMacro:
    case kRowSubckt: {
      const int found = rowStarting("PARAM:");
      return found >= 0 ? found : 1;
    }
    default:
      break;
  }
  if (!hasModel_ || (row.flags & kFlagModelOptional)) return 1;
  const int found = rowStarting("MODEL");
  return found >= 0 ? found : 1;
}

// Stores typed text in a row and updates what depends on it. commit is false while the user is
// still typing and true when the value is final. The return value tells whether the text differs
// by more than letter case from the old one, even where storing was held back.
bool AttributeEditSession::ApplyValue(int row, std::string_view typed, bool commit) {
  AttributeNode* node = RowToNode(row);
  if (!node) return false;
  std::string text(typed);
  const bool modelRow = IsModelAttribute(node->identity);
  if (modelRow) text = CleanTypedModelName(text, 0, 0);
  const std::string old = ValueOf(node);
  // Two comparisons are at work. Typing "bc547" over "BC547" leaves changed false, yet the exact
  // test below still stores the new spelling. Callers that reload on the return value therefore do
  // not reload for a change of case alone.
  const bool changed = !str_equal_nocase(text, old);
  // Edits of power and cost do not raise the flag.
  if (changed && node->identity != kAttrIdPower && node->identity != kAttrIdCost) attrsChanged_ = true;
  if (text != old) {
    text = NormalizeAttrValue(node->identity, std::move(text));
    bool store = true;
    // A subcircuit's file is held back until the commit, so a half-typed path does not reach the
    // copy.
    if (componentType_ == kRowSubckt && node->identity == kAttrIdFile && !commit) store = false;
    // Committing an empty command on a stimulus part keeps the old command in place.
    if (componentType_ == kRowStim && node->identity == kAttrIdCommand && commit && text.empty())
      store = false;
    if (store && SetValue(node, text.c_str()) != 0) ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    // A new model can bring its own package.
    if (store && modelRow) DerivePackage(false);
    // A package with a pin map wants the gate and the package part named.
    if (store && node->identity == kAttrIdPackage && packages.hasPinMap && packages.hasPinMap(copy_))
      for (AttributeId id : {kAttrIdGate, kAttrIdCompName})
        if (!NodeNamed(id))
          if (AttributeNode* added = orvx::AddAttribute(&copy_)) (void)Set(added, id, "");
    // A user file with a single waveform names it for the source.
    if (store && componentType_ == kTypeUserSource && node->identity == kAttrIdFile &&
        waveformFiles.userWaveforms)
      if (AttributeNode* expression = NodeNamed(kAttrIdExpression)) {
        const std::vector<std::string> names = waveformFiles.userWaveforms(text);
        if (names.size() == 1 && SetValue(expression, names.front().c_str()) != 0)
          ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
      }
    // A model name typed names the model the grid shows from now on.
    if (store && !commit && changed && modelRow && node->identity == modelAttr_ && hasModel_)
      FollowTypedModelName();
  }
  return changed;
}

// Runs while a model name is being typed; CheckValueChoice does its own reload for a committed
// name. The grid is copied first because LoadGrid replaces it. The old values return only if the
// new name was not found, the old grid is not protected, and model type and parameter count both
// match, since the texts are matched by position.
void AttributeEditSession::FollowTypedModelName() {
  // The model shown so far is not written: the name typed is that model's
  // new name, or names another model. A name found nowhere keeps what the
  // grid holds (the defaults of a new model, the parameters typed so far)
  // for the statement the first write makes under that name.
  const ModelGrid kept = grid_;
  modelNameChanged_ = true;
  LoadGrid();
  if (!grid_.found && kept.Held() && !kept.isProtected && kept.modelType == grid_.modelType &&
      kept.Count() == grid_.Count()) {
    grid_.texts = kept.texts;
    grid_.given = kept.given;
    grid_.secondSet = kept.secondSet;
    grid_.modified = kept.modified;
  } else if (!grid_.found && kept.Held() && kept.Count() > 0 && kept.given.front() && grid_.Count() > 0 &&
             ModelParamIsInteger(grid_.modelType, 0)) {
    // Another type's grid (a LEVEL that chose a sibling type) keeps its LEVEL.
    grid_.texts.front() = kept.texts.front();
    grid_.given.front() = 1;
  }
  if (refreshDevicePlot) refreshDevicePlot(grid_);
}

// Sets the package attribute from the packages.derive hook. Nothing happens without the hook,
// without a package attribute or when the hook returns an empty name. onlyWhenEmpty protects a
// package the user chose: ApplyValue passes false for a newly stored model name, CheckValueChoice
// passes true when a model row is left.
void AttributeEditSession::DerivePackage(bool onlyWhenEmpty) {
  AttributeNode* package = packages.derive ? NodeNamed(kAttrIdPackage) : nullptr;
  if (!package || (onlyWhenEmpty && *ValueOf(package))) return;
  const std::string derived = packages.derive(copy_);
  if (!derived.empty() && derived != ValueOf(package) && SetValue(package, derived.c_str()) != 0)
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
}

// Final handling of a row's value: clean or correct the text, store it, then refresh the model
// grid, statement text or macro parameters that hang on it. Returns the text the box should show,
// read back from the node because storing can normalise it.
std::string AttributeEditSession::CheckValueChoice(int row, std::string_view typed, bool runInProgress) {
  AttributeNode* node = RowToNode(row);
  std::string text = Trimmed(typed);
  // During a run nothing is stored; the box gets the stored value back. Without a node the trimmed
  // text is simply returned.
  if (runInProgress || !node) return node ? ValueOf(node) : text;
  const AttributeId id = node->identity;
  if (IsModelAttribute(id)) {
    text = CleanTypedModelName(text, 0, kModelNameTypedLimit);
  } else {
    CorrectValueChoice(id, componentType_, &text);
    if (componentType_ == kTypeAnimatedMeter) {
      // Must run before ApplyValue, because it compares with the value still stored. Switching
      // between amps and volts empties the input resistance, while retyping the same word leaves
      // it alone.
      if (id == kAttrIdAmpsOrVolts && !str_equal_nocase(text, ValueOf(node)))
        if (AttributeNode* rin = NodeNamed(kAttrIdInputResistance)) SetValue(rin, "");
      // ValueChoices offers no autoscale or scale choices unless the meter is analog, so going
      // digital fixes both here.
      if (id == kAttrIdAnalogOrDigital && str_equal_nocase(text, "Digital")) {
        if (AttributeNode* a = NodeNamed(kAttrIdAutoscale)) SetValue(a, "On");
        if (AttributeNode* s = NodeNamed(kAttrIdScale)) SetValue(s, "None");
      }
    }
  }
  const bool renamed = ApplyValue(row, text, true);
  // Leaving a model row also fills an empty PACKAGE from the model.
  if (IsModelAttribute(id)) DerivePackage(true);
  if (renamed && id == modelAttr_ && hasModel_) {
    // The LEVEL typed so far goes with the new name when that names a
    // model found nowhere.
    const std::string level =
        grid_.Held() && grid_.Count() > 0 && grid_.given.front() ? grid_.texts.front() : "";
    // The model shown so far is written first when it was edited.
    if (WriteGrid() == 0) grid_.Clear();
    modelNameChanged_ = true;
    LoadGrid();
    if (!grid_.found && !level.empty() && grid_.Count() > 0 && ModelParamIsInteger(grid_.modelType, 0)) {
      grid_.texts.front() = level;
      grid_.given.front() = 1;
    }
    if (refreshDevicePlot) refreshDevicePlot(grid_);
  }
  // The statement text and the macro's parameters follow the attribute
  // that names them.
  if (renamed && id == kAttrIdName && componentType_ == kRowSubckt) RebuildSubcktText(false);
  // Not tied to renamed, so a command that differs in letter case alone also rebuilds the text.
  if (id == kAttrIdCommand && componentType_ == kRowStim) RebuildDefineText(false, false);
  if (renamed && id == kAttrIdFile) SyncMacroParameters();
  // The edit has been dealt with at this point, so the flag ApplyValue raised is taken back.
  attrsChanged_ = false;
  return ValueOf(node);
}

// Offers the values for a row's drop-down list. Special cases by attribute and part type come
// first and return early; what remains falls through to a scan of the circuit. An empty result
// means there is nothing to offer.
std::vector<std::string> AttributeEditSession::ValueChoices(int row) const {
  std::vector<std::string> out;
  const AttributeNode* node = RowToNode(row);
  if (!node) return out;
  const AttributeId id = node->identity;
  const int t = componentType_;
  // Appends to out and also returns a copy of it. A caller can return the result directly, or
  // ignore it and go on filling out, as the shape group case does.
  const auto words = [&](std::initializer_list<const char*> list) {
    for (const char* w : list) out.emplace_back(w);
    return out;
  };
  if (id == kAttrIdPart && t != kTypeTie) return out;
  if (id == kAttrIdFile && (t == kTypeUserSource || t == kTypeWavSource)) {
    if (waveformFiles.files)
      for (const std::string& file : waveformFiles.files(t)) AddOnce(&out, file);
    return out;
  }
  const std::string file = GetAttributeText(&copy_, kAttrIdFile);
  if (id == kAttrIdExpression && t == kTypeUserSource) {
    if (waveformFiles.userWaveforms && !file.empty())
      for (const std::string& name : waveformFiles.userWaveforms(file)) AddOnce(&out, name);
    return out;
  }
  if (id == kAttrIdChannel && t == kTypeWavSource) {
    if (waveformFiles.wavChannels && !file.empty())
      for (const std::string& channel : waveformFiles.wavChannels(file)) AddOnce(&out, channel);
    return out;
  }
  if (id == kAttrIdState && t == kTypeDigitalSwitch) return words({"1", "0"});
  if (id == kAttrIdState && t == kTypeSpdtSwitch) return words({"Up", "Down"});
  if (id == kAttrIdState && (t == kTypeSpstSwitch || t == kTypeDpstSwitch)) return words({"Open", "Closed"});
  if (id == kAttrIdOnState && t == kTypeSevenSegment) return words({"High", "Low"});
  if (id == kAttrIdColor && t == kTypeAnalogLed) return out;
  if (id == kAttrIdBidirectional && t == kTypeRelay) return words({"Yes", "No"});
  if (id == kAttrIdPackage) {
    if (packages.names)
      for (const std::string& name : packages.names(copy_)) AddOnce(&out, name);
    return out;
  }
  if (id == kAttrIdGate) {
    if (packages.gates)
      for (const std::string& gate : packages.gates(copy_))
        if (gate != "*") AddOnce(&out, gate);
    return out;
  }
  if (id == kAttrIdCompName) {
    // The package parts of the circuit with the same package.
    const std::string package = GetAttributeText(&copy_, kAttrIdPackage);
    if (package.empty() || !document_) return out;
    for (CNode* n = document_->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      // The part being edited and others open for editing are passed over, so a part is not
      // offered its own name.
      if (item == item_ || item->kind != kItemComponent || IsBeingEdited(item)) continue;
      if (!str_equal_nocase(GetAttributeText(item, kAttrIdPackage), package)) continue;
      const char* name = GetAttributeText(item, kAttrIdCompName);
      if (*name) AddOnce(&out, name);
    }
    return out;
  }
  if (id == kAttrIdShapeGroup) {
    words({"Default", "Main"});
    if (copy_.definition)
      for (const ShapeAlias& alias : copy_.definition->aliases) AddOnce(&out, alias.group);
    return out;
  }
  if (t == kTypeAnimatedMeter) {
    // A digital meter has no choice of autoscale or scale, so both lists stay empty unless the
    // meter is analog.
    const bool analog = str_equal_nocase(GetAttributeText(&copy_, kAttrIdAnalogOrDigital), "Analog");
    if (id == kAttrIdAnalogOrDigital) return words({"Analog", "Digital"});
    if (id == kAttrIdAmpsOrVolts) return words({"Amps", "Volts"});
    if (id == kAttrIdAutoscale) return analog ? words({"On", "Off"}) : out;
    if (id == kAttrIdScale)
      return analog ? words({"None", "T", "G", "Meg", "K", "m", "u", "n", "p", "f"}) : out;
    return out;
  }
  // The range test relies on the resistor, inductor and capacitor row numbers lying next to each
  // other, as does the one in FitToStandardValues.
  if (id == kAttrIdFsv && t >= kRowResistor && t <= kRowCapacitor) return StandardValueFiles(t);
  if (id == kAttrIdSmoothing) return words({"Yes", "No", "Inherit from Preferences"});
  if (id == kAttrIdDerivative && (t == kTypeNfi || t == kTypeNfv))
    return words({"Default", "Algebraic", "Numeric", "Zero"});
  // The generic list: what the same attribute holds on the circuit's other
  // parts of this type, each value once.
  if (!document_) return out;
  const CCirThread& circuit = document_->circuit;
  std::vector<const DrawingItem*> parts;
  // The copy stands in for the original, which the loop skips. Its current values come first in
  // the list, including edits not yet applied.
  parts.push_back(&copy_);
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item == item_ || IsBeingEdited(item) || TypeOf(item) != t ||
        !circuit.IsComponentEnabled(item, copy_.place.section))
      continue;
    parts.push_back(item);
  }
  for (const DrawingItem* part : parts) {
    const char* value = GetAttributeText(part, id);
    // A value at or over the limit is left out, not shortened, since picking a cut text would
    // store a different value.
    if (*value && std::strlen(value) < kAttrRowTextLimit) AddOnce(&out, value);
  }
  return out;
}

// The definition's own link has priority. Otherwise a search is built from the attribute that best
// names the part: the subcircuit name, the macro file or the model. If that is empty, the type's
// name is searched for.
std::string AttributeEditSession::WebLink(const std::string& searchPattern) const {
  if (copy_.definition && !Trimmed(copy_.definition->link).empty())
    return ResolveLinkTarget(copy_.definition->link);
  const AttributeId source = componentType_ == kRowSubckt  ? kAttrIdName
                             : componentType_ == kRowMacro ? kAttrIdFile
                                                           : modelAttr_;
  std::string name = GetAttributeText(&copy_, source);
  if (name.empty()) name = ComponentTypeRow(componentType_).name;
  return BuildWebSearchUrl(searchPattern, name);
}

std::vector<std::string> StandardValueFiles(int componentType) {
  std::vector<std::string> out;
  const char* extension = componentType == kRowResistor    ? ".res"
                          : componentType == kRowInductor  ? ".ind"
                          : componentType == kRowCapacitor ? ".cap"
                                                           : nullptr;
  if (!extension) return out;
  const std::string folders = SearchPathsOfKind(1).value_or("");
  std::size_t start = 0;
  // Splits the folder list at semicolons. "a;b" has size 3: the first pass takes "a" and sets
  // start to 2, the second finds no separator, takes "b" up to 3 and sets start to 4, which ends
  // the loop.
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(';', start), folders.size());
    const std::string folder = Trimmed(std::string_view(folders).substr(start, end - start));
    start = end + 1;
    std::error_code error;
    // Empty entries and paths that are not folders are skipped, so one stale path does not stop
    // the others from being searched.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) continue;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file(error) && str_equal_nocase(entry.path().extension().string(), extension))
        names.push_back(name);
    }
    // Directory iteration has no defined order. Sorting within the folder gives a stable list
    // while the folders keep their search order; a name found in two folders appears once, at its
    // first place.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) AddOnce(&out, name);
  }
  return out;
}

// A part can name both its own model and an I/O model, so the model type depends on the row and
// not just on the part.
int AttributeEditSession::RowModelType(int row) const {
  const AttributeNode* node = RowToNode(row);
  return node && node->identity == kAttrIdIoModel ? kIoModelType : modelType_;
}

std::vector<std::string> AttributeEditSession::ModelListNames(int modelType) const {
  std::vector<std::string> names;
  if (!hasModel_ || modelType < 0 || !libraryModelNames) return names;
  names = libraryModelNames(modelType, copy_.place.section);
  // Sorts without regard to case. The cast matters because toupper is undefined for negative char
  // values, which non-ASCII letters can have.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
    });
  });
  return names;
}

// Fills names with the models that pass the typed condition. It returns false and leaves names
// untouched when the part has no model type or the row does not exist. A blank condition gives the
// full list and does not replace the remembered filter.
bool AttributeEditSession::FilterModelList(int row, std::string_view text, std::vector<std::string>* names) {
  if (modelType_ < 0 || !RowToNode(row)) return false;
  const int type = RowModelType(row);
  const std::string condition = Trimmed(std::string(text));
  *names = ModelListNames(type);
  if (condition.empty()) return true;
  SetModelSearchFilter(type, condition);
  std::vector<std::string> passed;
  if (withModelContext)
    withModelContext(copy_.place.section,
                     [&](CThread& context) { passed = FilterModelNames(context, type, *names, condition); });
  *names = std::move(passed);
  return true;
}

// Tells whether a row's name may be changed. strict additionally locks package, power, cost and
// shape group.
bool AttributeEditSession::CanEditRow(int row, bool strict) const {
  const AttributeNode* node = RowToNode(row);
  if (!node) return false;
  // A repeat of an earlier attribute can be edited whatever it is. With two rows of one identity,
  // the first is judged by the rules below and the second is free. Hidden nodes count as earlier
  // ones too.
  for (CNode* n = copy_.attributes.head; n && n != node; n = n->next)
    if (static_cast<AttributeNode*>(n)->identity == node->identity) return true;
  const AttributeId id = node->identity;
  if (id == kAttrIdPart) return false;
  if (id < 256 && DefinitionHasAttribute(componentType_, static_cast<std::int64_t>(id))) return false;
  if (strict && (id == kAttrIdPackage || id == kAttrIdPower || id == kAttrIdCost || id == kAttrIdShapeGroup))
    return false;
  return true;
}

// Stricter than CanEditRow for package, power and cost: these stay undeletable even as duplicates,
// which CanEditRow would let through.
bool AttributeEditSession::CanDeleteRow(int row) const {
  const AttributeNode* node = RowToNode(row);
  return node && CanEditRow(row, false) && node->identity != kAttrIdPackage &&
         node->identity != kAttrIdPower && node->identity != kAttrIdCost;
}

void AttributeEditSession::RenameRow(int row, std::string_view typed) {
  AttributeNode* node = RowToNode(row);
  if (!node || !CanEditRow(row, false)) return;
  // The name is cut to 99 characters, then trimmed, then stripped of commas and equals signs. "
  // A,B=1 " becomes "AB1".
  std::string name = Trimmed(typed.substr(0, std::min<std::size_t>(typed.size(), 99)));
  name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ',' || c == '='; }),
             name.end());
  // The comparison is exact, so changing just the letter case still renames. A name another row
  // already uses is accepted here; LeaveNameBox sorts out such duplicates.
  if (name == NameOf(node->identity)) return;
  if (SetIndex(node, AttrName(name.c_str())) != 0) ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
}

// Resolves a duplicate once the name is complete, not during typing. The row only has to exist;
// the duplicates are found by name across the whole list, hidden nodes included.
void AttributeEditSession::LeaveNameBox(int row, std::string_view boxText) {
  if (!RowToNode(row)) return;
  const std::string text(boxText);
  AttributeNode* last = nullptr;
  int count = 0;
  for (CNode* n = copy_.attributes.head; n; n = n->next) {
    auto* node = static_cast<AttributeNode*>(n);
    if (!str_equal_nocase(NameOf(node->identity), text)) continue;
    ++count;
    last = node;
  }
  // The last match in the list gets a number, which need not be the row being left. With "GAIN"
  // twice, the later one becomes "GAIN1".
  if (count >= 2) MakeUniqueAttributeName(last, text);
}

// Appends the first free number from 1 up. With USER1 and USER2 present, base "USER" gives USER3.
// Hidden attributes are checked too, without regard to case, so a new name does not collide with
// one the user cannot see.
void AttributeEditSession::MakeUniqueAttributeName(AttributeNode* node, std::string_view base) {
  std::string name;
  for (int n = 1; n <= 100; ++n) {
    name = std::string(base) + std::to_string(n);
    bool used = false;
    for (CNode* c = copy_.attributes.head; c && !used; c = c->next)
      used = str_equal_nocase(NameOf(static_cast<AttributeNode*>(c)->identity), name);
    if (!used) break;
  }
  if (SetIndex(node, AttrName(name.c_str())) != 0) ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
}

int AttributeEditSession::AddAttribute() {
  AttributeNode* node = orvx::AddAttribute(&copy_);
  if (!node) return -1;
  MakeUniqueAttributeName(node, "USER");
  return RowOf(node);
}

bool AttributeEditSession::DeleteRow(int row) {
  AttributeNode* node = RowToNode(row);
  if (!node || !CanEditRow(row, false)) return false;
  // Frees the node, so pointers to it become invalid and the rows after it move up by one. The
  // part itself keeps the attribute until ApplyChanges.
  copy_.attributes.RemoveAndFree(node);
  return true;
}

void AttributeEditSession::SetRowShowFlag(int row, std::uint16_t bit, bool on) {
  AttributeNode* node = RowToNode(row);
  if (!node) return;
  node->displayFlags = on ? (node->displayFlags | bit) : (node->displayFlags & ~bit);
}

bool AttributeEditSession::RowShowFlag(int row, std::uint16_t bit) const {
  const AttributeNode* node = RowToNode(row);
  return node && (node->displayFlags & bit) != 0;
}

bool AttributeEditSession::ItemFlag(int control) const {
  switch (control) {
    case kCheckPinText:
      return (copy_.displayFlags & kStyleShowPinText) != 0;
    case kCheckShowCurrent:
      return copy_.showCurrent != 0;
    case kCheckShowPower:
      return copy_.showPower != 0;
    case kCheckShowCondition:
      return copy_.showCondition != 0;
    case kCheckShowPackagePins:
      return copy_.showPackagePins != 0;
    case kCheckShowPinMarkers:
      return copy_.showPinMarkers != 0;
    case kCheckEnabled:
      // The check box says enabled while the style stores disabled, so the sense is inverted here
      // and again in SetItemFlag.
      return copy_.style.disabled == 0;
    default:
      return false;
  }
}

// Changes the copy, which reaches the part in ApplyChanges. The renumber flag is the exception: it
// is raised on the circuit straight away.
void AttributeEditSession::SetItemFlag(int control, bool on) {
  const std::uint8_t v = on ? 1 : 0;
  switch (control) {
    case kCheckPinText:
      copy_.displayFlags =
          on ? (copy_.displayFlags | kStyleShowPinText) : (copy_.displayFlags & ~kStyleShowPinText);
      break;
    case kCheckShowCurrent:
      copy_.showCurrent = v;
      break;
    case kCheckShowPower:
      copy_.showPower = v;
      break;
    case kCheckShowCondition:
      copy_.showCondition = v;
      break;
    case kCheckShowPackagePins:
      copy_.showPackagePins = v;
      break;
    case kCheckShowPinMarkers:
      copy_.showPinMarkers = v;
      break;
    case kCheckEnabled:
      copy_.style.disabled = on ? 0 : 1;
      // A part switched on or off changes the nodes: number them again.
      if (document_) document_->circuit.renumberFlag = 1;
      break;
    default:
      break;
  }
}

std::string AttributeEditSession::Title() const {
  std::string label = FormatComponentLabel(copy_.definition);
  if (label.size() > 119) label.resize(119);
  return label;
}

// Finds the help text for a row, trying the most specific source first: the part name, a macro
// parameter's own help, the macro file, the type's help table, then general texts by attribute. An
// empty result means no help. Texts that reach the end are cut to 600 characters.
std::string AttributeEditSession::AttributeHelp(int row) const {
  const AttributeNode* node = RowToNode(row);
  if (!node) return "";
  const ComponentTypeEntry& type = ComponentTypeRow(componentType_);
  const AttributeId id = node->identity;
  std::string text;
  if (id == kAttrIdPart) {
    if (componentType_ == kTypeTie) return LoadStringAlloc(19069);
    if (componentType_ == kRowBlank) return "Text";
    const std::string prefix = type.prefix ? type.prefix : "";
    // The detailed text needs a prefix of exactly one non-blank character. For a prefix "R" it
    // advises starting the name with 'R' and gives R1 as the example.
    if (prefix.size() != 1 || prefix == " ") return "Part name:";
    return FormatReportText(
        "Description: This is the part name. For SPICE compatibility start name with '%c'\nSyntax: "
        "<name>\nExample: "
        "%c1",
        std::vector<ReportArg>{ReportArg(static_cast<int>(prefix[0])),
                               ReportArg(static_cast<int>(prefix[0]))});
  }
  if (componentType_ == kRowMacro && IsParam(node)) {
    // Drops the six characters of "PARAM:", so "PARAM:GAIN" is looked up as "GAIN". substr throws
    // if the name is shorter than six, so this depends on IsParam accepting names with that prefix
    // only.
    const std::string parameter = NameOf(id).substr(6);
    for (const auto& [name, said] : macroHelp_)
      if (str_equal_nocase(name, parameter)) return said.substr(0, 600);
    return FormatReportText(LoadStringAlloc(19071).c_str(),
                            std::vector<ReportArg>{ReportArg(NameOf(id).c_str() + 6)});
  }
  if (componentType_ == kRowMacro && id == kAttrIdFile)
    text = FormatReportText(LoadStringAlloc(19013).c_str(), std::vector<ReportArg>{ReportArg(ValueOf(node))});
  if (text.empty())
    for (int slot = 0; slot < 9; ++slot)
      if (type.defaultAttributes[slot] == static_cast<std::int64_t>(id) && type.attributeHelpIds[slot] > 0) {
        int help = type.attributeHelpIds[slot];
        // The VALUE of a part whose model is known names that model's
        // instance parameters.
        if (id == kAttrIdValue && grid_.found) {
          // The grid's type can differ from modelType_, since a LEVEL can choose a sibling type.
          // The help follows the type in use.
          const int inUse = grid_.modelType;
          if (ModelTypeRow(inUse).TypeFlags & 4) {
            text = "Syntax: ";
            // Lists the parameters that carry flag 0x800. If L and W carry it, the text reads
            // "Syntax: [L=val] [W=val] ". The break then skips the table's help text, which would
            // overwrite it.
            for (int i = 0; i < ListedParamCount(inUse); ++i)
              if (const ModelParameter* p = ModelParamRecord(inUse, i); p && (p->Flags & 0x800) && p->Name)
                text += "[" + std::string(p->Name) + "=val] ";
            break;
          }
          // modelType_ is still the part's own NMOS or PMOS type here, while inUse picks the help.
          // An inUse of 39 or 40, for instance, replaces the table's help number by 19072.
          if (modelType_ == kModelNmos || modelType_ == kModelPmos) {
            if (inUse == 36 || inUse == 37) help = 19077;
            if (inUse == 39 || inUse == 40) help = 19072;
            if (inUse == 41 || inUse == 42) help = 19073;
          }
        }
        text = LoadStringAlloc(help);
      }
  if (text.empty()) {
    int help = 0;
    if (id == kAttrIdPackage) help = 19053;
    if (id == kAttrIdGate) help = 19054;
    if (id == kAttrIdCompName) help = 19055;
    if (id == kAttrIdPower) help = 19060;
    if (id == kAttrIdCost) help = 19061;
    if (id == kAttrIdShapeGroup) help = 19577;
    if (id == kAttrIdCombination) help = 19575;
    if (help) text = LoadStringAlloc(help);
  }
  if (text.size() > 600) text.resize(600);
  return text;
}

// Fits a resistor, inductor or capacitor value to standard values and shows the report through
// ask. Nothing in the copy changes until ask returns true; a missing ask counts as a refusal.
bool AttributeEditSession::FitToStandardValues(int mode,
                                               const std::function<bool(const std::string& report)>& ask) {
  const int t = componentType_;
  if (t < kRowResistor || t > kRowCapacitor) return false;
  AttributeNode* valueNode = FindAttribute(&copy_, static_cast<AttributeId>(GetValueAttributeIndex(&copy_)));
  const std::string text = Trimmed(ValueOf(valueNode));
  // The value may be followed by further text, as in "4.71k TC=.01". The first word is fitted and
  // the remainder is put back behind the result, so it survives the change.
  const std::size_t blank = text.find_first_of(" \t");
  const std::string valueText = text.substr(0, blank);
  const std::string rest = blank == std::string::npos ? "" : Trimmed(std::string_view(text).substr(blank));
  const double value = EvaluateTextValue(valueText.c_str(), nullptr);
  std::string combination, tolerance, report;
  double fitted = 0;
  // A file named on the part itself is passed to the fitter; an empty attribute is passed as null.
  const char* ownFile = GetAttributeText(&copy_, kAttrIdFsv);
  const int found = FitSingleValue(combination, fitted, valueText, value, t, mode != 0, tolerance, report,
                                   *ownFile ? ownFile : nullptr);
  if (!ask || !ask(report)) return false;
  if (found && valueNode) {
    std::string stored = FormatFittedValue(fitted);
    if (!rest.empty()) stored += " " + rest;
    if (stored.size() > 350) stored.resize(350);
    SetValue(valueNode, stored.c_str());
  }
  // Stored even when no fit was found, in which case the value attribute above stays as it was.
  if (!SetAttribute(&copy_, kAttrIdCombination, combination.c_str()))
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
  return true;
}

// Writes the session back. Closed means the session is done, Moved that another part is loaded,
// Refused that a go-to was asked for during a run, and Blocked that a check or write failed and
// the dialog must stay open. All Blocked returns come before the swap, so the part still has its
// old attributes then.
AttributeEditSession::Applied AttributeEditSession::ApplyChanges(int goTo, bool runInProgress) {
  if (!item_) return Applied::Closed;
  // A run bars moving to another part, but not a plain apply.
  if (goTo != kGoToNone && runInProgress) return Applied::Refused;
  if (copyShort_) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return Applied::Blocked;
  }
  CCirThread* circuit = document_ ? &document_->circuit : nullptr;
  if (circuit) circuit->NotePartNumber(&copy_);
  // A part that cannot do without a model keeps the dialog open.
  if (hasModel_ && !(ComponentTypeRow(componentType_).flags & kFlagModelOptional) &&
      modelAttr_ != kAttrIdIoModel && *Trimmed(GetAttributeText(&copy_, modelAttr_)).c_str() == 0 &&
      NodeNamed(modelAttr_)) {
    ReportMessage(nullptr, 0, "E", kMsgModelNameMissing, GetAttributeText(&copy_, kAttrIdPart));
    return Applied::Blocked;
  }
  // Comes before WriteGrid, so a name that is not accepted is not written into a model statement.
  if (hasModel_ && !ModelNameAccepted()) return Applied::Blocked;
  // The edited model goes into the circuit's text first: a statement the
  // circuit cannot take keeps the dialog open with the grid as typed.
  if (const int rc = WriteGrid(); rc != 0) {
    // Just the out-of-memory code is turned into a message here, though any nonzero code blocks.
    if (rc == kErrOutOfMemory) ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return Applied::Blocked;
  }
  // So does an edited subcircuit or stimulus text.
  if (const int rc = WriteStatementText(); rc != 0) {
    if (rc == kErrOutOfMemory) ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return Applied::Blocked;
  }
  subcktHeader1_.clear();
  subcktHeader2_.clear();
  subcktPins_.clear();
  // ApplyValue adds empty gate and package part attributes for a package with a pin map. If the
  // package now has none, the ones left empty are dropped again, while those the user filled in
  // are kept.
  if (!packages.hasPinMap || !packages.hasPinMap(copy_)) {
    for (AttributeId id : {kAttrIdGate, kAttrIdCompName}) {
      AttributeNode* node = NodeNamed(id);
      if (node && !*ValueOf(node)) copy_.attributes.RemoveAndFree(node);
    }
  }
  // The loop runs until none is left, so repeated entries go as well. This happens before the copy
  // is made, which keeps them off the part.
  for (AttributeId id : {SliderOrigin(), kAttrIdSliderValueFormat}) {
    while (AttributeNode* node = FindAttribute(&copy_, id)) copy_.attributes.RemoveAndFree(node);
  }
  // The part's attributes are replaced only by a whole copy: one cut short
  // by memory leaves the part as it was and the dialog open.
  ComponentItem whole{};
  whole.kind = kItemComponent;
  if (CopyAttributes(&whole, &copy_) != 0) {
    whole.attributes.FreeAll();
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return Applied::Blocked;
  }
  // After the swap, whole holds the part's former attributes. LayoutTextsShownAnew receives them
  // as the earlier state, so they may be freed only after that call.
  std::swap(item_->attributes, whole.attributes);
  item_->definition = copy_.definition;
  // A text shown for the first time (a model named, a value given) takes
  // its place beside the shape, not the part's origin on its first pin.
  LayoutTextsShownAnew(item_, whole);
  whole.attributes.FreeAll();
  item_->attributesDirty = 1;
  if (componentType_ == kTypeAnimatedMeter && meterWrittenBack) meterWrittenBack(*item_);
  // Selection is the schematic's (a go-to step moves it), not the dialog's.
  item_->style.flags = static_cast<std::uint16_t>((copy_.style.flags & ~kStyleSelected) |
                                                  (item_->style.flags & kStyleSelected));
  // Just the fields set here go back to the part. Position, end points and rotation were copied in
  // by FillCopy but are not written, so changes to them in copy_ would have no effect.
  item_->displayFlags = copy_.displayFlags;
  item_->showCurrent = copy_.showCurrent, item_->showPower = copy_.showPower;
  item_->showCondition = copy_.showCondition, item_->showPackagePins = copy_.showPackagePins;
  item_->showPinMarkers = copy_.showPinMarkers;
  item_->style.borderColour = copy_.style.borderColour;
  item_->style.fillColour = copy_.style.fillColour;
  item_->style.fillPattern = copy_.style.fillPattern;
  item_->style.disabled = copy_.style.disabled;
  item_->attributesDirty = 1;
  item_->boundsDirty = 1;
  // Needs the new attributes already in the part, because the shape group is one of them. A
  // non-null circuit also means document_ is non-null.
  if (circuit) circuit->ApplyShapeGroup(item_, document_->shapeGroups);
  ++written_;
  // Supplies are added when the dialog closes, not on a go-to step, and only while the grid holds
  // a model.
  if (goTo == kGoToNone && circuit && componentType_ == kTypeOpamp && grid_.Held())
    AddOpampSupplies(*circuit, *item_, grid_, opampSupplies);
  if (goTo == kGoToNone || !circuit) {
    RemoveTransientAttributes(&copy_);
    FreeCopy();
    return Applied::Closed;
  }
  // LoadItemCopy frees the old copy and resets the grid and texts, so it has to come after
  // everything above that reads them.
  LoadItemCopy(PickGoToItem(*circuit, item_, goTo));
  return Applied::Moved;
}

// Checks the part's model name and its I/O model name. Without a model context the names pass
// unchecked. Empty names are skipped, as ApplyChanges has already blocked the ones that are
// required.
bool AttributeEditSession::ModelNameAccepted() {
  if (!withModelContext) return true;
  bool accepted = true;
  for (const AttributeId id : {modelAttr_, kAttrIdIoModel}) {
    if (!NodeNamed(id)) continue;
    const std::string name = Trimmed(GetAttributeText(&copy_, id));
    if (name.empty()) continue;
    withModelContext(copy_.place.section, [&](CThread& context) {
      // The model reader's name: name characters, "." inside, no built-in
      // function or constant (10889, else 10897 for the character).
      if (CheckSymbolName(context, name.c_str(), 1, kSymbolCheckCharacters | kSymbolReport | kSymbolAllowDot,
                          nullptr) != 0) {
        accepted = false;
      } else if (name.front() == '.') {
        // The check above allows dots anywhere, so a leading one is tested separately: "a.b"
        // passes and ".ab" is refused.
        ReportMessage(&context, 0, "EL", kMsgNameCharacter, 1, str_upper_copy(name).c_str());
        accepted = false;
      }
    });
    // Stops at the first bad name, so the user gets one message at a time.
    if (!accepted) break;
  }
  return accepted;
}

}  // namespace orvx
