/*
 * Rebuilds the dialog's lists from the circuit and the current selection: selected types give the
 * models, and selected models give the parameters and the templates. A refilled list starts
 * unselected, so each refill also brings the lists after it and the enabled controls up to date. A
 * model row holds its section and model name only as display text, and GetModelSelection parses
 * them back out when they are needed. Tolerances from the LOT and DEV groups and from templates
 * both go through ApplyTolerances, which edits the model texts, back-annotates section by section
 * and refills the lists. Open has to run first, since it loads the templates and the shared format
 * that Close writes back.
 */
#include "schematic/tolerances/tolerance_session.h"

#include <algorithm>
#include <cstdio>

#include "catalog/model_types.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "engine/spice/model_binding.h"
#include "schematic/tolerances/tolerance_text.h"

namespace orvx {

namespace {

std::string Trimmed(std::string_view text) { return std::string(str_trim_blanks(text)); }

std::string ParamName(int type, int index) {
  char name[64];
  GetModelParamName(name, sizeof name, type, index);
  return name;
}

// Ignores case, and being stable it leaves rows that differ only in case in the order they were
// added.
void SortItems(std::vector<ToleranceSession::Item>& items) {
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                        [](char x, char y) { return ToUpperChar(x) < ToUpperChar(y); });
  });
}

}  // namespace

// Without a caller's dialogs, dialogs_ points at the session's own noDialogs_ member, whose
// defaults ask through the dialog service. A copied session would still point into the original
// one.
ToleranceSession::ToleranceSession(IToleranceCircuit* circuit, IToleranceDialogs* dialogs, std::string templatesPath)
    : circuit_(circuit), dialogs_(dialogs ? dialogs : &noDialogs_), path_(std::move(templatesPath)) {}

void ToleranceSession::Open() {
  opened_ = true;
  LoadToleranceTemplates(list_, path_);
  FillModelTypeList();
  FillToleranceModels();
  // Taken after the load, because loading resets the shared format and may then read it from the
  // file. Cancel therefore returns to the format as loaded, not to the one in force before the
  // dialog opened.
  formatCopy_ = ToleranceFormat();
  lot = Group{};
  dev = Group{};
  UpdateToleranceControls();
  FillTemplateList();
}

void ToleranceSession::Close() {
  // Ok, Cancel and the fallback in EditTolerances all end here; the flag makes the save and the
  // DialogClosed notice happen once.
  if (closed_) return;
  closed_ = true;
  SaveToleranceTemplates(list_, path_);
  if (circuit_) circuit_->DialogClosed();
}

void ToleranceSession::Ok() { Close(); }

void ToleranceSession::Cancel() {
  // One UndoLast is enough however many times tolerances were applied, because ApplyTolerances
  // saves its undo state only while changed_ is false.
  if (changed_ && circuit_) circuit_->UndoLast();
  changed_ = false;
  // Must come before Close, which writes the shared format into the templates file. Template
  // additions, renames and deletions are not taken back: Close saves the list on Cancel as well.
  ToleranceFormat() = formatCopy_;
  Close();
}

// ---------------------------------------------------------------- lists

void ToleranceSession::FillModelTypeList() {
  types.clear();
  if (!circuit_) return;
  std::vector<bool> marked(kModelTypeCount, false);
  const bool circuitDoc = circuit_->IsCircuitDocument();
  for (int s = 0; s < circuit_->SectionCount(); ++s)
    for (const TolerancePart& part : circuit_->OfferedParts(s)) {
      // A part without a found model counts under its component's default type only in a circuit
      // document, where it can still be given a model. In a text it yields -1 and marks nothing.
      const int type = part.modelType >= 0 ? part.modelType : (circuitDoc ? part.defaultModelType : -1);
      if (type >= 0 && type < kModelTypeCount) marked[static_cast<std::size_t>(type)] = true;
    }
  for (int t = 0; t < kModelTypeCount; ++t)
    if (marked[static_cast<std::size_t>(t)]) types.push_back({GetModelTypeName(t), t, false});
  SortItems(types);
}

