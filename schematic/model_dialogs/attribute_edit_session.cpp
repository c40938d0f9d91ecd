#include "schematic/model_dialogs/attribute_edit_session.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "catalog/model_value_check.h"
#include "catalog/model_value_texts.h"
#include "circuit/cir_thread.h"
#include "circuit/edit_mark.h"
#include "circuit/grid_text.h"
#include "core/errors/error_texts.h"
#include "core/files/document_links.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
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
#include "schematic/model_dialogs/macro_source.h"
#include "schematic/model_dialogs/model_filter.h"
#include "schematic/model_dialogs/source_waveforms.h"
#include "schematic/model_dialogs/statement_text.h"
#include "schematic/standard_values/fit_command.h"
#include "schematic/standard_values/standard_value_fitter.h"

namespace orvx {

namespace {

// Component types only these rules name.
constexpr int kTypeTie = 23;

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

std::string NameOf(AttributeId identity) {
  const char* name = GetAttributeName(identity);
  return name ? name : "";
}

bool Visible(const AttributeNode* node) { return (node->displayFlags & kAttrHiddenFromList) == 0; }

const char* ValueOf(const AttributeNode* node) { return node && node->value ? node->value : ""; }

// A word of the list equal to the text ignoring case keeps the text as typed.
bool OneOf(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (str_equal_nocase(text, w)) return true;
  return false;
}

bool AddOnce(std::vector<std::string>* list, const std::string& value) {
  if (std::find(list->begin(), list->end(), value) != list->end()) return false;
  list->push_back(value);
  return true;
}

AttributeId SliderOrigin() { return AttrName("SLIDER_ORG"); }

}  // namespace

bool IsModelAttribute(AttributeId identity) {
  return identity == kAttrIdModel || identity == kAttrIdTimingModel || identity == kAttrIdIoModel;
}

std::string NormalizeAttrValue(AttributeId identity, std::string text) {
  if (IsModelAttribute(identity)) {
    if (text.size() >= 50) text.resize(49);
  } else if (identity == kAttrIdGate && !text.empty()) {
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    text = std::string(1, first >= 'A' && first <= 'Z' ? first : 'A');
  }
  return text;
}

std::string CleanTypedModelName(std::string_view text, int modelType, std::size_t limit) {
  if (limit > 0 && text.size() > limit) text = text.substr(0, limit);
  std::string out = CleanModelName(modelType, text, ' ');
  out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
  return out;
}

bool CorrectValueChoice(AttributeId identity, int componentType, std::string* text) {
  const auto pick = [&](std::initializer_list<const char*> words, const char* otherwise) {
    if (!OneOf(*text, words)) *text = otherwise;
    return true;
  };
  if (identity == kAttrIdState) {
    if (componentType == kTypeDigitalSwitch) return pick({"1", "0"}, "1");
    if (componentType == kTypeSpstSwitch || componentType == kTypeDpstSwitch)
      return pick({"Open", "Closed"}, "Open");
    if (componentType == kTypeSpdtSwitch) return pick({"Up", "Down"}, "Up");
  }
  if (identity == kAttrIdOnState && componentType == kTypeSevenSegment) return pick({"High", "Low"}, "High");
  if (identity == kAttrIdBidirectional && componentType == kTypeRelay) return pick({"Yes", "No"}, "No");
  if (componentType == kTypeAnimatedMeter) {
    if (identity == kAttrIdAmpsOrVolts) return pick({"Volts", "Amps"}, "Volts");
    if (identity == kAttrIdAnalogOrDigital) return pick({"Analog", "Digital"}, "Analog");
    if (identity == kAttrIdAutoscale) return pick({"On", "Off"}, "On");
    if (identity == kAttrIdScale) {
      // The one-letter prefixes are told apart by case (m milli, M not a
      // scale at all); the words ignore it.
      static const char* const letters[] = {"T", "G", "K", "m", "u", "n", "p", "f"};
      bool ok = str_equal_nocase(*text, "None") || str_equal_nocase(*text, "Meg");
      for (const char* l : letters) ok = ok || *text == l;
      if (!ok) *text = "None";
      return true;
    }
  }
  if (identity == kAttrIdDerivative && (componentType == kTypeNfi || componentType == kTypeNfv))
    return pick({"Numeric", "Algebraic", "Default", "Zero"}, "Default");
  return false;
}

// ---- the go-to rule

namespace {

int TypeOf(const DrawingItem* item) {
  if (item->kind != kItemComponent) return -1;
  const ComponentDef* def = static_cast<const ComponentItem*>(item)->definition;
  return def ? def->type : -1;
}

bool IsCandidate(const CCirThread& circuit, const DrawingItem* item, int type) {
  if (item->kind != kItemComponent || !static_cast<const ComponentItem*>(item)->definition) return false;
  if (IsBeingEdited(item)) return false;
  if (TypeOf(item) != type || item->place.macroInstance != 1) return false;
  if (circuit.sectionCount == 1) {
    const int s = item->place.section;
    if (s < 0 || s >= circuit.sectionCount || circuit.sections[s].Enable == 0) return false;
  }
  return true;
}

}  // namespace

ComponentItem* PickGoToItem(const CCirThread& circuit, ComponentItem* current, int goTo) {
  if (!current) return nullptr;
  const int own = TypeOf(current);
  if (goTo & (kGoToNextType | kGoToPrevType)) {
    const int step = (goTo & kGoToNextType) ? 1 : -1;
    int t = own;
    for (int guard = 0; guard < kComponentTypeCount; ++guard) {
      t += step;
      if (t <= 0) t = kComponentTypeCount - 1;
      if (t >= kComponentTypeCount) t = 1;
      // Short, jumper and tie only join nodes; ground is still worth a look.
      if (t != kRowGround && t != own && ComponentTypeRow(t).pinScheme == kPinsConnector) continue;
      for (CNode* n = circuit.items.head; n; n = n->next)
        if (IsCandidate(circuit, static_cast<DrawingItem*>(n), t)) return static_cast<ComponentItem*>(n);
      if (t == own) break;
    }
    return current;
  }
  if (goTo & kGoToNextSame) {
    ComponentItem* first = nullptr;
    bool after = false;
    for (CNode* n = circuit.items.head; n; n = n->next) {
      if (n == current) {
        after = true;
        continue;
      }
      if (!IsCandidate(circuit, static_cast<DrawingItem*>(n), own)) continue;
      if (after) return static_cast<ComponentItem*>(n);
      if (!first) first = static_cast<ComponentItem*>(n);
    }
    return first ? first : current;
  }
  if (goTo & kGoToPrevSame) {
    ComponentItem* last = nullptr;
    bool before = false;
    for (CNode* n = circuit.items.tail; n; n = n->prev) {
      if (n == current) {
        before = true;
        continue;
      }
      if (!IsCandidate(circuit, static_cast<DrawingItem*>(n), own)) continue;
      if (before) return static_cast<ComponentItem*>(n);
      if (!last) last = static_cast<ComponentItem*>(n);
    }
    return last ? last : current;
  }
  return current;
}

// ---- layout arithmetic

int GridRowsNeeded(int parameterCount, int ioParameterCount) {
  int rows = (std::max(0, parameterCount) + 2) / 3;
  if (ioParameterCount >= 0) rows = std::max(rows, (ioParameterCount + 2) / 3);
  return rows;
}

int GridFieldsInUse(const std::function<int(int)>& valueBottom, int lowestBottom) {
  for (int i = 0; i <= 57; i += 3)
    if (valueBottom(i) > lowestBottom + 3) return std::max(i, 3);
  return 60;
}

GridColumns ComputeGridColumns(int baseUnit, int nameWidth, int scrollBarLeft) {
  GridColumns c;
  const double u = baseUnit;
  c.nameLeftGap = 1.5 * u;
  c.gap = 0.75 * u;
  c.valueWidth = static_cast<int>(
      std::trunc((scrollBarLeft - 0.5 * u - (3.0 * nameWidth + c.nameLeftGap + 3 * c.gap + 2 * u)) / 3));
  c.stride = nameWidth + c.gap + c.valueWidth + u;
  c.valueOffset = nameWidth + c.nameLeftGap + c.gap;
  return c;
}

int GridColumns::NameLeft(int field) const {
  return static_cast<int>(std::trunc((field % 3) * stride + nameLeftGap));
}
int GridColumns::ValueLeft(int field) const {
  return static_cast<int>(std::trunc((field % 3) * stride + valueOffset));
}

PointXY FirstOpeningPosition(int mainRight, int mainTop, int width) { return {mainRight - width, mainTop}; }

BoxXY KeepInWorkArea(BoxXY w, BoxXY area) {
  const int areaBottom = area.top + area.height;
  if (w.top + w.height > areaBottom) w.top = areaBottom - 1 - w.height;
  if (w.top < area.top) w.top = area.top;
  return w;
}

PointXY ScrollBesideDialog(BoxXY pane, BoxXY dialog, double scale, int itemX, int itemY) {
  const int paneRight = pane.left + pane.width, dialogRight = dialog.left + dialog.width;
  int left = pane.left, right = paneRight;
  double offset = 0;
  if (dialog.left - pane.left > paneRight - dialogRight) {
    right = std::clamp(dialog.left, pane.left, paneRight);
  } else {
    left = std::clamp(dialogRight, pane.left, paneRight);
    offset = (left - pane.left) * scale;
  }
  const double half = scale / 2;
  const int x = static_cast<int>(std::trunc(itemX - (right - left) * half - offset));
  const int y = static_cast<int>(std::trunc(itemY - pane.height * half));
  return {std::max(0, x), std::max(0, y)};
}

// ---- the session

AttributeEditSession::AttributeEditSession(CCirDoc* document, ComponentItem* item,
                                           const AttributeNode* select, int redrawMode, bool noUndo)
    : document_(document), redrawMode_(redrawMode), noUndo_(noUndo) {
  InitAttributeList(&copy_.attributes);
  LoadItemCopy(item);
  // A hidden attribute, or one the part does not have, selects past the
  // last row.
  if (select) {
    attrToSelect_ = 0;
    for (CNode* n = item ? item->attributes.head : nullptr; n && n != select; n = n->next)
      if (Visible(static_cast<AttributeNode*>(n))) ++attrToSelect_;
    if (!Visible(select)) attrToSelect_ = RowCount();
  }
}

AttributeEditSession::~AttributeEditSession() { FreeCopy(); }

void AttributeEditSession::FreeCopy() { copy_.attributes.FreeAll(); }

void AttributeEditSession::FillCopy(ComponentItem* item) {
  FreeCopy();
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
  copy_.definition = item->definition;
}

void AttributeEditSession::LoadItemCopy(ComponentItem* item) {
  item_ = item;
  if (!item) return;
  FillCopy(item);
  SetupForItem();
}

void AttributeEditSession::SetupForItem() {
  componentType_ = copy_.definition ? copy_.definition->type : 0;
  const ComponentTypeEntry& row = ComponentTypeRow(componentType_);
  modelType_ = row.modelType;
  modelAttr_ =
      row.digitalKind == 1 && modelType_ != 18 && modelType_ != 19 ? kAttrIdTimingModel : kAttrIdModel;
  hasModel_ = modelType_ >= 0;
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

AttributeNode* AttributeEditSession::RowToNode(int row) const {
  if (row < 0) return nullptr;
  for (CNode* n = copy_.attributes.head; n; n = n->next) {
    auto* node = static_cast<AttributeNode*>(n);
    if (!Visible(node)) continue;
    if (row-- == 0) return node;
  }
  return nullptr;
}

int AttributeEditSession::RowOf(const AttributeNode* node) const {
  int row = 0;
  for (CNode* n = copy_.attributes.head; n; n = n->next) {
    if (!Visible(static_cast<AttributeNode*>(n))) continue;
    if (n == node) return row;
    ++row;
  }
  return -1;
}

std::vector<std::string> AttributeEditSession::RowTexts() const {
  std::vector<std::string> rows;
  for (CNode* n = copy_.attributes.head; n; n = n->next) {
    auto* node = static_cast<AttributeNode*>(n);
    if (!Visible(node)) continue;
    int allocated = 0;
    char* text = GetDisplayText(node, kAttrShowName | kAttrShowValue, &allocated, false);
    std::string row = text ? text : "";
    if (allocated) str_free(&text);
    if (row.size() > kAttrRowTextLimit) row.resize(kAttrRowTextLimit);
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

int AttributeEditSession::InitialRow() const {
  if (attrToSelect_ != -1) return attrToSelect_;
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

bool AttributeEditSession::ApplyValue(int row, std::string_view typed, bool commit) {
  AttributeNode* node = RowToNode(row);
  if (!node) return false;
  std::string text(typed);
  const bool modelRow = IsModelAttribute(node->identity);
  if (modelRow) text = CleanTypedModelName(text, 0, 0);
  const std::string old = ValueOf(node);
  const bool changed = !str_equal_nocase(text, old);
  if (changed && node->identity != kAttrIdPower && node->identity != kAttrIdCost) attrsChanged_ = true;
  if (text != old) {
    text = NormalizeAttrValue(node->identity, std::move(text));
    bool store = true;
    if (componentType_ == kRowSubckt && node->identity == kAttrIdFile && !commit) store = false;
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

void AttributeEditSession::DerivePackage(bool onlyWhenEmpty) {
  AttributeNode* package = packages.derive ? NodeNamed(kAttrIdPackage) : nullptr;
  if (!package || (onlyWhenEmpty && *ValueOf(package))) return;
  const std::string derived = packages.derive(copy_);
  if (!derived.empty() && derived != ValueOf(package) && SetValue(package, derived.c_str()) != 0)
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
}

std::string AttributeEditSession::CheckValueChoice(int row, std::string_view typed, bool runInProgress) {
  AttributeNode* node = RowToNode(row);
  std::string text = Trimmed(typed);
  if (runInProgress || !node) return node ? ValueOf(node) : text;
  const AttributeId id = node->identity;
  if (IsModelAttribute(id)) {
    text = CleanTypedModelName(text, 0, kModelNameTypedLimit);
  } else {
    CorrectValueChoice(id, componentType_, &text);
    if (componentType_ == kTypeAnimatedMeter) {
      if (id == kAttrIdAmpsOrVolts && !str_equal_nocase(text, ValueOf(node)))
        if (AttributeNode* rin = NodeNamed(kAttrIdInputResistance)) SetValue(rin, "");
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
  if (id == kAttrIdCommand && componentType_ == kRowStim) RebuildDefineText(false, false);
  if (renamed && id == kAttrIdFile) SyncMacroParameters();
  attrsChanged_ = false;
  return ValueOf(node);
}

std::vector<std::string> AttributeEditSession::ValueChoices(int row) const {
  std::vector<std::string> out;
  const AttributeNode* node = RowToNode(row);
  if (!node) return out;
  const AttributeId id = node->identity;
  const int t = componentType_;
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
    const bool analog = str_equal_nocase(GetAttributeText(&copy_, kAttrIdAnalogOrDigital), "Analog");
    if (id == kAttrIdAnalogOrDigital) return words({"Analog", "Digital"});
    if (id == kAttrIdAmpsOrVolts) return words({"Amps", "Volts"});
    if (id == kAttrIdAutoscale) return analog ? words({"On", "Off"}) : out;
    if (id == kAttrIdScale)
      return analog ? words({"None", "T", "G", "Meg", "K", "m", "u", "n", "p", "f"}) : out;
    return out;
  }
  if (id == kAttrIdFsv && t >= kRowResistor && t <= kRowCapacitor) return StandardValueFiles(t);
  if (id == kAttrIdSmoothing) return words({"Yes", "No", "Inherit from Preferences"});
  if (id == kAttrIdDerivative && (t == kTypeNfi || t == kTypeNfv))
    return words({"Default", "Algebraic", "Numeric", "Zero"});
  // The generic list: what the same attribute holds on the circuit's other
  // parts of this type, each value once.
  if (!document_) return out;
  const CCirThread& circuit = document_->circuit;
  std::vector<const DrawingItem*> parts;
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
    if (*value && std::strlen(value) < kAttrRowTextLimit) AddOnce(&out, value);
  }
  return out;
}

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
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(';', start), folders.size());
    const std::string folder = Trimmed(std::string_view(folders).substr(start, end - start));
    start = end + 1;
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) continue;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file(error) && str_equal_nocase(entry.path().extension().string(), extension))
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) AddOnce(&out, name);
  }
  return out;
}

int AttributeEditSession::RowModelType(int row) const {
  const AttributeNode* node = RowToNode(row);
  return node && node->identity == kAttrIdIoModel ? kIoModelType : modelType_;
}

std::vector<std::string> AttributeEditSession::ModelListNames(int modelType) const {
  std::vector<std::string> names;
  if (!hasModel_ || modelType < 0 || !libraryModelNames) return names;
  names = libraryModelNames(modelType, copy_.place.section);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
    });
  });
  return names;
}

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

