// The row-by-row driver of a run's curves (SetupCurves), plot pages, saved
// extents of accumulated runs and the point store of the curves.
#include "plots/curves/curve_setup.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/saved_prompt.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/names/bracket_lists.h"
#include "engine/run/run_utilities.h"
#include "plots/curves/expression_text.h"
#include "plots/limits/limits_doc.h"

namespace orvx {

namespace {

// Builds the curves of a run from the plot rows, one context at a time. SetupCurves has context 0
// clear the old curves and pages; later contexts add to what it made and skip rows it marked as
// failed. Rows go through AddCurve and ApplyRowSettings, then come final expressions,
// measurements, layout and point storage, each stage running only while no error is set. Around
// it, the extents of accumulated runs are saved before the rebuild and handed back by curve index.
constexpr int kPromptSettingUpCurves = 17917;
constexpr int kErrNothingToPlot = 13801;
constexpr int kMessageListExpansion = 5503;
// Y expression flags that need every point of the run.
constexpr std::uint64_t kEveryPointFlags = 0x84000080000ULL;

bool StartsWithDigit(const char* text) { return std::isdigit(static_cast<unsigned char>(text[0])) != 0; }

}  // namespace

// The first match wins, so 0x2200 gives 1024 and not 64. Results are 0 or multiples of 32, which
// leaves the low bits free for the 1, 4 or 0x10 that SetupCurves adds.
int CurveKindBits(std::uint32_t rowFlags) {
  if (rowFlags & 0x2000) return 1024;
  if (rowFlags & 0x200) return 64;
  if (rowFlags & 0x100) return 32;
  if (rowFlags & 0x1000) return 512;
  if (rowFlags & 0x800) return 256;
  return 0;
}

// The base values leave bit 0x20 clear, so adding it is the same as setting it. List items already
// carry 0x40, so that one must be or-ed: adding it to 0x14C would give 0x18C and lose the bit. A
// list item, not silent and without full set-up, gets 0x16C.
std::uint32_t YCurveAddFlags(bool listItem, bool silent, bool fullSetup, bool markFailures) {
  std::uint32_t c = listItem ? (silent ? 0x14E : 0x14C) : (silent ? 0x10A : 0x108);
  if (!fullSetup) c += 0x20;
  if (markFailures) c |= 0x40;
  return c;
}

// The same bits as YCurveAddFlags without 0x100.
std::uint32_t XCurveAddFlags(bool listItem, bool silent, bool fullSetup, bool markFailures) {
  std::uint32_t c = listItem ? (silent ? 0x4E : 0x4C) : (silent ? 0xA : 0x8);
  if (!fullSetup) c += 0x20;
  if (markFailures) c |= 0x40;
  return c;
}

// Returns a reference to one process-wide setting, initially 1, so a caller can change it by
// assignment.
int& CurveDomainCheck() {
  static int option = 1;
  return option;
}

// ---------------------------------------------------------------- pages

int CAnalysisLimitsDoc::FindPlotPage(std::string_view name) const {
  // An empty name stands for the page "Main"; names match without regard to case.
  const std::string_view wanted = name.empty() ? std::string_view("Main") : name;
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (str_equal_nocase(pages[i].name, wanted)) return static_cast<int>(i);
  return -1;
}

int CAnalysisLimitsDoc::FindOrAddPlotPage(std::string_view name) {
  const int found = FindPlotPage(name);
  if (found >= 0) return found;
  if (const int code = AddPage()) {
    ReportMessage(Context(), 0, "dE", static_cast<CMDIView*>(nullptr), code);
    return -1;
  }
  // A page added for an empty name keeps the name AddPage gave it.
  if (!name.empty()) pages.back().name.assign(name);
  return PageCount() - 1;
}

// ---------------------------------------------------------------- extents

void CAnalysisLimitsDoc::SaveCurveExtents() {
  try {
    curveSetup.saved.resize(static_cast<std::size_t>(recordCount));
  } catch (const std::bad_alloc&) {
    return;  // extents then start afresh, nothing else is lost
  }
  for (int i = 0; i < recordCount; ++i) {
    PlotWaveform& c = plotRecords[i];
    SavedCurveExtents& s = curveSetup.saved[static_cast<std::size_t>(i)];
    // The point lists are moved, not copied, so the curve is left empty with point index -1 until
    // RestoreCurveExtents hands them back.
    s.firstPoint = std::move(c.firstPoint);
    s.lastPoint = std::move(c.lastPoint);
    s.extents = c.extents;
    s.lastIndex = c.currentPoint;
    c.firstPoint.clear();
    c.lastPoint.clear();
    c.currentPoint = -1;
  }
}

void CAnalysisLimitsDoc::RestoreCurveExtents(int curve) {
  // Extents are matched by index alone, so the curves must be rebuilt in the same order as when
  // they were saved. An index with nothing saved leaves the curve as it is.
  if (curve < 0 || curve >= recordCount || curve >= static_cast<int>(curveSetup.saved.size())) return;
  PlotWaveform& c = plotRecords[curve];
  SavedCurveExtents& s = curveSetup.saved[static_cast<std::size_t>(curve)];
  c.firstPoint = std::move(s.firstPoint);
  c.lastPoint = std::move(s.lastPoint);
  c.extents = s.extents;
  c.currentPoint = s.lastIndex;
  for (PlotWaveformContext& r : c.contexts) r.ring.Reset();
  // The entry is emptied after use; a second restore of the same curve would therefore clear its
  // extents.
  s.firstPoint.clear();
  s.lastPoint.clear();
  ResetExtents(s.extents);
  s.lastIndex = -1;
}

void CAnalysisLimitsDoc::SaveExtentsIfAccumulating() {
  // Must run before SetupCurves handles context 0, which destroys the records that hold these
  // extents.
  if (!probeMode && curveSetup.accumulatePlots && curveSetup.accumulatedRuns > 0) SaveCurveExtents();
}

void CAnalysisLimitsDoc::DiscardCurve(int curve, int measurementCount) {
  // The slot is destroyed and built anew in place, so the array holds a valid object at each
  // index. recordCount changes only for curve 0; for another index the caller lowers it.
  if (curve >= 0 && curve < recordTotal) {
    PlotWaveform& c = plotRecords[curve];
    c.~PlotWaveform();
    new (&c) PlotWaveform();
  }
  TruncateMeasurements(measurementCount);
  if (curve == 0) {
    recordCount = 0;
  }
}

// ---------------------------------------------------------------- storage

int CAnalysisLimitsDoc::PrepareRunStorage(CThread* /*context*/) {
  // Accumulated runs go on from the points of the runs before.
  runStorage.accumulating = !probeMode && curveSetup.accumulatePlots && curveSetup.accumulatedRuns > 0;
  return CG2DDoc::PrepareRunStorage(0, -1);
}

// ---------------------------------------------------------------- set-up

int CAnalysisLimitsDoc::SetupCurves(CThread* context, bool fullSetup, int settings, bool silent) {
  if (!context) return kErrAlreadyReported;
  ScopedPrompt prompt(kPromptSettingUpCurves);
  // The curves are rebuilt from every row here: a message shown meanwhile
  // must not let rows be made into curves of the array being rebuilt.
  struct BlockCurves {
    std::int32_t& flag;
    std::int32_t before;
    ~BlockCurves() { flag = before; }
  } block{blockCurves, blockCurves};
  // Set only after block has taken the old value, which its destructor puts back on whichever path
  // the method leaves.
  blockCurves = 1;
  const int ci = std::max(0, context->contextIndex);
  CurveSetupState& s = curveSetup;
  const bool mark = s.markFailures != 0;
  const bool distortion = IsDistortionAnalysis(analysisKind);

  // 1-2. Context 0 rebuilds the curves and pages; the old pages come back
  // at the end unless new ones were made.
  std::vector<AnalysisPage> oldPages;
  // Context 0 has to come first: a later contextual pass keeps the curves, pages and failure marks
  // found here.
  if (ci == 0) {
    oldPages.swap(pages);
    for (int i = 0; i < recordTotal; ++i) {
      plotRecords[i].~PlotWaveform();
      new (&plotRecords[i]) PlotWaveform();
    }
    recordCount = 0;
    for (PlotRow& row : rows) row.failedItems.fill(0);
    TruncateMeasurements(0);
  }
  if (s.contextCurves.size() <= static_cast<std::size_t>(ci))
    s.contextCurves.resize(static_cast<std::size_t>(ci) + 1);
  s.contextCurves[static_cast<std::size_t>(ci)] = 0;
  s.xRowFlag = 0;
  SetRefreshInterval(refreshInterval);
  if (stateSaveInterval < 1) stateSaveInterval = 1;
  if (ci == 0) s.domainReports = 0;

  int result = 0;
  int counter = -1;
  const int primary = PrimaryRowCount();
  if (runMode != 0) {
    // 3. Probe and re-plot modes.
    s.xRowFlag = 0;
    result = SetupProbeCurves(context, !settings);
    // A probe set-up that made no curve counts as a failure, but no message is shown here.
    if (!result && recordCount == 0) result = kErrAlreadyReported;
    counter = recordCount - 1;
  } else {
    // 4. Which rows are plotted at all.
    s.plotCount = 0;
    bool anyPlotted = false;
    for (int r = 0; r < primary; ++r) {
      PlotRow& row = rows[static_cast<std::size_t>(r)];
      BlankLeadingZero(row.plotNumber);
      if (StartsWithDigit(row.plotNumber)) anyPlotted = true;
      if (row.options & kRowNumericOutput) s.xRowFlag = 1;
    }
    if (!anyPlotted && analysisKind != kAnalysisHmDistortion) {
      ShowRunErrorCode(context, 2, -1, 2, nullptr, kErrNothingToPlot);
      result = kErrAlreadyReported;
    }
    // 5. Plotted rows, then the others (numeric output).
    for (int pass = 1; pass <= 2 && !result; ++pass) {
      for (int r = 0; r < primary && !result; ++r) {
        // AddCurve may append rows: the row is looked up again after it.
        auto row = [&]() -> PlotRow& { return rows[static_cast<std::size_t>(r)]; };
        const bool plotted = StartsWithDigit(row().plotNumber) && row().enable != 2;
        // Each row is handled in exactly one pass, so the curves of plotted rows are made ahead of
        // those that serve numeric output only.
        if ((pass == 1) != plotted) continue;
        if (mark && ci == 0 && row().plotNumber[0] && !StartsWithDigit(row().plotNumber)) row().markByte = 1;
        std::string y = row().yExp;
        StripExpressionComment(y);
        const bool distortionX = distortion && (row().options & kRowDistortionX);
        if (!distortionX && row().enable == 2) continue;
        // One failed item is enough to make later contexts skip the whole row: if the second of
        // three list items failed, the other two are not set up there either.
        if (ci != 0 &&
            std::any_of(row().failedItems.begin(), row().failedItems.end(), [](auto b) { return b; }))
          continue;
        const bool ownX = (row().options & kRowNumericOutput) || distortionX;
        if (!plotted && !ownX) continue;

        // The same bracket lists and wildcards as the limits grid's own
        // expansion: V([1:4]), I([R@]), V([@@]).
        std::vector<std::string> items;
        const bool list = y.find('[') != std::string::npos;
        if (list) {
          CachedStringList expanded;
          // A failed expansion stops the whole set-up, even when failures are otherwise only
          // marked.
          if (const int code = ExpandBracketText(context, y, expanded, true)) {
            ReportMessage(context, 0, "HE", kMessageListExpansion, code, y.c_str());
            result = kErrAlreadyReported;
            break;
          }
          items = std::move(expanded.items);
        } else {
          items.push_back(y);
        }

        const int kind = CurveKindBits(row().options);
        for (std::size_t k = 0; k < items.size() && !result; ++k) {
          int made = 0;
          int column = 0;
          const std::string* item = list ? &items[k] : nullptr;
          auto markItem = [&] {
            // Items beyond the fixed size of failedItems are dropped without a mark.
            if (mark && k < row().failedItems.size()) row().failedItems[k] = 1;
          };
          if (plotted && pass == 1) {
            ++s.plotCount;
            const int code = AddCurve(context, r, static_cast<std::uint32_t>(kind + 4), &made, &counter, item,
                                      YCurveAddFlags(list, silent, fullSetup, mark), 0, 0, &column);
            // The plot count is taken back, and the continue also skips the item's numeric output
            // curve.
            if (code == kErrCurveDiscarded) {
              --s.plotCount;
              markItem();
              continue;
            }
            if (code) {
              result = code;
              break;
            }
          }
          if (ownX) {
            // Numeric output takes precedence over the distortion X bit. A plotted row with option
            // 0x200 and numeric output asks for 64 + 4 = 68 above and then 64 + 1 = 65 here.
            const std::uint32_t b =
                static_cast<std::uint32_t>(kind + ((row().options & kRowNumericOutput) ? 1 : 0x10));
            const int code = AddCurve(context, r, b, &made, &counter, item,
                                      XCurveAddFlags(list, silent, fullSetup, mark), 0, 0, &column);
            if (code == kErrCurveDiscarded) {
              markItem();
              continue;
            }
            if (code) {
              result = code;
              break;
            }
          }
          if (made) {
            // Only context 0 owns the display settings of the curve.
            if (ci != 0) continue;
            plotRecords[counter].displayWord3 = 1;
            // Passing mark as firstError makes a bad range come back silently, so that only this
            // curve is dropped; without it the message has been shown and the set-up stops.
            if (const int code = ApplyRowSettings(context, counter, false, mark, &column)) {
              if (!mark) {
                result = code;
                break;
              }
              if (plotted && pass == 1) --s.plotCount;
              // The discard needs the old counter. With counter 4, slot 4 is rebuilt empty,
              // counter drops to 3 and recordCount becomes 4.
              DiscardCurve(counter, s.measurementCount);
              --counter;
              recordCount = counter + 1;
              --s.contextCurves[static_cast<std::size_t>(ci)];
              markItem();
            }
          } else if (plotted && FindOrAddPlotPage(row().page) < 0) {
            result = kErrAlreadyReported;
          }
        }
      }
    }
  }
  // The document's final expressions, each a curve of its own.
  if (!result && runMode == 0 && !finalExpressions.empty()) {
    // lastCurve carries the index of the latest curve into the call and back out, so numbering
    // continues after the row curves.
    s.lastCurve = counter;
    const bool acType = analysisKind == kAnalysisAC || analysisKind == kAnalysisStability;
    result = AddFinalExpressionCurves(context, nullptr, acType);
    counter = s.lastCurve;
  }
  // 6-8.
  if (!result) {
    s.lastCurve = counter;
    if (const int code = SetupRunMeasurements(context, fullSetup, silent)) result = code;
  }
  // Catches what the first check lets through: a row numbered "1" but with enable 2, or rows whose
  // curves were all discarded.
  if (!result && runMode == 0 && s.plotCount == 0 && !distortion) {
    ShowRunErrorCode(context, 2, -1, 2, nullptr, kErrNothingToPlot);
    result = kErrAlreadyReported;
  }
  // 10-12.
  if (!result) result = LayoutPlots();
  // Storage is prepared once, by context 0, after the curve list and layout are settled.
  if (!result && fullSetup && ci == 0) {
    result = PrepareRunStorage(context);
    if (!result) CheckCurveDomains(context);
  }
  for (int i = 0; i < recordCount; ++i) {
    const PlotWaveformContext* r = plotRecords[i].ContextRecord(0);
    // One curve with any of these flags sets both intervals to 1 for the whole document.
    if (r && r->y && (r->y->featureFlags & kEveryPointFlags)) {
      refreshInterval = 1;
      stateSaveInterval = 1;
    }
  }
  // 14. New pages take over the view settings of the old page of the same
  // name; without new pages the old ones come back.
  if (ci == 0) {
    // Only the print preview and heights are carried over; an old page without a namesake is
    // dropped.
    if (!pages.empty()) {
      for (AnalysisPage& page : pages)
        for (AnalysisPage& old : oldPages)
          if (str_equal_nocase(old.name, page.name)) {
            page.printPreview = old.printPreview;
            page.heights = old.heights;
            break;
          }
    } else {
      pages.swap(oldPages);
    }
  }
  RestorePlotSelections();
  // The objects follow their curves through the new list.
  if (ci == 0) RebindGraphicObjects();
  return result;
}

}  // namespace orvx
