/*
 * Turns a settings record and a source of run values into the text tables of a distortion plot,
 * and keeps that record consistent as curves come and go. Per-item settings are indexed by slot,
 * while the order array lists slots in writing order, so code that moves items must mend both. A
 * stored item becomes a measure code through EffectiveItemCode, which names, values and header
 * lines share. WriteDistortionTables normalises the order, counts the valid entries, then goes
 * over the cases twice, first to measure and then to print. WriteDistortionOutputFile wraps this
 * in a file replacement.
 */
#include "plots/distortion/distortion_output.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "catalog/analysis_kinds.h"
#include "catalog/program_globals.h"
#include "core/files/file_search.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "plots/distortion/distortion_intercepts.h"
#include "plots/distortion/distortion_measure_names.h"

namespace orvx {

namespace {

// Whatever is not the harmonic kind takes the intermodulation branch throughout, so a further
// analysis kind would silently be treated as intermodulation.
bool Harmonic(int analysisKind) { return analysisKind == kAnalysisHmDistortion; }

// DefaultItems combines these tables in sequence, so their element order fixes the default slot of
// each item; reordering one changes which measure a slot number means.
constexpr std::uint32_t kHarmonicBases[] = {0x201, 0x202, 0x204, 0x210, 0x208, 0x402, 0x404, 0x410, 0x408};
constexpr std::uint32_t kUnitBits[] = {0x40, 0x80, 0x100};
constexpr std::uint32_t kRatioForms[] = {0x2020, 0x2040, 0x2100, 0x4020, 0x4040, 0x4080, 0x4100};
constexpr std::uint32_t kHarmonicQuantities[] = {0x8000, 0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x200000};
constexpr std::uint32_t kIntermodProducts[] = {0x4012240, 0x4012300, 0x4014240, 0x4014280, 0x4014300};
// Each carries the follow-curve bit and one different unit bit. These four per curve are the 4 in
// the length rule of DistortionOutputLength.
constexpr std::uint32_t kCurveItems[] = {0x8020, 0x8080, 0x8040, 0x8100};
// Complete codes, matched exactly by DefaultTick. None contains 0x80000, so the per-harmonic items
// start unticked.
constexpr std::uint32_t kHarmonicTicks[] = {0x302,  0x304,  0x308,   0x310,   0x502,   0x504,   0x508,
                                            0x510,  0xa220, 0xa240,  0xc240,  0x12240, 0x14240, 0x44240};
constexpr std::uint32_t kIntermodTicks[] = {0x302, 0x304, 0x308, 0x250, 0x290, 0x310, 0x502, 0x504,
                                            0x448, 0x488, 0x508, 0x450, 0x490, 0x510, 0x8040, 0x8080};

// Builds the default list in slot order: valid base and unit combinations first, then the items
// specific to the analysis. The result may be shorter than the slot array;
// SetDefaultDistortionOutput fills the rest with empty items.
std::vector<DistOutputItem> DefaultItems(int analysisKind) {
  std::vector<DistOutputItem> items;
  for (const std::uint32_t base : kHarmonicBases) {
    if (!Harmonic(analysisKind) && base == 0x201) continue;
    for (const std::uint32_t bit : kUnitBits)
      if (IsDistMeasureCodeValid(base | bit)) items.push_back({base | bit, 0});
  }
  if (Harmonic(analysisKind)) {
    // Seven quantities in seven forms give 49 items, and 0x80000 adds seven more with 0x400 in
    // place of 0x200, so 56 in all.
    for (const std::uint32_t q : kHarmonicQuantities)
      for (const std::uint32_t r : kRatioForms) {
        // Only 0x80000 takes a harmonic number, and it starts here with harmonic 1; the loop below
        // adds 2 to 9.
        const std::int32_t argument = (q & 0x80000) ? 1 : 0;
        items.push_back({q | r | 0x200, argument});
        if (q == 0x80000) items.push_back({q | r | 0x400, argument});
      }
    // Eight harmonics, seven forms and two bases add 112 items. Their codes repeat from one
    // harmonic to the next, so only the argument tells them apart.
    for (int n = 2; n <= 9; ++n)
      for (const std::uint32_t r : kRatioForms) {
        items.push_back({r | 0x80200, n});
        items.push_back({r | 0x80400, n});
      }
  } else {
    for (const std::uint32_t code : kIntermodProducts) items.push_back({code, 0});
    // The list is cut at kIntermodOutputMax, possibly between the four items of one curve, hence
    // the second test in the inner loop.
    for (int k = 0; k < 20 && items.size() < kIntermodOutputMax; ++k)
      for (const std::uint32_t code : kCurveItems)
        if (items.size() < kIntermodOutputMax) items.push_back({code, k});
  }
  return items;
}

// The argument plays no part, so the items with one code get the same tick for every curve or
// harmonic. An empty slot has code 0, which is in neither list, and stays unticked.
bool DefaultTick(int analysisKind, std::uint32_t code) {
  const std::span<const std::uint32_t> ticks =
      Harmonic(analysisKind) ? std::span<const std::uint32_t>(kHarmonicTicks) : std::span<const std::uint32_t>(kIntermodTicks);
  return std::find(ticks.begin(), ticks.end(), code) != ticks.end();
}

int CurveCount(std::span<const std::uint32_t> curveCodes) { return static_cast<int>(curveCodes.size()); }

// The scale record of an item's column.
DistUnitsRecord MakeDistUnitsRecord(const DistortionOutputSettings& settings, int analysisKind, int item,
                                    std::uint32_t code, char autoPrefix) {
  DistUnitsRecord record;
  record.scaleText = settings.scaleFactor[item];
  record.unitText = settings.scaleUnits[item];
  record.unitIndex = DistMeasureUnitKind(analysisKind, code);
  record.autoPrefix = autoPrefix;
  return record;
}

// Gives the nearest power of ten, not the one below: 2 gives 0 and 5 gives 1, since log10(5) is
// about 0.7. Zero has no logarithm and gets -50, far below ordinary values.
int Decade(double value) {
  if (value == 0) return -50;
  return static_cast<int>(std::lround(std::log10(std::fabs(value))));
}

// The scale an item's values are written with.
struct ItemScale {
  ValueFormat format;
  char letter = 0;
};

// The automatic scale is set first and stands for "None", "Auto", an empty text or a factor of
// zero. Otherwise the factor is inverted, so a factor of 1000 gives a scale of 0.001.
void ChooseScale(ItemScale& scale, const FormatSpec& spec, const std::string& factorText, double value) {
  // Assigns only the FormatSpec base part; the other members of the ValueFormat are then set from
  // the value.
  static_cast<FormatSpec&>(scale.format) = spec;
  scale.format.SetScaleFromValue(value);
  scale.letter = scale.format.suffixLetter;
  if (str_equal_nocase(factorText, "None") || str_equal_nocase(factorText, "Auto") || factorText.empty()) return;
  double factor = 1;
  ParseEngSuffix(&factor, factorText.c_str());
  if (factor != 0) scale.format.scale = 1 / factor;
  // "MEG" has to be tested before the first letter, because it also begins with m and would
  // otherwise be shown as milli.
  if (str_equal_nocase(factorText, "MEG"))
    scale.letter = 'M';
  else if (factorText[0] == 'm' || factorText[0] == 'M')
    scale.letter = 'm';
  else
    scale.letter = factorText[0];
  scale.format.suffixLetter = scale.letter;
}

// Splits at the last bracket, so "V(OUT) (dB)" gives "V(OUT)" and "(dB)". The second part is cut
// to its limit before its blanks are removed and may therefore end up shorter still.
void SplitTitle(const std::string& name, std::string* first, std::string* second) {
  const std::size_t open = name.rfind('(');
  *first = open == std::string::npos ? name : name.substr(0, open);
  *second = open == std::string::npos ? std::string() : name.substr(open, kDistTitlePartMax);
  std::erase(*first, ' ');
  std::erase(*second, ' ');
}

// Builds the text after the leading "* " of a case. The numbers in positions are item slots, not
// places in the order: they index settings.items directly. Further lines bring their own newline
// and "* ", so that each one is marked like the first.
std::string CaseHeader(const DistortionOutputSettings& settings, const DistOutputSource& source,
                       const DistOutputCase& c, std::span<const int> positions) {
  const bool harmonic = Harmonic(source.analysisKind);
  char buffer[128];
  std::string text;
  if (!harmonic) {
    std::snprintf(buffer, sizeof buffer, " F1=%g", source.f1);
    text += buffer;
  }
  std::string label = c.label;
  for (std::size_t at = label.find(" = "); at != std::string::npos; at = label.find(" = ", at + 1))
    label.replace(at, 3, "=");
  text += label;
  if (!harmonic && source.hasLoFrequency) {
    std::snprintf(buffer, sizeof buffer, " FL=%g", c.loFrequency);
    text += buffer;
  }
  if (!source.loadStepped) {
    std::snprintf(buffer, sizeof buffer, " RLoad=%g", c.loadResistance);
    text += buffer;
  }
  // The second figure is the peak of a sine with that RMS value: 1 RMS is written as 1.41421.
  std::snprintf(buffer, sizeof buffer, " Vnoise(RMS)=%g Vnoise=%g", c.noiseRms, c.noiseRms * std::sqrt(2.0));
  text += buffer;
  if (!harmonic && !c.runs.empty()) {
    // Adapts the source to the shape the intercept functions take, with harmonic number 0. A
    // missing evaluator counts as a value that is not available.
    const DistColumnValue evaluate = [&](int run, std::uint32_t code, double* value) {
      return source.evaluate && source.evaluate(run, code, 0, value);
    };
    for (const int item : positions) {
      int n = 0;
      const std::uint32_t effective = EffectiveItemCode(source.analysisKind, settings.items[item], source.curveCodes, &n);
      // An intercept needs a second or third order product, expressed as power, in dB or dBm. An
      // empty result adds no line.
      if ((effective & (kDistIm2 | kDistIm3)) && (effective & kDistPower) && (effective & (kDistDb | kDistDbm))) {
        const std::string intercept = FormatInterceptText(source.analysisKind, c.runs, effective, evaluate);
        if (!intercept.empty())
          text += "\n* " + std::string((effective & kDistIm2) ? "2nd" : "3rd") + " order intercept " +
                  ((effective & kDistDb) ? "(dB) " : "(dBm)") + ":" + intercept;
      }
      const DistOutputItem& stored = settings.items[item];
      if ((stored.code & kDistFollowsCurve) && (effective & kDistH1) && !source.curveCodes.empty()) {
        const int curve = std::clamp(stored.argument, 0, CurveCount(source.curveCodes) - 1);
        // Equality holds only when the item's unit bits are those of the curve itself, so at most
        // one of the four items following a curve adds this line.
        if (effective == source.curveCodes[static_cast<std::size_t>(curve)])
          text += "\n* " + FormatP1dBText(source.analysisKind, c.runs, effective, evaluate);
      }
    }
  }
  return std::string(str_trim_blanks(text));
}

// The cells and positions run in parallel, and widths is indexed by position. Cells are
// right-aligned, and the separator stands before every cell but the first, where a blank keeps the
// rows aligned.
void WriteCells(CTextFile& out, const std::vector<std::string>& cells, std::span<const int> positions,
                const std::vector<int>& widths, char separator) {
  out.WriteText(" ");
  for (std::size_t i = 0; i < cells.size(); ++i)
    out.Printf("%c%*s", i == 0 ? ' ' : separator, widths[static_cast<std::size_t>(positions[i])], cells[i].c_str());
  out.WriteText("\n");
}

}  // namespace

// The automatic-name switch and the file name are reset here because SetDefaultDistortionOutput
// leaves both alone.
void InitDistortionOutputSettings(DistortionOutputSettings& settings) {
  settings = DistortionOutputSettings{};
  settings.automaticName = 1;
  SetDefaultDistortionOutput(settings, kAnalysisHmDistortion);
}

void SetDefaultDistortionOutput(DistortionOutputSettings& settings, int analysisKind) {
  const int length = Harmonic(analysisKind) ? kDistOutputSlots : kIntermodOutputMax;
  const std::vector<DistOutputItem> items = DefaultItems(analysisKind);
  // All slots are written, also those an intermodulation list cannot use, so nothing of an earlier
  // harmonic list survives. Unused slots get order -1 and empty scaling texts.
  for (int i = 0; i < kDistOutputSlots; ++i) {
    const bool used = i < length;
    settings.order[i] = used ? i : -1;
    settings.items[i] = i < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(i)] : DistOutputItem{};
    settings.shown[i] = used && DefaultTick(analysisKind, settings.items[i].code) ? 1 : 0;
    settings.format[i] = FormatSpec{};
    SetFormatSpec(&settings.format[i], "3");
    settings.scaleFactor[i] = used ? "None" : "";
    settings.scaleUnits[i] = used ? "Auto" : "";
  }
  settings.titleHeader = settings.limits = settings.caseHeader = settings.columnTitles = 1;
  settings.xVariable = 1;
  settings.writeAfterRun = 0;
  settings.placement = WindowPlacement{};
  settings.font = GetProgramGlobals().defaultFont;
}

