/*
 * Formats live values for the schematic, maintains the info text that describes them, steps AC
 * frequencies and temperatures, and switches the mode on and off. A value passes from
 * ConvertDynamicValue to FormatDynamicPair under a pair of quantity codes that FixQuantityPair
 * keeps consistent. The info text is built as a string first and then placed in the circuit's one
 * flagged grid text. DynamicModeController drives the user interface through a host, and its calls
 * depend on the mode being set before circuits are recomputed or views refreshed.
 */
#include "plots/plot2d/dynamic_display.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/demo/demo_state.h"
#include "core/numbers/engineering_numbers.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/documents.h"
#include "plots/curves/branch_titles.h"

namespace orvx {
namespace {

// Both range tests rely on the codes of a group being consecutive, with the group's none code
// last.
bool IsFirstCode(int code) { return code >= kQuantityMag && code <= kQuantityFirstNone; }
bool IsSecondCode(int code) { return code >= kQuantityDegrees && code <= kQuantitySecondNone; }

std::string Trimmed(std::string text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  const std::size_t end = text.find_last_not_of(' ');
  return text.substr(begin, end - begin + 1);
}

// A digit count of zero or less means 4 digits.
std::string Number(double value, int digits) {
  return Trimmed(FormatNumber(value, digits > 0 ? digits : 4, 'N', kNumTrim));
}

// A page a live item may lie on: it exists, is shown and is a schematic page.
bool PageShown(const CCirThread& circuit, int section, int page) {
  if (section < 0 || section >= circuit.sectionCount) return false;
  const CircuitPage* p = circuit.GetPage(section, page);
  return p && p->Enable && !IsTextPageType(p->Type);
}

}  // namespace

// The none codes give an empty name, which DynamicFormatDescription uses to leave out that half
// and its comma.
const char* DynamicQuantityName(int code) {
  switch (code) {
    case kQuantityMag: return "Mag";
    case kQuantityDB: return "dB";
    case kQuantityReal: return "Real";
    case kQuantityDegrees: return "Degrees";
    case kQuantityRadians: return "Radians";
    case kQuantityImag: return "Imag";
    default: return "";
  }
}

// Outside AC only the real part counts and the codes are ignored. In AC a none code leaves its
// half of the pair as it was, so the caller must initialise the pair.
void ConvertDynamicValue(int mode, int firstCode, int secondCode, double re, double im, DynamicValuePair* pair) {
  if (mode != kDynamicAC) {
    *pair = {re, 0};
    return;
  }
  const double magnitude = im == 0 ? std::fabs(re) : std::hypot(re, im);
  switch (firstCode) {
    case kQuantityMag: pair->first = magnitude; break;
    case kQuantityDB:
      // The lower limit of 1e-50 corresponds to -1000 dB, the same value an exact zero gets, so
      // tiny magnitudes never fall below zero's reading. A magnitude of 10 gives 20 dB.
      pair->first = magnitude == 0 ? -1000.0 : 20.0 * std::log10(std::max(magnitude, 1e-50));
      break;
    case kQuantityReal: pair->first = re; break;
    default: break;
  }
  switch (secondCode) {
    // Zero is given the angle 0 explicitly, because atan2 returns 180 degrees for a real part of
    // negative zero.
    case kQuantityDegrees: pair->second = re == 0 && im == 0 ? 0.0 : std::atan2(im, re) * kDegreesPerRadian; break;
    case kQuantityRadians: pair->second = std::atan2(im, re); break;
    case kQuantityImag: pair->second = im; break;
    default: break;
  }
}

std::string FormatDynamicPair(int mode, int firstCode, int secondCode, const DynamicValuePair& pair, int digits) {
  if (mode != kDynamicAC) return Number(pair.first, digits);
  // The comma appears only between two shown halves, so a single quantity stands alone.
  const bool first = firstCode != kQuantityFirstNone, second = secondCode != kQuantitySecondNone;
  std::string text;
  if (first) text = Number(pair.first, digits);
  if (first && second) text += ",";
  if (second) text += Number(pair.second, digits);
  return text;
}

std::string FormatDynamicValue(int mode, int firstCode, int secondCode, double re, double im, int digits) {
  DynamicValuePair pair;
  ConvertDynamicValue(mode, firstCode, secondCode, re, im, &pair);
  return FormatDynamicPair(mode, firstCode, secondCode, pair, digits);
}

std::string DynamicFormatDescription(int firstCode, int secondCode) {
  const std::string first = DynamicQuantityName(firstCode), second = DynamicQuantityName(secondCode);
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + ", " + second;
}

// Invalid codes are replaced first so that the pairing rules see known ones. The first code then
// wins: magnitude and dB go with an angle, real with the imaginary part. dB with Imag becomes dB
// with Degrees, Real with Radians becomes Real with Imag. A second code of none is kept unless the
// first is none too.
void FixQuantityPair(int* first, int* second) {
  if (!IsFirstCode(*first)) *first = kQuantityMag;
  if (!IsSecondCode(*second)) *second = kQuantityDegrees;
  if ((*first == kQuantityMag || *first == kQuantityDB) && *second == kQuantityImag) *second = kQuantityDegrees;
  if (*first == kQuantityReal && (*second == kQuantityDegrees || *second == kQuantityRadians))
    *second = kQuantityImag;
  if (*first == kQuantityFirstNone && *second == kQuantitySecondNone) *second = kQuantityDegrees;
}

// Mirrors the pairing rules of FixQuantityPair for the second group; the array is indexed by code
// minus kQuantityMag. The other entries keep their defaults.
QuantityButtonStates EnableQuantityButtons(int first) {
  QuantityButtonStates states;
  const bool real = first == kQuantityReal, none = first == kQuantityFirstNone;
  states.enabled[kQuantityDegrees - kQuantityMag] = !real;
  states.enabled[kQuantityRadians - kQuantityMag] = !real;
  states.enabled[kQuantityImag - kQuantityMag] = real || none;
  states.enabled[kQuantitySecondNone - kQuantityMag] = !none;
  return states;
}

const char* DynamicAnalysisName(int mode) {
  return mode == kDynamicAC ? "Dynamic AC" : mode == kDynamicDC ? "Dynamic DC" : "";
}

std::uint8_t DynamicInfoFlag(int mode) {
  return mode == kDynamicAC ? kDynamicInfoFlagAC : mode == kDynamicDC ? kDynamicInfoFlagDC : 0;
}

std::string BuildDynamicInfoText(const DynamicInfoFacts& facts) {
  // The empty result matters to PlaceDynamicInfoText, which leaves an existing text alone when
  // given one.
  if (facts.mode != kDynamicAC && facts.mode != kDynamicDC) return {};
  const bool ac = facts.mode == kDynamicAC;
  char line[160];
  std::string text = facts.analysisName.empty() ? DynamicAnalysisName(facts.mode) : facts.analysisName;
  text += "\r\n";
  if (ac) {
    std::snprintf(line, sizeof line, "%s=%g\r\n", facts.frequencyLabel.c_str(), facts.frequency);
    text += line;
  }
  std::snprintf(line, sizeof line, "%s=%g\r\n", facts.temperatureLabel.c_str(), facts.temperature);
  text += line;
  if (!facts.branchTitle.empty()) text += facts.branchTitle + "\r\n";
  if (!facts.shown.empty()) {
    text += ac ? "Displaying AC " : "Displaying DC ";
    for (std::size_t i = 0; i < facts.shown.size(); ++i) {
      if (i) text += ", ";
      // Each name is cut to 100 characters, and the finished text is limited again below.
      text += facts.shown[i].substr(0, 100);
    }
    text += "\r\n";
  }
  if (ac) text += "Format: " + DynamicFormatDescription(facts.firstCode, facts.secondCode);
  if (text.size() > kDynamicInfoTextMax) text.resize(kDynamicInfoTextMax);
  return text;
}

bool IsDynamicInfoText(int mode, const GridTextItem& text) {
  if (!(text.flags & (kDynamicInfoFlagAC | kDynamicInfoFlagDC)) || !text.block.text) return false;
  // The line break is part of the comparison, so a first line that merely begins with the mode's
  // name does not match.
  const std::string head = std::string(mode == kDynamicDC ? "Dynamic DC" : "Dynamic AC") + "\r\n";
  return std::strncmp(text.block.text, head.c_str(), head.size()) == 0;
}

void DynamicInfoTextPosition(const std::int32_t remembered[2], int textHeight, std::int32_t* x, std::int32_t* y) {
  // Only the pair (-1, -1) means no position; a single -1 is a usable coordinate. Without one, a
  // text 12 high is put at (16, 44).
  if (remembered && !(remembered[0] == -1 && remembered[1] == -1)) {
    *x = remembered[0];
    *y = remembered[1];
    return;
  }
  *x = 16;
  *y = textHeight + 32;
}

bool IsLiveValueItem(const CCirThread& circuit, const DrawingItem& item) {
  if (item.style.flags & kStyleExcluded) return false;
  // The page is checked only for items of macro instance 1 in a circuit that has sections; others
  // count as live unless their style excludes them.
  if (item.place.macroInstance != 1 || circuit.sectionCount <= 0) return true;
  return PageShown(circuit, item.place.section, item.place.page);
}

bool IsLiveValueItemOnPage(const CCirThread& circuit, const GridTextItem& text, int section) {
  if (text.style.flags & kStyleExcluded) return false;
  // Section -1 accepts a text in any section.
  if (section != -1 && text.place.section != section) return false;
  if (text.place.macroInstance != 1 || circuit.sectionCount <= 0) return true;
  return PageShown(circuit, text.place.section, text.place.page);
}

// The first match in list order is used, and flagged texts that are excluded or on a page not
// shown are passed over.
GridTextItem* FindDynamicInfoText(CCirThread& circuit) {
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (!(text->flags & (kDynamicInfoFlagAC | kDynamicInfoFlagDC))) continue;
    if (IsLiveValueItemOnPage(circuit, *text, -1)) return text;
  }
  return nullptr;
}