void ToleranceSession::FillToleranceModels() {
  models.clear();
  std::vector<int> selectedTypes;
  for (const Item& item : types)
    if (item.selected) selectedTypes.push_back(item.data);
  if (!selectedTypes.empty() && circuit_) {
    const bool circuitDoc = circuit_->IsCircuitDocument();
    const int sections = circuit_->SectionCount();
    for (int s = 0; s < sections; ++s) {
      const std::vector<TolerancePart> parts = circuit_->OfferedParts(s);
      auto typeOf = [&](const TolerancePart& p) {
        // The default type stands in only for a part that names no model. A part whose named model
        // was not found gets -1 and is not listed.
        return p.modelType >= 0 ? p.modelType : (circuitDoc && p.modelName.empty() ? p.defaultModelType : -1);
      };
      auto nameOf = [](const TolerancePart& p) { return p.modelName.empty() ? std::string(kBlankModelName) : p.modelName; };
      for (int type : selectedTypes) {
        // Marks the parts already taken into a row, so that each model gives one row per section.
        // With R1 and R3 using RES and R2 using RX, i = 0 collects R1 and R3 into "RES (R1,R3)", i
        // = 1 gives "RX (R2)", and i = 2 is skipped.
        std::vector<bool> listed(parts.size(), false);
        for (std::size_t i = 0; i < parts.size(); ++i) {
          if (listed[i] || typeOf(parts[i]) != type) continue;
          const std::string name = nameOf(parts[i]);
          std::string names;
          for (std::size_t j = i; j < parts.size(); ++j) {
            if (listed[j] || typeOf(parts[j]) != type || nameOf(parts[j]) != name) continue;
            listed[j] = true;
            if (!names.empty()) names += ',';
            names += parts[j].name;
          }
          std::string text = name + " (" + names + ")";
          // The section prefix appears only with two or more sections, as in "MAIN:RES (R1,R3)".
          // GetModelSelection relies on this exact layout, so the two must change together.
          if (sections >= 2) text = circuit_->SectionName(s) + ":" + text;
          models.push_back({text, type, false});
        }
      }
    }
    SortItems(models);
  }
  // The rebuilt model rows are unselected, so there is no common type and this empties the
  // template list.
  FillTemplateList();
}

void ToleranceSession::FillParameterList() {
  parameters.clear();
  for (int m = 0; m < static_cast<int>(models.size()); ++m) {
    if (!models[static_cast<std::size_t>(m)].selected) continue;
    std::string name;
    const int section = GetModelSelection(m, &name);
    const int type = models[static_cast<std::size_t>(m)].data;
    const std::vector<std::string>* texts = circuit_ ? circuit_->ModelTexts(section, type, name) : nullptr;
    const int count = ListedParamCount(type);
    for (int k = 0; k < count; ++k) {
      if (!ParameterTakesTolerance(type, k)) continue;
      const std::string param = ParamName(type, k);
      std::string value;
      // An unknown model, a short text list or an empty text all fall back to the default value of
      // the type's parameter, so the row still appears and can be selected.
      if (texts && k < static_cast<int>(texts->size()) && !(*texts)[static_cast<std::size_t>(k)].empty())
        value = (*texts)[static_cast<std::size_t>(k)];
      else
        value = FormatModelParamValue(NewModelValue(type, k, true), k, type);
      const std::string text = param + "=" + value;
      auto same = std::find_if(parameters.begin(), parameters.end(), [&](const Item& item) {
        // The "=" belongs to the comparison: without it, looking for "R" would also match a row
        // such as "RS=1".
        return str_starts_nocase(item.text, param + "=");
      });
      if (same == parameters.end()) {
        parameters.push_back({text, k, false});
      } else if (!str_equal_nocase(same->text, text) && same->text.find(kMixedData) == std::string::npos) {
        same->text = param + "=" + kMixedData;
      }
    }
  }
  UpdateToleranceControls();
}

