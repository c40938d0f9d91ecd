/*
 * Holds and serves the texts from which an analysis runs: numbered limit fields, live-mode
 * settings and plot rows. A field passes through GetLimitText, which picks the stored or live text
 * and expands the circuit's definitions, then through EvalLimitField, which turns it into numbers
 * or reports the error at the field. SetDefaultLimits fills empty fields and rows, taking node
 * names from GetNextDefaultNode, whose walk state it resets first. The current limit-field source
 * is shared outside the document and points into its strings, so the destructor has to withdraw
 * it. Titles and run labels are built from the run's state at the end.
 */
#include "plots/limits/limits_doc.h"

#include <cctype>
#include <cstdio>
#include <new>
#include <unordered_map>
#include <utility>

#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/numbers/engineering_numbers.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/regenerate_sections.h"
#include "engine/run/run_utilities.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_dialog.h"
#include "plots/plot2d/dynamic_mode.h"

namespace orvx {

// Allocates raw storage for n elements and reports failure by std::bad_alloc, as a standard
// container expects; a null return would be taken for a valid block.
template <class T>
T* HeapArrayAllocator<T>::allocate(std::size_t n) {
  // Without this test the byte count could wrap: for a 16-byte element, a count of 2^60 would
  // multiply to 0 in 64 bits and yield a block far too small.
  if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
  void* block = MyMalloc(static_cast<std::uint64_t>(n) * sizeof(T));
  if (!block) throw std::bad_alloc();
  return static_cast<T*>(block);
}

// Returns a block to the same heap layer it came from, by resizing it to 0; the element count is
// not needed for that.
template <class T>
void HeapArrayAllocator<T>::deallocate(T* p, std::size_t) noexcept {
  MyRealloc(p, 0);
}

// The member bodies are in this source and not in the header, so other sources link against these
// instantiations. A vector with a further element type needs its own line here.
template struct HeapArrayAllocator<PlotRow>;
template struct HeapArrayAllocator<PlotWaveform>;

bool HasFixedLeadingRows(int type) {
  return type == kAnalysisHmDistortion || type == kAnalysisImDistortion || type == kAnalysisStability;
}

CAnalysisLimitsDoc::CAnalysisLimitsDoc(int type) : CG2DDoc(type) {}

// Gives the field as typed, with no definitions expanded, so a caller may receive an expression or
// an empty string. The "27" covers both a type without a temperature field and a sibling document
// that does not exist.
std::string CAnalysisLimitsDoc::GetTempText(int analysisType) {
  const int field = TempFieldIndex(analysisType);
  if (field < 0) return "27";
  const CAnalysisLimitsDoc* doc = analysisType == analysisKind ? this : SiblingAnalysis(analysisType);
  if (!doc) return "27";
  return doc->limitStrings[static_cast<std::size_t>(field)];
}

// Exchanges the active and the waiting list as a whole. Calls must come in pairs: a second call
// restores the first list and returns probeGraphics to its earlier value.
void CAnalysisLimitsDoc::SwapProbeGraphics() {
  // The waiting list takes the active one's node size and free callback.
  if (!otherGraphicObjects.head) {
    // An empty waiting list may not have been set up yet. It must know how to size and free its
    // objects before it becomes the active list.
    otherGraphicObjects.nodeSize = graphicObjects.nodeSize;
    otherGraphicObjects.freeCallback = graphicObjects.freeCallback;
    otherGraphicObjects.insertMode = graphicObjects.insertMode;
  }
  std::swap(graphicObjects, otherGraphicObjects);
  probeGraphics ^= 1;
}

void CAnalysisLimitsDoc::FreeGraphicObjects() { graphicObjects.FreeAll(); }

CAnalysisLimitsDoc::~CAnalysisLimitsDoc() {
  otherGraphicObjects.FreeAll();
  LimitFieldSource& source = CurrentLimitFieldSource();
  // The shared source may by now belong to another document, so it is cleared just when it still
  // points at this document's strings, which are about to be destroyed.
  if (source.strings == limitStrings.data()) source = LimitFieldSource{};
  if (CurrentLimitsDocument() == this) SetCurrentLimitsDocument(nullptr);
  // The dialog never outlives the document it shows.
  if (CAnalysisLimitsDoc::LimitsDialogOpen()) CAnalysisLimitsDoc::CloseLimitsDialog();
}

CThread* CAnalysisLimitsDoc::Context() const { return GetDocThread(ownerDoc); }

// The counter rises even when there is no owner document to pass the mark on to.
void CAnalysisLimitsDoc::MarkCircuitModified() {
  ++modifiedMarks;
  if (ownerDoc) ownerDoc->MarkCircuitModified();
}

// The returned pointer leads into limitStrings, so it is valid as long as this document lives. The
// dialog template depends on probe mode, so call this again after that mode changes.
std::string* CAnalysisLimitsDoc::GetLimitFields(int* count) {
  LimitFieldSource& source = CurrentLimitFieldSource();
  const int type = analysisKind;
  source.templateId = GetLimitsDialogId(type, probeMode != 0);
  source.fieldCount = GetLimitFieldCount(type);
  source.strings = source.fieldCount ? limitStrings.data() : nullptr;
  if (count) *count = source.fieldCount;
  return source.strings;
}

// An index out of range gives an empty text with status 0, so status alone does not prove that the
// field exists. When expansion fails, the unexpanded text comes back together with the code.
std::string CAnalysisLimitsDoc::GetLimitText(int n, int* status) const {
  if (status) *status = 0;
  if (n < 0 || n >= kMaxLimitFields) return {};
  const std::string* chosen = &limitStrings[static_cast<std::size_t>(n)];
  if (CurrentDynamicMode() != kNoDynamicMode && !DynamicSettingsSuppressed()) {
    // The temperature sits at a different index in each type: field 3 for transient, field 2 for
    // AC. Changing the field order of a type means changing these numbers too.
    if ((analysisKind == kAnalysisTransient && n == 3) || (analysisKind == kAnalysisAC && n == 2))
      chosen = &dynamicTemperature;
    if (analysisKind == kAnalysisAC && n == 0) chosen = &dynamicFrequency;
  }
  CThread* context = Context();
  if (!context) return *chosen;
  IExpressionService& expressions = Services::Expressions();
  std::string expanded;
  const int code =
      expressions.Substitute(context, expressions.CurrentSection(context), 0, *chosen, &expanded);
  if (status) *status = code;
  return code ? *chosen : expanded;
}

bool CAnalysisLimitsDoc::DynamicACMode() { return CurrentDynamicMode() == kDynamicAC; }

bool CAnalysisLimitsDoc::DynamicACWindowOpen() { return DynamicLimitsDialogOpen(); }

std::string CAnalysisLimitsDoc::GetDynamicFrequencyText() const {
  CThread* context = Context();
  if (!context) return dynamicFrequency;
  IExpressionService& expressions = Services::Expressions();
  std::string expanded;
  const int code =
      expressions.Substitute(context, expressions.CurrentSection(context), 0, dynamicFrequency, &expanded);
  return code ? dynamicFrequency : expanded;
}

// Places the error at field n. While a run is on, the context's runPlotDocument is left as the run
// has it. The result is false in every case.
bool CAnalysisLimitsDoc::ReportFieldError(int n, const std::string& text, const std::string& error) {
  CThread* context = Context();
  // The report finds its analysis document through the context: make it
  // this one while the error is placed.
  CG2DDoc* previous = context ? context->runPlotDocument : nullptr;
  if (context && !runFlag.load()) context->runPlotDocument = this;
  ShowRunErrorText(context, 1, n, -1, text.c_str(), error.c_str());
  if (context && !runFlag.load()) context->runPlotDocument = previous;
  return false;
}

// Returns 0 or kErrAlreadyReported, which tells the caller that the user has seen the message and
// it must not be shown again. Expansion errors and evaluation errors both end this way.
int CAnalysisLimitsDoc::EvalLimitField(int n, LimitValue* value1, LimitValue* value2, LimitValue* value3,
                                       int* count) {
  int status = 0;
  const std::string text = GetLimitText(n, &status);
  // The report shows the field as the user typed it.
  const std::string typed = n >= 0 && n < kMaxLimitFields ? limitStrings[static_cast<std::size_t>(n)] : "";
  if (status) {
    ReportFieldError(n, typed, LoadStringAlloc(status));
    return kErrAlreadyReported;
  }
  LimitValue first;
  // value1 may be null for a caller who just wants the field checked; the first number then goes
  // into a local.
  std::optional<std::string> error =
      EvalLimitList(Context(), text.c_str(), value1 ? value1 : &first, value2, value3, count);
  if (error) {
    ReportFieldError(n, typed, *error);
    return kErrAlreadyReported;
  }
  return 0;
}

// Plain-number form of EvalLimitField. The outputs are written even after a failure, so look at
// the returned code before using them.
int CAnalysisLimitsDoc::EvalLimitFieldValues(int n, double* value1, double* value2, double* value3,
                                             int* count) {
  LimitValue v[3];
  const int code = EvalLimitField(n, &v[0], value2 ? &v[1] : nullptr, value3 ? &v[2] : nullptr, count);
  if (value1) *value1 = v[0].value;
  if (value2) *value2 = v[1].value;
  if (value3) *value3 = v[2].value;
  return code;
}

// value must not be null. Examples: 7.9 gives 7, 1.99 and -3 give 1, and so does a NaN, because
// its comparison with 2 is false.
int CAnalysisLimitsDoc::EvalLimitFieldInt(int n, int* value) {
  LimitValue v;
  const int code = EvalLimitField(n, &v, nullptr, nullptr, nullptr);
  if (code) {
    *value = 5;
    return code;
  }
  *value = v.value >= 2 ? ClampToInt(v.value) : 1;
  return 0;
}

// Swapping with an empty temporary also releases each string's memory, which clear() need not do.
void CAnalysisLimitsDoc::ClearLimitStrings() {
  for (std::string& s : limitStrings) std::string().swap(s);
}

std::string CAnalysisLimitsDoc::LimitFieldLabel(int field, int /*row*/) {
  return GetLimitFieldLabel(analysisKind, field);
}

// Index and column are checked before the mark is set, so a place outside the primary rows or the
// six grid columns marks no cell. The focus request still goes to an open dialog.
void CAnalysisLimitsDoc::SelectLimitField(int placeKind, int index, int column) {
  // A grid cell's error (place kind 2: row index and column) is marked in
  // its row, where the grid shows it.
  if (placeKind == 2 && index >= 0 && index < PrimaryRowCount() && column >= 0 && column < 6)
    rows[static_cast<std::size_t>(index)].errorMarks[static_cast<std::size_t>(column)] = 1;
  // The open dialog shows the mark and puts the focus on the entry.
  if (LimitsDialogOpen()) LimitsDialogService().FocusItem(placeKind, index, column);
}

// ---------------------------------------------------------------- defaults

namespace {

// The first character decides: "out1" is user-given, "12" and "1a" are numeric. The cast is needed
// because isdigit is undefined for negative char values.
bool UserGivenName(const std::string& name) {
  return !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
}

// The node-name text of the schematic for a user-given name (its spelling),
// else the name as the table holds it.
std::string SchematicSpelling(const CCirThread& circuit, const std::string& name) {
  // The comparison ignores case, so a table name "OUT" is returned as "Out" if the schematic's
  // label is written that way. The first matching label wins.
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<const GridTextItem*>(n);
    if ((text->flags & kGridTextNodeLabel) && text->block.text && str_equal_nocase(text->block.text, name))
      return text->block.text;
  }
  return name;
}

}  // namespace