bool AttributeEditSession::CanEditRow(int row, bool strict) const {
  const AttributeNode* node = RowToNode(row);
  if (!node) return false;
  for (CNode* n = copy_.attributes.head; n && n != node; n = n->next)
    if (static_cast<AttributeNode*>(n)->identity == node->identity) return true;
  const AttributeId id = node->identity;
  if (id == kAttrIdPart) return false;
  if (id < 256 && DefinitionHasAttribute(componentType_, static_cast<std::int64_t>(id))) return false;
  if (strict && (id == kAttrIdPackage || id == kAttrIdPower || id == kAttrIdCost || id == kAttrIdShapeGroup))
    return false;
  return true;
}

bool AttributeEditSession::CanDeleteRow(int row) const {
  const AttributeNode* node = RowToNode(row);
  return node && CanEditRow(row, false) && node->identity != kAttrIdPackage &&
         node->identity != kAttrIdPower && node->identity != kAttrIdCost;
}

void AttributeEditSession::RenameRow(int row, std::string_view typed) {
  AttributeNode* node = RowToNode(row);
  if (!node || !CanEditRow(row, false)) return;
  std::string name = Trimmed(typed.substr(0, std::min<std::size_t>(typed.size(), 99)));
  name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ',' || c == '='; }),
             name.end());
  if (name == NameOf(node->identity)) return;
  if (SetIndex(node, AttrName(name.c_str())) != 0) ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
}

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
  if (count >= 2) MakeUniqueAttributeName(last, text);
}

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
      return copy_.style.disabled == 0;
    default:
      return false;
  }
}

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
    if (prefix.size() != 1 || prefix == " ") return "Part name:";
    return FormatReportText(
        "Description: This is the part name. For SPICE compatibility start name with '%c'\nSyntax: "
        "<name>\nExample: "
        "%c1",
        std::vector<ReportArg>{ReportArg(static_cast<int>(prefix[0])),
                               ReportArg(static_cast<int>(prefix[0]))});
  }
  if (componentType_ == kRowMacro && IsParam(node)) {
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
          const int inUse = grid_.modelType;
          if (ModelTypeRow(inUse).TypeFlags & 4) {
            text = "Syntax: ";
            for (int i = 0; i < ListedParamCount(inUse); ++i)
              if (const ModelParameter* p = ModelParamRecord(inUse, i); p && (p->Flags & 0x800) && p->Name)
                text += "[" + std::string(p->Name) + "=val] ";
            break;
          }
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

bool AttributeEditSession::FitToStandardValues(int mode,
                                               const std::function<bool(const std::string& report)>& ask) {
  const int t = componentType_;
  if (t < kRowResistor || t > kRowCapacitor) return false;
  AttributeNode* valueNode = FindAttribute(&copy_, static_cast<AttributeId>(GetValueAttributeIndex(&copy_)));
  const std::string text = Trimmed(ValueOf(valueNode));
  const std::size_t blank = text.find_first_of(" \t");
  const std::string valueText = text.substr(0, blank);
  const std::string rest = blank == std::string::npos ? "" : Trimmed(std::string_view(text).substr(blank));
  const double value = EvaluateTextValue(valueText.c_str(), nullptr);
  std::string combination, tolerance, report;
  double fitted = 0;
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
  if (!SetAttribute(&copy_, kAttrIdCombination, combination.c_str()))
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
  return true;
}

AttributeEditSession::Applied AttributeEditSession::ApplyChanges(int goTo, bool runInProgress) {
  if (!item_) return Applied::Closed;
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
  if (hasModel_ && !ModelNameAccepted()) return Applied::Blocked;
  // The edited model goes into the circuit's text first: a statement the
  // circuit cannot take keeps the dialog open with the grid as typed.
  if (const int rc = WriteGrid(); rc != 0) {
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
  if (!packages.hasPinMap || !packages.hasPinMap(copy_)) {
    for (AttributeId id : {kAttrIdGate, kAttrIdCompName}) {
      AttributeNode* node = NodeNamed(id);
      if (node && !*ValueOf(node)) copy_.attributes.RemoveAndFree(node);
    }
  }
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
  if (circuit) circuit->ApplyShapeGroup(item_, document_->shapeGroups);
  ++written_;
  if (goTo == kGoToNone && circuit && componentType_ == kTypeOpamp && grid_.Held())
    AddOpampSupplies(*circuit, *item_, grid_, opampSupplies);
  if (goTo == kGoToNone || !circuit) {
    RemoveTransientAttributes(&copy_);
    FreeCopy();
    return Applied::Closed;
  }
  LoadItemCopy(PickGoToItem(*circuit, item_, goTo));
  return Applied::Moved;
}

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
        ReportMessage(&context, 0, "EL", kMsgNameCharacter, 1, str_upper_copy(name).c_str());
        accepted = false;
      }
    });
    if (!accepted) break;
  }
  return accepted;
}