void ToleranceSession::FillTemplateList() {
  // Each row's data is an index into list_, not a row number. Adding or removing a template shifts
  // those indices, so the commands that edit list_ refill this list afterwards.
  templates.clear();
  const int type = CommonModelType();
  if (type >= 0)
    for (int i = 0; i < list_.size(); ++i)
      if (list_[i].DeviceType == type) templates.push_back({list_[i].Name, i, false});
  UpdateToleranceControls();
}

void ToleranceSession::UpdateToleranceControls() {
  const bool anyParameter =
      std::any_of(parameters.begin(), parameters.end(), [](const Item& item) { return item.selected; });
  const int selectedModels = static_cast<int>(
      std::count_if(models.begin(), models.end(), [](const Item& item) { return item.selected; }));
  const bool templateSelected = SelectedTemplate() >= 0;
  // The entry fields of a group need both its "set" mode and a selected parameter; keeping or
  // removing tolerances takes no input.
  controls.lotFields = lot.mode == kSet && anyParameter;
  controls.devFields = dev.mode == kSet && anyParameter;
  controls.radios = controls.apply = anyParameter;
  controls.selectModels = !models.empty();
  controls.selectParameters = !parameters.empty();
  controls.saveTemplate = selectedModels == 1;
  controls.applyTemplate = templateSelected && CommonModelType() >= 0;
  controls.deleteTemplate = templateSelected;
}

// ---------------------------------------------------------------- selections

void ToleranceSession::SelectAllTypes(bool all) {
  for (Item& item : types) item.selected = all;
  TypeSelectionChanged();
}

void ToleranceSession::SelectAllModels(bool all) {
  for (Item& item : models) item.selected = all;
  ModelSelectionChanged();
}

void ToleranceSession::SelectAllParameters(bool all) {
  for (Item& item : parameters) item.selected = all;
  UpdateToleranceControls();
}

void ToleranceSession::TypeSelectionChanged() {
  FillToleranceModels();
  // The models have just been rebuilt without a selection, so this clears the parameters of the
  // previous types.
  FillParameterList();
}

void ToleranceSession::ModelSelectionChanged() {
  FillParameterList();
  FillTemplateList();
}

int ToleranceSession::GetModelSelection(int index, std::string* name) const {
  if (index < 0 || index >= static_cast<int>(models.size())) {
    if (name) name->clear();
    return 0;
  }
  // Reverses the row text built by FillToleranceModels: "MAIN:RES (R1,R3)" loses "MAIN:" and
  // everything from the parenthesis on, and trimming the blank leaves "RES". Parts that name no
  // model come back as kBlankModelName.
  std::string text = models[static_cast<std::size_t>(index)].text;
  int section = 0;
  if (circuit_ && circuit_->SectionCount() >= 2) {
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
      // A section name that is not found gives -1, which becomes section 0.
      if (circuit_->IsCircuitDocument()) section = std::max(0, circuit_->FindSectionByName(text.substr(0, colon)));
      text.erase(0, colon + 1);
    }
  }
  const std::size_t paren = text.find('(');
  if (paren != std::string::npos) text.erase(paren);
  if (name) *name = Trimmed(text);
  return section;
}

// Gives -1 both when nothing is selected and when the selected models differ in type; templates
// are offered only for a single type.
int ToleranceSession::CommonModelType() const {
  int type = -1;
  for (const Item& item : models) {
    if (!item.selected) continue;
    if (type >= 0 && item.data != type) return -1;
    type = item.data;
  }
  return type;
}

int ToleranceSession::SelectedTemplate() const {
  for (const Item& item : templates)
    if (item.selected) return item.data;
  return -1;
}

// ---------------------------------------------------------------- applying