// Hands out the next node name of a kind, each node step times in a row, and an empty string when
// none is left. Names given by the user come first, then numeric ones. The position is kept in
// nodeWalk_ between calls, so the result depends on the calls made since SetDefaultLimits reset
// it.
std::string CAnalysisLimitsDoc::GetNextDefaultNode(int kind, int step) {
  CThread* context = Context();
  if (!context) return {};
  const std::vector<NodeNameEntry>& entries = context->nodeNames.entries;
  // Only top-level nodes of the kind whose flag word is clear count.
  auto counts = [&](const NodeNameEntry& e) { return e.instance == 1 && e.nodeClass == kind && e.word == 0; };
  // The first counted entry of each number with a user-given name and the
  // first with a numeric one, found in one pass: a deck of a million
  // numbered nodes walks every number, and a search of the table per
  // number made that quadratic.
  int highest = 0;
  for (const NodeNameEntry& e : entries)
    if (counts(e) && e.number > highest) highest = e.number;
  struct ByNumber {
    const NodeNameEntry* named = nullptr;
    const NodeNameEntry* numeric = nullptr;
  };
  // The map holds pointers into the context's table, which must not change while this method runs.
  std::unordered_map<int, ByNumber> byNumber;
  for (const NodeNameEntry& e : entries) {
    if (!counts(e) || e.name.empty()) continue;
    ByNumber& slot = byNumber[e.number];
    // Binds to the slot's own pointer, so the assignment below fills the map; later entries of the
    // same number and sort are ignored.
    const NodeNameEntry*& first = UserGivenName(e.name) ? slot.named : slot.numeric;
    if (!first) first = &e;
  }
  auto named = [&](int number) -> const NodeNameEntry* {
    const auto it = byNumber.find(number);
    return it == byNumber.end() ? nullptr : it->second.named;
  };
  auto numeric = [&](int number) -> const NodeNameEntry* {
    const auto it = byNumber.find(number);
    return it == byNumber.end() ? nullptr : it->second.numeric;
  };
  NodeWalk& walk = nodeWalk_[kind];
  for (;;) {
    // With step 2, counters 0 and 1 give node 1, and 2 and 3 give node 2; with step 1 each count
    // is a new node.
    const int number = walk.counter / step + 1;
    if (number > highest) {
      // The counter stays past the end after the numeric pass, so further calls return empty as
      // well.
      if (!walk.namedPass) return {};
      // Named nodes are used up: the numeric ones follow from node 1.
      walk.namedPass = false;
      walk.counter = 0;
      continue;
    }
    const NodeNameEntry* found = nullptr;
    // A number that has a user-given name was handed out in the named pass, so the numeric pass
    // skips it to avoid plotting the same node twice.
    if (walk.namedPass)
      found = named(number);
    else if (!named(number))
      found = numeric(number);
    if (found) {
      ++walk.counter;
      return walk.namedPass ? SchematicSpelling(*context, found->name) : found->name.str();
    }
    // With step 2 and node 3 missing, the counter becomes 6, and 6 / 2 + 1 goes on with node 4.
    walk.counter = number * step;  // past this node number
  }
}

