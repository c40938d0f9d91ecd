/*
 * Converts a distortion row's X and Y flag words into the set of checked control ids and back, and
 * works out which controls are enabled for that set. DistortionControlsOf reads the words,
 * DistortionEnableRules may move a choice the rules exclude, and DistortionXFlagsOf and
 * DistortionYFlagsOf turn the resulting set into words again. The functions taking a vector of
 * rows carry one row's choice to others, or split mixed plots, editing the rows in place and
 * mostly reporting what changed. The constant tables are the only state kept between calls.
 */
#include "plots/performance/distortion_page_rules.h"

#include <algorithm>
#include <cmath>

#include "catalog/analysis_kinds.h"
#include "core/numbers/engineering_numbers.h"

namespace orvx {

namespace {

constexpr std::uint32_t kFirstHarmonicBit = 0x10000, kIm2Bit = 0x20000, kIm3Bit = 0x40000;
// Masks over the intermodulation bits of DistortionYControls: 0x180000 covers controls 2315 and
// 2316, 0x1E00000 covers 2317 to 2320, and 0x30000000 covers 2323 and 2324.
constexpr std::uint32_t kIm2Products = 0x180000, kIm3Products = 0x1E00000, kDivisions = 0x30000000;
// The same bit is control 2317 in an intermodulation word, so test the analysis before testing
// this one.
constexpr std::uint32_t kPhaseBit = 0x200000;  // harmonic distortion
constexpr std::uint32_t kFLBits = 0x6000000, kPeakRmsBits = 0x600;
constexpr std::uint32_t kScaleBits = 0x1E0, kMeasureBits = 0x6000;
constexpr std::uint32_t kDbBits = 0x40 | 0x80;

bool Harmonic(int analysis) { return analysis == kAnalysisHmDistortion; }

std::uint32_t Word(std::int32_t flags) { return static_cast<std::uint32_t>(flags); }
std::int32_t Flags(std::uint32_t word) { return static_cast<std::int32_t>(word); }

// The intermodulation radio groups: one button of each is checked.
const std::vector<std::vector<int>>& IntermodGroups() {
  static const std::vector<std::vector<int>> groups = {
      {2311, 2312, 2313}, {2326, 2327}, {2315, 2316}, {2317, 2318, 2319, 2320}};
  return groups;
}

// Clears the whole group before inserting, so when stored flags name two buttons of one group the
// later call wins: 0x10000 and then 0x20000 leave only 2312 checked.
void CheckIn(CheckedControls& checked, const std::vector<int>& group, int control) {
  for (int id : group) checked.erase(id);
  checked.insert(control);
}

bool Has(const CheckedControls& checked, int id) { return checked.count(id) != 0; }

std::uint32_t XQuantity(const PerformanceRow& row) {
  return Word(row.selection.distortionXFlags) & ~kDistQuantityMask;
}

}  // namespace

// The two analyses reuse bits: 0x10000 is control 2311 in one and 2371 in the other. A lookup must
// therefore match the analysis as well as the bit. Entry order also matters, because
// DistortionControlsOf resolves conflicting bits by it.
const std::vector<DistortionYControl>& DistortionYControls() {
  static const std::vector<DistortionYControl> table = {
      {kAnalysisImDistortion, 2311, 0x10000},    {kAnalysisImDistortion, 2312, 0x20000},
      {kAnalysisImDistortion, 2313, 0x40000},    {kAnalysisImDistortion, 2315, 0x80000},
      {kAnalysisImDistortion, 2316, 0x100000},   {kAnalysisImDistortion, 2317, 0x200000},
      {kAnalysisImDistortion, 2318, 0x400000},   {kAnalysisImDistortion, 2319, 0x800000},
      {kAnalysisImDistortion, 2320, 0x1000000},  {kAnalysisImDistortion, 2326, 0x2000000},
      {kAnalysisImDistortion, 2327, 0x4000000},  {kAnalysisImDistortion, 2321, 0x8000000},
      {kAnalysisImDistortion, 2323, 0x10000000}, {kAnalysisImDistortion, 2324, 0x20000000},
      {kAnalysisHmDistortion, 2370, 0x8000},     {kAnalysisHmDistortion, 2371, 0x10000},
      {kAnalysisHmDistortion, 2372, 0x20000},    {kAnalysisHmDistortion, 2373, 0x40000},
      {kAnalysisHmDistortion, 2374, 0x80000},    {kAnalysisHmDistortion, 2375, 0x100000},
      {kAnalysisHmDistortion, 2376, 0x200000},
  };
  return table;
}

std::uint32_t DistortionXQuantityOfRadio(int control) {
  switch (control) {
    case kDistXFrequency:
      return 0x1;
    case kDistXVin:
      return 0x2;
    case kDistXVout:
      return 0x4;
    case kDistXPout:
      return 0x8;
    case kDistXPin:
      return 0x10;
    default:
      return 0;
  }
}

// Anything but exactly one known quantity bit takes the default, so an empty or mixed word still
// gives a radio to check.
int DistortionXRadio(std::uint32_t xFlags, bool harmonic) {
  switch (xFlags & ~kDistQuantityMask) {
    case 0x1:
      return kDistXFrequency;
    case 0x2:
      return kDistXVin;
    case 0x4:
      return kDistXVout;
    case 0x8:
      return kDistXPout;
    case 0x10:
      return kDistXPin;
    default:
      return harmonic ? kDistXFrequency : kDistXPout;
  }
}

// Fills in a choice wherever the words hold none, so the result has one X quantity, one scale per
// axis, one measure and one of peak or RMS, even for words that are all zero.
CheckedControls DistortionControlsOf(int analysis, const PerformanceSelection& s) {
  CheckedControls checked;
  const bool harmonic = Harmonic(analysis);
  const std::uint32_t x = Word(s.distortionXFlags), y = Word(s.distortionYFlags);
  checked.insert(DistortionXRadio(x, harmonic));
  checked.insert(s.namedQuantity ? kDistNamed : kDistValueName);
  // Tested in the order dB, dBm, absolute; a word with none of these bits shows dB.
  checked.insert((x & 0x40) ? kDistXDb : (x & 0x80) ? kDistXDbm : (x & 0x100) ? kDistXAbsolute : kDistXDb);
  bool harmonicRadio = false;
  for (const DistortionYControl& e : DistortionYControls()) {
    if (e.analysis != analysis || !(y & e.bit)) continue;
    if (harmonic) {
      // The first match in table order wins here, unlike the intermodulation groups below: bits
      // 0x10000 and 0x40000 together check only 2371.
      if (harmonicRadio) continue;  // one of the radios
      harmonicRadio = true;
      checked.insert(e.control);
      continue;
    }
    bool grouped = false;
    for (const std::vector<int>& group : IntermodGroups())
      if (std::find(group.begin(), group.end(), e.control) != group.end()) {
        CheckIn(checked, group, e.control);
        grouped = true;
      }
    if (!grouped) checked.insert(e.control);
  }
  // Runs after the table loop so that it overrides a division checked from the stored bits.
  // DistortionEnableRules disables both of these division controls in the same case.
  if (!harmonic && (y & kFirstHarmonicBit)) {
    checked.insert(kDistDivideOne);
    checked.erase(kDistDivideF2);
  }
  // Power, RMS and percent are what remains when the deciding bits are clear. The 0x4000 and 0x400
  // bits are not consulted, although DistortionYFlagsOf writes them.
  checked.insert((y & 0x2000) ? kDistVoltageRadio : kDistPowerRadio);
  checked.insert((y & 0x200) ? kDistPeakRadio : kDistRmsRadio);
  checked.insert((y & 0x20)    ? kDistYPercent
                 : (y & 0x40)  ? kDistYDb
                 : (y & 0x80)  ? kDistYDbm
                 : (y & 0x100) ? kDistYAbsolute
                               : kDistYPercent);
  return checked;
}

// Builds the word from zero, so a stored bit that no checked control stands for is lost. Harmonic
// with dB, power, RMS and control 2372 gives 0x40 + 0x4000 + 0x400 + 0x20000 = 0x24440.
std::uint32_t DistortionYFlagsOf(int analysis, const CheckedControls& checked) {
  std::uint32_t y = 0;
  if (Has(checked, kDistYPercent))
    y = 0x20;
  else if (Has(checked, kDistYDb))
    y = 0x40;
  else if (Has(checked, kDistYDbm))
    y = 0x80;
  else if (Has(checked, kDistYAbsolute))
    y = 0x100;
  // With neither measure radio checked the word says power, whereas a missing scale or peak/RMS
  // choice leaves those bits clear.
  y |= Has(checked, kDistVoltageRadio) ? 0x2000 : 0x4000;
  if (Has(checked, kDistPeakRadio))
    y |= 0x200;
  else if (Has(checked, kDistRmsRadio))
    y |= 0x400;
  for (const DistortionYControl& e : DistortionYControls())
    if (e.analysis == analysis && Has(checked, e.control)) y |= e.bit;
  return y;
}

// Pout with dB and RMS gives 0x8 + 0x40 + 0x400 = 0x448. Without a usable quantity the previous
// word comes back whole, including its old scale and peak/RMS bits.
std::uint32_t DistortionXFlagsOf(int analysis, const CheckedControls& checked, std::uint32_t previous) {
  std::uint32_t quantity = 0;
  for (int id : {kDistXFrequency, kDistXVin, kDistXVout, kDistXPout, kDistXPin}) {
    // Frequency counts as an X quantity only for harmonic distortion; an intermodulation set with
    // just that radio keeps the previous word.
    if (id == kDistXFrequency && !Harmonic(analysis)) continue;
    if (Has(checked, id)) quantity = DistortionXQuantityOfRadio(id);
  }
  if (!quantity) return previous;
  std::uint32_t x = quantity;
  if (Has(checked, kDistXDb)) x |= 0x40;
  if (Has(checked, kDistXDbm)) x |= 0x80;
  if (Has(checked, kDistXAbsolute)) x |= 0x100;
  // X has no peak/RMS radios of its own: the pair that feeds the Y word also sets these bits.
  if (Has(checked, kDistPeakRadio)) x |= 0x200;
  if (Has(checked, kDistRmsRadio)) x |= 0x400;
  return x;
}

// Works on its own copy of the set and hands it back in out.checked; out.moved tells the caller
// that a choice was changed and the flag words need rebuilding. The steps depend on each other's
// results, so their order matters.
DistortionControlStates DistortionEnableRules(int analysis, CheckedControls checked, bool free,
                                              bool flPresent) {
  DistortionControlStates out;
  const bool harmonic = Harmonic(analysis);
  auto& on = out.enabled;
  // The starting state for controls of both analyses. It has to come first, because later lines
  // overwrite some of these entries.
  for (int id : {2352, 2353, 2355, 2354, 2406, 2356, 2357, 2383, 2384, 2385, 2386,
                 2387, 2388, 2389, 2402, 2380, 2381, 2400, 2401, 2390, 2391})
    on[id] = free;
  if (harmonic) on[kDistXFrequency] = free;
  if (!harmonic) {
    // Product buttons follow their own order's radio: 2315 and 2316 need the second-order one,
    // 2317 to 2320 the third-order one.
    const bool im2 = Has(checked, kDistIm2Radio), im3 = Has(checked, kDistIm3Radio);
    for (int id : {2311, 2312, 2313}) on[id] = free;
    for (int id : {2315, 2316}) on[id] = free && im2;
    for (int id : {2317, 2318, 2319, 2320}) on[id] = free && im3;
    for (int id : {2326, 2327}) on[id] = free && flPresent;
    on[kDistNormalised] = free && (im2 || im3);
    const bool first = Has(checked, kDistFirstHarmonic);
    on[kDistDivideF2] = on[kDistDivideOne] = free && !first;
  } else {
    for (int id = 2370; id <= 2376; ++id) on[id] = free;
    on[kDistHarmonicEdit] = free && Has(checked, kDistHarmonicRadio);
    on[kDistYPercent] = free;
  }
  // The X scale: dBm only on a power axis; a frequency axis is absolute.
  const bool powerAxis = Has(checked, kDistXPout) || Has(checked, kDistXPin);
  const bool frequencyAxis = harmonic && Has(checked, kDistXFrequency);
  if (!powerAxis) on[kDistXDbm] = false;
  if (frequencyAxis) on[kDistXDb] = false;
  // Reads the enabled states, so it must follow the two lines that switch scales off. With Vin as
  // X and dBm checked, dBm has just been disabled, so absolute is checked instead and moved is
  // set.
  const auto moveX = [&](int from) {
    if (Has(checked, from) && !on[from]) {
      checked.erase(from);
      checked.insert(kDistXAbsolute);
      out.moved = true;
    }
  };
  moveX(kDistXDbm);
  moveX(kDistXDb);
  // A phase is a voltage's, in absolute degrees.
  const bool phase = harmonic && Has(checked, kDistPhaseRadio);
  on[kDistPowerRadio] = on[kDistYPercent] = on[kDistYDb] = !phase;
  // Must precede the dBm rule, which reads the power radio this may uncheck.
  if (phase && !Has(checked, kDistVoltageRadio)) {
    checked.erase(kDistPowerRadio);
    checked.insert(kDistVoltageRadio);
    out.moved = true;
  }
  on[kDistYDbm] = Has(checked, kDistPowerRadio) && free;
  const bool otherScale = Has(checked, kDistYPercent) || Has(checked, kDistYDb) || Has(checked, kDistYDbm);
  // Voltage excludes dBm, and a phase excludes percent and dB too. Phase with power and dB
  // therefore ends as voltage and absolute: the measure moved above, the scale here.
  if ((phase && otherScale) || (Has(checked, kDistVoltageRadio) && Has(checked, kDistYDbm))) {
    for (int id : {kDistYPercent, kDistYDb, kDistYDbm}) checked.erase(id);
    checked.insert(kDistYAbsolute);
    out.moved = true;
  }
  out.branchSelectorEnabled = !free;
  // The set is moved out, so a further rule that reads checked belongs above this line.
  out.checked = std::move(checked);
  return out;
}

// Returns 1 for a linear axis, 0 for a logarithmic one and -1 to leave it alone. The dB tests come
// last and override the quantity: 0x42 to 0x108 first gives 1 for the new quantity, then 0 for
// leaving dB.
int XAxisLinearAfterChange(std::uint32_t before, std::uint32_t after) {
  int linear = -1;
  const std::uint32_t qb = before & 0x1F, qa = after & 0x1F;
  if (qa != qb) linear = qa == 0x1 ? 0 : 1;
  const bool dbBefore = (before & kDbBits) != 0, dbAfter = (after & kDbBits) != 0;
  if (dbAfter && !dbBefore) linear = 1;
  if (!dbAfter && dbBefore) linear = 0;
  return linear;
}

int YAxisLinearAfterChange(std::uint32_t before, std::uint32_t after, bool harmonic) {
  int linear = -1;
  // dB and dBm count as one state, so switching between them leaves the axis as it is.
  const bool dbBefore = (before & kDbBits) != 0, dbAfter = (after & kDbBits) != 0;
  if (dbAfter && !dbBefore) linear = 1;
  if (!dbAfter && dbBefore) linear = 0;
  // Last, so that a newly chosen phase wins over leaving dB: 0x10040 to 0x200100 gives 0 above and
  // 1 here. The harmonic test is needed because the bit is a product in intermodulation words.
  if (harmonic && (after & kPhaseBit) && !(before & kPhaseBit)) linear = 1;
  return linear;
}

std::vector<std::pair<int, std::string>> ProductLabels(double f1, double f2, double fl, bool flPresent,
                                                       bool minusFL) {
  // Without FL the offset is 0 and the suffix empty, whatever fl holds. With f1 = 10, f2 = 11 and
  // a subtracted fl of 1, 2F1-F2 is 9 - 1 = 8, labelled "2F1-F2-FL=".
  const double h = flPresent ? (minusFL ? -fl : fl) : 0;
  const char* suffix = flPresent ? (minusFL ? "-FL" : "+FL") : "";
  struct Product {
    int control;
    const char* name;
    double frequency;
  };
  const Product products[] = {
      {2314, "F2", f2},
      {2315, "F1+F2", f2 + f1},
      {2316, "F2-F1", f2 - f1},
      {2317, "2F2-F1", 2 * f2 - f1},
      {2318, "2F2+F1", 2 * f2 + f1},
      {2319, "2F1-F2", 2 * f1 - f2},
      {2320, "2F1+F2", 2 * f1 + f2},
      {2323, "F2", f2},
  };
  std::vector<std::pair<int, std::string>> labels;
  for (const Product& p : products) {
    // The magnitude is taken after the offset is added, since a difference can fall below zero:
    // F2-F1 = 1 with 3 subtracted is -2, shown as 2.
    const std::string value = FormatNumber(std::fabs(p.frequency + h), 3, 0, 0);
    labels.emplace_back(p.control, std::string(p.name) + suffix + "=" + value);
  }
  return labels;
}

// A negative lastIndex means no upper limit. The lower limit is applied last, so a lastIndex of 0
// still yields 1.
int ClampHarmonicNumber(double value, int lastIndex) {
  int n = ClampToInt(value);
  if (lastIndex >= 0) n = std::min(n, lastIndex);
  return std::max(n, 1);
}

// Expects an intermodulation word. The checks are independent, so 0x20000 alone gives two
// messages, the missing product and the missing division.
std::vector<int> IntermodCheckMessages(std::uint32_t y) {
  std::vector<int> messages;
  if ((y & kIm2Bit) && !(y & kIm2Products)) messages.push_back(kMsgIm2WithoutProduct);
  if ((y & kIm3Bit) && !(y & kIm3Products)) messages.push_back(kMsgIm3WithoutProduct);
  if (!(y & kFirstHarmonicBit) && !(y & kDivisions)) messages.push_back(kMsgNoDivision);
  return messages;
}

// Handles rows from last to first, each seeing the groups already moved. Quantities A, B, B all in
// plot 1: the last row goes to free plot 2, the middle one then joins it there, and the first no
// longer clashes, giving 1, 2, 2.
bool SplitPlotsByXQuantity(std::vector<PerformanceRow>& rows) {
  bool moved = false;
  const int n = static_cast<int>(rows.size());
  for (int i = n - 1; i >= 0; --i) {
    PerformanceRow& row = rows[static_cast<std::size_t>(i)];
    const std::uint32_t q = XQuantity(row);
    bool clash = false;
    for (int j = 0; j < n; ++j)
      if (j != i && rows[static_cast<std::size_t>(j)].plotGroup == row.plotGroup &&
          XQuantity(rows[static_cast<std::size_t>(j)]) != q)
        clash = true;
    if (!clash) continue;
    int target = -1;
    // A plot already holding another row of the same quantity is preferred, which keeps equal
    // quantities together and uses up fewer plot numbers.
    for (int j = 0; j < n && target < 0; ++j)
      if (j != i && XQuantity(rows[static_cast<std::size_t>(j)]) == q &&
          rows[static_cast<std::size_t>(j)].plotGroup != row.plotGroup)
        target = rows[static_cast<std::size_t>(j)].plotGroup;
    for (int p = 1; p <= 19 && target < 0; ++p)
      if (std::none_of(rows.begin(), rows.end(), [p](const PerformanceRow& r) { return r.plotGroup == p; }))
        target = p;
    // With no matching plot and numbers 1 to 19 all taken, the row stays where it is; the result
    // reports only rows that really moved.
    if (target < 0) continue;
    row.plotGroup = target;
    moved = true;
  }
  return moved;
}

bool PlotGroupChangeRefused(const std::vector<PerformanceRow>& rows, int selected, int plot) {
  // An index outside the rows refuses nothing.
  if (selected < 0 || static_cast<std::size_t>(selected) >= rows.size()) return false;
  const std::uint32_t mine =
      Word(rows[static_cast<std::size_t>(selected)].selection.xVariable) & ~kDistQuantityMask;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (static_cast<int>(i) != selected && rows[i].plotGroup == plot &&
        (Word(rows[i].selection.xVariable) & ~kDistQuantityMask) != mine)
      return true;
  return false;
}

// Copies both FL bits of the selected row to the other rows of its plot, clearing them there when
// the selected row has neither. True only when another row's word actually changed.
bool PropagateFLSign(std::vector<PerformanceRow>& rows, int selected) {
  if (selected < 0 || static_cast<std::size_t>(selected) >= rows.size()) return false;
  const PerformanceRow& from = rows[static_cast<std::size_t>(selected)];
  const std::uint32_t bits = Word(from.selection.distortionYFlags) & kFLBits;
  bool changed = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    PerformanceRow& r = rows[i];
    if (static_cast<int>(i) == selected || r.plotGroup != from.plotGroup) continue;
    const std::uint32_t y = (Word(r.selection.distortionYFlags) & ~kFLBits) | bits;
    if (Flags(y) != r.selection.distortionYFlags) {
      r.selection.distortionYFlags = Flags(y);
      changed = true;
    }
  }
  return changed;
}

