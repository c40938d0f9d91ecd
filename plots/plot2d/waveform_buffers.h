// The program's waveform buffers: curves kept under a name so that they can
// be plotted again with Buffer("name") after their run is gone, held in one
// process-wide store and kept in the file WFB.BIN of the program folder. The
// buffer choosers hand out indices into the store.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/profile/value_records.h"

namespace orvx {

inline constexpr char kWaveformBufferFileName[] = "WFB.BIN";
inline constexpr char kWaveformBufferTag[] = "WFB";
inline constexpr std::int32_t kWfbVersion10000 = 0x10000;
inline constexpr std::int32_t kWfbVersion10001 = 0x10001;
inline constexpr std::int32_t kWfbVersion20000 = 0x20000;
inline constexpr std::int32_t kWfbVersionWritten = 0x30000;
inline constexpr std::uint64_t kDefaultBufferLimitMB = 10;
// Accounting: every buffer counts its record, and each point its X value and
// its (x, y) pair, plus an imaginary pair for AC-type data.
inline constexpr std::uint64_t kBufferRecordBytes = 248;
inline constexpr std::uint64_t kBufferPointBytes = 24;
inline constexpr std::uint64_t kBufferComplexPointBytes = 40;

struct BufferPoint {
  double x = 0;
  double y = 0;
  bool operator==(const BufferPoint&) const = default;
};

// One stored curve: the points of one run branch with everything needed to
// draw it again.
struct WaveformBuffer {
  std::string name;              // unique in the store without regard to case
  std::string xVariable;         // the X expression text ("T", "F", "DCINPUT1" ...)
  std::string sourceExpression;  // the Y expression text
  std::int32_t scaleModes[2] = {1, 1};  // per axis: 1 linear, 0 logarithmic
  CurveStyle style;
  std::int32_t chartType = 0;  // plot kind: 0 rectangular, 1 polar, 2 Smith chart

  std::vector<double> xValues;          // the run's independent variable (or X itself)
  std::vector<BufferPoint> points;      // plotted (x, y); real parts for AC-type data
  std::vector<BufferPoint> imaginary;   // imaginary parts of X and Y; empty when none
  bool hasImaginary = false;
  std::string circuitName;  // file name of the circuit, without folder
  std::string xTitle, yTitle;
  std::int32_t xMonotonic = 1;
  double extents[4] = {0, 0, 0, 0};  // min x, max x, min y, max y
  double rangeLow[2] = {0, 0};
  double rangeHigh[2] = {0, 0};
  std::int32_t naturalRange[2] = {0, 0};
  std::int32_t digital = 0;
  std::uint64_t expressionFlags[2] = {0, 0};
  char axisKind[2] = {0, 0};  // 'T' time, 'F' frequency, other
  std::int32_t isProtected = 0;
  std::int64_t savedTime = 0;  // seconds since 1970-01-01 UTC
  std::int32_t selected = 0;   // line selection while a dialog is open; not stored

  std::int32_t PointCount() const { return static_cast<std::int32_t>(points.size()); }
  // Sizes the three arrays for n points (the imaginary one only with
  // withImaginary): 0, or 15002 with the arrays left empty.
  int AllocBufferArrays(std::int32_t n, bool withImaginary);
  std::uint64_t AccountedBytes() const;
};

// The style every new buffer starts with.
CurveStyle DefaultBufferStyle();

struct WaveformBufferStore {
  std::mutex lock;  // held by readers on other threads while they copy buffers
  std::vector<WaveformBuffer> buffers;
  std::uint64_t memoryLimitMB = kDefaultBufferLimitMB;
  std::int32_t autoSave = 0;
  std::string currentName;  // the name last chosen in a buffer dialog; not stored