void AttributeEditSession::LoadGrid() {
  if (!hasModel_ || !withModelContext) return;
  const std::string name = Trimmed(GetAttributeText(&copy_, modelAttr_));
  const int type = modelType_;
  withModelContext(copy_.place.section, [&](CThread& context) {
    // A MOSFET's model is first the bin of its name that its L and W fall in.
    int bin = -1;
    if (BaseModelType(type) == kModelNmos || BaseModelType(type) == kModelPmos) {
      double length = 0, width = 0;
      int code = 0;
      const std::string value = GetPartAttribute(context, &copy_, kAttrIdValue, &code);
      if (MosfetGeometry(context, &copy_, value, &length, &width) == 3)
        bin = FindBinnedModelForPart(context, &copy_, length, width, nullptr);
    }
    grid_ = bin >= 0 ? LoadModelGridEntry(context, type, bin, name) : LoadModelGrid(context, type, name);
  });
  // A thermal transistor without a model shows the thermal type's defaults.
  if (grid_.Held() && !grid_.found && componentType_ >= 148 && componentType_ <= 153 &&
      ThermalModelType(type) != type) {
    grid_.ChangeType(ThermalModelType(type));
    grid_.modified = false;
  }
  // A four-pin LPNP part takes a PNP model as an LPNP one.
  if (grid_.found && modelType_ == kModelLpnp && grid_.modelType == 15) grid_.ConvertTo(kModelLpnp);
  // A model found somewhere needs no statement until it is edited.
  if (grid_.found) modelNameChanged_ = false;
  grid_.ReadParameterSet();
}