int DistortionOutputLength(int analysisKind, int curves) {
  if (Harmonic(analysisKind)) return kDistOutputSlots;
  // Three curves give 4 * 3 + 25 = 37 and 18 give 97; 19 would give 101 and are held at 100. A
  // negative curve count is taken as 0 and gives 25.
  return std::clamp(4 * std::max(curves, 0) + 25, 0, kIntermodOutputMax);
}

namespace {

// Slot i of the record takes slot j's item with its tick, format and scaling.
void MoveSlot(DistortionOutputSettings& s, int to, int from) {
  s.items[to] = s.items[from];
  s.shown[to] = s.shown[from];
  s.format[to] = s.format[from];
  s.scaleFactor[to] = s.scaleFactor[from];
  s.scaleUnits[to] = s.scaleUnits[from];
}

void ClearSlot(DistortionOutputSettings& s, int slot) {
  s.items[slot] = DistOutputItem{};
  s.shown[slot] = 0;
  s.format[slot] = FormatSpec{};
  s.scaleFactor[slot].clear();
  s.scaleUnits[slot].clear();
}

// Meaningful only for intermodulation items: harmonic codes use the same bit 0x8000 for one of
// their quantities.
bool FollowsCurve(const DistOutputItem& item) { return (item.code & kDistFollowsCurve) != 0; }

}  // namespace

