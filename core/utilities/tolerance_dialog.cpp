/*
 * Supplies the choices of the tolerance combos and passes each dialog request to the dialog
 * service, returning its result unchanged.
 */
#include "core/utilities/tolerance_dialog.h"

#include "core/services/services.h"

namespace orvx {

std::vector<std::string> ToleranceTrackingChoices() {
  std::vector<std::string> choices{"None"};
  // "None" takes index 0, so number i stands at index i + 1: "0" at 1 and "99" at 100.
  for (int i = 0; i <= 99; ++i) choices.push_back(std::to_string(i));
  return choices;
}

std::vector<std::string> ToleranceDistributionChoices() { return {"Default", "UNIFORM", "GAUSS", "WCASE"}; }

int RunToleranceDialog(IToleranceDialogLogic& logic) { return Services::Dialogs().RunTolerance(logic); }
int RunToleranceNameDialog(ToleranceNameRequest& request) { return Services::Dialogs().RunToleranceName(request); }
int RunToleranceModelNameDialog(ToleranceModelNameRequest& request) {
  return Services::Dialogs().RunToleranceModelName(request);
}

int RunFormatEditDialog(FormatSpec& format) { return Services::Dialogs().RunFormatEdit(format); }

}  // namespace orvx