void AttributeEditSession::ChooseParameterSet(bool second) {
  if (!grid_.HasParameterSets() || !GridEditable()) return;
  grid_.secondSet = second;
  grid_.modified = true;
}

bool AttributeEditSession::GridFieldEnabled(int index) const {
  return GridEditable() && index >= 0 && index < grid_.Count() && grid_.InParameterSetInUse(index);
}

namespace {
// The message routine's Yes/No question style and its Yes answer.
constexpr unsigned kStyleYesNoQuestion = 36;
constexpr int kAnswerYes = 6;
}  // namespace

namespace {
int g_askBeforeModelTypeChange = 1;
int* g_askBinding = &g_askBeforeModelTypeChange;
}  // namespace

int& AskBeforeModelTypeChange() { return *g_askBinding; }

void BindAskBeforeModelTypeChange(int* flag) { g_askBinding = flag ? flag : &g_askBeforeModelTypeChange; }

std::string AttributeEditSession::GridText(int index) const {
  if (index < 0 || index >= grid_.Count()) return {};
  // A protected model keeps its values to itself.
  return grid_.isProtected ? std::string(kProtectedModelText) : grid_.texts[static_cast<std::size_t>(index)];
}

namespace {
// A refused grid value is reported as the library window reports it.
class GridCheckOwner final : public IModelCheckOwner {
 public:
  void ReportModelCheck(const ModelCheckReport& report) override {
    ReportText(nullptr, 0, "%s", report.text.c_str());
  }
};
}  // namespace

bool AttributeEditSession::SetGridText(int index, std::string_view text) {
  if (!GridEditable()) return false;
  const std::string before = grid_.Count() > 0 ? grid_.texts.front() : std::string();
  const std::string typed = Trimmed(text);
  // The value is checked as the circuit would read it (its definitions
  // expanded); a refused one leaves the field as it was.
  if (withModelContext && index >= 0 && index < grid_.Count() &&
      typed != grid_.texts[static_cast<std::size_t>(index)]) {
    int refused = 0;
    GridCheckOwner owner;
    withModelContext(copy_.place.section, [&](CThread& context) {
      refused = CheckModelParameterText(&owner, grid_.modelType, index, typed, &context, copy_.place.section);
    });
    if (refused) return false;
  }
  if (!grid_.SetText(index, typed)) return false;
  if (index == 0) ChangeGridLevel(before);
  if (refreshDevicePlot) refreshDevicePlot(grid_);
  return true;
}

void AttributeEditSession::ChangeGridLevel(const std::string& before) {
  const int own = modelType_;
  if (own != 1 && own != 2 && own != 3 && own != 9 && own != 15 && own != 16 && own != 38) return;
  if (!ModelParamIsInteger(grid_.modelType, 0)) return;
  const int level = GridLevel(grid_.texts.front());
  int type = ModelTypeForLevel(BaseModelType(grid_.modelType), level, true);
  // The Modella LPNP (48) whose LEVEL is 500.
  constexpr int kModelModellaLpnp = 48;
  if (grid_.readAsLpnp && (level == 1 || level == 500)) type = level == 1 ? kModelLpnp : kModelModellaLpnp;
  if (type < 0 || type == grid_.modelType) return;
  const auto restore = [&] {
    grid_.texts.front() = before;
    grid_.given.front() = str_equal_nocase(before, "undefined") || before.empty() ? 0 : 1;
  };
  const bool thermalItem = componentType_ >= 148 && componentType_ <= 153;
  const bool thermalType = (ModelTypeRow(type).TypeFlags & 2) != 0;
  if (thermalType != thermalItem) {
    // +0: a thermal part offered a plain model, +1: the other way round.
    const int flag = thermalType ? 1 : 0;
    if (own == 3 || own == 16) ReportMessage(nullptr, 0, "E", 14078 + flag);
    if (own == 2 || own == 15 || own == 38) ReportMessage(nullptr, 0, "E", 14081 + flag);
    restore();
    return;
  }
  // The question's "don't ask again" box clears the preference.
  int& ask = AskBeforeModelTypeChange();
  if (ask && ReportMessage(nullptr, 0, "SCE", kStyleYesNoQuestion, &ask, kMsgModelTypeChange) != kAnswerYes) {
    restore();
    return;
  }
  grid_.ChangeType(type);
}