bool PropagatePeakRms(std::vector<PerformanceRow>& rows, int selected) {
  if (selected < 0 || static_cast<std::size_t>(selected) >= rows.size()) return false;
  const PerformanceRow& from = rows[static_cast<std::size_t>(selected)];
  const std::uint32_t bits = Word(from.selection.distortionYFlags) & kPeakRmsBits;
  bool changed = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    PerformanceRow& r = rows[i];
    if (static_cast<int>(i) == selected || r.plotGroup != from.plotGroup) continue;
    // Both words of each other row take the bits from the selected row's Y word, so X and Y agree
    // on peak or RMS across those rows.
    for (std::int32_t* word : {&r.selection.distortionXFlags, &r.selection.distortionYFlags}) {
      const std::int32_t next = Flags((Word(*word) & ~kPeakRmsBits) | bits);
      if (next != *word) {
        *word = next;
        changed = true;
      }
    }
  }
  return changed;
}

// Automatic scaling survives only if every row of the plot has it; a single row without it turns
// it off for them all. Axis 0 is shared in any case, axis 1 only with shareY.
void ShareAutoScale(std::vector<PerformanceRow>& rows, int selected, bool shareY) {
  if (selected < 0 || static_cast<std::size_t>(selected) >= rows.size()) return;
  const int plot = rows[static_cast<std::size_t>(selected)].plotGroup;
  for (int axis = 0; axis < 2; ++axis) {
    if (axis == 1 && !shareY) continue;
    bool all = true;
    // The verdict needs a full pass before the first write, or rows early in the list would get a
    // value that a later row overturns.
    for (const PerformanceRow& r : rows)
      if (r.plotGroup == plot && !r.autoScale[axis]) all = false;
    for (PerformanceRow& r : rows)
      if (r.plotGroup == plot) r.autoScale[axis] = all ? 1 : 0;
  }
}

