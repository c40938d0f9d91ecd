// The IBIS translator's headless half: the file check and model preparation
// run once per loaded file, and the SPICE text of buffers, V-I tables and
// test fixtures. The translator window holds one CIbisDlg.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/ibis/ibis_checker.h"
#include "tools/ibis/ibis_data.h"

namespace orvx {

class CTextFile;
class CProfileFile;

inline constexpr const char* kIbisReportFile = "$IBIS$.TMP";
// The report file's full path in the Data folder.
std::string IbisReportPath();

// 1, 2 or 3 for the file's IBIS version class, 0 when it cannot tell; adds
// the lines read to lineCount.
int ProbeIbisVersion(CIbisChecker& checker, const char* path, unsigned long& lineCount, int kind);
// Checks and parses path, writing the report to reportPath: 0 when the
// checker ran, 15055 when it did not (already reported).
int RunIbisChecker(CIbisChecker& checker, const char* path, const char* reportPath);

// Completes the first-column copies and "NA" values of a table or waveform.
void FillTableColumns(std::vector<IbisRow>& rows);
// Whether the table has any corner column; repairs it when repair is set.
bool RepairNonMonotonicTable(IbisTable& table, bool repair);

// Corner lookups.
double PackageValueForCorner(const IbisTriple& value, int corner);
double WaveformVFixture(const IbisWaveform& wave, int corner);
double TableRowValue(const IbisRow& row, int corner);
const IbisWaveform* SelectRisingWaveform(const IbisModel& model, int which, int corner);
const IbisWaveform* SelectFallingWaveform(const IbisModel& model, int which, int corner);

// A name from the file as it goes into subcircuit, node and instance names:
// characters SPICE reads as separators become "_".
std::string IbisSafeName(const std::string& name);

// Brought to one significant digit: the integer nearest to x / 10^e (halves
// away from zero) times 10^e, e = floor(log10 |x|), -50 for 0.
double ToOneSignificantDigit(double x);
// The power of ten nearest to step (exponent rounded, halves away from 0).
double NearestPowerOfTen(double step);

// Writes "format" with the value; nothing for an empty value. Further lines
// of a value with line breaks get the format with every character from the
// second up to the first ':' made a blank, so they align under the value.
void WriteHeaderField(CTextFile& out, const char* format, const std::string& value);

// What the translator remembers between uses: the [IBIS] settings section
// and the dialog's other remembered values.
struct IbisSettings {
  std::string inputFile, outputFile;
  std::int32_t showWarnings = 1, repairNonMono = 0;
  int listKind = 1382;      // 1382 pin, 1383 signal, 1384 model
  int cornerRadio = 1420;   // component mode: 1419 MIN, 1420 TYP, 1421 MAX
  int points = 400;
};
// Reads or writes the "IBIS" section (the file's mode decides).
int ExchangeIbisSection(CProfileFile& file, IbisSettings& settings);
IbisSettings& IbisRemembered();

// A batch translation: the AutoRun runner's request.
struct IbisBatchRequest {
  std::string inputFile, component, pin, tolerance;
  bool golden = false;
  int points = 400;
  // The corners the run line asks for (kIbisTyp, kIbisMin, kIbisMax bits):
  // buffers and test instances are written for these alone.
  int corners = kIbisTyp | kIbisMin | kIbisMax;
};

// One row of the pin list: the [Pin] record, the model named (a selector's
// entry gives one row each) and its Model_type name.
struct IbisPinRow {
  const IbisPin* pin = nullptr;
  std::string model, type;
  bool selected = false;
};

// An entry of the selection list (a pin, a signal or a model name) with the
// first pin it stands for.
struct IbisSelectionEntry {
  std::string text;
  const IbisPin* pin = nullptr;
  bool selected = false;
};

class CIbisDlg {
 public:
  CIbisChecker checker;
  IbisData* data = nullptr;  // the checker's parsed data of the loaded file