namespace {
// The device a model type models: the types one LEVEL switch reaches,
// bipolar transistors of either polarity together.
int DeviceOfModelType(int row) {
  const int base = BaseModelType(row);
  return base == 15 || base == 38 ? 2 : base;
}
}  // namespace

std::vector<AttributeEditSession::LevelItem> AttributeEditSession::LevelMenu() const {
  std::vector<LevelItem> items;
  if (modelType_ < 0 || !ModelParamIsInteger(modelType_, 0)) return items;
  const auto add = [&](const char* text, int level) {
    if (items.size() < 40) items.push_back({text, level});
  };
  if (BaseModelType(modelType_) == 0) {
    add("Level 1:Ideal model", 1);
    add("Level 2:Three stage model", 2);
    add("Level 3:Boyle model", 3);
    return items;
  }
  const bool thermal = componentType_ >= 148 && componentType_ <= 153;
  const int pins = copy_.definition ? copy_.definition->PinCount() : 0;
  const int device = DeviceOfModelType(modelType_);
  for (int i = 0; i <= 112; ++i) {
    if (DeviceOfModelType(i) != device || !ModelTypeRow(i).Keyword) continue;
    if (i == 1) {
      add("Level 1:SPICE2G", 1);
      add("Level 2:PSPICE", 2);
      continue;
    }
    if ((i == 3 || i == 16) && !thermal) {
      const char* n = i == 3 ? "NMOS" : "PMOS";
      for (const auto& [level, text] : {std::pair{1, "Level 1:Schichman-Hodges "},
                                        std::pair{2, "Level 2:MOS2 Grove-Frohman model (SPICE 3F5) "},
                                        std::pair{3, "Level 3:MOS3 empirical model (SPICE 3F5) "}})
        add((std::string(text) + n).c_str(), level);
      continue;
    }
    if (i == 9) {
      add("Level 1:Curtice model", 1);
      add("Level 2:Raytheon or Statz model", 2);
      add("Level 3:TriQuint model", 3);
      continue;
    }
    if (i == 112) {
      add("Level 4:Parker-Skellern model", 4);
      continue;
    }
    if (i == 3 || i == 16) continue;
    if (i == 15 && pins != 3) continue;
    if ((i == 38 || i == 48) && pins != 4) continue;
    if (i == 49 && pins != 5) continue;
    const ModelTypeEntry& row = ModelTypeRow(i);
    if (((row.TypeFlags & kTypeThermal) != 0) != thermal || !ModelParamIsInteger(i, 0)) continue;
    const int level = static_cast<int>(NewModelValue(i, 0, true));
    char text[300];
    std::snprintf(text, sizeof text, "Level %d:%s", level, row.Description ? row.Description : "");
    add(text, level);
  }
  return items;
}

bool AttributeEditSession::LevelButtonShown(int row) const {
  const AttributeNode* node = RowToNode(row);
  return hasModel_ && node && IsModelAttribute(node->identity) && *ValueOf(node) && grid_.Held() &&
         ModelParamIsInteger(grid_.modelType, 0);
}

std::string AttributeEditSession::ProposeNewModelName() {
  const int type = modelType_;
  int n = 1;
  if (withModelContext)
    withModelContext(copy_.place.section, [&](CThread& context) {
      std::string note;
      // The libraries hold finitely many names: the count ends.
      while (FindModelEntry(context, type, 1, "NEWMODEL" + std::to_string(n), &note) >= 0) ++n;
    });
  return "NewModel" + std::to_string(n);
}

std::string AttributeEditSession::ModelSourceLine() const {
  const std::string circuitPath = document_ ? document_->pathName : std::string();
  const CCirThread* circuit = document_ ? &document_->circuit : nullptr;
  const auto pageName = [&](int section, int page) -> std::string {
    const CircuitPage* record = circuit && page >= 0 ? circuit->GetPage(section, page) : nullptr;
    return record && record->Name ? record->Name : "";
  };
  if (grid_.found && !(grid_.modified && !grid_.circuitOwn)) {
    const std::string file = grid_.circuitOwn ? std::string() : grid_.sourceFile;
    return SourceLineText(file, pageName(grid_.section, grid_.page), circuitPath, grid_.isProtected);
  }
  const int section = copy_.place.section;
  std::string name = circuit && circuit->FindTextPageByName(section, "Models") >= 0
                         ? std::string("Models")
                         : pageName(section, circuit ? circuit->FindTextPage(section) : -1);
  return SourceLineText("", name, circuitPath, false);
}

int AttributeEditSession::WriteGrid() {
  if (!GridEditable() || !document_ || grid_.modelName.empty()) return 0;
  if (!grid_.modified && !(modelNameChanged_ && !grid_.found)) return 0;
  if (grid_.modified) grid_.ClearUnusedParameterSet();
  const int rc = WriteModelGrid(document_->circuit, copy_.place.section, grid_);
  if (rc != 0) return rc;
  grid_.modified = false;
  modelNameChanged_ = false;
  ++gridWrites_;
  document_->modified = true;
  document_->OnCircuitChanged();
  return 0;
}

void AttributeEditSession::Cancel() {
  RemoveTransientAttributes(&copy_);
  FreeCopy();
}

}  // namespace orvx

