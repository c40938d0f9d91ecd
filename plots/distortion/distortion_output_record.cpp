/*
 * Moves a distortion plot's output settings to and from the record its circuit keeps for the
 * analysis kind, and installs the functions that translate quantities for the circuit file. A
 * record holds a list of quantities and a list of columns that index into it, whereas the settings
 * have fixed item slots and an order of slots, so each transfer maps one form to the other. The
 * record is found through a resolver that has to be set first; until then the transfers do
 * nothing.
 */
#include "plots/distortion/distortion_output_record.h"

#include "catalog/analysis_kinds.h"
#include "circuit/file/result_windows.h"
#include "engine/context/documents.h"
#include "engine/context/plot_states.h"
#include "plots/distortion/distortion_measure_names.h"
#include "plots/distortion/distortion_output.h"
#include "plots/distortion/distortion_output_doc.h"
#include "plots/performance/performance_doc.h"

namespace orvx {

namespace {

// Items told apart by their argument as well as their code.
bool ArgumentMatters(std::uint32_t code) { return (code & (kQuantityHarmonic | kQuantityUser)) != 0; }

// Gives the first slot with the same code, or -1. The argument is compared only for codes in which
// it tells items apart; for others a different argument still matches.
int FindItem(const DistortionOutputSettings& s, int length, const DistQuantity& q) {
  for (int i = 0; i < length; ++i)
    if (s.items[i].code == q.code && (!ArgumentMatters(q.code) || s.items[i].argument == q.index)) return i;
  return -1;
}

}  // namespace

void TakeDistortionOutputRecord(const PerformanceWindow& w, DistortionOutputSettings& s, int curves) {
  const int kind = w.analysisKind;
  // The defaults come first: they fill the item slots that the search below relies on, and items
  // the record does not mention keep them.
  SetDefaultDistortionOutput(s, kind);
  const int length = DistortionOutputLength(kind, curves);
  s.titleHeader = w.numOut.writeMainHeader;
  s.limits = w.numOut.writeLimits;
  s.caseHeader = w.numOut.writeBranchHeader;
  s.columnTitles = w.numOutWriteVariableHeader;
  s.fileName = w.numOutFile;
  s.automaticName = w.numOutFileAuto;
  // The record's grouping switch is read for harmonic distortion only; another kind keeps the
  // default x variable.
  if (kind == kAnalysisHmDistortion) s.xVariable = w.numOutGroupBy ? 1 : 0;
  s.placement = w.numOutPlacement;
  s.font = w.numOutFont;
  std::vector<int> itemOf(w.quantities.size(), -1);
  for (std::size_t k = 0; k < w.quantities.size(); ++k) {
    const DistQuantity& q = w.quantities[k];
    // Searches all slots, not just those of the present curves, so settings for curves the plot
    // does not have yet are kept too.
    const int i = FindItem(s, kDistOutputSlots, q);
    itemOf[k] = i;
    if (i < 0) continue;
    s.shown[i] = q.show ? 1 : 0;
    s.format[i] = q.format;
    s.scaleFactor[i] = q.scaleFactor;
    // Empty units are stored as "Auto", while the scale factor is taken as it stands.
    s.scaleUnits[i] = q.scaleUnits.empty() ? "Auto" : q.scaleUnits;
  }
  // Columns name quantities, so itemOf translates them to slots. If the quantities match slots 5
  // and 2 and the columns are 1, 0, the order starts 2, 5 and its remaining positions become -1.
  // Without any columns the default order stays.
  if (!w.columns.empty()) {
    for (int p = 0; p < length; ++p) {
      const std::size_t col = static_cast<std::size_t>(p);
      const int k = col < w.columns.size() ? w.columns[col] : -1;
      s.order[p] = k >= 0 && static_cast<std::size_t>(k) < itemOf.size() ? itemOf[static_cast<std::size_t>(k)] : -1;
    }
  }
  // Must come last, since the order can hold -1 entries at this point.
  NormalizeDistortionOutputOrder(s, kind, curves);
}

// The reverse of the read above. Quantities are written in slot order, so quantity number and slot
// number are the same here and the order can be copied to the columns without translation.
void StoreDistortionOutputRecord(const DistortionOutputSettings& s, PerformanceWindow& w, int curves) {
  const int kind = w.analysisKind;
  const int length = DistortionOutputLength(kind, curves);
  w.numOut.writeMainHeader = s.titleHeader;
  w.numOut.writeLimits = s.limits;
  w.numOut.writeBranchHeader = s.caseHeader;
  w.numOutWriteVariableHeader = s.columnTitles;
  w.numOutFile = s.fileName;
  w.numOutFileAuto = s.automaticName;
  if (kind == kAnalysisHmDistortion) w.numOutGroupBy = s.xVariable ? 1 : 0;
  w.numOutPlacement = s.placement;
  w.numOutFont = s.font;
  // The old quantities are dropped first; appending to them would shift the numbers that the
  // columns refer to.
  w.quantities.clear();
  w.columns.assign(static_cast<std::size_t>(length), -1);
  for (int i = 0; i < length; ++i) {
    DistQuantity q;
    q.code = s.items[i].code;
    q.index = s.items[i].argument;
    q.show = s.shown[i];
    q.format = s.format[i];
    q.scaleFactor = s.scaleFactor[i];
    q.scaleUnits = s.scaleUnits[i];
    w.quantities.push_back(std::move(q));
    w.columns[static_cast<std::size_t>(i)] = s.order[i];
  }
}

namespace {

// A window read from a file has its whole default list: the columns that
// follow, and the curves the file gives it, may name any of its items.
constexpr int kFullListCurves = (kIntermodOutputMax - 25 + 3) / 4;
// The + 3 above rounds the division up: 21 items beyond the fixed 25 would give (21 + 3) / 4 = 6
// curves, enough for 24.
static_assert(4 * kFullListCurves + 25 >= kIntermodOutputMax);

DistortionRecordResolver& Resolver() {
  static DistortionRecordResolver resolver;
  return resolver;
}

// The record of the plot's circuit and analysis kind, or null.
PerformanceWindow* RecordOf(CPDDoc& plot, bool make, int* kind) {
  // The kind is set even when null is returned. The circuit of the analysis goes before the plot's
  // own.
  CG2DDoc* analysis = plot.AnalysisDocument();
  *kind = analysis ? analysis->analysisKind : plot.analysisKind;
  CCTDoc* circuit = analysis && analysis->ownerDoc ? analysis->ownerDoc : plot.ownerDoc;
  if (!circuit || !IsDistortionAnalysis(*kind) || !Resolver()) return nullptr;
  return Resolver()(*circuit, *kind, make);
}

}  // namespace

void SetDistortionRecordResolver(DistortionRecordResolver resolver) { Resolver() = std::move(resolver); }

void TakeDistortionOutputOfCircuit(CPDDoc& plot) {
  int kind = 0;
  const PerformanceWindow* w = RecordOf(plot, false, &kind);
  // The record must be of the plot's kind, as its quantities are looked up among the default items
  // of that kind.
  if (!w || w->analysisKind != kind) return;
  // Not in the record: kept across the read.
  const std::int32_t writeAfterRun = plot.distortionOutput.writeAfterRun;
  // The plot's curve rows should be in place before this call, because their number decides how
  // many order positions are read.
  TakeDistortionOutputRecord(*w, plot.distortionOutput, static_cast<int>(DistortionCurveCodes(plot).size()));
  plot.distortionOutput.writeAfterRun = writeAfterRun;
  if (kind == kAnalysisImDistortion) {
    plot.intermodDisplay[kShowIP2] = w->showIM2Intercept ? 1 : 0;
    plot.intermodDisplay[kShowIP3] = w->showIM3Intercept ? 1 : 0;
    plot.intermodDisplay[kShowP1dB] = w->showCompressionPoint ? 1 : 0;
  }
}

void StoreDistortionOutputInCircuit(CPDDoc& plot) {
  int kind = 0;
  // Unlike the reads, this asks the resolver to make the record if there is none.
  PerformanceWindow* w = RecordOf(plot, true, &kind);
  if (!w || w->analysisKind != kind) return;
  StoreDistortionOutputRecord(plot.distortionOutput, *w, static_cast<int>(DistortionCurveCodes(plot).size()));
  if (kind == kAnalysisImDistortion) {
    // The products the curve items follow, for the file's columns, and the
    // plot's curves, from which reading the file finds the products again
    // (a curve the record kept from the file keeps its other settings).
    w->products = DistortionCurveCodes(plot);
    // Surplus curves are dropped from the end, so the remaining ones keep their place and their
    // other settings.
    if (w->curves.size() > w->products.size()) w->curves.resize(w->products.size());
    // If a curve cannot be added the loop ends with fewer curves than products. The copy below
    // therefore runs over the curves and stays inside both lists.
    while (w->curves.size() < w->products.size())
      if (!w->AddCurve(kDocKindPerformance)) break;
    for (std::size_t i = 0; i < w->curves.size(); ++i) w->curves[i].expression.quantityY = w->products[i];
    w->showIM2Intercept = plot.intermodDisplay[kShowIP2] ? 1 : 0;
    w->showIM3Intercept = plot.intermodDisplay[kShowIP3] ? 1 : 0;
    w->showCompressionPoint = plot.intermodDisplay[kShowP1dB] ? 1 : 0;
  }
}

// Returns the product code of each curve in the record, and an empty list for harmonic distortion
// or when no matching record is found.
std::vector<std::uint32_t> DistortionCurvesOfCircuit(CPDDoc& plot) {
  std::vector<std::uint32_t> products;
  int kind = 0;
  const PerformanceWindow* w = RecordOf(plot, false, &kind);
  if (!w || kind != kAnalysisImDistortion || w->analysisKind != kind) return products;
  for (const ResultCurve& curve : w->curves) products.push_back(curve.expression.quantityY);
  return products;
}

// Brings the form and scale bits to one valid choice each and reports whether anything changed.
// For a harmonic frequency quantity 0x41, the missing form becomes peak (0x200) and dB gives way
// to absolute (0x100), so the result is 0x301.
bool NormalizeDistortionQuantities(PlotExpression& e) {
  if (e.analysisKind != kAnalysisHmDistortion && e.analysisKind != kAnalysisImDistortion) return false;
  constexpr std::uint32_t kPeak = 0x200, kRms = 0x400, kForms = kPeak | kRms;
  constexpr std::uint32_t kDB = 0x40, kDBm = 0x80, kAbsolute = 0x100, kScales = 0x20 | kDB | kDBm | kAbsolute;
  const std::uint32_t x = e.quantity, y = e.quantityY;
  // A record without quantities (not a distortion curve's) keeps its zeros.
  if (x == 0) return false;
  std::uint32_t form = x & kForms;
  // Neither bit set, or both, counts as peak.
  if (form != kPeak && form != kRms) form = kPeak;
  // When several scale bits are set the first of dB, dBm and absolute wins; with none of these
  // three it is dB.
  std::uint32_t scale = (x & kDB) ? kDB : (x & kDBm) ? kDBm : (x & kAbsolute) ? kAbsolute : kDB;
  const bool frequency = e.analysisKind == kAnalysisHmDistortion && (x & 0x1) != 0;
  const bool power = (x & 0x18) != 0;  // POUT, PIN
  // A frequency is always absolute, and dBm is kept only for power quantities.
  if (frequency || (scale == kDBm && !power)) scale = kAbsolute;
  e.quantity = (x & ~(kForms | kScales)) | form | scale;
  // The y quantity takes over the form of x but keeps its own scale bits; a zero y stays zero.
  if (y != 0) e.quantityY = (y & ~kForms) | form;
  return e.quantity != x || e.quantityY != y;
}

void InstallDistortionOutputRecords() {
  DistortionQuantityCodec codec;
  // A new record starts with the complete default item list, so that entries read afterwards find
  // their quantity whatever the number of curves.
  codec.makeTables = [](PerformanceWindow& w) {
    if (!IsDistortionAnalysis(w.analysisKind)) return;
    DistortionOutputSettings defaults;
    InitDistortionOutputSettings(defaults);
    SetDefaultDistortionOutput(defaults, w.analysisKind);
    StoreDistortionOutputRecord(defaults, w, kFullListCurves);
    // The plot's own switches until the file says otherwise.
    w.showIM2Intercept = w.showIM3Intercept = w.showCompressionPoint = 1;
    // The file's own entries give the columns.
    w.columns.clear();
  };
  // The index is both input and output: its present value is handed to the parser, and it is
  // written back only when a code was recognised. After a failed parse the caller's index is
  // unchanged. Null text is read as empty.
  codec.parse = [](int kind, const char* text, std::int32_t* index) {
    int n = index ? *index : 0;
    const std::uint32_t code = ParseDistQuantityFileText(kind, text ? text : "", &n);
    if (code && index) *index = n;
    return code;
  };
  codec.format = [](int kind, std::uint32_t code, std::int32_t index) {
    return DistQuantityFileText(kind, code, index);
  };
  codec.normalize = [](PlotExpression& e) { return NormalizeDistortionQuantities(e); };
  SetDistortionQuantityCodec(std::move(codec));
}

}  // namespace orvx
