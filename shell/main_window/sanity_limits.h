// Plausible ranges of model parameters: a lower and an upper limit per
// numeric parameter of every analog model type, either of which may be
// absent. The factory ranges come from "default.san" in the program folder,
// replaced as a whole by "user.san" in the root folder when that exists.
// The Sanity Check walks every model library and writes each parameter
// outside its range into a report; every .MODEL read during generation is
// checked the same way, each violation becoming a run warning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

class CThread;
class CTextFile;
struct ModelRecord;

inline constexpr const char* kDefaultLimitsFile = "default.san";
inline constexpr const char* kUserLimitsFile = "user.san";
inline constexpr const char* kSanityReportFile = "Sanity.doc";
// Run-warning kinds of a value outside its range.
inline constexpr int kWarningTooSmall = 5;
inline constexpr int kWarningTooBig = 6;

struct SanityLimit {
  std::uint8_t noLower = 1;
  std::uint8_t noUpper = 1;
  double lowerLimit = 0;
  double upperLimit = 0;
};

// The limits of a model type, one per parameter (empty for digital types
// and rows outside the table).
std::vector<SanityLimit>& SanityLimitsOf(int modelType);
// Whether a parameter can have limits: numeric and not the LEVEL selector.
bool ParameterCanHaveLimits(int modelType, int parameter);

// 0, or 15055 after reporting 15002: every analog type's array, then the
// factory file.
int InitSanityLimits();
// user 0: "default.san" of the program folder (a missing file is reported);
// otherwise "user.san" of the root folder (a missing file is silent and
// leaves the limits). A file that opens replaces every limit.
void LoadSanityLimits(int user);
// Writes "user.san"; 0 or the file's code (reported with the path).
int SaveSanityLimits();
void FreeSanityLimits();

// The text of a limits file, and reading one from its text (every limit
// first cleared). The reader takes any text.
std::string FormatSanityLimitsText();
void ReadSanityLimitsText(std::string_view text);

// The section name of a model type.
char* SanityLimitsSectionName(char* buffer, int modelType, std::size_t size);
// The lower (upper 0) or upper limit as text; "None" when absent.
char* FormatSanityLimit(char* buffer, std::size_t size, int modelType, int parameter, int upper);
// A limit as the limits file and the dialog write it.
std::string FormatParamNumber(double value);

// Checks a model read during generation (context index 0 only) and records
// a run warning of kind 5 or 6 for each given value outside its range.
int CheckModelAgainstLimits(CThread& context, ModelRecord& model);

// The report of a running Sanity Check: open while the check runs; every
// reported message is written into it too.
void SetSanityReport(CTextFile* report);
CTextFile* SanityReport();
// Writes a message, each line preceded by a tab; nothing for an empty text.
void WriteSanityMessage(std::string_view text);
// Checks one library file: a binary model library, or SPICE text.
void SanityCheckLibraryFile(CThread& context, const std::string& path);
// The whole check over the context's library chain into the report file
// (0 or the file's code).
int RunSanityCheck(CThread& context, const std::string& reportPath);

// Registers the generation check and the library walk's file check.
void InstallSanityChecks();

}  // namespace orvx