std::string DynamicCaseTitle(CG2DDoc& plot, CThread* context) {
  BranchTitleState state;
  FillTitleStateFromRun(plot, state, context);
  std::string title = OutputBranchTitle(plot, state, context, 0, TitleExpansion{}).value_or(std::string());
  // The branch titles leave stepped values to the run's own case line.
  if (plot.stepping) {
    const std::string steps = SteppingCaseTitle(*plot.stepping);
    // The blank is added only between two non-empty parts.
    if (!steps.empty()) title += (title.empty() ? "" : " ") + steps;
  }
  return title;
}

GridTextItem* PlaceDynamicInfoText(CCirThread& circuit, int mode, const std::string& text, bool remove,
                                   const std::int32_t remembered[2],
                                   const std::function<int(const GridTextItem&)>& measureHeight) {
  GridTextItem* found = FindDynamicInfoText(circuit);
  // Removal is decided before the text is looked at, so it works with an empty text as well.
  if (remove) {
    if (found) circuit.DeleteGridText(found);
    return nullptr;
  }
  if (text.empty()) return found;
  if (found) {
    // Both strings are released before the new text replaces them, so no rich version of the old
    // wording remains. The item keeps its position.
    str_free(&found->block.text);
    str_free(&found->block.richText);
    found->block.text = str_dup(text.c_str());
    // Both mode flags are cleared first, so a text reused after a switch from AC to DC carries
    // just the new one.
    found->flags = static_cast<std::uint8_t>((found->flags & ~(kDynamicInfoFlagAC | kDynamicInfoFlagDC)) |
                                             DynamicInfoFlag(mode));
    return found;
  }
  GridTextItem* made = circuit.NewGridTextOnPage();
  if (!made) return nullptr;
  made->block.text = str_dup(text.c_str());
  made->flags = static_cast<std::uint8_t>(made->flags | DynamicInfoFlag(mode));
  // Measured after text and flags are set, because the callback reads the item and the default
  // position depends on the height. Without a callback the height is 0.
  const int height = measureHeight ? measureHeight(*made) : 0;
  DynamicInfoTextPosition(remembered, height, &made->x, &made->y);
  return made;
}

