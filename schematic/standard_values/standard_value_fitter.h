// Standard-value fitting: maps a wanted resistor, inductor or capacitor value
// onto the values a builder can buy. A standard-values file lists mantissa
// digits and decade multipliers; the fitter either picks the nearest single
// value or searches a table of parallel (resistors, inductors) or series
// (capacitors) branches for a combination within a maximum error using as
// few parts as possible, and writes the texts that describe the result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/profile/number_format.h"

namespace orvx {

// Component definition indexes of the three kinds.
inline constexpr int kFitKindResistor = 2;
inline constexpr int kFitKindInductor = 3;
inline constexpr int kFitKindCapacitor = 4;

inline constexpr int kFitLoadFailed = 15055;
inline constexpr int kFitStoppedByUser = 15056;
inline constexpr int kFitAnswerPreferences = 36;
inline constexpr const char* kNoReasonableMatch = "Couldn't find a reasonable match";
inline constexpr const char* kLargeTableQuestion =
    "When the Maximum Elements in the Combination settings have a value greater than 2, the setup may take "
    "excessively long.";
// Above this many entries the user is asked before the table is built.
inline constexpr std::int64_t kLargeTableEntries = 1000000;

// Standard parts used by a fit: value text and count, in order of first use.
struct PartCount {
  std::string text;
  int count = 0;
};
class PartCountList {
 public:
  void Add(const std::string& text, int count);
  void Merge(const PartCountList& other);
  void Clear() { entries_.clear(); }
  bool Empty() const { return entries_.empty(); }
  const std::vector<PartCount>& Entries() const { return entries_; }

 private:
  std::vector<PartCount> entries_;
};

// One entry of the combination table: a standard value (both children -1)
// or one standard value (first) joined with an earlier entry (second).
struct CombinationEntry {
  double value = 0;
  std::int32_t first = -1;
  std::int32_t second = -1;
};

struct FitRun;

class StandardValueFitter {
 public:
  std::int32_t valueCount = 0;
  std::int32_t entryCount = 0;
  double lowestTarget = 0;
  double highestTarget = 0;
  double maxError = 0.1;        // percent, 0..100
  std::int32_t maxElements = 2;  // parts in one branch, 1..5
  std::int32_t maxPartsCount = 5;  // parts (and branches) of a combination, 1..10
  std::string file;
  std::string fullPath;
  std::string tolerance = "1%";
  std::vector<CombinationEntry> table;
  PartCountList partList;
  std::vector<double> standardValues;
  std::int32_t kind = kFitKindResistor;
  std::int32_t browseFileType = 0;

  explicit StandardValueFitter(int kind = kFitKindResistor);
  // Copies settings, texts and the part list; never the tables.
  StandardValueFitter(const StandardValueFitter& other);
  StandardValueFitter& operator=(const StandardValueFitter& other);
  ~StandardValueFitter();

  void SetDefaults();
  void Validate();
  // Reads the file and, with buildTable, the combination table. 0, or 15055
  // after reporting (an empty file name gives 15055 without a message).
  int Load(bool buildTable);
  // Parses the text of a standard-values file into standardValues and tolerance.
  void ReadValuesText(const std::string& text);
  int BuildTable();
  void FreeTables();

  // The nearest single value: 1 when found, 0 when the value was left as it is.
  int Nearest(double& result, double value, int& partCount) const;
  int FitCombination(double& result, double value, std::string& text, int& partCount);
  int FitValue(double& result, double value, std::string& text, bool useCombinations, int& partCount);
  int FitAndReport(double& result, const std::string& valueText, double value, std::string& combinationText,
                   FitRun& run, std::string& report);
  void EntryText(int entry, std::string& text) const;

  // Number of standard values in an entry.
  int EntryParts(int entry) const;
  const char* Joiner() const { return kind == kFitKindCapacitor ? "+" : " | "; }
  const char* BranchJoiner() const { return kind == kFitKindCapacitor ? " | " : "+"; }

  // Pick rule k (1..5) on the remaining value r: the entry index or -1, and
  // how often it is used.
  int FindEntry(double r, int rule, int& uses) const;

 private:
  int LoadOnce(bool buildTable, int& code);
};

// The size of a table with n standard values and maxElements levels, or -1
// when it does not fit a 32-bit entry index.
std::int64_t CombinationTableSize(std::int64_t n, int maxElements);

// The three process-wide fitters and the number format of fitted values.
StandardValueFitter& ResistorFitter();
StandardValueFitter& InductorFitter();
StandardValueFitter& CapacitorFitter();
StandardValueFitter& FitterOfKind(int kind);
FormatSpec& FittedValueFormat();
void ResetFitSettings();
std::string FormatFittedValue(double value);
const char* FitKindName(int kind);  // "Resistor", "Inductor", "Capacitor"

// Registers the loader netlist generation uses for a part's FSV file: a
// fitter of the part's kind with that file, loaded without a table; the
// part's value becomes its nearest standard value.
void InstallStandardValueSnapping();

// Opens the preferences dialog on its combinations page; the window layer
// registers it (headless: nothing is shown).
void SetCombinationsPageOpener(std::function<void()> opener);
void OpenCombinationsPage();

}  // namespace orvx
