// The rules of the performance plot's property pages, without windows: how
// the distortion page's radio buttons and check boxes make the two flag
// words of a row and the flag words show as buttons again, which of its
// buttons are enabled (and what an invalid choice moves to), the product
// frequencies it shows, keeping the curves of one plot on one X quantity,
// the harmonic number's limits, the changes that go to every row of a plot
// or of the sheet, and the row ids of added curves.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plots/performance/performance_rows.h"

namespace orvx {

// X quantity radios (F only in harmonic plots), X scale radios, peak/RMS.
inline constexpr int kDistXFrequency = 2351, kDistXVin = 2352, kDistXVout = 2353, kDistXPin = 2354,
                     kDistXPout = 2355;
inline constexpr int kDistPeakRadio = 2356, kDistRmsRadio = 2357;
inline constexpr int kDistXDb = 2383, kDistXDbm = 2384, kDistXAbsolute = 2385;
// Y scale radios and the voltage/power pair.
inline constexpr int kDistYPercent = 2386, kDistYDb = 2387, kDistYDbm = 2388, kDistYAbsolute = 2389;
inline constexpr int kDistVoltageRadio = 2380, kDistPowerRadio = 2381;
// Harmonic distortion Y radios (THD .. PHASE) and the harmonic number edit.
inline constexpr int kDistThdRadio = 2370, kDistHarmonicRadio = 2374, kDistPhaseRadio = 2376;
inline constexpr int kDistHarmonicEdit = 2378;
// Intermodulation Y radios and check boxes.
inline constexpr int kDistFirstHarmonic = 2311, kDistIm2Radio = 2312, kDistIm3Radio = 2313;
inline constexpr int kDistF2Label = 2314;
inline constexpr int kDistNormalised = 2321, kDistDivideF2 = 2323, kDistDivideOne = 2324;
inline constexpr int kDistPlusFL = 2326, kDistMinusFL = 2327;
// The named-quantity radios, the apply-to-all buttons, the value text.
inline constexpr int kDistValueName = 2390, kDistNamed = 2391;
inline constexpr int kDistApplyMeasure = 2400, kDistApplyNamed = 2401, kDistApplyScale = 2402,
                     kDistApplyXFlags = 2406;
inline constexpr int kDistShowValueText = 2365, kDistValueFont = 2366;
inline constexpr int kDistBufferButton = 2404, kDistBufferEdit = 2405;
// The intermodulation display switches.
inline constexpr int kDistShowIP2 = 2328, kDistShowIP3 = 2329, kDistShowP1dB = 2325;
// Messages of the intermodulation checks (they only inform).
inline constexpr int kMsgIm2WithoutProduct = 10504, kMsgIm3WithoutProduct = 10505, kMsgNoDivision = 10506;

// The scale, peak/RMS and voltage/power bits: what is not the quantity.
inline constexpr std::uint32_t kDistQuantityMask = 0x67E0;

// One entry of the table that binds a Y control to its bit.
struct DistortionYControl {
  int analysis;  // 3 harmonic, 4 intermodulation
  int control;
  std::uint32_t bit;
};
// The 21 entries: 14 of intermodulation plots, then 7 of harmonic ones.
const std::vector<DistortionYControl>& DistortionYControls();

// The checked buttons of the page, by control id.
using CheckedControls = std::set<int>;

// The page's radio groups; checking a radio takes the others of its group
// out of the checked buttons.
const std::vector<std::vector<int>>& DistortionRadioGroups();
void CheckDistortionRadio(CheckedControls& checked, int control);

// The X quantity bit of a radio (0 for other controls) and the radio of an
// X word.
std::uint32_t DistortionXQuantityOfRadio(int control);
int DistortionXRadio(std::uint32_t xFlags, bool harmonic);
// The buttons that show a row: X quantity and scale, peak/RMS, the Y
// quantity, scale and measure, the named-quantity radio.
CheckedControls DistortionControlsOf(int analysis, const PerformanceSelection& selection);
// The Y word the buttons make (scale, measure, peak/RMS and every checked
// table entry of the analysis).
std::uint32_t DistortionYFlagsOf(int analysis, const CheckedControls& checked);
// The X word the buttons make; none of the X quantities checked keeps the
// previous word.
std::uint32_t DistortionXFlagsOf(int analysis, const CheckedControls& checked, std::uint32_t previous);

// Which of the page's buttons are enabled, and the buttons checked after an
// invalid choice moved to absolute (moved tells it did). free: the row has
// no buffer name; flPresent: the run has a third frequency.
struct DistortionControlStates {
  std::map<int, bool> enabled;
  CheckedControls checked;
  bool moved = false;
  bool branchSelectorEnabled = false;
};
DistortionControlStates DistortionEnableRules(int analysis, CheckedControls checked, bool free,
                                              bool flPresent);

// The axis a change of a word switches (-1 unchanged, 0 logarithmic,
// 1 linear).
int XAxisLinearAfterChange(std::uint32_t before, std::uint32_t after);
int YAxisLinearAfterChange(std::uint32_t before, std::uint32_t after, bool harmonic);

// The texts beside the product choices of an intermodulation page: control
// and "%s%s=%s" of the product's name, the FL suffix and its frequency.
std::vector<std::pair<int, std::string>> ProductLabels(double f1, double f2, double fl, bool flPresent,
                                                       bool minusFL);

// A harmonic number read from its edit, at most the last point index (when
// there is one, lastIndex >= 0) and at least 1.
int ClampHarmonicNumber(double value, int lastIndex);

// The informing messages of an intermodulation row's Y word.
std::vector<int> IntermodCheckMessages(std::uint32_t yFlags);

// The curves of one plot share their X quantity: from the last row to the
// first, a row that shares its plot with a row of another X quantity moves
// to the plot of a row of its own quantity, else to the smallest free plot
// number (at most 19). True when a row moved.
bool SplitPlotsByXQuantity(std::vector<PerformanceRow>& rows);
// A curve may not go into a plot whose other curves have another X
// quantity (outside distortion runs).
bool PlotGroupChangeRefused(const std::vector<PerformanceRow>& rows, int selected, int plot);
// The FL bits, or the peak/RMS bits of both words, of the selected row go
// to every row of its plot; true when another row changed.
bool PropagateFLSign(std::vector<PerformanceRow>& rows, int selected);
bool PropagatePeakRms(std::vector<PerformanceRow>& rows, int selected);
// The automatic scaling of the curves of a plot: on for all only when on
// for every one of them (Y only when the plots share Y).
void ShareAutoScale(std::vector<PerformanceRow>& rows, int selected, bool shareY);

// The apply-to-all buttons; each returns the rows it changed.
std::vector<int> ApplyYScaleToAll(std::vector<PerformanceRow>& rows, std::uint32_t scale, bool harmonic);
std::vector<int> ApplyMeasureToAll(std::vector<PerformanceRow>& rows, std::uint32_t measure);
std::vector<int> ApplyNamedQuantityToAll(std::vector<PerformanceRow>& rows, int named);
std::vector<int> ApplyXFlagsToAll(std::vector<PerformanceRow>& rows, int selected);

// The smallest positive row id that no working and no saved row has.
int NewRowId(const std::vector<PerformanceRow>& working, const std::vector<PerformanceRow>& saved);

}  // namespace orvx
