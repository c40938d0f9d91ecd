// The numeric output file of a plot document's run: its settings, the
// document's run state (its own stream, the header mark, the parameter
// warnings of the run), and the narrow seam through which the engine's
// run code reaches the writers the plot layer installs. The writers live
// in plots/numeric_output; the engine only calls through here, so a run
// without them installed simply writes nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/program_globals_records.h"
#include "core/profile/number_format.h"
#include "engine/context/model_warnings.h"

namespace orvx {

class CThread;
struct LoadContext;
class CG2DDoc;
class CDevice;

// What the numeric output of a plot document writes (the "Num Out" keys).
struct NumericOutputSettings {
  std::string headerLeft, headerCenter, headerRight;
  char delimiter = ' ';
  std::string fileName;  // "" for the default name
  // The name was typed by the user in this session; a name read from a
  // circuit file is only taken relative to the circuit's folder.
  std::int32_t fileNameFromUser = 0;
  std::int32_t write = 0, mainHeader = 0, limits = 0, branchHeader = 0, models = 0, zeroModels = 0,
               undefinedModels = 0, operatingPoint = 0, measurementValues = 0, noise = 0, values = 0,
               waveformHeader = 0;
  std::int32_t columnFormat = 0;
  // The sheet lists only the curves that print ("Num Out HideNonSelected");
  // a Y expression may print in more than one column.
  std::int32_t hideNonSelected = 0, allowDuplicateY = 0;
  std::string low, high;  // "Num Out Low", "Num Out High": X limits of the sampled tables ("" none)
  FormatSpec format{0, "5E", 5, 'E'};  // "Num Out Format": digits and letter of every value
};

// The stored numeric-output choices of a window kind (switches and layout)
// into a settings record, and a record's switches and layout into them.
void TakeNumericOutputOptions(NumericOutputSettings& settings, const NumericOutputOptions& options);
void StoreNumericOutputOptions(NumericOutputOptions& options, const NumericOutputSettings& settings);
// The factory values: every switch on but the models and the filter, no
// duplicate Y columns, the horizontal layout.
void ResetNumericOutputOptions(NumericOutputOptions& options);
// Range expressions by analysis type; types above 5 leave them.
void SetNumericOutputRange(NumericOutputOptions& options, int analysisType);

// The document's run state of its numeric output.
struct NumericOutputState {
  NumericOutputSettings settings;
  std::FILE* documentStream = nullptr;  // case 0's file, borrowed by the context that runs it
  std::string documentPath;
  // Where the stream's bytes go until the run ends: a temporary beside
  // documentPath, renamed over it when the stream closes (empty when the
  // stream writes documentPath itself).
  std::string documentTemporary;
  std::int32_t headerWritten = 0;
  std::string failedPath;             // a file this run could not make (reported once per run)
  std::int32_t waveformPrinting = 0;  // some curve row prints its values
  std::vector<std::uint8_t> branchTitleWritten;
  std::int32_t quietRun = 0;  // these two silence every run output
  std::int32_t hostToolLink = 0;
  std::int32_t runComputesNoise = 0;
  // The run's parameter warnings: the netlist and model checks of every
  // context append here (the model binding's run warning list).
  ModelWarningList warnings;
};

// The writers the plot layer installs. Every member may be null.
struct NumericOutputHooks {
  // Makes the context's stream valid (document stream for case 0 when
  // useDocumentStream is set); 0 or the open failure's code.
  int (*open)(CG2DDoc& plot, CThread& context, int useDocumentStream) = nullptr;
  // The file header and, on request, the operating-point report.
  void (*writeHeader)(CG2DDoc& plot, CThread& context, int withOperatingPoint,
                      int forceBranchTitle) = nullptr;
  // The noise report of the context's current frequency point.
  void (*writeNoisePoint)(CG2DDoc& plot, CThread& context) = nullptr;
  // End of run: end-of-run warnings, every stream closed, noise files gone.
  void (*finishRun)(CG2DDoc& plot) = nullptr;
  // End of a branch: its measurement values and sampled waveform values.
  void (*writeBranchValues)(CG2DDoc& plot, CThread& context) = nullptr;
  // End of a Monte Carlo case: its drawn parameters reported or kept for
  // the branch's mark.
  void (*reportMonteCarloCase)(CG2DDoc& plot, CThread& context) = nullptr;
  // End of a case: its noise report copied into its stream.
  void (*finishCase)(CG2DDoc& plot, CThread& context) = nullptr;
  // The title of the context's present run (branch) on one line, as the
  // run's messages name it; empty when the run has none.
  std::string (*branchTitle)(CG2DDoc& plot, CThread& context) = nullptr;
  // The analysis windows of the circuit closed: its numeric output file
  // goes when it stayed empty.
  void (*deleteEmpty)(CG2DDoc& plot) = nullptr;
};
void SetNumericOutputHooks(const NumericOutputHooks& hooks);
const NumericOutputHooks& GetNumericOutputHooks();

// What the noise report reads of a noise run (the AC analysis registers
// it): the totals of the context's current frequency point, and the squared
// output noise voltage of one noise source of a device (sources numbered
// from 0 in the family's order; 0 for a source the device does not have).
struct NoisePointTotals {
  double frequency = 0;
  double outputNoise = 0;  // ONOISE, V/sqrt(Hz)
  double transfer = 0;     // V(OUT)/V1
  double inputNoise = 0;   // INOISE, V/sqrt(Hz)
};
struct NoiseValueSource {
  bool (*totals)(CThread& context, NoisePointTotals* out) = nullptr;
  double (*sourceValue)(CThread& context, CDevice* device, int source) = nullptr;
};
void SetNoiseValueSource(const NoiseValueSource& source);
const NoiseValueSource& GetNoiseValueSource();

// The operating-point quantities of families whose evaluation keeps them
// by name (BSIM4, EKV, IGBT): the value of one quantity of a device, by the
// name its listing row shows. Without a registered source every such
// quantity reads 0.
struct DeviceQuantitySource {
  double (*value)(LoadContext& context, CDevice* device, const char* name) = nullptr;
};
void SetDeviceQuantitySource(const DeviceQuantitySource& source);
const DeviceQuantitySource& GetDeviceQuantitySource();

// The calls the run code makes (each does nothing without its hook).
// Analysis start (before the model checks): case 0 opens the document stream.
int OpenRunNumericOutput(CG2DDoc& plot, CThread& context, int useDocumentStream);
// After the operating point of a case (transient: its own request; AC, DC: 1).
void WriteRunNumericHeader(CG2DDoc& plot, CThread& context, int withOperatingPoint, int forceBranchTitle);
// After each noise point of an AC run.
void WriteRunNoisePoint(CG2DDoc& plot, CThread& context);
// End of each branch of a case (the run's data of the branch is stored):
// the branch's measurements are evaluated and the curves that use them
// computed again, then the branch's values are written.
void WriteRunBranchValues(CG2DDoc& plot, CThread& context);
// End of an AC case's sweep.
void FinishCaseNumericOutput(CG2DDoc& plot, CThread& context);
// End of run, after the final functions, before the final-value rewrite.
void FinishRunNumericOutput(CG2DDoc& plot);
// Whether the run's streams (the document's and the cases' side files)
// hold anything yet.
bool RunNumericOutputWritten(const CG2DDoc& plot);
// End of a run that was refused or failed before it wrote anything: every
// stream of the run is closed and dropped (the cases' side files and noise
// files removed), so the previous numeric output stays byte for byte.
void DropRunNumericOutput(CG2DDoc& plot);
// The title of the context's present run for a message (empty without a
// writer or a title).
std::string RunBranchTitle(CG2DDoc& plot, CThread& context);
// When the circuit's analysis windows close: an empty numeric output file
// of the document is removed.
void DeleteEmptyRunNumericOutput(CG2DDoc& plot);

// After a batch of cases: the side files of the batch's contexts (a case
// above 0 writes "<path><case>") are appended, in case order, to the
// document's stream in blocks of 1000 bytes, closed and deleted. A side
// file stays when there is no document stream or a block could not be
// copied, so no output is lost.
void MergeCaseOutputs(CG2DDoc& plot, const std::vector<CThread*>& contexts);

// Closes the context's stream when the context owns it; a borrowed document
// stream is only detached. A close failure is reported with the file name
// (or the circuit's name when none is given) and returned.
int CloseNumericOutput(CG2DDoc* plot, CThread& context, const char* fileName);
// Closes the document's own stream after detaching every context that
// still points at it, and puts the file in place of the previous one; the
// close result (a failure is reported with the file's name and leaves the
// previous file as it was).
int CloseDocumentOutput(CG2DDoc& plot);
// Closes the document's own stream and drops what it holds: the previous
// file stays (an analysis start's stream, which the run opens afresh).
void DiscardDocumentOutput(CG2DDoc& plot);
// Reports a numeric output file that could not be made or written, naming
// the file and the reason.
void ReportNumericOutputFailure(int code, const std::string& path);
// The page width of the writers: WIDTH of the context's options (80 when
// unset), kept within 10 to 1000.
int NumericOutputWidth(const CThread& context);

}  // namespace orvx