// With noFields set, neither fields nor rows are filled, just the live-mode texts. Texts already
// present are kept, except row ranges when forceRanges is set.
int CAnalysisLimitsDoc::SetDefaultLimits(bool noFields, bool forceRanges, bool refreshDialog) {
  bool changed = false;
  int fieldCount = 0;
  GetLimitFields(&fieldCount);

  const int dynamicMode = CurrentDynamicMode();
  // These live settings do not count as a change, so filling them does not mark the circuit
  // modified.
  if (dynamicMode == kDynamicAC || dynamicMode == kDynamicDC) {
    if (dynamicTemperature.empty()) dynamicTemperature = "27";
    if (dynamicMode == kDynamicAC && dynamicFrequency.empty()) dynamicFrequency = "1E6";
    if (dynamicThird.empty()) dynamicThird = MainFrameDynamicSetting();
  }

  const int type = analysisKind;
  if (!noFields) {
    for (int n = 0; n < fieldCount; ++n) {
      std::string& text = limitStrings[static_cast<std::size_t>(n)];
      if (!text.empty()) continue;
      // A field may have no default. It then stays empty and does not count as changed.
      text = GetLimitFieldDefault(this, type, n);
      if (!text.empty()) changed = true;
    }
  }

  const bool acLike = type == kAnalysisAC || type == kAnalysisStability;
  // AC and stability plot two curves per node, magnitude and phase, so each node is handed out
  // twice.
  const int step = acLike ? 2 : 1;
  nodeWalk_[0] = NodeWalk{};
  nodeWalk_[1] = NodeWalk{};
  const int primary = PrimaryRowCount();
  for (int i = 0; i < primary; ++i) {
    PlotRow& row = rows[static_cast<std::size_t>(i)];
    // Rows that are neither plotted nor written to the numeric output are left as they are.
    if (!(row.options & kRowNumericOutput) && !PlotNumberIsSet(row)) continue;
    if (noFields) continue;
    if (row.yExp.empty()) {
      std::string y;
      std::string node = GetNextDefaultNode(0, step);
      if (!node.empty()) {
        // In AC with empty rows and nodes A and B, rows 0 to 3 become dB(v(A)), ph(v(A)), dB(v(B))
        // and ph(v(B)). Even rows take the magnitude and odd rows the phase.
        y = acLike ? (i % 2 == 0 ? "dB(v(" + node + "))" : "ph(v(" + node + "))") : "v(" + node + ")";
      } else if (!acLike) {
        // Once the analog nodes are used up, the other types go on with digital nodes, counted by
        // their own walk.
        node = GetNextDefaultNode(1, 1);
        if (!node.empty()) y = "d(" + node + ")";
      }
      if (y.empty()) {
        // No node left: rows still without a curve are not plotted.
        for (int j = i; j < primary; ++j) {
          PlotRow& later = rows[static_cast<std::size_t>(j)];
          if (!later.yExp.empty() || !later.plotNumber[0]) continue;
          later.plotNumber[0] = '\0';
          changed = true;
        }
        break;
      }
      row.yExp = y;
      changed = true;
    }
    if (row.xExp.empty()) {
      row.xExp = DefaultXVariable(type);
      changed = true;
    }
    if (FillRowFormatDefaults(&row)) changed = true;
    // -1 stands for a row without an alias number yet.
    if (row.aliasId == -1) {
      row.aliasId = NextAliasID(0);
      changed = true;
    }
    // The leading rows of the two distortion analyses keep the ranges they have, even when
    // forceRanges is set.
    const bool fixedDistortionRow =
        (type == kAnalysisHmDistortion || type == kAnalysisImDistortion) && i < fixedRowCount;
    if (!fixedDistortionRow) {
      for (std::string* range : {&row.xRng, &row.yRng}) {
        // A range that already reads "Auto" is passed over, so forcing ranges a second time does
        // not report a change.
        if ((range->empty() || forceRanges) && *range != "Auto") {
          *range = "Auto";
          changed = true;
        }
      }
    }
  }

  if (changed) {
    // While the attribute editor is open, the defaults are filled in but the circuit is not
    // marked.
    if (!AttributeEditorOpen()) MarkCircuitModified();
    if (refreshDialog && LimitsDialogOpen()) FillLimitsDialog(false);
  }
  return changed ? 1 : 0;
}