bool ToleranceSession::AskModelName(int section, int modelType, std::string& name) {
  ToleranceModelNameRequest request;
  request.section = section;
  request.modelType = modelType;
  // Collects the section's parts that have no model and whose default type is the one being named,
  // all preselected.
  for (const TolerancePart& part : circuit_->OfferedParts(section))
    if (part.modelName.empty() && part.modelType < 0 && part.defaultModelType == modelType) {
      request.parts.push_back(part.name);
      request.selected.push_back(true);
    }
  if (!dialogs_->AskModelName(request)) return false;
  const std::string given = Trimmed(request.name);
  std::vector<std::string> chosen;
  for (std::size_t i = 0; i < request.parts.size(); ++i)
    if (i < request.selected.size() && request.selected[i]) chosen.push_back(request.parts[i]);
  // An empty name or no chosen part counts as a refusal, like cancelling. The caller's name
  // changes only after GiveModel succeeded.
  if (given.empty() || chosen.empty()) return false;
  if (!circuit_->GiveModel(section, modelType, given, chosen)) return false;
  name = given;
  return true;
}

void ToleranceSession::ApplyTolerances(const ToleranceTemplate* source) {
  if (!circuit_) return;
  std::vector<std::string> names;
  if (source) {
    // With a template, names holds every listed parameter of its type in order, so k is itself the
    // parameter index. Otherwise only names are collected, because the selected models may differ
    // in type and the same parameter may have another index in each.
    for (int k = 0; k < ListedParamCount(source->DeviceType); ++k) names.push_back(ParamName(source->DeviceType, k));
  } else {
    for (const Item& item : parameters)
      if (item.selected) names.push_back(item.text.substr(0, item.text.find('=')));
    if (names.empty()) return;
  }
  struct Selected {
    int index;
    int section;
    int type;
    std::string name;  // kept across sections once a model is named
  };
  std::vector<Selected> selected;
  for (int m = 0; m < static_cast<int>(models.size()); ++m)
    if (models[static_cast<std::size_t>(m)].selected) {
      Selected s{m, 0, models[static_cast<std::size_t>(m)].data, {}};
      s.section = GetModelSelection(m, &s.name);
      selected.push_back(std::move(s));
    }
  const int sections = circuit_->SectionCount();
  const bool circuitDoc = circuit_->IsCircuitDocument();
  bool anyChange = false, newNames = false;
  for (int section = 0; section < sections; ++section) {
    auto inSection = [&](const Selected& s) { return sections < 2 || s.section == section; };
    auto parameterOf = [&](const Selected& s, int k) {
      if (source) return s.type == source->DeviceType && ParameterTakesTolerance(s.type, k) ? k : -1;
      return ModelParamIndex(s.type, names[static_cast<std::size_t>(k)]);
    };
    // Counts the changes before touching anything, so a section without a matching parameter
    // causes neither an undo state nor a back-annotation.
    int count = 0;
    for (int k = 0; k < static_cast<int>(names.size()); ++k)
      for (const Selected& s : selected)
        if (inSection(s) && parameterOf(s, k) >= 0) ++count;
    if (!count) continue;
    if (!changed_) {
      // Has to precede AskModelName as well as the text edits, because giving parts a model
      // already alters the circuit and Cancel must be able to take that back.
      circuit_->SaveUndo(kChangeToleranceUndo);
      changed_ = true;
    }
    std::vector<ToleranceChange> changes;
    changes.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < static_cast<int>(names.size()); ++k)
      for (Selected& s : selected) {
        if (!inSection(s)) continue;
        // Asked once per blank row, at the first name, so a refusal is not followed by the same
        // question for every further parameter. It stands before the index check because the first
        // name may not apply to this model, and k == 0 does not come round again.
        if (circuitDoc && s.name == kBlankModelName && k == 0) {
          std::string given;
          if (AskModelName(section, s.type, given)) {
            s.name = given;
            newNames = true;
          }
        }
        const int index = parameterOf(s, k);
        if (index < 0) continue;
        std::vector<std::string>* texts = circuit_->ModelTexts(section, s.type, s.name);
        const bool hasText = texts && index < static_cast<int>(texts->size());
        const ToleranceTextParts current = SplitToleranceText(hasText ? (*texts)[static_cast<std::size_t>(index)] : "");
        ToleranceChange change;
        const ModelTypeEntry& row = ModelTypeRow(s.type);
        change.label = std::string(row.Keyword ? row.Keyword : "") + " " + s.name + "(" + ParamName(s.type, index) + ")";
        if (source) {
          const std::string& value =
              index < static_cast<int>(source->Values.size()) ? source->Values[static_cast<std::size_t>(index)] : "";
          // Template values hold only tolerances, such as "LOT=10%", while SplitToleranceText
          // expects a parameter value in front; the "0" fills that place and is dropped. Both
          // parts are then set even when empty, so a template clears the tolerances of parameters
          // for which it holds none.
          const ToleranceTextParts fromTemplate = SplitToleranceText("0 " + value);
          change.lot = fromTemplate.lot;
          change.dev = fromTemplate.dev;
        } else {
          auto pick = [](const Group& g, const char* keyword) -> std::optional<std::string> {
            // No value means leave the part alone, while an empty string means remove it.
            // JoinToleranceText below falls back to the current text only in the first case.
            if (g.mode == kKeep) return std::nullopt;
            if (g.mode == kRemove) return std::string();
            return BuildToleranceText(keyword, g.tracking, g.distribution, g.value);
          };
          change.lot = pick(lot, "LOT");
          change.dev = pick(dev, "DEV");
        }
        // A parameter whose value is "undefined" keeps its text, but its change is still passed to
        // BackAnnotate.
        if (hasText && !texts->empty() && !str_equal_nocase(current.value, "undefined")) {
          (*texts)[static_cast<std::size_t>(index)] =
              JoinToleranceText(current.value, change.lot ? *change.lot : current.lot,
                                change.dev ? *change.dev : current.dev);
          anyChange = true;
        }
        changes.push_back(std::move(change));
      }
    circuit_->BackAnnotate(section, changes, ToleranceFormat());
  }
  if (anyChange) {
    if (newNames) {
      // Keep the model selection across the refill by the models' names.
      std::vector<std::string> keep;
      // Uses the updated names: a row that was "<Blank>" is found again under the name just given
      // to it.
      for (const Selected& s : selected) keep.push_back(s.name);
      FillToleranceModels();
      for (int m = 0; m < static_cast<int>(models.size()); ++m) {
        std::string name;
        GetModelSelection(m, &name);
        if (std::find(keep.begin(), keep.end(), name) != keep.end()) models[static_cast<std::size_t>(m)].selected = true;
      }
    }
    std::vector<bool> was;
    for (const Item& item : parameters) was.push_back(item.selected);
    FillParameterList();
    // Selection is restored by position, which holds only while the list has the same length;
    // otherwise the parameters stay unselected.
    if (was.size() == parameters.size())
      for (std::size_t i = 0; i < was.size(); ++i) parameters[i].selected = was[i];
    FillTemplateList();
  }
}