  int Count() const { return static_cast<int>(buffers.size()); }
  // The limit in bytes; a limit too large to count in bytes counts as the largest.
  std::uint64_t LimitBytes() const {
    return memoryLimitMB > (UINT64_MAX >> 20) ? UINT64_MAX : memoryLimitMB << 20;
  }
  std::uint64_t TotalBufferBytes() const;
  // Index of the first buffer whose name equals name without regard to
  // case, or -1.
  int FindBufferByName(const std::string& name) const;
  // Gives buffer index a unique name made from the proposal (double quotes
  // become single quotes, blanks trimmed, "Waveform" when empty, then
  // "#1", "#2" ... until no other buffer has it); true when the name differs
  // case-sensitively from the old one. Index -1 does nothing.
  bool SetBufferName(int index, const std::string& proposal);
  // A new record at the end, in its initial state; its index.
  int AppendBuffer();
  void RemoveBuffer(int index);
  void RemoveBuffers(int first, int count);
  void RemoveAllBuffers();
  // Removes every unprotected buffer; true when any was removed.
  bool RemoveUnprotectedBuffers();
  // Removes the first unprotected buffer whose X and Y expressions equal
  // these (without regard to case); whether one was removed.
  bool RemoveSameCurveBuffer(const std::string& xExpression, const std::string& yExpression);
};

WaveformBufferStore& GetWaveformBuffers();

// The path of WFB.BIN in the program folder, or in the folder set here
// ("" gives the program folder back; tests keep the build folder clean).
std::string WaveformBufferPath();
void SetWaveformBufferFolder(const std::string& folder);

// Reads the file at path into store: 0, or the code (15055 after a
// message; 15055, 15007 and 5355 silently for a missing file or a foreign
// or cut header, the store then unchanged).
int ReadWaveformBuffers(WaveformBufferStore& store, const std::string& path);
int ReadWaveformBuffers();
// Writes store to path through a temporary file and one rename, keeping the
// previous file as its backup: 0, or 15055 after a message (the old file
// then untouched).
int WriteWaveformBuffers(const WaveformBufferStore& store, const std::string& path);
int WriteWaveformBuffers();

// What a buffer is made from: one run branch of one curve, as the plot
// document reads it out of its point store.
struct BufferCurveBranch {
  std::string xExpression, yExpression;
  std::string xTitle, yTitle;
  std::string circuitName;
  std::vector<double> runValues;   // X value of each point (run variable, or X itself)
  std::vector<double> x, y;        // plotted columns (real parts for complex data)
  // Complex data only (AC-type run on a 2D plot): imaginary parts; empty
  // otherwise.
  std::vector<double> xImaginary, yImaginary;
  bool complexData = false;
  std::int32_t digital = 0;
  std::int32_t steppedBack = 0;  // the X values stepped back while drawn
  CurveStyle style;
  std::int32_t scaleModes[2] = {1, 1};
  std::int32_t plotKind = 0;
  char axisKind[2] = {0, 0};
  std::uint64_t expressionFlags[2] = {0, 0};
  // Per axis: the run fixes the range of the axis (low, high).
  bool runRange[2] = {false, false};
  double runLow[2] = {0, 0}, runHigh[2] = {0, 0};
  bool importedData = false;  // X or Y draws imported or buffered data
};

// Appends a buffer made from the branch, named "<Y> vs. <X>": 0, or 15002
// (reported, store unchanged).
int SaveCurveToBuffer(WaveformBufferStore& store, const BufferCurveBranch& curve, std::int64_t now);

// What the automatic save needs to know of the run that just ended.
struct AutoSaveRunState {
  bool dynamicMode = false;     // dynamic AC/DC display on
  bool reRunning = false;       // re-run after an edit
  bool otherRunFlags = false;   // worst-case or another run flag of the main frame
  bool probeMode = false;
  bool optimizerRun = false;
  bool documentRunFlags = false;
  int branchCount = 1;
};

// Saves every eligible curve of the ended run (first branch only), evicting
// the oldest unprotected buffer of the same two expressions while room is
// short. The file is not written. Curves with fewer than three points or
// imported data are skipped, and so is a curve larger than the whole limit.
void AutoSaveCurvesToBuffers(WaveformBufferStore& store, const AutoSaveRunState& run,
                             const std::vector<BufferCurveBranch>& curves, bool complexRun, std::int64_t now);

// The bytes a curve of n points needs when saved (AC-type runs 40 a point).
inline std::uint64_t CurveBufferBytes(std::int64_t n, bool complexRun) {
  return static_cast<std::uint64_t>(n < 0 ? 0 : n) * (complexRun ? kBufferComplexPointBytes : kBufferPointBytes);
}
inline bool IsComplexAnalysis(int analysisKind) {
  return analysisKind == kAnalysisAC || analysisKind == kAnalysisStability;
}

// The expression draws data imported from a file, another curve or a
// buffer (IMPORT, WAVEFORMX, WAVEFORMY, CURVEX, CURVEY, BUFFER calls).
bool DrawsImportedData(const std::string& expression);

// The expression that plots buffer name again.
std::string BufferExpression(const std::string& name);

}  // namespace orvx