// Compacts the slots in place while recording where each went, then renumbers the order through
// that map. A curve number outside the plot changes nothing.
void DropIntermodOutputCurve(DistortionOutputSettings& settings, int curve, int curves) {
  if (curve < 0 || curve >= curves) return;
  std::array<std::int32_t, kDistOutputSlots> newIndex{};
  int kept = 0;
  for (int i = 0; i < kDistOutputSlots; ++i) {
    const DistOutputItem item = settings.items[i];
    if (FollowsCurve(item) && item.argument == curve) {
      newIndex[i] = -1;
      continue;
    }
    newIndex[i] = kept;
    // The target is never beyond the source, and slots are visited upwards, so no slot is
    // overwritten before it has been read.
    if (kept != i) MoveSlot(settings, kept, i);
    // With curve 1 dropped, an item of curve 2 now follows curve 1, while an item of curve 0 keeps
    // its number.
    if (FollowsCurve(item) && item.argument > curve) --settings.items[kept].argument;
    ++kept;
  }
  for (int i = kept; i < kDistOutputSlots; ++i) ClearSlot(settings, i);
  // The order names the items by their new slots; a dropped item's place
  // goes to the ones after it.
  const int length = DistortionOutputLength(kAnalysisImDistortion, curves);
  // If slot 1 was dropped, the map is 0, -1, 1, 2, and an order beginning 2, 0, 1, 3 becomes 1, 0,
  // 2. The length read is that of the plot before the drop.
  std::vector<std::int32_t> order;
  for (int i = 0; i < length; ++i) {
    const std::int32_t item = settings.order[i];
    if (item >= 0 && item < kDistOutputSlots && newIndex[item] >= 0) order.push_back(newIndex[item]);
  }
  for (int i = 0; i < kDistOutputSlots; ++i)
    settings.order[i] = i < static_cast<int>(order.size()) ? order[static_cast<std::size_t>(i)] : -1;
  // Run last, once slots and order agree again; it adds items the remaining curves lack and
  // completes the order for the shorter list.
  SetIntermodOutputCurves(settings, curves - 1);
}