void ToleranceSession::ApplySelectedTemplate() {
  const int index = SelectedTemplate();
  if (index < 0 || index >= list_.size() || CommonModelType() != list_[index].DeviceType) return;
  const ToleranceTemplate copy = list_[index];
  ApplyTolerances(&copy);
}

// ---------------------------------------------------------------- templates

bool ToleranceSession::AskTemplateName(std::string& name, int renaming) {
  std::string edited = name;
  auto accept = [&](const std::string& text) {
    for (int i = 0; i < list_.size(); ++i)
      if (i != renaming && str_equal_nocase(list_[i].Name, text)) {
        ReportText(nullptr, 0, kNameAlreadyUsed);
        return false;
      }
    return true;
  };
  if (!dialogs_->AskTemplateName(edited, accept)) return false;
  name = edited;
  return true;
}

void ToleranceSession::SaveModelAsTemplate() {
  int chosen = -1, count = 0;
  for (int m = 0; m < static_cast<int>(models.size()); ++m)
    if (models[static_cast<std::size_t>(m)].selected) {
      chosen = m;
      ++count;
    }
  if (count != 1) return;
  std::string name;
  if (AskTemplateName(name, -1) && !name.empty()) {
    const int type = models[static_cast<std::size_t>(chosen)].data;
    const int index = list_.Add(type, name);
    std::string model;
    const int section = GetModelSelection(chosen, &model);
    const std::vector<std::string>* texts = circuit_ ? circuit_->ModelTexts(section, type, model) : nullptr;
    if (index >= 0 && texts && !texts->empty()) {
      ToleranceTemplate& t = list_[index];
      // Add sized Values to the type's listed parameters, so the shorter of the two lists sets the
      // limit.
      for (std::size_t k = 0; k < t.Values.size() && k < texts->size(); ++k) {
        const ToleranceTextParts parts = SplitToleranceText((*texts)[k]);
        // Only the tolerances are kept, not the parameter's value. Trimming removes the joining
        // blank when LOT or DEV is missing, so a parameter without either is stored as an empty
        // string.
        t.Values[k] = Trimmed(parts.lot + " " + parts.dev);
      }
    }
  }
  FillTemplateList();
}

