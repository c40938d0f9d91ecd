// The token layout of circuit files of versions 4.0 and 5.00 to 5.03: comma
// separated tokens and whole lines in a fixed order, divided into blocks by
// ":**** NAME ****" marker lines (4.0 files have none). One routine exchanges
// everything after the components block in both directions, so the reader
// and the writer cannot drift apart.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "circuit/file/circuit_file.h"
#include "circuit/file/plot_objects.h"

namespace orvx {

inline constexpr std::uint32_t kOldLayoutWriteVersion = 0x50003;  // 5.03
inline constexpr int kOldLayoutEndInt = 4099;

// The analysis-window data of the old layout in a neutral form: the plot
// layer fills it before writing and takes it after reading.
struct OldCurveRow {
  std::uint16_t flags = 0;  // low 4 bits: the 16-colour palette number
  int plotGroup = 1;
  std::string x, y, xRange, yRange;
  // The number format: kept as it stands when it has an "E" and no "G",
  // else written "5.%d" with its digit count.
  std::string format;
  int digits = 3;
  int lineWidth = 1;
};
struct OldAnalysisWindow {
  std::vector<std::string> limits;  // transient 4, AC 6, DC 7 texts
  std::uint32_t options = 0;        // the packed option flags
  std::vector<OldCurveRow> rows;
  std::int32_t monteCarloOption = 0;
  std::string monteCarloRuns;
  bool dspEnabled = false;
  std::string dsp[3];
  // The graphic objects over the window's plots (block 11).
  std::vector<PlotObject> objects;
};
struct OldAnalysisBlocks {
  OldAnalysisWindow windows[3];  // transient, AC, DC
  std::string stepping[5];
  std::int32_t steppingKind = 0;
  std::int32_t steppingFlags = 0;
  // Set by the reader for the layer that takes the blocks: the file's
  // version and whether the load is hidden (no default rows are made).
  std::uint32_t version = 0;
  bool hiddenLoad = false;
};

// Filled by the layer that owns the analysis windows; headless: nothing is
// gathered (empty windows written) and read data is dropped. A load with
// option 0x4000 takes no analysis windows and does not call apply.
struct OldAnalysisHooks {
  std::function<void(CCirDoc&, OldAnalysisBlocks&)> gather;
  std::function<void(CCirDoc&, const OldAnalysisBlocks&)> apply;
};
void SetOldAnalysisHooks(OldAnalysisHooks hooks);

// The packed option word of block 6 (bits 0x1-0x80, 0x8000, 0x10000; for
// documents from files before 8.0 also the mode bits 0x100-0x3000).
struct AnalysisOptionBits {
  bool run[6] = {};
  bool display[2] = {};
  bool further = false, more = false;
  int mode = 0, secondMode = 0, acMode = 0;
};
std::uint32_t PackAnalysisOptionFlags(const AnalysisOptionBits& bits, bool acWindow, bool oldDocument);
AnalysisOptionBits UnpackAnalysisOptionFlags(std::uint32_t word, bool acWindow);

// Index (0-5) of the window with the most curve rows flagged for stepping
// (row flag 0x10), ties to the lower index. rowFlags[k] lists window k's rows.
int PickBusiestAnalysisWindow(const std::vector<std::uint16_t> rowFlags[6]);

// Blocks 4 to 19 in the context's direction; a read ends with the fix-ups
// of loaded circuits.
int ReadWriteOldCircuitFormat(CCirDoc* document, CircuitFileContext& file);
// Block 11 both ways: the graphic objects over the transient, AC and DC
// plots (objects a run makes, types 6 and 11, are not written).
int ExchangeOldAnalysisElements(CircuitFileContext& file, OldAnalysisWindow windows[3]);
// Block 3.
int ReadOldComponents(CCirDoc* document, CircuitFileContext& file);
DrawingItem* ReadOldComponent(CCirDoc* document, CircuitFileContext& file, int* result);
// The name a definition of an older file goes by now: "I" and "V" before
// 8.0 are the current and voltage sources; 8.0 files swapped two animated
// switches' names.
std::string CurrentComponentName(const CircuitFileContext& file, const char* name);
// The definition for a name read from the file; never null (a placeholder
// stands for a missing one, which is listed).
const ComponentDef* FindComponentDefinition(CircuitFileContext& file, const char* name);
// The whole old-layout read (registered as the circuit reader's old-file
// reader): blocks 2 to 19 after the classified header.
int ReadOldCircuitFile(CircuitFileContext& file);
// The 5.03 writer; 0 or a code (reported). The document's modified flag and
// the recent-files list are left alone (it is an export).
int WriteOldCircuitFile(CCirDoc* document, const char* path);
// The whole 5.03 file into text (CR LF line ends), for tests and copies.
int WriteOldCircuitText(CCirDoc* document, std::string* text);

// Registers ReadOldCircuitFile with the circuit reader.
void RegisterOldCircuitFormat();

}  // namespace orvx
