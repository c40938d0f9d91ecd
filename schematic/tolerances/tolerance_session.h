// The logic of the tolerance dialog: three lists narrowed from left to right
// (model types used in the circuit, models of those types with the parts
// that use them, the parameters of the selected models that take
// tolerances), the LOT and DEV groups that set, keep or remove tolerances,
// and the template commands. Every change reaches the circuit at once; the
// first one saves one undo state, which Cancel takes back.
//
// The session works on the circuit through IToleranceCircuit and asks its
// questions through IToleranceDialogs, so it runs without windows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/tolerances/tolerance_templates.h"

namespace orvx {

inline constexpr const char* kBlankModelName = "<Blank>";
inline constexpr const char* kMixedData = "<Mixed Data>";
inline constexpr const char* kChangeToleranceUndo = "Change Tolerance";
inline constexpr const char* kNameAlreadyUsed = "Name already used.";

// One change written back: "%s %s(%s)" (model-type keyword, model name,
// parameter name) and the new LOT and DEV texts; none keeps the part as it is.
struct ToleranceChange {
  std::string label;
  std::optional<std::string> lot;
  std::optional<std::string> dev;
};

// A part the dialog offers: top level, not digital, with a default model type.
struct TolerancePart {
  std::string name;
  std::string modelName;     // empty when the part names no model
  int modelType = -1;        // the found model's type; -1 without a model
  int defaultModelType = -1;  // of the part's component type
};

class IToleranceCircuit {
 public:
  virtual ~IToleranceCircuit() = default;
  virtual int SectionCount() const = 0;
  virtual std::string SectionName(int section) const = 0;
  // The section of that name (hidden sections skipped), -1.
  virtual int FindSectionByName(std::string_view name) const = 0;
  // A circuit document gives models to parts without one; a text does not.
  virtual bool IsCircuitDocument() const { return true; }
  // The offered parts of a section, their models looked up quietly.
  virtual std::vector<TolerancePart> OfferedParts(int section) = 0;
  // The parameter texts of a model, one per parameter of its type (filled
  // from the type's defaults and the circuit when the model had none); null
  // when the model cannot be found.
  virtual std::vector<std::string>* ModelTexts(int section, int modelType, std::string_view name) = 0;
  virtual void SaveUndo(const char* label) = 0;
  // Takes back the state saved by SaveUndo.
  virtual void UndoLast() = 0;
  // Writes the changes into the section's model statements.
  virtual void BackAnnotate(int section, const std::vector<ToleranceChange>& changes, std::string_view format) = 0;
  // Sets the MODEL of the parts to name, putting a model of that name and
  // type into the section when the circuit has none; stops at the first
  // failure. True when some part got the model.
  virtual bool GiveModel(int section, int modelType, std::string_view name, const std::vector<std::string>& parts) = 0;
};

// The model-name dialog: the parts without a model, all selected at first.
struct ToleranceModelNameRequest {
  int section = 0;
  int modelType = -1;
  std::string name;
  std::vector<std::string> parts;
  std::vector<bool> selected;
};

class IToleranceDialogs {
 public:
  virtual ~IToleranceDialogs() = default;
  // True on OK (the request then holds the name and selection).
  virtual bool AskModelName(ToleranceModelNameRequest&) { return false; }
  // The template-name dialog: OK is taken only when accept agrees; true
  // with the accepted name in name.
  virtual bool AskTemplateName(std::string&, const std::function<bool(const std::string&)>&) { return false; }
  // The spin edit of the number format; true on OK.
  virtual bool EditFormat(std::string&) { return false; }
};

// The combos of the LOT and DEV groups.
std::vector<std::string> ToleranceTrackingChoices();      // "None", "0".."99"
std::vector<std::string> ToleranceDistributionChoices();  // "Default", "UNIFORM", "GAUSS", "WCASE"

class ToleranceSession {
 public:
  struct Item {
    std::string text;
    int data = 0;  // type lists: the model type; templates: the template's index
    bool selected = false;
  };
  enum GroupMode { kSet = 0, kKeep = 1, kRemove = 2 };
  struct Group {
    int mode = kSet;
    std::string tracking = "None";
    std::string distribution = "Default";
    std::string value;
  };
  // What UpdateToleranceControls enables.
  struct Controls {
    bool lotFields = false, devFields = false;  // combos and edit of the group
    bool radios = false, apply = false;
    bool selectModels = false, selectParameters = false;
    bool saveTemplate = false, applyTemplate = false, deleteTemplate = false;
  };

  // templatesPath: the templates file; the data root's when empty.
  ToleranceSession(IToleranceCircuit* circuit, IToleranceDialogs* dialogs, std::string templatesPath = {});

  void Open();
  void Ok();
  void Cancel();

  // Commands and notifications.
  void SelectAllTypes(bool all);
  void SelectAllModels(bool all);
  void SelectAllParameters(bool all);
  void TypeSelectionChanged();
  void ModelSelectionChanged();
  void ParameterSelectionChanged() { UpdateToleranceControls(); }
  void TemplateSelectionChanged() { UpdateToleranceControls(); }
  void ApplyGroups() { ApplyTolerances(nullptr); }
  void ApplySelectedTemplate();
  void SaveModelAsTemplate();
  void RenameTemplate();
  void DeleteTemplate();
  void EditFormat();

  int GetModelSelection(int index, std::string* name) const;
  int CommonModelType() const;
  void ApplyTolerances(const ToleranceTemplate* source);

  std::vector<Item> types, models, parameters, templates;
  Group lot, dev;
  Controls controls;
  ToleranceTemplateList& TemplateList() { return list_; }
  bool changed() const { return changed_; }
  bool closed() const { return closed_; }

 private:
  void FillModelTypeList();
  void FillToleranceModels();
  void FillParameterList();
  void FillTemplateList();
  void UpdateToleranceControls();
  bool AskModelName(int section, int modelType, std::string& name);
  bool AskTemplateName(std::string& name, int renaming);
  void Close();
  int SelectedTemplate() const;

  IToleranceCircuit* circuit_;
  IToleranceDialogs* dialogs_;
  IToleranceDialogs noDialogs_;
  std::string path_;
  ToleranceTemplateList list_;
  std::string formatCopy_;
  bool changed_ = false;
  bool closed_ = false;
};

}  // namespace orvx
