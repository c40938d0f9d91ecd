// The input rows of a worst-case analysis: one `WorstCaseRow` per
// toleranced input, bound to the tolerance table's inputs, with the
// percentage totals its own tolerance and the table's entries give
// (`SetupToleranceData`). The worst-case dialog owns one `WorstCaseInputs`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/worst_case_settings.h"
#include "engine/context/tolerance_entry.h"

namespace orvx {

class CThread;
struct DrawingItem;

inline constexpr int kMsgBiasBothWays = 16970;
inline constexpr int kMsgPercentOfUndefinedNominal = 16971;
// The value a parameter holds when it was not given.
inline constexpr double kUndefinedNominal = 1.232343e18;
// What an undefined or zero nominal is divided by.
inline constexpr double kNominalStandIn = 1e-50;
// Totals whose magnitude is below this are stored as 0.
inline constexpr double kTotalFloor = 1e-40;
// Separators of a raw tolerance text: keyword, 0x01, value; specifications
// joined by 0x02.
inline constexpr char kToleranceValueMark = '\x01';
inline constexpr char kToleranceSpecMark = '\x02';

// Results of one row for one output (slots 0 and 1 unused).
struct RowOutputValues {
  double values[11] = {};
};

struct WorstCaseRow {
  std::string partName;
  std::string parameterName;  // empty for a whole value
  std::string displayName;
  double nominal = 0;
  double ownTolerance = 0;
  std::string nominalText;
  std::string toleranceText;
  std::string rawToleranceText;
  double rssMinPercent = 0, rssMaxPercent = 0;
  double evaMinPercent = 0, evaMaxPercent = 0;  // EVA Min% is stored negative
  double rssParameterLow = 0, rssParameterHigh = 0;
  double evaParameterLow = 0, evaParameterHigh = 0;
  double rssVarianceLow = 0, rssVarianceHigh = 0;
  std::string displayTexts[10];
  double sensitivity = 0;
  std::string sensitivityText;
  double percentSensitivity = 0;
  std::string percentSensitivityText;
  int flags = 0;  // the collected kind ORed with 0x11
  std::vector<RowOutputValues> outputs;
  double negTotal = 0, posTotal = 0, randomTotal = 0;
  int needsSetup = 1;
  std::vector<int> status[6];  // SENS, RSS, MCA low/high, EVA low/high, per output
  double perturbedValue = 0;
  int inputIndex = -1;
};

// "%s.%s" of part and parameter, or the part alone.
std::string RowDisplayName(const WorstCaseRow& row);
// The raw text shown: 0x01 as "=", 0x02 as a blank, trailing blanks cut.
std::string ShownToleranceText(const std::string& raw);

// Appends a tolerance specification ("LOT=5%", "DEV/2=1%") of a part's
// parameter to the context's list: joined by 0x02 to the entry of the same
// part and parameter, else a new entry; "=" becomes 0x01 and the LOT mark
// is set when the text names LOT.
void AddCircuitToleranceEntry(CThread& context, const std::string& partName, const std::string& parameterName,
                              int kind, std::string_view text, DrawingItem* part);
// Registers the netlist reader's sinks (source and part-value tolerances)
// that fill the context's list.
void InstallCircuitToleranceEntries();

// How FindToleranceEntry learns that a part's parameter belongs to its
// model: the model's name, or empty when the part has none.
using PartModelLookup = std::string (*)(CThread* context, const std::string& partName);
// The default: the part found in the circuit and its MODEL attribute.
std::string PartModelName(CThread* context, const std::string& partName);
// FindToleranceEntry: the first entry with the LOT mark and a text whose
// kind agrees in the bits 0x2c and whose names are equal (with case); a
// component's non-"value" parameter is searched on its model (kind 4),
// named by modelOf (PartModelName when null).
int FindToleranceEntry(const std::vector<CircuitToleranceEntry>& entries, int kind,
                       const std::string& partName, const std::string& parameterName,
                       CThread* context = nullptr, PartModelLookup modelOf = nullptr);

// The collector of "%s %s %s %s=%s\n" error lines: the first ten, then "...".
class ToleranceErrorLines {
 public:
  void Add(const std::string& column, const std::string& input, const char* entry, const std::string& text,
           const std::string& error);
  int Count() const { return count_; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  int count_ = 0;
};

// ParseToleranceText: an entry's text to its value; returns the percent
// flag. An evaluation error adds a line to errors (value 0).
int ParseToleranceText(const std::string& text, const char* entryName, const std::string& columnName,
                       const std::string& inputName, double* value, ToleranceErrorLines& errors,
                       CThread* context);

struct DefineEntry;

// Kinds of the rows: a component's parameter, a model's, a definition.
inline constexpr int kRowKindComponent = 8;
inline constexpr int kRowKindModel = 4;
inline constexpr int kRowKindSymbolic = 49;
// Definitions of this kind never become rows.
inline constexpr int kDefinitionKindExcluded = 35;

// Where the rows come from, in their order: the parameters the chooser
// offered each simulated component in worst-case use (with their kind, 8
// or 4), the circuit's tolerance entries, and the current section's
// definitions.
struct ToleranceRowSources {
  struct Offered {
    std::string part, parameter;
    int kind = kRowKindComponent;
  };
  std::vector<Offered> offered;
  const std::vector<CircuitToleranceEntry>* entries = nullptr;
  std::vector<const DefineEntry*> definitions;
};

struct ParameterRequest;

// The first source of the rows: the parameters the chooser offers each
// component in worst-case use (options 4 and 8), each asked whether the
// circuit has a tolerance entry for it and whether a trial step record
// binds (binds null: every one does). operatingPoint leaves out restricted
// records. Appended to sources.offered.
void OfferToleranceParameters(std::vector<ParameterRequest> components,
                              const std::vector<CircuitToleranceEntry>& entries,
                              const std::function<bool(const std::string&, const std::string&)>& binds,
                              bool operatingPoint, CThread* context, ToleranceRowSources& sources);

// The chooser's requests for the rows' first source: every component of
// the generated circuit that takes part in the simulation (active section),
// with its part name, its effective type and the type of its bound model.
std::vector<ParameterRequest> ToleranceComponentRequests(CThread& context);

class WorstCaseInputs {
 public:
  std::vector<WorstCaseRow> rows;
  ToleranceTable table;  // the dialog's copy of the circuit's table
  CThread* context = nullptr;

  // CollectToleranceRows: the rows of every source, each part and
  // parameter pair once. 0, or 15055 after reporting 15002.
  int CollectToleranceRows(const ToleranceRowSources& sources);
  // Adds every row's display name to the table's inputs.
  void AddRowInputs();
  // Binds rows to the table's inputs and parses their entries; 0, or 15055
  // after one report of every error line.
  int ParseToleranceTable();
  // 1 when a row bound to an input has a Neg or Pos value in any column.
  int HasBiasTolerances() const;
  // CWorstCaseAnalysisDlg::SetupToleranceData: the row's totals from its own
  // tolerance and the table; *hasTolerance = 1 when it has any. 0 or 15055.
  int SetupToleranceData(int rowIndex, int* hasTolerance);
  // An entry as percent of the nominal (0 once *code is set); a percent
  // entry of an undefined nominal reports 16971 and sets *code to 15055.
  double EntryPercent(const ToleranceEntry& entry, bool nominalUndefined, double nominal,
                      const WorstCaseRow& row, const ToleranceColumn& column, int* code);

 private:
  int SetupRow(WorstCaseRow& row, int* hasTolerance);
};

}  // namespace orvx
