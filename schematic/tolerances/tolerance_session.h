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

#include "core/utilities/tolerance_dialog.h"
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
  virtual void BackAnnotate(int section, const std::vector<ToleranceChange>& changes, const FormatSpec& format) = 0;
  // Sets the MODEL of the parts to name, putting a model of that name and
  // type into the section when the circuit has none; stops at the first
  // failure. True when some part got the model.
  virtual bool GiveModel(int section, int modelType, std::string_view name, const std::vector<std::string>& parts) = 0;
  // The dialog has closed: the model lists its lookups made can go.
  virtual void DialogClosed() {}
};

// The questions the session asks; the default asks through the dialog
// service (templates 370, 369 and 454).
class IToleranceDialogs {
 public:
  virtual ~IToleranceDialogs() = default;
  // True on OK (the request then holds the name and selection).
  virtual bool AskModelName(ToleranceModelNameRequest& request) { return RunToleranceModelNameDialog(request) == 1; }
  // OK is taken only when accept agrees; true with the accepted name in name.
  virtual bool AskTemplateName(std::string& name, const std::function<bool(const std::string&)>& accept) {
    ToleranceNameRequest request{name, accept};
    if (RunToleranceNameDialog(request) != 1) return false;
    name = request.name;
    return true;
  }
  virtual bool EditFormat(FormatSpec& format) { return RunFormatEditDialog(format) == 1; }
};

class ToleranceSession : public IToleranceDialogLogic {
 public:
  using Item = ToleranceListItem;
  using Group = ToleranceGroup;
  static constexpr int kSet = ToleranceGroup::kSet;
  static constexpr int kKeep = ToleranceGroup::kKeep;
  static constexpr int kRemove = ToleranceGroup::kRemove;

  // templatesPath: the templates file; the data root's when empty.
  ToleranceSession(IToleranceCircuit* circuit, IToleranceDialogs* dialogs, std::string templatesPath = {});

  void Open() override;
  void Ok() override;
  void Cancel() override;
  // The dialog's clicks and selection changes by control id.
  void Command(int controlId) override;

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
  void RenameTemplate() override;
  void DeleteTemplate();
  void EditFormat();

  int GetModelSelection(int index, std::string* name) const;
  int CommonModelType() const;
  void ApplyTolerances(const ToleranceTemplate* source);

  ToleranceTemplateList& TemplateList() { return list_; }
  bool changed() const { return changed_; }
  bool closed() const { return closed_; }
  bool opened() const { return opened_; }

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
  FormatSpec formatCopy_;
  bool changed_ = false;
  bool closed_ = false;
  bool opened_ = false;
};

// Runs the tolerance dialog on the circuit through the dialog service (the
// circuit window's Tolerances command): IDOK (1) or IDCANCEL (2). Without a
// window nothing opens and nothing changes.
int EditTolerances(IToleranceCircuit& circuit, IToleranceDialogs* dialogs = nullptr);

}  // namespace orvx