// Registers a hook that fills the defaults without refreshing a dialog. Documents of another class
// are ignored, as the cast gives null for them.
void InstallQuietStartLimits() {
  LifecycleHooks().prepareLimitsOnly = [](CG2DDoc& document, int /*kind*/) {
    auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&document);
    if (!limits) return;
    limits->GetLimitFields();
    limits->SetDefaultLimits(false, false, false);
  };
}

void CheckLimitDefinitions(CAnalysisLimitsDoc& limits) {
  CThread* context = limits.Context();
  if (!context) return;
  AnalysisExpressionTexts texts;
  // The texts are copied, so the check works on its own set and leaves the document's strings
  // unexpanded.
  texts.quiet.assign(limits.limitStrings.begin(), limits.limitStrings.end());
  texts.shown = {limits.dynamicTemperature, limits.dynamicFrequency, limits.dynamicThird};
  for (const PlotRow& row : limits.rows) {
    texts.shown.push_back(row.xExp);
    texts.shown.push_back(row.yExp);
  }
  CheckAnalysisTexts(*context, texts);
}

// The order matters: the template is made first, then titleState is brought up to date, and
// PlotTitleState copies it for the expansion.
std::optional<std::string> CAnalysisLimitsDoc::GetTitleText(int mode, int page, int flag) {
  // The template asks for the run's macros and so takes up the run's state;
  // the document's own title text does not.
  const std::string text = FormatPlotTitle(flag, page, 0);
  if (!autoTitle) FillTitleStateFromRun(*this, titleState, Context());
  TitleExpansion options;
  options.allBranches = mode != 0;
  options.page = page;
  std::optional<std::string> title = ExpandTitleMacros(*this, PlotTitleState(), Context(), text, options);
  if (!title) return title;
  // An empty $PAGENAME leaves a blank at the end.
  while (!title->empty() && (title->back() == ' ' || title->back() == '\t')) title->pop_back();
  // The trimming above stops at line breaks, so a title made up of blank lines reaches this test
  // and counts as no title.
  if (title->find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  return title;
}

void CAnalysisLimitsDoc::DrawRunLabelsInViews() {
  // The hook is empty until a view layer registers one; calling it unset would throw
  // std::bad_function_call or crash, depending on its type.
  if (LifecycleHooks().drawRunLabels) LifecycleHooks().drawRunLabels(*this);
}

}  // namespace orvx