void SetIntermodOutputCurves(DistortionOutputSettings& settings, int curves) {
  const int length = DistortionOutputLength(kAnalysisImDistortion, curves);
  // One past the last slot with a code, so new items go behind the existing ones and empty slots
  // in between are not refilled.
  int used = 0;
  for (int i = 0; i < kDistOutputSlots; ++i)
    if (settings.items[i].code != 0) used = i + 1;
  for (int k = 0; k < curves; ++k)
    for (const std::uint32_t code : kCurveItems) {
      bool present = false;
      for (int i = 0; i < used && !present; ++i)
        present = settings.items[i].code == code && settings.items[i].argument == k;
      // Items that already exist keep the user's tick, format and scaling. Nothing is added once
      // the used slots reach the list length.
      if (present || used >= length) continue;
      ClearSlot(settings, used);
      settings.items[used] = {code, k};
      settings.shown[used] = DefaultTick(kAnalysisImDistortion, code) ? 1 : 0;
      SetFormatSpec(&settings.format[used], "3");
      settings.scaleFactor[used] = "None";
      settings.scaleUnits[used] = "Auto";
      ++used;
    }
  NormalizeDistortionOutputOrder(settings, kAnalysisImDistortion, curves);
}

void NormalizeDistortionOutputOrder(DistortionOutputSettings& settings, int analysisKind, int curves) {
  const int length = DistortionOutputLength(analysisKind, curves);
  // Marks the items already placed, so that the first occurrence of a repeated entry wins. On a
  // list of four, 2, 2, 9, 0 would become 2, 0, 1, 3.
  std::vector<bool> seen(static_cast<std::size_t>(length), false);
  std::vector<std::int32_t> kept;
  for (int i = 0; i < length; ++i) {
    const std::int32_t item = settings.order[i];
    if (item < 0 || item >= length || seen[static_cast<std::size_t>(item)]) continue;
    seen[static_cast<std::size_t>(item)] = true;
    kept.push_back(item);
  }
  for (int item = 0; item < length; ++item)
    if (!seen[static_cast<std::size_t>(item)]) kept.push_back(item);
  // The kept list now holds each item below length exactly once, so it has length entries. Order
  // entries from length on are not touched.
  for (int i = 0; i < length; ++i) settings.order[i] = kept[static_cast<std::size_t>(i)];
}

