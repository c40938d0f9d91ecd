// Records that start-up makes with their owners' constructors: the lists of
// last used texts, the FFT, plot and analysis defaults, the default text
// style, and the small state records of the component editor, the optimizer
// and the SPICE export. Only the fields start-up sets are declared here; the
// owning subsystems extend the records with the rest.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/lists/node_list.h"
#include "core/profile/number_format.h"
#include "core/profile/value_records.h"

namespace orvx {

class CProfileFile;

// Slots of every list of last used texts, whatever its size.
inline constexpr int kRecentListSlots = 50;
// Bounds of one key line of their sections as they have always been read:
// the line, the key (149 characters) and the value (309).
inline constexpr int kRecentReadLineSize = 520;
inline constexpr int kRecentReadKeySize = 150;
inline constexpr int kRecentReadValueSize = 310;

// What FillComboBox needs of a combo box; the window layer adapts its own.
class IComboBoxFill {
 public:
  virtual ~IComboBoxFill() = default;
  virtual void ResetContent() = 0;
  virtual void AddString(const char* text) = 0;
  virtual void SetCurSel(int item) = 0;
};

// An ordered list of up to 50 last used texts (the most recent in slot 0),
// each with a companion text or integer, stored in a settings section under
// its key prefix.
class CRecentList {
 public:
  // Stores the prefixes (static texts, not owned; null for a list never
  // stored), the maximum and the companion kind, empties all slots, then
  // SetSize(capacity).
  CRecentList(int capacity, const char* keyPrefix, int maximum, const char* companionPrefix,
              int companionIsText);
  ~CRecentList();
  CRecentList(const CRecentList&) = delete;
  CRecentList& operator=(const CRecentList&) = delete;

  // n is clamped to the maximum; below 1, or equal to the size, nothing
  // changes. Shrinking frees the slots dropped; growing adds empty slots.
  void SetSize(int n);
  // Puts text (with its companion, null for none) at the head: the first
  // slot equal without regard to case (an empty slot counts as "") moves up
  // in the new letter case, else the last slot falls off; the size stays.
  void Add(const char* text, std::uint32_t companionInteger = 0, const char* companionText = nullptr);
  // Empties every slot; the size stays.
  void Clear();
  // Resets the combo, adds the filled entries in slot order, selects item 0.
  void FillComboBox(IComboBoxFill& combo) const;
  // Writes or reads the list as the file's mode says. Writing: the size
  // under "Max" ("%sMax" of the prefix with prefixedCountKey), then "%s%d"
  // from 1 for each filled slot (empty slots keep their numbers), each
  // followed by its companion line. Reading takes the section's lines up to
  // the next section: "Max" sets the size, entry and companion keys fill
  // their slots (a number past the size grows the list within the
  // maximum); other keys, the prefixed count key among them, are ignored.
  // The last write's code, or the file's status.
  int Write(CProfileFile& file, bool prefixedCountKey);
  // Offers one key line (key upper-cased or not) of a section holding
  // several lists: 1 when the key begins with the key prefix, whether or not
  // a slot took the value, else 0.
  int ReadEntry(const char* key, const char* value);

  std::int32_t size = 0;
  std::int32_t maximum = 0;
  std::array<char*, kRecentListSlots> entries{};         // owned; null or "" is an empty slot
  std::array<char*, kRecentListSlots> companionTexts{};  // owned
  std::array<std::uint32_t, kRecentListSlots> companionIntegers{};
  const char* keyPrefix = nullptr;
  const char* companionPrefix = nullptr;
  std::int32_t companionIsText = 0;

 protected:
  void ClearSlot(int slot);

 private:
  // The slot of entry number k of a key (grown to when needed); -1 when k
  // is below 1 or past the maximum.
  int SlotOfNumber(const char* digits);
};

// The expression history of the calculator dialogs: a list of the same shape
// with the dialog's own text fields.
class CExprHistory : public CRecentList {
 public:
  CExprHistory(int capacity, const char* keyPrefix, int maximum);

  std::array<std::array<char, 400>, 6> texts{};
  std::array<char, 200> shortText{};
};

// Settings of an FFT view. The points mode is the transform, 1654 (FFT) or
// 1655 (Fourier); start-up and every new record take 1654.
inline constexpr std::int32_t kFftPointsModeDefault = 1654;
struct FFTParameters {
  explicit FFTParameters(std::int32_t value) : value(value) {}
  std::int32_t value;
  std::string lowerLimit;  // limits as typed ("FFT_Min", "FFT_Max"), empty until set
  std::string upperLimit;
  std::int32_t pointsMode = kFftPointsModeDefault;
  std::string numberOfPoints;      // "FFT_NPts"
  std::string autoScaleHarmonics;  // "AutoScale Harmonics"
  std::string baseLine;            // "FFT_Base_Line"
  std::string phaseLimit;          // "FFT_Phase_Limit"
  std::int32_t includeDcHarmonic = 0;
  std::int32_t plotNegativeFrequencies = 0;