namespace orvx {

namespace {
std::size_t FindNamedStatement(const std::string& text, std::string_view keyword, std::string_view name);

// A statement text as the text area holds it: expanded in place first, so
// that lone carriage returns and line feeds stay line breaks, then with
// plain line feeds (the writer puts CR LF back).
std::string AsShownText(std::string text) {
  ToCrLfInPlace(text);
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}
}  // namespace

std::string AttributeEditSession::PageNameFor(std::string_view wanted) const {
  const CCirThread* circuit = document_ ? &document_->circuit : nullptr;
  if (!circuit) return std::string(wanted);
  const int section = copy_.place.section;
  const std::string name(wanted);
  if (circuit->FindTextPageByName(section, name.c_str()) >= 0) return name;
  const CircuitPage* page = circuit->GetPage(section, circuit->FindTextPage(section));
  return page && page->Name ? page->Name : "";
}

std::string AttributeEditSession::SourceLine() const {
  if (hasModel_) return ModelSourceLine();
  return statementSource_;
}

void AttributeEditSession::EditStatementText(std::string_view text) {
  statementText_ = std::string(text);
  statementModified_ = true;
  if (componentType_ == kRowStim) {
    // The stimulus is named by the .define the text holds, else the text
    // itself is the stimulus.
    const std::string name = DefineNameInText(statementText_);
    SetAttribute(&copy_, kAttrIdCommand, name.empty() ? statementText_.c_str() : name.c_str());
    return;
  }
  if (NodeNamed(kAttrIdFile) && *GetAttributeText(&copy_, kAttrIdFile)) SetAttribute(&copy_, kAttrIdFile, "");
  const std::string circuitPath = document_ ? document_->pathName : std::string();
  statementSource_ = SourceLineText("", PageNameFor("Models"), circuitPath, false);
}

void AttributeEditSession::RebuildStatementText(bool reset, bool store) {
  if (componentType_ == kRowSubckt) RebuildSubcktText(reset);
  if (componentType_ == kRowStim) RebuildDefineText(reset, store);
}

void AttributeEditSession::RebuildSubcktText(bool reset) {
  if (reset) statementModified_ = false;
  const std::string circuitPath = document_ ? document_->pathName : std::string();
  std::optional<std::string> found;
  bool isProtected = false, readOnly = false;
  std::string file, pageName = PageNameFor("Models");
  // The circuit's own definition on a text page of the part's section,
  // else the one the netlist generator finds (the libraries).
  if (PageStatement own; FindPageStatement(true, Trimmed(GetAttributeText(&copy_, kAttrIdName)), &own)) {
    found = own.text;
    readOnly = own.enciphered;
    pageName = own.pageName;
  }
  if (withModelContext && !found)
    withModelContext(copy_.place.section, [&](CThread& context) {
      SubcktTextRequest request;
      if (!GetSubcktText(context, copy_, 0, &request) || request.definition.empty()) return;
      found = request.definition;
      readOnly = request.enciphered;
      isProtected = request.instance.protectedFlags[0] != 0 || request.instance.protectedFlags[1] != 0;
      file = context.subcktReader.topLevelName;
    });
  statementEnabled_ = !isProtected && !readOnly;
  const std::string page = PageNameFor("Models");
  if (found) {
    statementSource_ = SourceLineText(file, pageName, circuitPath, isProtected);
    // A library's text is shown expanded, whatever its line ends.
    statementText_ = isProtected ? std::string(kProtectedModelText) : AsShownText(*found);
    return;
  }
  statementSource_ = SourceLineText("", page, circuitPath, false);
  std::string name = Trimmed(GetAttributeText(&copy_, kAttrIdName));
  if (name.empty()) name = "Name";
  if (statementModified_ || (!statementText_.empty() && !reset)) {
    RenameSubcktText(statementText_, name);
    return;
  }
  // A fresh IBIS buffer part takes its text from the IBIS model chooser.
  if (PartIbisPinSet() > 0) {
    ibisWanted_ = true;
    return;
  }
  std::vector<std::string> pins;
  if (copy_.definition)
    for (int i = 0; i < copy_.definition->PinCount(); ++i) pins.push_back(copy_.definition->GetPinName(i));
  statementText_ = FreshSubcktText(name, pins);
}

int IbisPinSet(const ComponentDef* definition) {
  if (!definition || definition->type != kRowSubckt || !(definition->flags & kDefIbisBuffer)) return 0;
  const int count = definition->PinCount();
  if (count != 1 && count != 3 && count != 5) return 0;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    if (definition->pins[static_cast<std::size_t>(i)].kind != 'a') return 0;
    names.push_back(str_upper_copy(definition->GetPinName(i)));
  }
  using Names = std::vector<std::string>;
  if (names == Names{"IN"}) return 1;
  if (names == Names{"IN", "VCC", "VEE"}) return 2;
  if (names == Names{"IN", "EN", "OUT"}) return 3;
  if (names == Names{"IN", "EN", "OUT", "VCC", "VEE"}) return 4;
  return 0;
}

int AttributeEditSession::PartIbisPinSet() const { return IbisPinSet(copy_.definition); }

void AttributeEditSession::TakeIbisModel(const IbisModelChoice& choice) {
  ibisWanted_ = false;
  SetAttribute(&copy_, kAttrIdName, choice.name.c_str());
  subcktHeader1_ = choice.header1;
  subcktHeader2_ = choice.header2;
  subcktPins_ = choice.subcircuits;
  statementText_ = AsShownText(choice.text);
  statementEnabled_ = true;
  statementModified_ = true;
  statementSource_ = SourceLineText("", PageNameFor("Models"), document_ ? document_->pathName : "", false);
}

bool AttributeEditSession::IsStimulusCommandUsable() {
  const std::string command = Trimmed(GetAttributeText(&copy_, kAttrIdCommand));
  if (command.empty()) return true;
  bool expands = false;
  if (withModelContext)
    withModelContext(copy_.place.section, [&](CThread& context) {
      int result = 0;
      expands = GetPartAttribute(context, &copy_, kAttrIdCommand, &result).size() != command.size();
    });
  if (expands && command.find_first_of(" +-(){}*/\\") == std::string::npos) return true;
  // A .define of the name standing in the section counts too, before any
  // generation has read it.
  bool prefixed = false;
  const std::string name = StimulusDefineName(command, &prefixed);
  PageStatement own;
  FileDefine inFile;
  if (command.find_first_of(" +-(){}*/\\") == std::string::npos &&
      (FindGridDefine(name) || FindPageStatement(false, name, &own) || FindFileDefine(name, &inFile)))
    return true;
  return !DefineNameInText(statementText_).empty();
}

void AttributeEditSession::RebuildDefineText(bool reset, bool store) {
  if (reset) statementModified_ = false;
  const bool usable = IsStimulusCommandUsable();
  std::string name;
  if (usable) {
    bool prefixed = false;
    name = StimulusDefineName(GetAttributeText(&copy_, kAttrIdCommand), &prefixed);
    if (prefixed || store) SetAttribute(&copy_, kAttrIdCommand, name.c_str());
  }
  const std::string circuitPath = document_ ? document_->pathName : std::string();
  statementEnabled_ = true;
  // The circuit's own .define of the name is shown as it stands (a text
  // the user edited is kept).
  if (PageStatement own; usable && !statementModified_ && FindPageStatement(false, name, &own)) {
    statementText_ = own.text;
    statementSource_ = SourceLineText("", own.pageName, circuitPath, false);
    return;
  }
  // So is one in a grid text of the schematic, whose look and place a
  // new .define written on OK then takes.
  if (const GridTextItem* grid = usable && !statementModified_ ? FindGridDefine(name) : nullptr) {
    statementText_ = AsShownText(grid->block.text);
    const CircuitPage* page = document_->circuit.GetPage(grid->place.section, grid->place.page);
    statementSource_ = SourceLineText("", page && page->Name ? page->Name : "", circuitPath, false);
    constexpr double kGridUnit = 8;
    defineGrid_ = {true,
                   grid->font,
                   grid->style,
                   static_cast<int>(std::lround(grid->x / kGridUnit)),
                   static_cast<int>(std::lround(grid->y / kGridUnit)),
                   grid->place.section,
                   grid->place.page,
                   grid->place.macroInstance};
    return;
  }
  // One in a subcircuit's file is shown as the file holds it.
  if (FileDefine inFile; usable && !statementModified_ && FindFileDefine(name, &inFile)) {
    statementSource_ = SourceLineText(inFile.file, PageNameFor("Models"), circuitPath, inFile.isProtected);
    // A file that changed since a run read it may no longer hold the
    // statement there: the plain .define stands in for it.
    statementText_ = inFile.isProtected    ? std::string(kProtectedModelText)
                     : inFile.text.empty() ? (".define " + name).substr(0, 200)
                                           : inFile.text;
    return;
  }
  if (!usable) {
    // An inline stimulus: the text is COMMAND itself.
    statementText_ = GetAttributeText(&copy_, kAttrIdCommand);
    return;
  }
  if (statementModified_ || (!statementText_.empty() && !reset)) {
    const char* p = statementText_.c_str();
    SkipBlanksAndComments(&p, 1);
    const auto at = static_cast<std::size_t>(p - statementText_.c_str());
    if (statementText_.size() >= at + 7 &&
        str_equal_nocase(std::string_view(statementText_).substr(at, 7), ".define"))
      ReplaceNameAfterKeyword(statementText_, at + 7, name, 1);
    return;
  }
  statementText_ = (".define " + name).substr(0, 200);
  statementSource_ = SourceLineText("", PageNameFor("Models"), circuitPath, false);
}