// Harmonic items, items that follow no curve and plots without curves use the stored code
// unchanged. A curve index out of range is clamped to the nearest curve.
std::uint32_t EffectiveItemCode(int analysisKind, const DistOutputItem& item,
                                std::span<const std::uint32_t> curveCodes, int* harmonic) {
  if (harmonic) *harmonic = Harmonic(analysisKind) ? item.argument : 0;
  if (Harmonic(analysisKind) || !(item.code & kDistFollowsCurve) || curveCodes.empty()) return item.code;
  const int curve = std::clamp(item.argument, 0, CurveCount(curveCodes) - 1);
  // The measure comes from the curve and the unit bits 0x1e0 from the item: curve code 0x4012240
  // with item 0x8080 gives 0x4012280. The follow-curve bit of the item is not carried over.
  return (curveCodes[static_cast<std::size_t>(curve)] & ~0x1e0u) | (item.code & 0x1e0u);
}

int CountDistortionOutputItems(const DistortionOutputSettings& settings, int analysisKind,
                               std::span<const std::uint32_t> curveCodes, bool exact) {
  const int curves = CurveCount(curveCodes);
  const int length = DistortionOutputLength(analysisKind, curves);
  if (!exact || Harmonic(analysisKind)) return length;
  int count = 0;
  for (int i = 0; i < length; ++i) {
    const DistOutputItem& item = settings.items[i];
    if (item.code & kDistFollowsCurve) {
      // The first item whose curve does not exist ends the count, even if valid items come after
      // it.
      if (item.argument < 0 || item.argument >= curves) break;
      // A dBm item of a curve that is not power does not extend the count itself, but a later
      // valid item still counts past it.
      if ((item.code & kDistDbm) && !(EffectiveItemCode(analysisKind, item, curveCodes, nullptr) & kDistPower))
        continue;
    }
    count = i + 1;
  }
  return count;
}