// Takes one scale bit, or 0 to remove the scale, and returns the indices of the rows it changed.
// Scale 0x80 on 0x2040 gives 0x2080; the measure bit stays.
std::vector<int> ApplyYScaleToAll(std::vector<PerformanceRow>& rows, std::uint32_t scale, bool harmonic) {
  std::vector<int> changed;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    PerformanceRow& r = rows[i];
    const std::uint32_t y = Word(r.selection.distortionYFlags);
    if (scale && (y & scale)) continue;
    if (!scale && !(y & kScaleBits)) continue;
    // A frequency plot keeps its scale unless it becomes absolute.
    if (harmonic && (y & 0x1) && scale != 0x100) continue;
    r.selection.distortionYFlags = Flags((y & ~kScaleBits) | scale);
    changed.push_back(static_cast<int>(i));
  }
  return changed;
}

// Expects 0x2000 or 0x4000. With 0 no row would be skipped: each would lose its measure bits and
// be listed as changed.
std::vector<int> ApplyMeasureToAll(std::vector<PerformanceRow>& rows, std::uint32_t measure) {
  std::vector<int> changed;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    PerformanceRow& r = rows[i];
    const std::uint32_t y = Word(r.selection.distortionYFlags);
    if (y & measure) continue;
    r.selection.distortionYFlags = Flags((y & ~kMeasureBits) | measure);
    changed.push_back(static_cast<int>(i));
  }
  return changed;
}