// ---- stepping

bool DynamicACStepper::StartOrNext(const std::string& frequencyText, const std::string& temperatureText,
                                   const ListParser& parse, std::string* error) {
  if (!Stepping()) {
    // Both lists are parsed into locals, so a bad text returns false with the stepper unchanged.
    // The texts are read only when starting; during stepping they are ignored.
    std::vector<double> frequencies, temperatures;
    std::string why;
    if (!parse(frequencyText, &frequencies, &why) || frequencies.empty()) {
      if (error) *error = why.empty() ? "No frequency in \"" + frequencyText + "\"" : why;
      return false;
    }
    if (!parse(temperatureText, &temperatures, &why) || temperatures.empty()) {
      if (error) *error = why.empty() ? "No temperature in \"" + temperatureText + "\"" : why;
      return false;
    }
    keptFrequency_ = frequencyText;
    keptTemperature_ = temperatureText;
    frequencies_ = std::move(frequencies);
    temperatures_ = std::move(temperatures);
    frequencyIndex_ = temperatureIndex_ = 0;
    return true;
  }
  // Frequency runs fastest. With 2 frequencies and 3 temperatures the index pairs go (0,0), (1,0),
  // (0,1) up to (1,2), then back to (0,0).
  if (++frequencyIndex_ >= frequencies_.size()) {
    frequencyIndex_ = 0;
    if (++temperatureIndex_ >= temperatures_.size()) temperatureIndex_ = 0;
  }
  return true;
}