std::string MakeIntermodItemName(std::string_view name, std::size_t size, std::uint32_t code) {
  std::string text = (code & kDistFrequency) && !name.empty() ? "F2" + std::string(name.substr(1)) : std::string(name);
  // Must come before the next line, where size - 1 would wrap round to a huge number.
  if (size == 0) return {};
  if (text.size() > size - 1) text.resize(size - 1);
  return text;
}

// Only form 0 passes the scale record, so only there can the scaling choices and the prefix letter
// affect the name. A slot out of range gives an empty name.
std::string DistOutputItemName(const DistortionOutputSettings& settings, int analysisKind, int item,
                               std::span<const std::uint32_t> curveCodes, int form, char autoPrefix) {
  if (item < 0 || item >= kDistOutputSlots) return {};
  int n = 0;
  const std::uint32_t code = EffectiveItemCode(analysisKind, settings.items[item], curveCodes, &n);
  const DistUnitsRecord units = MakeDistUnitsRecord(settings, analysisKind, item, code, autoPrefix);
  std::string name = FormatDistMeasureName(analysisKind, code, n, form, form == 0 ? &units : nullptr);
  if (!Harmonic(analysisKind)) name = MakeIntermodItemName(name, kDistItemNameMax + 1, code);
  if (name.size() > kDistItemNameMax) name.resize(kDistItemNameMax);
  return name;
}

// Every word must match, and a blank or empty text is no title line because no word was found.
bool IsTitleLine(std::string_view text, std::span<const std::string> words) {
  bool any = false;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    const std::string_view word = text.substr(start, i - start);
    if (std::none_of(words.begin(), words.end(), [&](const std::string& w) { return str_equal_nocase(w, word); }))
      return false;
    any = true;
  }
  return any;
}

std::vector<std::string> DistortionTitleWords(const DistortionOutputSettings& settings, int analysisKind,
                                              std::span<const std::uint32_t> curveCodes) {
  const int count = CountDistortionOutputItems(settings, analysisKind, curveCodes, true);
  std::vector<std::string> words;
  for (int item = 0; item < count; ++item) {
    std::string name = DistOutputItemName(settings, analysisKind, item, curveCodes, 1);
    if (name.size() > 250) name.resize(250);
    words.push_back(std::move(name));
  }
  return words;
}