  // Per-run values.
  int corner = kIbisTyp;
  bool repairNonMono = false;     // the RepairNonMono setting
  bool repairBoxEnabled = false;  // state of the RepairNonMono check box (1422)
  bool golden = false, componentMode = false, noSupplyPins = false, libraryMode = false;
  double gmin = 1e-12;                    // the GMIN option
  const IbisComponent* component = nullptr;  // the selected component, if any
  std::vector<std::string> inputModels, outputModels;
  std::string lastBufferName;
  std::vector<std::string>* subcktNames = nullptr;  // receives table and coefficient names
  // Component mode: moves the sink on to the buffer text.
  std::function<void(CTextFile&)> switchToBufferText;

  // Translation state.
  double goldenThreshold = 1.0;  // 0.5 x Vinh of the model being written
  int componentCorner = kIbisTyp;  // component mode: the corner radio's choice
  bool showWarnings = true;
  int points = 400;             // PWL points of the coefficients (10 to 10000)
  bool busy = false;
  std::string outputPath;       // the output field (library mode)
  std::string componentTexts[3];  // component mode: header, shared subcircuits, buffer
  double longestTestPeriod = 0;
  const IbisBatchRequest* batch = nullptr;
  bool componentNotFound = false, pinNotFound = false;
  std::string writtenLibrary;   // the library the last run wrote (its path)
  int lastRunCode = 0;          // 0, or why the last run wrote nothing
  // Opens the written library in a text window; unset headless.
  std::function<void(const std::string&)> openLibrary;
  std::string temporaryFolder;  // where the temporary circuits go; empty: the temp folder

  // Lists.
  int listKind = 1382;
  std::vector<std::string> componentNames;  // sorted
  int selectedComponent = -1;
  std::vector<IbisSelectionEntry> selection;
  int counts[3] = {0, 0, 0};  // pins, signals, models
  std::vector<IbisPinRow> pinRows;
  // Component mode: which pins pass (outputs or inputs wanted).
  bool outputsWanted = true, inputsWanted = true;

  void PrepareTables();
  void PrepareModels();

  // Loading and lists.
  int LoadIbisFile(const std::string& path, const std::string& reportPath, std::string* report);
  void FreeData();
  void SelectComponent(int index);
  void FillSelectionList();
  bool PinPassesFilter(const IbisPin& pin) const;
  void OnSelectionChange();
  void AddPinRows(const IbisPin& pin);
  const IbisModel* FindModelByName(const std::string& name) const;
  const IbisSelector* FindSelector(const std::string& name) const;

  // Switching coefficients.
  void ExtractSwitchingCoefficients(CTextFile& out, IbisModel& model);
  void WriteGoldenCheckSubckt(CTextFile& out, const std::string& base, const std::string& rising,
                              const std::string& falling);

  // The translation run.
  void Translate();
  std::vector<int> GenerateModels(CTextFile& out, bool write);
  void WriteTestInstance(CTextFile& out, IbisModel& model, const IbisPin& pin, int number,
                         std::string& analysis, const char* suffix);
  void WriteFileHeader(CTextFile& out);
  void WriteSummary(CTextFile& out);
  // The batch entry: load the request's file, find its component and pin,
  // translate. False when nothing was translated.
  bool RunBatch(const IbisBatchRequest& request, const std::string& reportPath);

  void FormatTablePoints(std::string& text, const std::vector<IbisRow>& rows, int corner,
                         const double* extension, bool vi) const;
  void WriteTableSubckts(CTextFile& sink, const std::string& pullup, const std::string& pulldown,
                         const std::string& powerClamp, const std::string& gndClamp,
                         const char* modelName, const IbisModel& model);
  // Builds the four point lists of the model for the corner and writes them.
  void WriteModelTables(CTextFile& sink, const IbisModel& model);
  void WriteBufferSubckt(CTextFile& sink, const IbisPin& pin, const IbisModel& model, bool write,
                         int variant);
  void WriteFixture(CTextFile& sink, const IbisWaveform& wave, const char* number, const char* die,
                    const char* inner, const char* source, const IbisModel& model,
                    const char* supplySuffix) const;
  void WriteCompAndFixture(CTextFile& sink, const IbisWaveform& wave, char number, char node,
                           const IbisModel& model, bool bufferForm) const;

 private:
  double RComp() const;
};

}  // namespace orvx