  // Kind, texts and choices of another record.
  void CopyFrom(const FFTParameters& other) { *this = other; }
  // Limits emptied, "8192" points, "10" harmonics, "-240" base line and
  // phase limit, the fast transform, both flags 0; the kind stays.
  void Reset() {
    lowerLimit.clear();
    upperLimit.clear();
    numberOfPoints = "8192";
    autoScaleHarmonics = "10";
    baseLine = "-240";
    phaseLimit = "-240";
    pointsMode = kFftPointsModeDefault;
    includeDcHarmonic = 0;
    plotNegativeFrequencies = 0;
  }
  // Empty points and harmonics texts take their defaults (after reading).
  void FillMissing() {
    if (numberOfPoints.empty()) numberOfPoints = "8192";
    if (autoScaleHarmonics.empty()) autoScaleHarmonics = "10";
  }
};

// Default property record of a plot document: two texts, empty at start.
struct PlotPropertyDefaults {
  std::array<std::string, 2> texts;
};

// Text and colour style of drawn texts: line and fill colour, and size.
struct TextStyle {
  std::uint32_t lineColor = 0;
  std::uint32_t fillColor = 0;
  std::int32_t size = 0;
};
// Every colour "use the default" (no colour of its own), size 10.
void InitTextStyle(TextStyle* style);

// A performance-function record: fields zeroed, both indexes -1 (none).
struct PerformanceFunctionRecord {
  std::int32_t firstIndex = -1;
  std::int32_t secondIndex = -1;
};

// The colours of an LED part, one per state.
struct LEDColorTable {
  explicit LEDColorTable(int entryCount)
      : colors(static_cast<std::size_t>(entryCount > 0 ? entryCount : 0), 0u) {}
  std::vector<std::uint32_t> colors;
};

// The component editor's working state: its item list, no name, counters
// zero, a limit of 99 and a cleared text buffer of 1024 characters.
struct CompEditorState {
  CompEditorState() { items.Init(); }
  CNodeList items;  // the editor installs its free callback
  char* name = nullptr;
  std::int32_t count = 0;
  std::int32_t limit = 99;
  std::array<char, 1024> text{};
};

// The optimizer's state object: its texts empty, the given count stored.
struct OptimizerState {
  explicit OptimizerState(std::int32_t count) : count(count) {}
  std::int32_t count;
};

// The preferences' default plot record: fields zeroed, ten curve styles
// (a new curve or plot row takes entry index mod 10), the slope calculation
// and the number formats new rows start with.
struct PrefPlotDefaults {
  std::array<CurveStyle, 10> curves{};
  std::int32_t slopeCalculation = 0;
  PlotNumberFormats formats{};
};

// The preferences' default analysis record.
struct PrefAnalysisDefaults {
  PrefPlotDefaults plot;
  FFTParameters fft{5};
  std::array<std::int32_t, 2> settings{513, 513};
  std::uint32_t color = 0xffffff;
};

// The numeric-output choices new plot documents of one kind (2D,
// performance, FFT) start with: integers 0 or 1 unless noted. The
// preferences fill and edit them; the documents copy them when made.
enum NumericOutputFlag : int {
  kNumOutWrite,
  kNumOutMainHeader,
  kNumOutLimits,
  kNumOutBranchHeader,
  kNumOutModels,
  kNumOutZeroModels,
  kNumOutUndefinedModels,
  kNumOutOperating,
  kNumOutMeasurement,
  kNumOutNoise,
  kNumOutValues,
  kNumOutWaveformHeader,
  kNumOutHideNonSelected,
  kNumOutFlagCount
};
struct NumericOutputOptions {
  std::array<std::int32_t, kNumOutFlagCount> flags{};
  std::int32_t columnFormat = 0;  // 0, 1 "Vertical", 2 alternate, 3 pairs
  std::array<std::string, 2> range;
  std::int32_t allowDuplicateY = 0;
};
inline constexpr int kNumOut2D = 0, kNumOutPerformance = 1, kNumOutFft = 2;

// Settings of the SPICE export: two texts, empty at start.
struct SpiceExportSettings {
  std::array<std::string, 2> texts;
};

}  // namespace orvx