void MakeDistortionOutputName(DistortionOutputSettings& settings, int analysisKind, std::string_view circuitPath) {
  if (circuitPath.empty()) return;
  // A typed name is kept only while the automatic name is off; an empty one is replaced in either
  // case.
  if (!settings.automaticName && !settings.fileName.empty()) return;
  std::string name(circuitPath);
  SetFileExtension(name, Harmonic(analysisKind) ? "HWNO" : "IWNO");
  settings.fileName = GetFileName(name);
}

std::string GetDistortionOutputPath(DistortionOutputSettings& settings, int analysisKind,
                                    std::string_view circuitPath, bool automatic) {
  MakeDistortionOutputName(settings, analysisKind, circuitPath);
  std::string name = settings.fileName;
  // Strips the folder from the local copy only; the stored file name keeps it for a write that is
  // not automatic.
  if (!GetFolder(name).empty() && automatic) name = GetFileName(name);
  std::string path;
  if (!GetFolder(name).empty()) {
    path = name;
  } else {
    path = GetFolder(circuitPath);
    // Without a folder in the circuit path no slash is added, as that would turn a bare name into
    // a path from the root.
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    std::string extension = GetExtension(name);
    path += name;
    if (!extension.empty()) SetFileExtension(path, extension);
  }
  FindFileForKind(path, 0);
  return path;
}

