// Dynamic AC and DC display: while a dynamic mode is on, every edit of a
// circuit recomputes its operating point (dynamic DC) or its small-signal
// solution at one frequency and temperature (dynamic AC) and the schematic
// shows the results with an information text on the page. Headless: the
// mode's switching rules run over a host the main frame supplies; the value
// formats, the information text, the quantity choices and the stepping
// through frequency and temperature lists are plain functions and records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "plots/plot2d/dynamic_mode.h"

namespace orvx {

class CCirThread;
class CG2DDoc;
class CThread;
struct DrawingItem;
struct GridTextItem;

// Main-frame commands and the timer of the dynamic modes.
inline constexpr int kDynamicTimerId = 6753;
inline constexpr int kDynamicTimerPeriodMs = 10;
// The popup the main menu gets while a mode is on, and its two titles.
inline constexpr int kDynamicMenu = 911;
inline constexpr int kDynamicMenuTitleAC = 914;
inline constexpr int kDynamicMenuTitleDC = 915;
// The schematic view's repaint hint after new values.
inline constexpr int kDynamicRefreshHint = 56;
// The component type whose live drawing the timer keeps moving.
inline constexpr int kTimerComponentType = 145;

// Display quantities of dynamic AC: the first value (1447-1450) and the
// second (1451-1454); 1450 and 1454 show nothing.
inline constexpr int kQuantityMag = 1447, kQuantityDB = 1448, kQuantityReal = 1449, kQuantityFirstNone = 1450;
inline constexpr int kQuantityDegrees = 1451, kQuantityRadians = 1452, kQuantityImag = 1453,
                     kQuantitySecondNone = 1454;
inline constexpr double kDegreesPerRadian = 57.29577951308232;
// The name of a quantity code ("Mag", "dB", "Real", "Degrees", "Radians",
// "Imag"); "" for the two "none" codes and other numbers.
const char* DynamicQuantityName(int code);

// The information text's flags in a grid text's flag byte.
inline constexpr std::uint8_t kDynamicInfoFlagAC = 0x10;
inline constexpr std::uint8_t kDynamicInfoFlagDC = 0x20;
inline constexpr std::size_t kDynamicInfoTextMax = 300;

// ---- values

struct DynamicValuePair {
  double first = 0, second = 0;
};
// The pair shown for a value (re, im): outside dynamic AC (re, 0); in
// dynamic AC the first and second quantity of the codes. A quantity
// "none" leaves that half of *pair as it was.
void ConvertDynamicValue(int mode, int firstCode, int secondCode, double re, double im, DynamicValuePair* pair);
// The text of a pair: in dynamic AC the first value (unless 1450), a comma
// when both are shown, the second (unless 1454); else the first value.
// digits: the circuit's digit count for displayed values.
std::string FormatDynamicPair(int mode, int firstCode, int secondCode, const DynamicValuePair& pair, int digits);
// ConvertDynamicValue then FormatDynamicPair.
std::string FormatDynamicValue(int mode, int firstCode, int secondCode, double re, double im, int digits);
// The shown quantities' names, "Mag, Degrees"; one name when the other is
// "none".
std::string DynamicFormatDescription(int firstCode, int secondCode);

// ---- the quantity choice of the dynamic AC dialog

// Mag or dB with Imag gives Degrees; Real with Degrees or Radians gives
// Imag; none with none gives Degrees.
void FixQuantityPair(int* first, int* second);
// Which of the eight radio buttons 1447..1454 can be chosen with this first
// quantity (index code - 1447).
struct QuantityButtonStates {
  bool enabled[8] = {true, true, true, true, true, true, true, true};
};
QuantityButtonStates EnableQuantityButtons(int first);

// ---- the information text

struct DynamicInfoFacts {
  int mode = kNoDynamicMode;
  std::string analysisName;      // "Dynamic AC" / "Dynamic DC"
  std::string frequencyLabel;    // dynamic AC
  double frequency = 0;
  std::string temperatureLabel;  // "Temperature"
  double temperature = 27;
  std::string branchTitle;       // the plot's branch title, may be empty
  std::vector<std::string> shown;  // the shown quantities' names
  int firstCode = kQuantityMag, secondCode = kQuantityDegrees;
};
// The text, lines ended by "\r\n", at most 300 characters.
std::string BuildDynamicInfoText(const DynamicInfoFacts& facts);
// The analysis names of the two modes.
const char* DynamicAnalysisName(int mode);
// The flag of a mode's information text (0 for no mode).
std::uint8_t DynamicInfoFlag(int mode);
// A grid text that is a mode's information text: it carries 0x10 or 0x20
// and begins with the mode's analysis name and "\r\n".
bool IsDynamicInfoText(int mode, const GridTextItem& text);
// Where a new information text goes: the remembered position, else x 16
// and y = the text's height + 32 drawing units.
void DynamicInfoTextPosition(const std::int32_t remembered[2], int textHeight, std::int32_t* x, std::int32_t* y);

// The first visible information text of the circuit (not hidden, not
// deleted, its page shown and a schematic page); null when none.
GridTextItem* FindDynamicInfoText(CCirThread& circuit);
// The title of the case a mode's run has just solved: the plot's branch
// title (its temperature, Monte Carlo case) and, while the stepping
// dialog's rows step it, the case's stepped values ("R1=3000"). Empty for
// a run of no varied quantity.
std::string DynamicCaseTitle(CG2DDoc& plot, CThread* context);
// Writes, makes or (remove) deletes the circuit's information text of the
// mode. A new text goes onto the current page at the remembered position.
// measureHeight gives the text's height in drawing units (0 when unset).
// The text item, null after a removal or when none is made.
GridTextItem* PlaceDynamicInfoText(CCirThread& circuit, int mode, const std::string& text, bool remove,
                                   const std::int32_t remembered[2],
                                   const std::function<int(const GridTextItem&)>& measureHeight);

// A drawing item whose values are live: not deleted or hidden, and when it
// lies on a section page, that page exists, is shown and is not a text page.
bool IsLiveValueItem(const CCirThread& circuit, const DrawingItem& item);
// The same for a grid text; with a section other than -1 also false for a
// text of another section.
bool IsLiveValueItemOnPage(const CCirThread& circuit, const GridTextItem& text, int section);

// ---- stepping through frequency and temperature lists (dynamic AC)

// The lists the dialog's Start takes from the frequency and temperature
// texts; frequencies step fastest. Not stepping while the lists are empty.
class DynamicACStepper {
 public:
  // Parses a comma list into values; false with an error text when the text
  // gives no value (an empty list is an error too).
  using ListParser = std::function<bool(const std::string& text, std::vector<double>* values, std::string* error)>;

