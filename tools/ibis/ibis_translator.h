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

  void PrepareTables();
  void PrepareModels();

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