void ToleranceSession::RenameTemplate() {
  const int index = SelectedTemplate();
  if (index < 0 || index >= list_.size()) return;
  std::string name = list_[index].Name;
  if (AskTemplateName(name, index)) list_[index].Name = name;
  FillTemplateList();
}

void ToleranceSession::DeleteTemplate() {
  const int index = SelectedTemplate();
  if (index < 0) return;
  list_.RemoveAt(index);
  FillTemplateList();
}

void ToleranceSession::EditFormat() {
  // Works on a copy, so cancelling the dialog leaves the shared format as it was. An accepted
  // format is used by the next back-annotation.
  FormatSpec format = ToleranceFormat();
  if (dialogs_->EditFormat(format)) ToleranceFormat() = format;
}

void ToleranceSession::Command(int id) {
  switch (id) {
    case kTolSelectAllTypes:
    case kTolSelectNoTypes:
      SelectAllTypes(id == kTolSelectAllTypes);
      break;
    case kTolSelectAllModels:
    case kTolSelectNoModels:
      SelectAllModels(id == kTolSelectAllModels);
      break;
    case kTolSelectAllParameters:
    case kTolSelectNoParameters:
      SelectAllParameters(id == kTolSelectAllParameters);
      break;
    case kTolTypeList:
      TypeSelectionChanged();
      break;
    case kTolModelList:
      ModelSelectionChanged();
      break;
    case kTolApply:
      ApplyGroups();
      break;
    case kTolSaveTemplate:
      SaveModelAsTemplate();
      break;
    case kTolApplyTemplate:
      ApplySelectedTemplate();
      break;
    case kTolDeleteTemplate:
      DeleteTemplate();
      break;
    case kTolFormat:
      EditFormat();
      break;
    default:
      // The parameter and template lists and the radio buttons.
      UpdateToleranceControls();
      break;
  }
}

int EditTolerances(IToleranceCircuit& circuit, IToleranceDialogs* dialogs) {
  // If no window opens, Open does not run and the session must not be closed either: Close would
  // save a template list that was never loaded.
  ToleranceSession session(&circuit, dialogs);
  const int result = RunToleranceDialog(session);
  // A window that opened and went without OK or Cancel still ends the
  // session as Cancel does.
  if (session.opened() && !session.closed()) session.Cancel();
  return result;
}

}  // namespace orvx