// The settings are changed: their order is normalised before use. The evaluator is asked three
// times for each run and ticked item, twice while measuring and once while printing, so it must
// give the same answer each time.
int WriteDistortionTables(DistortionOutputSettings& settings, const DistOutputSource& source, CTextFile& out) {
  const int kind = source.analysisKind;
  const bool harmonic = Harmonic(kind);
  const int curves = CurveCount(source.curveCodes);
  NormalizeDistortionOutputOrder(settings, kind, curves);
  const int count = CountDistortionOutputItems(settings, kind, source.curveCodes, true);
  // The ticked items of the first count positions, in order.
  std::vector<int> positions, items;
  // Normalising has made the order entries valid and distinct. Two parallel lists result:
  // positions index the column widths, items index the settings and scales.
  for (int p = 0; p < count; ++p) {
    const int item = settings.order[p];
    if (item >= 0 && item < kDistOutputSlots && settings.shown[item]) {
      positions.push_back(p);
      items.push_back(item);
    }
  }

  if (settings.titleHeader && !source.titleHeaderText.empty()) out.WriteText(source.titleHeaderText.c_str());
  if (settings.limits) {
    out.WriteText("Limits\n======\n");
    out.WriteText(source.limitsText.c_str());
    if (!source.limitsText.empty() && source.limitsText.back() != '\n') out.WriteText("\n");
  }
  // Ticked intermodulation items without a level bit are explained by their long names. The six
  // blanks line later names up with the text after "Note: ", and the closing blank line appears
  // only if there was a note.
  if (!harmonic) {
    bool first = true;
    for (const int item : items) {
      if (settings.items[item].code & kDistLevelMask) continue;
      const std::string name = DistOutputItemName(settings, kind, item, source.curveCodes, 2);
      out.Printf("%s%s\n", first ? "Note: " : "      ", name.c_str());
      first = false;
    }
    if (!first) out.WriteText("\n");
  }

  std::vector<int> widths(static_cast<std::size_t>(kDistOutputSlots), 0);
  std::vector<ItemScale> scales(static_cast<std::size_t>(kDistOutputSlots));
  // Gives each item a starting scale, since the first column titles are built before any value has
  // been looked at.
  for (int item = 0; item < kDistOutputSlots; ++item) ChooseScale(scales[item], settings.format[item], "None", 0);
  const auto value = [&](int run, int item) {
    int n = 0;
    const std::uint32_t code = EffectiveItemCode(kind, settings.items[item], source.curveCodes, &n);
    double v = 0;
    // A failed evaluation is reset to 0 here, whatever the evaluator may have left in v.
    if (!source.evaluate || !source.evaluate(run, code, n, &v)) v = 0;
    return v;
  };

  // The first pass sets scales and widths without writing. Widths carry over from case to case, so
  // a column is made wide enough for what was measured in all the tables.
  for (int pass = 0; pass < 2; ++pass) {
    const bool printing = pass == 1;
    for (const DistOutputCase& c : source.cases) {
      if (printing && settings.caseHeader)
        out.Printf("* %s\n", CaseHeader(settings, source, c, items).c_str());
      if (settings.columnTitles) {
        std::vector<std::string> first, second;
        for (std::size_t i = 0; i < items.size(); ++i) {
          const int item = items[i];
          std::string a, b;
          SplitTitle(DistOutputItemName(settings, kind, item, source.curveCodes, 0, scales[item].letter), &a, &b);
          int& width = widths[static_cast<std::size_t>(positions[i])];
          // Runs in the printing pass too, so a title that has grown still widens its column
          // before the title rows are written.
          width = std::max({width, static_cast<int>(a.size()), static_cast<int>(b.size())});
          first.push_back(std::move(a));
          second.push_back(std::move(b));
        }
        if (printing) {
          WriteCells(out, first, positions, widths, source.separator);
          WriteCells(out, second, positions, widths, source.separator);
        }
      }
      if (!printing) {
        for (const int item : items) {
          double low = 0, high = 0;
          for (std::size_t r = 0; r < c.runs.size(); ++r) {
            const double v = value(c.runs[r], item);
            low = r == 0 ? v : std::min(low, v);
            high = r == 0 ? v : std::max(high, v);
          }
          const int dl = Decade(low), dh = Decade(high);
          // Reduces the range to one value for the scale. Low 0.001 and high 10 lie four decades
          // apart, so their difference 9.999 is used. Low -5 and high 2 have decades 1 and 0, so
          // -5 is used. On equal decades high wins, and a case without runs gives 0.
          const double reduced = std::abs(dh - dl) > 3 ? high - low : dh >= dl ? high : low;
          ChooseScale(scales[item], settings.format[item], settings.scaleFactor[item], reduced);
        }
      }
      for (const int run : c.runs) {
        std::vector<std::string> cells;
        for (std::size_t i = 0; i < items.size(); ++i) {
          const int item = items[i];
          char buffer[kDistValueTextMax + 1];
          const bool unscaled = str_equal_nocase(settings.scaleFactor[item], "None");
          scales[item].format.Format(buffer, sizeof buffer, value(run, item), unscaled ? 0 : 2, 0);
          std::string text(str_trim_blanks(buffer));
          int& width = widths[static_cast<std::size_t>(positions[i])];
          // The extra column keeps a blank in front of the widest number: six characters make a
          // width of seven.
          if (!printing) width = std::max(width, static_cast<int>(text.size()) + 1);
          cells.push_back(std::move(text));
        }
        if (printing) WriteCells(out, cells, positions, widths, source.separator);
      }
      if (printing) out.WriteText("\n");
    }
  }
  out.WriteText("\n");
  return out.status;
}

int WriteDistortionOutputFile(DistortionOutputSettings& settings, const DistOutputSource& source,
                              const std::string& path, bool runInProgress) {
  // A refused write returns before anything is opened and without a message; the caller has only
  // the code to go by.
  if (runInProgress) return kDistOutputBusy;
  CTextFile out;
  out.Init();
  // The tables are written through the callback, so a failure while writing and one from replacing
  // the file arrive in the same code and are reported alike.
  const int rc = ReplaceFileWith(path, out, [&] { return WriteDistortionTables(settings, source, out); });
  if (rc) ReportMessage(nullptr, 0, "E", rc, path.c_str());
  return rc;
}

}  // namespace orvx
