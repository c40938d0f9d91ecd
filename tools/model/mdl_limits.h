// Limits of fitted model parameters: per model type and parameter a
// minimum, a start value and a maximum, or a range relative to the start
// (start / f to start x f, f the initial range factor of the settings in
// force). Filled from the model-type tables, read from and written to the
// limits file MDL.DAT in the data root folder, which also keeps the model
// program's default optimizer settings and its list of templates.
#pragma once

#include <string>
#include <vector>

#include "catalog/model_types.h"

namespace orvx {

class CProfileFile;
struct MdlPart;

struct ParameterLimit {
  double minimum = 0;
  double start = 0;
  double maximum = 0;
  int relative = 1;
};

struct MdlTemplate {
  std::string name;  // the part's name
  std::string file;  // the model program document that holds it
};

inline constexpr const char* kLimitsFileName = "MDL.DAT";

// Types without limits: no parameters, or digital.
bool IsLimitExcludedType(int type);

// The program-wide tables (an empty vector for excluded types) and the copy
// the limits dialog restores on Cancel.
std::vector<ParameterLimit>& LimitsOf(int type);
std::vector<ParameterLimit>& SavedLimitsOf(int type);
ParameterLimit* LimitEntry(int type, int index);
std::vector<MdlTemplate>& MdlTemplateList();

// Allocation (then ReadLimitsFile) at start-up, release at shutdown.
int AllocateLimitTables(const std::string& path = std::string());
void FreeLimitTables();
// The tables as the first model program document needs them: allocated
// and read (with their defaults when MDL.DAT is missing) unless they are.
void EnsureLimitTables();
void ResetLimitsToDefaults();
void SaveLimitsForDialog();
void RestoreSavedLimits();

// MDL.DAT in the data root unless another path is given. Reading a missing
// file sets the defaults and the default templates and writes the file; 0
// or the first code met. Writing goes through a temporary file and one
// rename; a failure is reported with the path and its code returned.
int ReadLimitsFile(const std::string& path = std::string());
int WriteLimitsFile(const std::string& path = std::string());
// The old "MDL Defaults" section of the settings file, from the line after
// its header to the next section; the limits file is written afterwards.
int ReadOldDefaultsSection(CProfileFile& file, const std::string& limitsPath = std::string());

// Appends the templates whose documents and test circuits are found.
void AddDefaultTemplates();

// A limit as the file and the dialog show it: "NA" is the caller's; given
// numbers to 5 significant digits, others as the parameter's default text.
std::string FormatLimitText(double value, int type, int index);

// The range of a graph's parameter slot (ordered, also around a negative
// start) and its start value.
void GetParameterLimits(const MdlPart& part, int graph, int slot, double* minimum, double* maximum);
double GetParameterStart(const MdlPart& part, int graph, int slot);
// Clamp the values of a graph's slots (standard parts: one value per slot;
// user parts: one per slot that takes part in the fit, in slot order) into
// their ranges; true when any changed.
bool ClampGraphParameters(const MdlPart& part, int graph, double* values);
bool ClampUserGraphParameters(const MdlPart& part, int graph, double* values);
// First parameter of the type named exactly so; -1 for none or type -1.
int FindParamByExactName(const char* name, int type);

// The limits dialog's cells, one row per parameter and a column each for
// the minimum, the start and the maximum.
inline constexpr int kLimitMinimum = 0, kLimitStart = 1, kLimitMaximum = 2;
// "NA" for the bounds of a relative entry, else FormatLimitText.
std::string LimitCellText(int type, int index, int column);
// The text a cell shows before anything is edited: the record's range
// value for the start and for a parameter with fixed limits, else "NA".
std::string DefaultLimitCellText(int type, int index, int column);
// "NA", a parameter that is no number and LEVEL are not edited.
bool LimitCellReadOnly(int type, int index, int column);
// Whether the row's box can make the range fixed (numbers other than LEVEL).
bool LimitRowCheckable(int type, int index);
// The box: fixed when set, relative when clear (always relative for a row
// that cannot be fixed).
void SetLimitFixed(int type, int index, bool fixed);
// A cell's text into the entry: "NA"/"N/A" 0, "undefined" in the start the
// not-given value when the default is not given (else 0), else a number.
void StoreLimitCellText(int type, int index, int column, const std::string& text);

}  // namespace orvx