std::vector<int> ApplyNamedQuantityToAll(std::vector<PerformanceRow>& rows, int named) {
  std::vector<int> changed;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].selection.namedQuantity != named) {
      rows[i].selection.namedQuantity = named;
      changed.push_back(static_cast<int>(i));
    }
  return changed;
}

// Copies the whole X word, so quantity, scale and peak/RMS travel together. The selected row
// equals itself and is never listed.
std::vector<int> ApplyXFlagsToAll(std::vector<PerformanceRow>& rows, int selected) {
  std::vector<int> changed;
  if (selected < 0 || static_cast<std::size_t>(selected) >= rows.size()) return changed;
  const std::int32_t x = rows[static_cast<std::size_t>(selected)].selection.distortionXFlags;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].selection.distortionXFlags != x) {
      rows[i].selection.distortionXFlags = x;
      changed.push_back(static_cast<int>(i));
    }
  return changed;
}

// Gives the smallest positive id found in neither list. Saved rows count too, so a row deleted
// from the working list does not pass its id to a new one: working 1, 3 and saved 1, 2, 3 give 4.
int NewRowId(const std::vector<PerformanceRow>& working, const std::vector<PerformanceRow>& saved) {
  const auto used = [&](int id) {
    const auto has = [id](const PerformanceRow& r) { return r.rowId == id; };
    return std::any_of(working.begin(), working.end(), has) || std::any_of(saved.begin(), saved.end(), has);
  };
  int id = 1;
  while (used(id)) ++id;
  return id;
}

// No control appears in two groups, so checking one radio clears a single group at most.
const std::vector<std::vector<int>>& DistortionRadioGroups() {
  static const std::vector<std::vector<int>> groups = {
      {2351, 2352, 2353, 2354, 2355}, {2383, 2384, 2385}, {2356, 2357},
      {2380, 2381},                   {2386, 2387, 2388, 2389},
      {2370, 2371, 2372, 2373, 2374, 2375, 2376},
      {2311, 2312, 2313},             {2326, 2327},       {2315, 2316},
      {2317, 2318, 2319, 2320},       {2390, 2391}};
  return groups;
}

// Only ever checks. A control in no group, such as 2321, is added without clearing anything.
void CheckDistortionRadio(CheckedControls& checked, int control) {
  for (const std::vector<int>& g : DistortionRadioGroups())
    if (std::find(g.begin(), g.end(), control) != g.end())
      for (int other : g) checked.erase(other);
  checked.insert(control);
}

}  // namespace orvx