// The exact reverse of a forward step: from the first pair it goes to the last frequency of the
// last temperature. Testing for zero before decrementing keeps the indexes inside the lists.
void DynamicACStepper::Previous() {
  if (!Stepping()) return;
  if (frequencyIndex_ == 0) {
    frequencyIndex_ = frequencies_.size() - 1;
    temperatureIndex_ = temperatureIndex_ == 0 ? temperatures_.size() - 1 : temperatureIndex_ - 1;
  } else {
    --frequencyIndex_;
  }
}

// The kept texts are not cleared, only the lists and the position.
void DynamicACStepper::Stop() {
  frequencies_.clear();
  temperatures_.clear();
  frequencyIndex_ = temperatureIndex_ = 0;
}

double DynamicACStepper::Frequency() const { return Stepping() ? frequencies_[frequencyIndex_] : 0; }
double DynamicACStepper::Temperature() const {
  return temperatures_.empty() ? 0 : temperatures_[temperatureIndex_];
}

std::string DynamicACStepper::FrequencyText() const {
  char text[40];
  // %g keeps six significant digits and switches to an exponent for large values, so 1000000 reads
  // 1e+06.
  std::snprintf(text, sizeof text, "%g", Frequency());
  return text;
}

std::string DynamicACStepper::TemperatureText() const {
  char text[40];
  std::snprintf(text, sizeof text, "%g", Temperature());
  return text;
}

// ---- the mode

int DynamicModeController::ModeOfCommand(int command) {
  return command == kCmdDynamicAC ? kDynamicAC : command == kCmdDynamicDC ? kDynamicDC : kNoDynamicMode;
}

// The three copies of the mode must agree, so the controller changes them only here.
void DynamicModeController::SetMode(int mode) {
  mode_ = mode;
  // The plot documents and the run start read the mode each their way.
  SetCurrentDynamicMode(mode);
  CurrentAnalysis().dynamicMode = mode;
}

void DynamicModeController::Start(int command, bool suppressDialog) {
  // A default host stands in when none is attached, so the calls below need no null checks.
  DynamicModeHost fallback;
  DynamicModeHost& host = host_ ? *host_ : fallback;
  const int mode = ModeOfCommand(command);
  if (mode == kNoDynamicMode || host.RunInProgress()) return;
  // The command of the running mode switches it off. This return and the one above come before
  // EnterDemoBusy, which keeps the busy calls paired.
  if (mode == mode_) {
    Stop(true);
    return;
  }
  // A demonstration waits while the mode switches and its first recompute runs.
  EnterDemoBusy();
  if (On()) Stop(true);
  // Must precede EditAllCircuits, so that the recompute runs under the new mode.
  SetMode(mode);
  host.InsertDynamicMenu(mode);
  host.SetDynamicTimer(true);
  host.PrepareDisplayOptions(mode);
  host.ShowSliders(mode, true);
  host.EditAllCircuits();
  host.EnableModelLibraryWindows(false);
  LeaveDemoBusy();
  // The mode is compared again because the host calls above may have ended or changed it. The busy
  // state is already left when the dialog opens.
  if (!suppressDialog && mode_ == mode) host.OpenLimitsDialog(mode);
}

void DynamicModeController::Stop(bool finalUpdate) {
  DynamicModeHost fallback;
  DynamicModeHost& host = host_ ? *host_ : fallback;
  // An optimizer run blocks the stop, leaving mode, menu and timer as they are.
  if (host.OptimizerRun() || !On()) return;
  // Remembered because mode_ changes twice below, while the sliders to hide belong to the mode
  // that ended.
  const int ended = mode_;
  if (ended == kDynamicAC && finalUpdate) {
    // The schematic ends with DC values.
    SetMode(kDynamicDC);
    // Set only around this recompute, so code called from it can tell the closing pass from normal
    // DC operation.
    finalUpdate_ = true;
    host.EditAllCircuits();
    host.EnableModelLibraryWindows(false);
    finalUpdate_ = false;
  }
  // Cleared before the views refresh, so that they redraw with no mode active.
  SetMode(kNoDynamicMode);
  host.RemoveDynamicMenu();
  host.SetDynamicTimer(false);
  host.RefreshAllCircuitViews();
  host.EnableModelLibraryWindows(true);
  host.ClearDynamicValues();
  host.ShowSliders(ended, false);
  host.UpdateModePane();
}

DynamicModeController& DynamicModes() {
  // Built on the first call and shared by all callers afterwards.
  static DynamicModeController controller;
  return controller;
}

}  // namespace orvx
