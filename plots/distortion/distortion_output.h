// The numeric output of a harmonic or intermodulation distortion plot: the
// settings record saying which measures are written, in which order, with
// which number format and scaling, and what surrounds the tables; its
// defaults; the order and count rules the writer and its property page
// share; the output file's name and path; and the two-pass table writer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile/font_faces.h"
#include "core/profile/number_format.h"
#include "core/profile/value_records.h"

namespace orvx {

class CTextFile;

// Slots of every list of the record (the size of the harmonic item list);
// an intermodulation list uses at most kIntermodOutputMax of them.
inline constexpr int kDistOutputSlots = 189;
inline constexpr int kIntermodOutputMax = 100;
// The item follows the plot curve whose number is its argument.
inline constexpr std::uint32_t kDistFollowsCurve = 0x8000;
// Limits of the texts the writer and the page build.
inline constexpr std::size_t kDistTitlePartMax = 19;
inline constexpr std::size_t kDistItemNameMax = 249;
inline constexpr std::size_t kDistValueTextMax = 350;
// A write refused while a run is in progress.
inline constexpr int kDistOutputBusy = 1;

struct DistOutputItem {
  std::uint32_t code = 0;
  std::int32_t argument = 0;  // harmonic number, or the curve index it follows
  bool operator==(const DistOutputItem&) const = default;
};

struct DistortionOutputSettings {
  std::int32_t titleHeader = 1;
  std::int32_t limits = 1;
  std::int32_t caseHeader = 1;
  std::int32_t columnTitles = 1;
  std::string fileName;
  std::int32_t automaticName = 1;
  // 1: one row per value of step record 51 (VIN), 0: of record 50 (F0).
  std::int32_t xVariable = 1;
  std::int32_t writeAfterRun = 0;
  std::array<std::int32_t, kDistOutputSlots> order{};
  std::array<DistOutputItem, kDistOutputSlots> items{};
  std::array<std::int32_t, kDistOutputSlots> shown{};  // by item
  std::array<FormatSpec, kDistOutputSlots> format{};
  std::array<std::string, kDistOutputSlots> scaleFactor, scaleUnits;
  WindowPlacement placement{};
  FontDesc font{};
};

// The record made and given the harmonic defaults (automatic name on).
void InitDistortionOutputSettings(DistortionOutputSettings& settings);
// The defaults of analysis kind 3 (harmonic) or 4 (intermodulation); the
// file name and the automatic-name switch stay as they are.
void SetDefaultDistortionOutput(DistortionOutputSettings& settings, int analysisKind);
// 189 for harmonic, min(4 curves + 25, 100) for intermodulation.
int DistortionOutputLength(int analysisKind, int curves);
// An intermodulation plot lost its curve `curve` (of `curves` before): the
// items that follow it go (their ticks, formats and scaling with them), the
// items of later curves follow their curve's new number, and the order
// keeps the remaining items in their places.
void DropIntermodOutputCurve(DistortionOutputSettings& settings, int curve, int curves);
// An intermodulation plot has `curves` curves now: each gets the items that
// follow it where it has none (ticked and formatted as new ones), and the
// order covers the list's new length.
void SetIntermodOutputCurves(DistortionOutputSettings& settings, int curves);
// The first length entries of the order made a permutation of 0..length-1:
// out-of-range and repeated entries dropped, the rest moved forward, the
// missing items appended in ascending order.
void NormalizeDistortionOutputOrder(DistortionOutputSettings& settings, int analysisKind, int curves);
// The list length; with exact, for intermodulation, the leading positions
// that are valid for the plot's curves (an item following a curve the plot
// lacks ends the list).
int CountDistortionOutputItems(const DistortionOutputSettings& settings, int analysisKind,
                               std::span<const std::uint32_t> curveCodes, bool exact);
// The code an item's name and value use; *harmonic gets its harmonic
// number (0 for intermodulation).
std::uint32_t EffectiveItemCode(int analysisKind, const DistOutputItem& item,
                                std::span<const std::uint32_t> curveCodes, int* harmonic);
// "F2" and the name without its first character for intermodulation items
// with bit 0x1, cut to size - 1 characters; others as given.
std::string MakeIntermodItemName(std::string_view name, std::size_t size, std::uint32_t code);
// The item's short name (form 0, with its scale record) or long name (form
// 2), at most kDistItemNameMax characters. autoPrefix: the letter an
// automatic scale chose (0 for none).
std::string DistOutputItemName(const DistortionOutputSettings& settings, int analysisKind, int item,
                               std::span<const std::uint32_t> curveCodes, int form, char autoPrefix = 0);
// At least one blank-separated word, each one of `words` (without regard
// to case).
bool IsTitleLine(std::string_view text, std::span<const std::string> words);
// The title words of the output: each item's name without unit in item
// order, up to the valid count (at most 250 characters each).
std::vector<std::string> DistortionTitleWords(const DistortionOutputSettings& settings, int analysisKind,
                                              std::span<const std::uint32_t> curveCodes);

// With automatic name on or an empty file name: the circuit's file name
// with extension "HWNO" or "IWNO", without folder. Nothing without a
// circuit path.
void MakeDistortionOutputName(DistortionOutputSettings& settings, int analysisKind,
                              std::string_view circuitPath);
// The full output path: a name with a folder as it stands, else in the
// circuit's folder. Automatic writes (automatic set) take only a bare name:
// a stored name with a folder is placed in the circuit's folder by its file
// name alone, since the circuit file (from anywhere) stores it.
std::string GetDistortionOutputPath(DistortionOutputSettings& settings, int analysisKind,
                                    std::string_view circuitPath, bool automatic);

// ---- The writer

// One table of the output: the runs of one case (their indices are what
// `evaluate` and the intercepts read) and the case's header values.
struct DistOutputCase {
  std::vector<int> runs;
  std::string label;  // the case label; " = " becomes "="
  double loadResistance = 0;
  double loFrequency = 0;
  double noiseRms = 0;
};

// What the writer reads of the plot and its analysis.
struct DistOutputSource {
  int analysisKind = 3;
  std::vector<std::uint32_t> curveCodes;  // the plot's curves
  std::string titleHeaderText;            // the framed title block, written as it stands
  std::string limitsText;                 // the analysis limits text
  double f1 = 0;
  bool hasLoFrequency = false;  // the circuit's run has an FL value
  bool loadStepped = false;
  char separator = ' ';
  std::vector<DistOutputCase> cases;
  // The item value of a run; false when not available (counted as 0).
  std::function<bool(int run, std::uint32_t code, int harmonic, double* value)> evaluate;
};

// Writes the notes, the limits and the tables (title header first); the
// order is normalised first. 0 or the file's code.
int WriteDistortionTables(DistortionOutputSettings& settings, const DistOutputSource& source, CTextFile& out);

// The whole write to a path: busy (kDistOutputBusy) while a run is in
// progress, the output opened (a failure reported with "E", its code and
// the path), the tables written and the file closed. 0 or the code.
int WriteDistortionOutputFile(DistortionOutputSettings& settings, const DistOutputSource& source,
                              const std::string& path, bool runInProgress);

}  // namespace orvx
