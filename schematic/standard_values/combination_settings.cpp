/*
 * Connects the process-wide fitting settings with the settings file and with the preferences page.
 * CombinationsBindings builds rows that point straight at the live settings, so an exchange of the
 * section changes or reads them in place. The page edits the same live objects: Open must come
 * first to take the copies that Cancel writes back, while Ok only validates what is already there.
 */
#include "schematic/standard_values/combination_settings.h"

#include <strings.h>

#include "core/files/path_groups.h"
#include "core/files/search_paths.h"
#include "core/profile/profile_file.h"
#include "schematic/standard_values/fit_run.h"

namespace orvx {

namespace {

// A negative index means reading, with text as the stored value; otherwise text is the key under
// which the method's name is written.
int ExchangeFitMethod(CProfileFile& file, const char* text, void* target, int indexTimes32) {
  auto& method = *static_cast<int*>(target);
  if (indexTimes32 < 0) {
    method = FitMethodFromName(text);
    return 0;
  }
  return file.WriteValue(text, FitMethodName(method));
}

ProfileKeyBinding Row(const char* name, void* target, int type) {
  ProfileKeyBinding row;
  row.name = name;
  row.target = target;
  row.type = type;
  return row;
}

}  // namespace

const char* FitMethodName(int method) {
  return method == kFitMethodCombinations ? "Combinations" : "Single Part";
}

// Case is ignored; null or any unknown text falls back to the single-part method.
int FitMethodFromName(const char* text) {
  return text && strcasecmp(text, "Combinations") == 0 ? kFitMethodCombinations : kFitMethodSingle;
}

std::vector<ProfileKeyBinding> CombinationsBindings() {
  FitCommandSettings& command = FitSettings();
  StandardValueFitter& res = ResistorFitter();
  StandardValueFitter& ind = InductorFitter();
  StandardValueFitter& cap = CapacitorFitter();
  std::vector<ProfileKeyBinding> rows = {
      Row("Format", &FittedValueFormat(), PV_FORMAT_SPEC),
      Row("Create Report", &command.createReport, PV_TRUE_FALSE),
      Row("Fit To Standards Method", &command.method, PV_CALLBACK),
      Row("RES Maximum Error", &res.maxError, PV_DOUBLE),
      Row("RES Maximum Parallel Elements", &res.maxElements, PV_INT),
      Row("RES Maximum Parts Count", &res.maxPartsCount, PV_INT),
      Row("RES File", &res.file, PV_QUOTED_CSTRING),
      Row("IND Maximum Error", &ind.maxError, PV_DOUBLE),
      Row("IND Maximum Parallel Elements", &ind.maxElements, PV_INT),
      Row("IND Maximum Parts Count", &ind.maxPartsCount, PV_INT),
      Row("IND File", &ind.file, PV_QUOTED_CSTRING),
      Row("CAP Maximum Error", &cap.maxError, PV_DOUBLE),
      Row("CAP Maximum Series Elements", &cap.maxElements, PV_INT),
      Row("CAP Maximum Parts Count", &cap.maxPartsCount, PV_INT),
      Row("CAP File", &cap.file, PV_QUOTED_CSTRING),
  };
  // The index must stay that of the "Fit To Standards Method" row, so a row inserted above it has
  // to move this number.
  rows[2].callback = ExchangeFitMethod;
  return rows;
}

int SettingsCombinationsSection(CProfileFile& file) {
  auto rows = CombinationsBindings();
  const int rc = file.ExchangeSection(file.mode == 2 ? nullptr : kCombinationsSection, rows.data(),
                                      static_cast<int>(rows.size()));
  // Validation follows the exchange so that it acts on the values the exchange left in the
  // fitters; it runs whatever rc is.
  if (file.mode == 2) {
    ResistorFitter().Validate();
    InductorFitter().Validate();
    CapacitorFitter().Validate();
  }
  return rc;
}

void ResetCombinationsSettings() {
  ResetFitSettings();
  // Assigned through the reference, so pointers held by binding rows stay valid.
  FitSettings() = FitCommandSettings();
}

void CombinationsPageState::Open() {
  resistor_ = ResistorFitter();
  inductor_ = InductorFitter();
  capacitor_ = CapacitorFitter();
  // Only the format's text is kept; Cancel builds the specification from it again. The command's
  // method and report switch are not captured.
  format_ = FittedValueFormat().text;
}

void CombinationsPageState::Ok() {
  ResistorFitter().Validate();
  InductorFitter().Validate();
  CapacitorFitter().Validate();
}

void CombinationsPageState::Cancel() {
  ResistorFitter() = resistor_;
  InductorFitter() = inductor_;
  CapacitorFitter() = capacitor_;
  SetFormatSpec(&FittedValueFormat(), format_.c_str());
}

void CombinationsPageState::SetBrowsedFile(int kind, const std::string& chosen) {
  if (chosen.empty()) return;
  StandardValueFitter& fitter = FitterOfKind(kind);
  std::string path = chosen;
  // The path group must be read from the previous file name before it is replaced below.
  MakeRelativePath(path, kPathLibrary, PathGroupIndex(fitter.file), 0);
  fitter.file = path;
}

}  // namespace orvx