void AttributeEditSession::SyncMacroParameters() {
  if (componentType_ != kRowMacro) return;
  macroHelp_.clear();
  std::string file = GetAttributeText(&copy_, kAttrIdFile);
  if (withModelContext)
    withModelContext(copy_.place.section, [&](CThread& context) {
      int result = 0;
      file = GetPartAttribute(context, &copy_, kAttrIdFile, &result);
    });
  if (Trimmed(file).empty() || !document_) return;
  // A macro of the model libraries: the file its ".MACRO" statement names.
  const LibraryMacroLookup inLibraries = [&](const std::string& name) {
    std::string found;
    if (withModelContext)
      withModelContext(copy_.place.section, [&](CThread& context) {
        std::string text;
        if (FindLibraryMacroText(context, name, copy_.place.section, text) != 0) return;
        found = Trimmed(text.substr(0, text.find('(')));
        ResolveMacroFileName(found);
      });
    return found;
  };
  const MacroSource source = FindMacroSource(document_->circuit, document_->pathName, file, inLibraries);
  statementSource_ = source.sourceLine;
  if (source.read) macroHelp_ = source.help;
  const bool showNew = copy_.definition && (copy_.definition->flags & 0x20) != 0;
  if (!orvx::SyncMacroParameters(copy_, source, showNew)) copyShort_ = true;
}

}  // namespace orvx

