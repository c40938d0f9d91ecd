// The 2D plot document's own part: construction for an analysis type,
// closing, run data, the drawing bracket and the title template; and the
// circuit or text document's table of plot documents and plot numbers.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "catalog/program_globals.h"
#include "core/files/file_system.h"
#include "core/numbers/engineering_numbers.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/pss.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "expr/analysis_type.h"

namespace orvx {

namespace {

// Null means that no source is registered, and the built-in table supplies the values.
std::atomic<PerformanceDefaultSource> g_performanceDefaults{nullptr};

// The text stays as given ("17E" asks for more digits than the formatter
// gives; it writes 16).
void SetFormatText(FormatSpec& spec, const char* text) {
  std::snprintf(spec.text, sizeof spec.text, "%s", text);
  spec.Parse();
  // Written again after Parse, so the given spelling stands whatever Parse leaves in the field.
  std::snprintf(spec.text, sizeof spec.text, "%s", text);
}

}  // namespace

// Read whenever InitPerformanceParameterTexts runs; texts filled in earlier are not touched.
void SetPerformanceDefaultSource(PerformanceDefaultSource source) {
  g_performanceDefaults.store(source, std::memory_order_release);
}

namespace {
std::atomic<PlotDocumentDefaults> g_plotDocumentDefaults{nullptr};
}  // namespace

// The function is called from both ApplyDefaultSettings and TakeUserPlotDefaults; null leaves both
// without this step.
void SetPlotDocumentDefaults(PlotDocumentDefaults apply) {
  g_plotDocumentDefaults.store(apply, std::memory_order_release);
}

std::string FormatValueTrim(double value) {
  // Exponent compacted without "+", bit 0x2 as the callers pass it.
  std::string text = FormatNumber(value, 2, 0, kNumDropExponentPlus | kNumCompactExponent | 0x2);
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Fills a flat table of three texts per function, parameter p of function f at 3 * f + p, so
// parameter 2 of function 4 is entry 14. The numeric defaults go in first and the range keywords
// then overwrite some of them.
void CG2DDoc::InitPerformanceParameterTexts() {
  PerformanceDefaultSource source = g_performanceDefaults.load(std::memory_order_acquire);
  const auto format = [source](int f, int p) -> std::string {
    char text[40];
    const double value = source ? source(f, p) : PerformanceFunctionTable[f].defaults[p];
    std::snprintf(text, sizeof text, "%.8g", value);
    return CompactExponentText(text);
  };
  // A registered source is asked again for every document, because its answers may differ from one
  // call to the next.
  if (source) {
    for (int f = 0; f < kPerformanceFunctionCount; ++f)
      for (int p = 0; p < 3; ++p) performanceTexts[3 * f + p] = format(f, p);
  } else {
    // The table's own defaults never change: formatted once for every
    // document (each run makes several, and formatting them all was a
    // tenth of a short run's start-up).
    static const std::vector<std::string> tableTexts = [&format] {
      std::vector<std::string> texts;
      for (int f = 0; f < kPerformanceFunctionCount; ++f)
        for (int p = 0; p < 3; ++p) texts.push_back(format(f, p));
      return texts;
    }();
    // A copy, so the keywords set below change this document's texts and not the shared ones.
    std::copy(tableTexts.begin(), tableTexts.end(), performanceTexts);
  }
  // The X limits of the functions over a range start as the analysis's
  // range keywords.
  const char* start = "";
  const char* end = "";
  AnalysisRangeKeywords(analysisKind, &start, &end);
  // Without a start keyword the numeric defaults stand, the end limits included.
  if (!*start) return;
  auto set = [&](int f, int p, const char* keyword) { performanceTexts[3 * f + p] = keyword; };
  for (int f : {kPerfYDelta, kPerfYRange}) {
    set(f, 1, start);
    set(f, 2, end);
  }
  set(kPerfYLevel, 1, end);
  // These functions take the range as parameters 0 and 1; the two in the loop above take it as 1
  // and 2.
  for (int f : {kPerfRms, kPerfAverage, kPerfIntegral, kPerfPP}) {
    set(f, 0, start);
    set(f, 1, end);
  }
}

// analysisKind has to be set before InitPerformanceParameterTexts, which picks the range keywords
// by it. The defaults are applied before the settings that the analysis type forces.
CG2DDoc::CG2DDoc(int analysisType, int flags) : DistortionSettings(analysisType) {
  analysisKind = analysisType;
  kind = kKindPlot2D;
  SetFormatText(numberFormat5E, "5E");
  SetFormatText(numberFormat17E, "17E");

  // Distortion has 52 rows, all of them the user's. Stability has 51, of which the user gets 50,
  // and the other types have 50 of each.
  paramRowsInUse = IsDistortionAnalysis(analysisType) ? 52 : analysisType == kAnalysisStability ? 51 : 50;
  userParamRows = analysisType == kAnalysisStability ? paramRowsInUse - 1 : paramRowsInUse;
  if (IsDistortionAnalysis(analysisType)) stepRecords[kDistortionInputRow].name = "VIN";

  // The interval has no effect while periodicRedraw is 0, since PlotDataPoint tests that flag
  // first.
  SetRefreshInterval(1);
  periodicRedraw = 0;
  LoadKindToolbar(analysisType);
  stateVariableMode = kStatesZero;

  if (!(flags & kPlotNoPerformanceTexts)) InitPerformanceParameterTexts();

  ApplyDefaultSettings(analysisType);
  // Set after ApplyDefaultSettings, whose registered function receives the whole document and
  // could change the option.
  if (IsDistortionAnalysis(analysisType)) autoScaleOption = 1;
  option17115 = analysisType == kAnalysisTransient || analysisType == kAnalysisAC ||
                (analysisType >= kAnalysisHmDistortion && analysisType <= kAnalysisDynamicAC);

  runCount = 0;
  // One zeroed entry for each place in the context array.
  slotMap.assign(static_cast<std::size_t>(ContextArraySize()), 0);

  pssEnabled = pssEndPending = IsDistortionAnalysis(analysisType) ? 1 : 0;
  SetPSSDefaults(*this);
  stabilityFlag = analysisType == kAnalysisStability ? 1 : 0;
}

// The circuit and the model program driver are let go, not deleted. The circuit's pointers to this
// plot are cleared by OnCloseDocument, which therefore has to run before the delete, as it does in
// CCTDoc::OnCloseDocument.
CG2DDoc::~CG2DDoc() {
  ClearUndo();
  namedList.RemoveAll();
  ownerDoc = nullptr;
  modelProgramDriver = nullptr;
}

// Gives null when memory runs out, so callers must test the result; other exceptions pass through.
// The new document isn't entered in the circuit's table here.
CG2DDoc* CG2DDoc::CreateForAnalysis(int analysisType, int flags) {
  try {
    return new CG2DDoc(analysisType, flags);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CG2DDoc::ApplyDefaultSettings(int /*analysisType*/) {
  framePlacement = WindowPlacement{};
  const ProgramGlobals& globals = GetProgramGlobals();
  fftParameters = globals.prefAnalysisDefaults.fft;
  // The numeric-output choices of the 2D defaults; the file name, header
  // texts, range and format stay the document's own.
  const NumericOutputOptions& n = globals.numericOutputDefaults[kNumOut2D];
  TakeNumericOutputOptions(numericOut.settings, n);
  // Applied last, so the registered function has the final say over the values set above.
  if (PlotDocumentDefaults apply = g_plotDocumentDefaults.load(std::memory_order_acquire)) apply(*this);
}

// Unlike ApplyDefaultSettings, leaves the frame placement, FFT parameters and numeric-output
// choices alone unless the registered function changes them.
void CG2DDoc::TakeUserPlotDefaults() {
  if (PlotDocumentDefaults apply = g_plotDocumentDefaults.load(std::memory_order_acquire)) apply(*this);
}

// The tables sit in the circuit's contexts, not in the plot, so this frees them for the circuit's
// other analyses too. Slots up to threadCapacity may be null.
void FreeContextFourierTables(CG2DDoc& document) {
  CCTDoc* circuit = document.ownerDoc;
  if (!circuit || !circuit->threads) return;
  for (std::int32_t i = 0; i < circuit->threadCapacity; ++i)
    if (CThread* t = circuit->threads[i]) t->fourierThread.FreeFourierTables();
}

// Cuts the links from outside before the base class closes the document: the run document, the
// window, the Fourier tables, then the circuit's slot and its current analysis. ownerDoc must
// still be set here, or the circuit would keep a pointer to a closed plot.
void CG2DDoc::OnCloseDocument() {
  if (GetRunDocument() == this) SetRunDocument(nullptr);
  // Its window draws from it: the window lets go first.
  if (view) Services::Windows().CloseFrameKeepDocument(view);
  FreeContextFourierTables(*this);
  if (CCTDoc* circuit = ownerDoc) {
    for (CG2DDoc*& slot : circuit->analysisDocs)
      if (slot == this) {
        slot = nullptr;
        break;
      }
    if (circuit->currentAnalysisDoc == this) circuit->currentAnalysisDoc = nullptr;
  }
  CDoc::OnCloseDocument();
}

bool CG2DDoc::HasPointData() const {
  // lastPoint holds an index, so 0 already means one stored point and a negative value means none.
  // A missing record array skips the loop and leaves the answer to the base class.
  for (int i = 0; plotRecords && i < recordTotal; ++i)
    for (const std::int32_t last : plotRecords[i].lastPoint)
      if (last >= 0) return true;
  return CAPDoc::HasPointData();
}

void CG2DDoc::FreeRunData() {
  branches.clear();
  pointStore.FreeAll();
}

// Assigning a fresh PlotWaveformContext releases what a record held while the record itself stays
// in place. Without a circuit the curve part is skipped, but the base data and the named list are
// still cleared.
void CG2DDoc::FreeAnalysisData() {
  // The curves' per-context records (compiled expressions, point caches)
  // of every context of the circuit.
  if (CCTDoc* circuit = ownerDoc; circuit && circuit->threads)
    for (std::int32_t c = 0; c < circuit->threadCapacity; ++c)
      if (circuit->threads[c])
        for (PlotWaveform& record : Records())
          if (PlotWaveformContext* own = record.ContextRecord(c)) *own = PlotWaveformContext{};
  CAPDoc::FreeAnalysisData();
  namedList.RemoveAll();
  namedList.ListName.clear();
  namedList.ListIndex = -1;
}

// Opens a bracket that can nest: drawingDepth counts the levels, and the outermost one takes the
// views' drawing contexts. Begin, Begin, End, End runs through depths 1, 2, 1, 0, holding at the
// first call and releasing at the last.
void CG2DDoc::BeginViewDrawing() {
  // The depth is raised before the other tests, so a call that takes no contexts still needs its
  // EndViewDrawing.
  if (drawingDepth++ != 0 || viewContextsHeld || QuietDrawing() || kind != kKindPlot2D) return;
  IAnalysisViewService& views = Services::AnalysisViews();
  for (CMDIView* v : AllViews()) views.HoldDrawingContext(v, true);
  viewContextsHeld = true;
}

void CG2DDoc::EndViewDrawing() {
  // An End without a Begin is ignored, which keeps the depth from going negative.
  if (drawingDepth <= 0) return;
  // viewContextsHeld tells whether the bracket really took the contexts; a quiet one has nothing
  // to give back.
  if (--drawingDepth != 0 || !viewContextsHeld) return;
  IAnalysisViewService& views = Services::AnalysisViews();
  for (CMDIView* v : AllViews()) views.HoldDrawingContext(v, false);
  viewContextsHeld = false;
}

// Keeps the plot group and page of the first kPlotPanels views, by their position in AllViews. The
// page is kept by name, so RestorePlotSelections can find it again after the pages have changed
// order.
void CG2DDoc::SavePlotSelections() {
  if (!(plotOptions & kKeepViewSelections) || pages.empty()) return;
  IAnalysisViewService& views = Services::AnalysisViews();
  const std::vector<CMDIView*> all = AllViews();
  for (std::size_t i = 0; i < all.size() && i < static_cast<std::size_t>(kPlotPanels); ++i) {
    savedPlotGroups[i] = views.PlotGroup(all[i]);
    const int page = views.PlotPage(all[i]);
    // A page number out of range is stored as an empty name.
    plotPageNames[i] = page >= 0 && page < PageCount() ? pages[static_cast<std::size_t>(page)].name : "";
  }
}

void CG2DDoc::RestorePlotSelections() {
  if (!(plotOptions & kKeepViewSelections) || pages.empty()) return;
  IAnalysisViewService& views = Services::AnalysisViews();
  const std::vector<CMDIView*> all = AllViews();
  for (std::size_t i = 0; i < all.size() && i < static_cast<std::size_t>(kPlotPanels); ++i) {
    views.SetPlotGroup(all[i], savedPlotGroups[i]);
    // Page 0 is the fallback when no page has the stored name. Names are compared without case,
    // and the first match wins.
    int page = 0;
    for (int p = 0; p < PageCount(); ++p)
      if (str_equal_nocase(pages[static_cast<std::size_t>(p)].name.c_str(), plotPageNames[i].c_str())) {
        page = p;
        break;
      }
    views.SetPlotPage(all[i], page);
  }
}

// Returns a template whose macros are still unexpanded, such as "$NAMEEXT $PAGENAME Run=3" for a
// retraceRun of 2, which counts from 0. The page part needs a plot number and more than one page.
std::string CG2DDoc::BuildTitleTemplate(int branch, int plot, int /*option*/) {
  std::string text = "$NAMEEXT";
  if (plot >= 0 && PageCount() > 1) text += " $PAGENAME";
  // The retrace counters come from the circuit's current analysis document where there is one,
  // otherwise from this plot.
  const CG2DDoc* current = ownerDoc && ownerDoc->currentAnalysisDoc ? ownerDoc->currentAnalysisDoc : this;
  if (CurrentAnalysisType() == kAnalysisTransient && branch == 0 && stateVariableMode == kStatesRetrace &&
      current->retraceRuns > 1)
    text += " Run=" + std::to_string(current->retraceRun + 1);
  std::string macros = BuildTitleMacroList(branch);
  if (!macros.empty()) text += " " + macros;
  return text;
}

// ---- the circuit or text document's plot documents

namespace {
// The list of a result-window kind: 3D plots, Monte Carlo, performance, FFT.
int ResultListOf(int kind) {
  switch (kind) {
    case kKindPlot3D:
      return 0;
    case kKindMonteCarlo:
      return 1;
    case kKindPerformance:
      return 2;
    case kKindFFT:
      return 3;
    default:
      return -1;
  }
}
}  // namespace

// Files a document by analysis and kind in one of two tables. It is erased from the other table
// first, so a document added again with the other probeList value moves instead of appearing
// twice.
void CCTDoc::AddResultDocument(CANDoc* document, bool probeList) {
  const int list = document ? ResultListOf(document->kind) : -1;
  const int analysis = document ? document->analysisKind : -1;
  // Both values index the tables directly, so an unsuitable kind or analysis stops here. A null
  // document arrives as -1 and stops here as well.
  if (list < 0 || analysis < kAnalysisTransient || analysis > kAnalysisStability) return;
  std::erase((probeList ? resultDocs : probeResultDocs)[analysis][list], document);
  std::vector<CANDoc*>& docs = (probeList ? probeResultDocs : resultDocs)[analysis][list];
  if (std::find(docs.begin(), docs.end(), document) == docs.end()) docs.push_back(document);
}

void CCTDoc::RemoveResultDocument(CANDoc* document) {
  for (auto* table : {&resultDocs, &probeResultDocs})
    for (auto& lists : *table)
      for (std::vector<CANDoc*>& docs : lists) std::erase(docs, document);
  // These entries are set to null rather than erased, so the others keep their positions.
  for (auto& set : distortionPlots)
    for (CANDoc*& shown : set)
      if (shown == document) shown = nullptr;
}

void CANDoc::OnCloseDocument() {
  // A closing circuit clears ownerDoc first, and its lists are then left alone.
  if (ownerDoc) ownerDoc->RemoveResultDocument(this);
  CAnalysisDoc::OnCloseDocument();
}

// Finds the smallest positive number that none of the collected pictures, plots or result
// documents uses.
std::int32_t CCTDoc::NextFreeAnalysisNumber() const {
  std::vector<std::int32_t> used;
  CollectPlotPictureNumbers(used);
  for (int k = 0; k < 6; ++k) {
    if (analysisDocs[k]) used.push_back(analysisDocs[k]->windowNumber);
    for (const auto* table : {&resultDocs, &probeResultDocs})
      for (const std::vector<CANDoc*>& list : (*table)[k])
        for (const CANDoc* doc : list)
          if (doc) used.push_back(doc->windowNumber);
  }
  std::sort(used.begin(), used.end());
  std::int32_t n = 1;
  // Needs the sorted order. With 0, 1, 1, 2, 4 in use, n goes from 1 to 2 to 3 and stays there;
  // zeros and repeats don't move it.
  for (std::int32_t number : used)
    if (number == n) ++n;
  return n;
}

void CCTDoc::SetTitle(const char* path) {
  // The file's spelling on disk, so one file is one source name whatever
  // case the caller typed; any length (a cut-off path would name another file).
  const std::string onDisk = PathCaseOnDisk(path ? path : "");
  CDoc::SetTitle(onDisk.c_str());
  // Context 0 alone gets the index, and nothing happens when there are no contexts.
  if (CThread* context = threads ? threads[0] : nullptr) context->SetFileNameIndex(pathName.c_str());
}

// Zero never blocks a number in NextFreeAnalysisNumber, which counts from 1, so the plots' numbers
// become free. Result documents keep theirs.
void CCTDoc::ClearAnalysisNumbers() {
  for (CG2DDoc* plot : analysisDocs)
    if (plot) plot->windowNumber = 0;
}

namespace {
// Built at its first use, so a hook can be added even while other static objects are still being
// constructed.
std::vector<CircuitClosingHook>& ClosingHooks() {
  static std::vector<CircuitClosingHook> hooks;
  return hooks;
}
}  // namespace

// A null or already listed hook is ignored. The rest run in the order they were added.
void AddCircuitClosingHook(CircuitClosingHook hook) {
  std::vector<CircuitClosingHook>& hooks = ClosingHooks();
  if (hook && std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

// Closes and deletes the plots first, then detaches the result documents, then clears what the
// contexts still hold, and ends with the base class.
void CCTDoc::OnCloseDocument() {
  for (CG2DDoc*& plot : analysisDocs) {
    if (!plot) continue;
    // The copy is needed for the delete, because closing sets the slot, and with it plot, to null.
    CG2DDoc* closing = plot;
    closing->OnCloseDocument();  // clears its slot
    plot = nullptr;
    delete closing;
  }
  currentAnalysisDoc = nullptr;
  for (auto& lists : resultDocs)
    for (std::vector<CANDoc*>& docs : lists) {
      // The plots they were opened from went just above.
      const std::vector<CANDoc*> gone = std::move(docs);
      docs.clear();
      for (CANDoc* doc : gone) {
        // Cleared before the document is closed, so CANDoc::OnCloseDocument doesn't call back into
        // the lists being emptied. Documents that still have a window live on without a circuit.
        doc->ownerDoc = nullptr;
        doc->parentPlot = nullptr;
        // One whose window was closed is held by nothing else.
        if (doc->keptByCircuit && !doc->view) {
          doc->OnCloseDocument();
          Services::Windows().ForgetDocument(doc);
          delete doc;
        }
      }
    }
  if (threads) {
    if (!(flags & kDocKeepErrorBar) && threads[0])
      Services::ReportHost().ClearErrorBarNaming(threads[0]->fileNameIndex);
    // The plots were deleted above, so no context may go on pointing to one.
    for (std::int32_t i = 0; i < threadCapacity; ++i)
      if (threads[i]) threads[i]->runPlotDocument = nullptr;
    // The hooks receive context 0 and therefore run before the base class closes the document.
    if (threads[0])
      for (CircuitClosingHook hook : ClosingHooks()) hook(threads[0]);
  }
  CDoc::OnCloseDocument();
}

}  // namespace orvx
