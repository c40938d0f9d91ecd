// The "Combinations" section of the settings file and the logic of the
// preferences page that edits the fitting settings: the page keeps the
// settings as they were when it opened, so Cancel puts them back, and OK
// clamps what was typed.
#pragma once

#include <string>
#include <vector>

#include "core/profile/key_bindings.h"
#include "schematic/standard_values/standard_value_fitter.h"

namespace orvx {

class CProfileFile;

inline constexpr const char* kCombinationsSection = "Combinations";

// The key-binding rows of the section, bound to the process-wide settings.
std::vector<ProfileKeyBinding> CombinationsBindings();
// Reads or writes the section (as the file's mode says).
int SettingsCombinationsSection(CProfileFile& file);
// Factory settings of the fitters, the format and the command.
void ResetCombinationsSettings();

// "Combinations" for the combinations method, "Single Part" otherwise; and back.
const char* FitMethodName(int method);
int FitMethodFromName(const char* text);

// The page's logic: the three fitters' settings captured on opening.
class CombinationsPageState {
 public:
  void Open();    // copies the process-wide fitters
  void Ok();      // clamps the process-wide fitters
  void Cancel();  // puts the captured settings back
  void Defaults() { ResetFitSettings(); }
  // A file chosen with the browse button, shortened against the library
  // folders (keeping the previous file's path group), becomes the file.
  void SetBrowsedFile(int kind, const std::string& chosen);
  // The title of the browse dialog: "Open " and the component name.
  static std::string BrowseTitle(int kind) { return std::string("Open ") + FitKindName(kind); }

 private:
  StandardValueFitter resistor_{kFitKindResistor};
  StandardValueFitter inductor_{kFitKindInductor};
  StandardValueFitter capacitor_{kFitKindCapacitor};
  std::string format_;
};

}  // namespace orvx