  bool Stepping() const { return !frequencies_.empty(); }
  // Start (when not stepping) or the next step. Returns false, with the
  // parse error, when a list gave no value: nothing changes then.
  bool StartOrNext(const std::string& frequencyText, const std::string& temperatureText, const ListParser& parse,
                   std::string* error);
  void Previous();
  void Stop();
  // More than one step: the start button reads "Next", Previous can act.
  bool ManySteps() const { return frequencies_.size() > 1 || temperatures_.size() > 1; }
  double Frequency() const;
  double Temperature() const;
  // The texts the step writes into the settings ("%g").
  std::string FrequencyText() const;
  std::string TemperatureText() const;
  // The settings' texts as they were at Start (put back by Stop).
  const std::string& KeptFrequencyText() const { return keptFrequency_; }
  const std::string& KeptTemperatureText() const { return keptTemperature_; }

 private:
  std::vector<double> frequencies_, temperatures_;
  std::size_t frequencyIndex_ = 0, temperatureIndex_ = 0;
  std::string keptFrequency_, keptTemperature_;
};

// ---- the program-wide mode

// What the mode controller asks of the main frame and its windows.
class DynamicModeHost {
 public:
  virtual ~DynamicModeHost() = default;
  virtual bool RunInProgress() { return false; }
  virtual bool OptimizerRun() { return false; }
  // Every circuit window: the edit handling (a recompute in dynamic mode).
  virtual void EditAllCircuits() {}
  // Every circuit window: display option switches at the start of a mode
  // (dynamic AC: device conditions off; node voltages on when nothing else).
  virtual void PrepareDisplayOptions(int /*mode*/) {}
  virtual void RefreshAllCircuitViews() {}
  virtual void EnableModelLibraryWindows(bool /*on*/) {}
  virtual void InsertDynamicMenu(int /*mode*/) {}
  virtual void RemoveDynamicMenu() {}
  virtual void SetDynamicTimer(bool /*on*/) {}
  // Every circuit: the information text removed, the dynamic values and the
  // stepped frequency forgotten.
  virtual void ClearDynamicValues() {}
  virtual void ShowSliders(int /*mode*/, bool /*show*/) {}
  virtual void UpdateModePane() {}
  // The limits dialog of the mode over the top circuit (when it is active).
  virtual void OpenLimitsDialog(int /*mode*/) {}
};

class DynamicModeController {
 public:
  // The mode of a command (17628 → 6, 17629 → 7, else -1).
  static int ModeOfCommand(int command);

  void SetHost(DynamicModeHost* host) { host_ = host; }
  int Mode() const { return mode_; }
  bool On() const { return mode_ != kNoDynamicMode; }
  // Set only during the last update when dynamic AC ends.
  bool FinalUpdate() const { return finalUpdate_; }
  // The same command again switches its mode off; the other mode is
  // stopped first. Nothing while a run is in progress.
  void Start(int command, bool suppressDialog);
  void Stop(bool finalUpdate);

 private:
  void SetMode(int mode);
  DynamicModeHost* host_ = nullptr;
  int mode_ = kNoDynamicMode;
  bool finalUpdate_ = false;
};

// The program's one controller.
DynamicModeController& DynamicModes();

}  // namespace orvx
