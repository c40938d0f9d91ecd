// The attribute dialog's model parameter grid: loading it for the part's
// model, its values, the parameter set and LEVEL changes with the LEVEL
// menu, a new model name, and writing the grid back to the model.
#include <cstdio>
#include <utility>

#include "catalog/model_value_check.h"
#include "catalog/model_value_texts.h"
#include "circuit/cir_thread.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/mosfets.h"
#include "engine/gen/model_library_services.h"
#include "engine/spice/model_statement.h"
#include "schematic/model_dialogs/attribute_edit_helpers.h"
#include "schematic/model_dialogs/attribute_edit_session.h"

namespace orvx {

using namespace attribute_edit;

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