namespace orvx {

namespace {

// Where a statement of the keyword naming `name` starts in a page's text
// (at the start of a line, after blanks), npos when none does.
std::size_t FindNamedStatement(const std::string& text, std::string_view keyword, std::string_view name) {
  for (std::size_t line = 0; line < text.size();) {
    std::size_t p = line;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (text.size() >= p + keyword.size() &&
        str_equal_nocase(std::string_view(text).substr(p, keyword.size()), keyword)) {
      std::size_t q = p + keyword.size();
      const std::size_t blanks = q;
      while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
      std::size_t end = q;
      while (end < text.size() && !HasClass(text[end], CC_BLANK) && text[end] != ';' && text[end] != '(')
        ++end;
      if (q > blanks && str_equal_nocase(std::string_view(text).substr(q, end - q), name)) return line;
    }
    const std::size_t next = text.find('\n', line);
    if (next == std::string::npos) break;
    line = next + 1;
  }
  return std::string::npos;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

bool AttributeEditSession::FindPageStatement(bool subckt, const std::string& name, PageStatement* out) const {
  const CircuitSection* record =
      document_ && !name.empty() ? document_->circuit.GetSection(copy_.place.section) : nullptr;
  for (int p = 0; record && p < record->pageCount; ++p) {
    if (!IsTextPageType(record->pages[p].Type)) continue;
    const std::string pageText = CCirThread::GetPageText(record->pages[p]);
    const std::size_t start = FindNamedStatement(pageText, subckt ? ".SUBCKT" : ".define", name);
    if (start == std::string::npos) continue;
    std::size_t end = 0;
    if (subckt) {
      end = start + SubcktDefinitionEnd(std::string_view(pageText).substr(start));
      while (end > start && (pageText[end - 1] == '\n' || pageText[end - 1] == '\r')) --end;
      CutSubcktDefinition(std::string_view(pageText).substr(start), out->enciphered);
    } else {
      int lines = 0;
      end = StatementEnd(pageText, start, &lines);
    }
    out->page = p;
    out->start = start;
    out->end = end;
    out->text = AsShownText(pageText.substr(start, end - start));
    out->pageName = record->pages[p].Name ? record->pages[p].Name : "";
    return true;
  }
  return false;
}

bool AttributeEditSession::FindFileDefine(const std::string& name, FileDefine* out) const {
  if (!withModelContext || name.empty()) return false;
  const std::string circuitPath = document_ ? document_->pathName : std::string();
  // The statement that starts at `start` (its "+" lines with it), "" when
  // it is no .define of the name.
  const auto statementAt = [&](std::string_view text, std::size_t start) {
    if (start >= text.size()) return std::string();
    int lines = 0;
    const std::string statement =
        AsShownText(std::string(text.substr(start, StatementEnd(text, start, &lines) - start)));
    return DefineNameInText(statement) == name ? statement : std::string();
  };
  bool found = false;
  withModelContext(copy_.place.section, [&](CThread& context) {
    // A run leaves the definitions of the subcircuits it expanded in their
    // instances' scopes, placed at their files' lines.
    if (CDefineTable* table = context.DefinitionTableOf(copy_.place.section))
      for (int row = 2; !found && row < table->RowCount(); ++row) {
        if (!table->IsSubcircuitScope(row)) continue;
        for (const DefineEntry& entry : table->rows[static_cast<std::size_t>(row)]) {
          if (entry.kind != kDefineKind || entry.IsFunction() || !str_equal_nocase(entry.name, name))
            continue;
          const std::string file = GetSourceName(entry.place.fileIndex);
          if (file.empty() || str_equal_nocase(file, circuitPath)) continue;
          out->file = file;
          out->isProtected = GetSourceFlag(entry.place.fileIndex) != 0;
          if (!out->isProtected) {
            std::ifstream stream(file, std::ios::binary);
            std::string text;
            if (stream) text.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
            const auto line = static_cast<int>(reinterpret_cast<std::intptr_t>(entry.place.object));
            out->text = statementAt(text, LineStart(text, line));
          }
          found = true;
          break;
        }
      }
    // Else the definitions of the library subcircuits the section's parts
    // call, in the files the generator finds them in.
    for (CNode* n = document_ && !found ? document_->circuit.items.head : nullptr; n && !found; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent || item->place.section != copy_.place.section || item == item_)
        continue;
      auto* part = static_cast<ComponentItem*>(item);
      if (!part->definition || part->definition->type != kRowSubckt) continue;
      const std::string subckt = Trimmed(GetAttributeText(part, kAttrIdName));
      SubcktSource source;
      // The search names the file in the current macro instance; this is
      // only a look, so that instance keeps its own file.
      const int instance = context.macroInstanceIndex;
      const bool hasInstance = context.instances && instance >= 0 && instance < context.instanceCount;
      const int ownSource = hasInstance ? context.instances[instance].sourceIndex : -1;
      const bool inLibrary = !subckt.empty() && FindSubcktInLibraries(context, *part, subckt, source);
      if (hasInstance) context.instances[instance].sourceIndex = ownSource;
      if (!inLibrary || !source.text) continue;
      if (source.name.empty() || str_equal_nocase(source.name, circuitPath)) continue;
      const std::size_t header = FindNamedStatement(*source.text, ".SUBCKT", subckt);
      if (header == std::string::npos) continue;
      bool enciphered = false;
      const std::string block =
          CutSubcktDefinition(std::string_view(*source.text).substr(header), enciphered);
      const std::size_t start = FindNamedStatement(block, ".define", name);
      if (start == std::string::npos) continue;
      out->file = source.name;
      out->isProtected = enciphered || GetSourceFlag(AddSourceName(source.name.c_str())) != 0;
      if (!out->isProtected) out->text = statementAt(block, start);
      found = true;
    }
  });
  return found;
}

GridTextItem* AttributeEditSession::FindGridDefine(const std::string& name) const {
  if (!document_ || name.empty()) return nullptr;
  for (CNode* n = document_->circuit.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->block.text && text->place.section == copy_.place.section &&
        FindNamedStatement(text->block.text, ".define", name) == 0)
      return text;
  }
  return nullptr;
}

int AttributeEditSession::RemoveSharedSubcircuits() {
  const std::string own = Trimmed(GetAttributeText(&copy_, kAttrIdName));
  for (const std::string& shared : subcktPins_) {
    if (shared.empty() || str_equal_nocase(shared, own)) continue;
    // Every copy goes: earlier writes may have left more than one.
    for (PageStatement block; FindPageStatement(true, shared, &block);) {
      CircuitPage& page = *document_->circuit.GetPage(copy_.place.section, block.page);
      std::string pageText = CCirThread::GetPageText(page);
      if (block.end <= block.start) break;
      // With its line end.
      std::size_t end = block.end;
      if (end < pageText.size() && pageText[end] == '\r') ++end;
      if (end < pageText.size() && pageText[end] == '\n') ++end;
      pageText.erase(block.start, end - block.start);
      if (CCirThread::SetPageText(page, pageText)) return kErrOutOfMemory;
    }
  }
  return 0;
}

int AttributeEditSession::WriteStatementText() {
  if (!HasStatementText() || !statementModified_ || !statementEnabled_ || !document_) return 0;
  try {
    CCirThread& circuit = document_->circuit;
    const int section = copy_.place.section;
    const bool subckt = componentType_ == kRowSubckt;
    // An IBIS buffer's text goes after the chooser's two header texts.
    const std::string text =
        WithCrLf(subckt ? subcktHeader1_ + subcktHeader2_ + statementText_ : statementText_);
    const std::string name =
        subckt ? Trimmed(GetAttributeText(&copy_, kAttrIdName)) : DefineNameInText(statementText_);
    if (subckt && !subcktHeader1_.empty())
      if (const int rc = RemoveSharedSubcircuits(); rc != 0) return rc;
    // A stimulus's .define in a grid text: the grid text takes the text.
    GridTextItem* grid = subckt ? nullptr : FindGridDefine(name);
    PageStatement onPage;
    if (grid || (!subckt && defineGrid_.held && !FindPageStatement(false, name, &onPage))) {
      const bool made = grid == nullptr;
      if (made) grid = circuit.NewGridText();
      char* copy = grid ? str_dup(text.c_str()) : nullptr;
      if (!copy) {
        if (made && grid) circuit.DeleteGridText(grid);
        return kErrOutOfMemory;
      }
      str_free(&grid->block.text);
      grid->block.text = copy;
      if (made) {
        // Beside the grid text the .define was shown from, looking like it.
        grid->font = defineGrid_.font;
        grid->style = defineGrid_.style;
        grid->x = 8 * defineGrid_.x + 160;
        grid->y = 8 * defineGrid_.y;
        grid->place.section = defineGrid_.section;
        grid->place.page = defineGrid_.page;
        grid->place.macroInstance = defineGrid_.macroInstance;
      }
      grid->UpdateFlags();
      return 0;
    }
    // Over the statement of that name where it stands on a text page.
    if (PageStatement own; FindPageStatement(subckt, name, &own)) {
      CircuitPage& page = *circuit.GetPage(section, own.page);
      std::string pageText = CCirThread::GetPageText(page);
      pageText.replace(own.start, own.end - own.start, text);
      return CCirThread::SetPageText(page, pageText) ? kErrOutOfMemory : 0;
    }
    // Else at the end of the Models page (a subcircuit) or the text page
    // (a stimulus, after an empty line).
    int pageIndex =
        subckt ? circuit.FindOrAddPage(section, kPageText, "Models") : circuit.FindTextPage(section);
    if (pageIndex < 0) pageIndex = circuit.FindOrAddPage(section, kPageText, "Text");
    CircuitPage* page = pageIndex >= 0 ? circuit.GetPage(section, pageIndex) : nullptr;
    if (!page || !IsTextPageType(page->Type)) return kErrAlreadyReported;
    std::string pageText = CCirThread::GetPageText(*page);
    if (!pageText.empty() && pageText.back() != '\n') pageText += "\r\n";
    if (!subckt) pageText += "\r\n";
    pageText += text;
    if (!pageText.ends_with('\n')) pageText += "\r\n";
    return CCirThread::SetPageText(*page, pageText) ? kErrOutOfMemory : 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

void AttributeEditSession::StoreSourceValue(int tab, const std::string& value) {
  const std::string before = GetAttributeText(&copy_, kAttrIdValue);
  if (!FindAttribute(&copy_, kAttrIdValue)) return;
  SetAttribute(&copy_, kAttrIdValue, value.c_str());
  if (before != value) attrsChanged_ = true;
  const std::string name = SavedValueName(tab);
  if (AttributeNode* saved = SetAttribute(&copy_, AttrName(name.c_str()), value.c_str()))
    saved->displayFlags |= kAttrWarningText;
}

std::string AttributeEditSession::SavedSourceValue(int tab) const {
  const std::string name = SavedValueName(tab);
  const AttributeNode* saved = FindAttribute(&copy_, AttrName(name.c_str()));
  return saved && saved->value ? saved->value : "";
}

}  // namespace orvx
