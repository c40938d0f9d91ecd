// What the tolerance dialog (template 1935) and its two name dialogs
// (templates 369 and 370) show and decide, without a window: the lists with
// their selections, the LOT and DEV groups, which controls can be used, and
// the commands. The circuit side fills and runs IToleranceDialogLogic; the
// window layer shows it through the dialog service and hands every click
// and selection back to it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvx {

struct FormatSpec;

inline constexpr int kToleranceDialogTemplate = 1935;
inline constexpr int kToleranceNameTemplate = 369;
inline constexpr int kToleranceModelNameTemplate = 370;
// Control ids of template 1935.
inline constexpr int kTolSelectAllTypes = 1936;
inline constexpr int kTolSelectNoTypes = 1937;
inline constexpr int kTolSelectAllModels = 1938;
inline constexpr int kTolSelectNoModels = 1939;
inline constexpr int kTolSelectAllParameters = 1940;
inline constexpr int kTolSelectNoParameters = 1941;
inline constexpr int kTolApply = 1942;
inline constexpr int kTolModelList = 1943;
inline constexpr int kTolTypeList = 1944;
inline constexpr int kTolParameterList = 1945;
inline constexpr int kTolLotSet = 1946;  // 1947 keep, 1948 remove
inline constexpr int kTolLotKeep = 1947;
inline constexpr int kTolLotRemove = 1948;
inline constexpr int kTolLotTracking = 1949;
inline constexpr int kTolLotDistribution = 1950;
inline constexpr int kTolLotValue = 1951;
inline constexpr int kTolDevSet = 1952;
inline constexpr int kTolDevKeep = 1953;
inline constexpr int kTolDevRemove = 1954;
inline constexpr int kTolDevTracking = 1955;
inline constexpr int kTolDevDistribution = 1956;
inline constexpr int kTolDevValue = 1957;
inline constexpr int kTolSaveTemplate = 1958;
inline constexpr int kTolTemplateList = 1959;
inline constexpr int kTolApplyTemplate = 1960;
inline constexpr int kTolDeleteTemplate = 1961;
inline constexpr int kTolFormat = 1965;
// Control ids of templates 369 and 370.
inline constexpr int kTolNameEdit = 117;
inline constexpr int kTolNamePartList = 115;

struct ToleranceListItem {
  std::string text;
  int data = 0;  // type and model lists: the model type; templates: the template's index
  bool selected = false;
};

// The LOT or DEV group: radio set (0), keep (1) or remove (2), the two
// combos and the value edit.
struct ToleranceGroup {
  enum Mode { kSet = 0, kKeep = 1, kRemove = 2 };
  int mode = kSet;
  std::string tracking = "None";
  std::string distribution = "Default";
  std::string value;
};

// Which controls can be used.
struct ToleranceControls {
  bool lotFields = false, devFields = false;  // combos and edit of the group
  bool radios = false, apply = false;
  bool selectModels = false, selectParameters = false;
  bool saveTemplate = false, applyTemplate = false, deleteTemplate = false;
};

// The combos of the LOT and DEV groups.
std::vector<std::string> ToleranceTrackingChoices();      // "None", "0".."99"
std::vector<std::string> ToleranceDistributionChoices();  // "Default", "UNIFORM", "GAUSS", "WCASE"

class IToleranceDialogLogic {
 public:
  virtual ~IToleranceDialogLogic() = default;
  virtual void Open() = 0;
  virtual void Ok() = 0;
  virtual void Cancel() = 0;
  // A click (buttons, radios) or a selection change (lists 1943, 1944,
  // 1945, 1959) after the dialog wrote its controls into the state below.
  virtual void Command(int controlId) = 0;
  // A double click on the template list.
  virtual void RenameTemplate() = 0;

  std::vector<ToleranceListItem> types, models, parameters, templates;
  ToleranceGroup lot, dev;
  ToleranceControls controls;
};

// Template 369: a template's name. OK is taken only when accept agrees.
struct ToleranceNameRequest {
  std::string name;
  std::function<bool(const std::string&)> accept;
};

// Template 370: a model name for the parts without one, all selected at first.
struct ToleranceModelNameRequest {
  int section = 0;
  int modelType = -1;
  std::string name;
  std::vector<std::string> parts;
  std::vector<bool> selected;
};

// Run modally through the dialog service; IDOK (1) or IDCANCEL (2).
// Headless: IDCANCEL, nothing changed.
int RunToleranceDialog(IToleranceDialogLogic& logic);
int RunToleranceNameDialog(ToleranceNameRequest& request);
int RunToleranceModelNameDialog(ToleranceModelNameRequest& request);
// The number-format spin edit (template 454).
int RunFormatEditDialog(FormatSpec& format);

}  // namespace orvx
