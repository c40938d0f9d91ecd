// The engine's headers come before any Qt header: they name members
// "slots", which Qt defines as a macro.
#include <algorithm>
#include <atomic>
#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "circuit/node_names.h"
#include "core/errors/result_codes.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/services/document_files.h"
#include "core/services/services.h"
#include "digital/digital_network.h"
#include "digital/digital_state.h"
#include "digital/state_variables_file.h"
#include "engine/analysis/documents/page_header.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/spin_edit.h"
#include "plots/numeric_output/device_listing.h"
#include "plots/numeric_output/resource_text.h"
#include "shell/documents/io_document.h"
#include "shell/prefs/preference_options.h"
// clang-format off
#include "desktop/windows/analysis/state_variables_owner.h"
// clang-format on

#include <QApplication>
#include <QWidget>

namespace orvx {

namespace {

// The "IC Warning" row of the preferences' warning table: whether Create
// .IC asks first.
constexpr int kWarnInitialConditions = 24;
constexpr unsigned kYesNoQuestion = 0x24;  // Yes/No buttons, question icon

// One editor exists at a time. Its pointer and its document are set together in
// ShowOpStateVarsDialog and cleared together once the dialog is destroyed.
COpStateVarsDlg* g_editor = nullptr;
CCTDoc* g_editorDocument = nullptr;
// The context the open editor shows, for a run's threads to compare with;
// and whether a refresh is already on its way to the user-interface thread
// (a run asks at every accepted point; the editor fills once per pass of
// the event loop).
std::atomic<CThread*> g_editorContext{nullptr};
std::atomic<bool> g_refreshPosted{false};

// The end of a document's analysis closes the editor over it (and runs
// whatever closed the run's dialogs before).
void (*g_previousCloseRunDialogs)(CG2DDoc&) = nullptr;
void CloseEditorWithTheRun(CG2DDoc& plot) {
  // Hooks installed again by a window started anew (its own chain holding
  // this one) must not call round in a circle.
  static bool inside = false;
  if (inside) return;
  inside = true;
  if (g_previousCloseRunDialogs) g_previousCloseRunDialogs(plot);
  inside = false;
  // The earlier hook has run by now. The end of another document's analysis leaves the editor
  // open.
  if (g_editor && plot.ownerDoc == g_editorDocument) CloseStateVariablesEditor();
}

}  // namespace

// The context is looked up once, here. A null document gives a null context, for which Rows is
// empty and edits do nothing.
CircuitStateVariables::CircuitStateVariables(CCTDoc* document, QWidget* dialogParent)
    : document_(document), context_(document ? GetDocThread(document) : nullptr), parent_(dialogParent) {}

CG2DDoc* CircuitStateVariables::AnalysisDocument() const {
  return document_ ? document_->currentAnalysisDoc : nullptr;
}

void CircuitStateVariables::ReportFailure(const std::string& name, int code) {
  ReportMessage(context_, 0, "dME", static_cast<CMDIView*>(nullptr), "File:", name.c_str(), code);
}

// The change is announced to the current analysis document; without one there is nobody to tell.
void CircuitStateVariables::MarkChanged() {
  if (CG2DDoc* analysis = AnalysisDocument()) analysis->NotifyChanged();
}

int CircuitStateVariables::AnalogNodes() const { return context_ ? std::max(0, context_->nodeCount) : 0; }

int CircuitStateVariables::DigitalNodes() const {
  return context_ ? std::max(0, context_->digitalNodeCount) : 0;
}

namespace {

// Every device that owns branch equations, with the branch numbers it owns.
template <class Visit>
void EachBranch(CThread& t, Visit visit) {
  // Goes through the families in order and through each family's device list. A device may own two
  // branches; the visitor's last argument is true for the second. Numbers of 0 or less are passed
  // over as no branch.
  for (int f = 0; f < kFamilyCount; ++f)
    for (CDevice* d = t.families[f].First(); d; d = CDeviceHeader::Next(d))
      if (CBranchRecord* b = BranchOf(d)) {
        if (b->branch > 0) visit(d, b->branch, false);
        if (b->branch2 > 0) visit(d, b->branch2, true);
      }
}

}  // namespace

// Branch numbers continue after the node numbers, so the count is the highest branch number less
// the node count: with 5 nodes and a highest branch of 8 there are 3. A branch shared by two
// devices counts once, and without branches the result is 0.
int CircuitStateVariables::Branches() const {
  if (!context_) return 0;
  int last = context_->nodeCount;
  EachBranch(*context_, [&](CDevice*, int branch, bool) { last = std::max(last, branch); });
  return last - context_->nodeCount;
}

std::vector<std::string> CircuitStateVariables::BranchNames() {
  // Slot 0 stays unused so that names[k] belongs to row k, counted from 1.
  std::vector<std::string> names(static_cast<std::size_t>(Branches()) + 1);
  if (!context_) return names;
  const int nodes = context_->nodeCount;
  EachBranch(*context_, [&](CDevice* d, int branch, bool second) {
    // With 5 nodes, branch 7 is row 2. A branch number below the node count would turn into a huge
    // unsigned value, which the size test below turns away.
    const std::size_t row = static_cast<std::size_t>(branch - nodes);
    // A branch a device shares with another (a linked inductor) keeps the
    // name of its first owner.
    if (row >= names.size() || !names[row].empty()) return;
    std::string name = ShownDeviceName(*context_, d);
    // A device named T1 with two branches shows as T1 and T1.2.
    if (second && !name.empty()) name += ".2";
    names[row] = name;
  });
  return names;
}

std::string CircuitStateVariables::Value(double value) const {
  // The format is the one the Format button edits, so the table follows it on the next Refresh.
  // Without an analysis document three digits and no letter are used.
  CG2DDoc* analysis = AnalysisDocument();
  const int digits = analysis ? analysis->numberFormat.digits : 3;
  const char letter = analysis ? analysis->numberFormat.letter : 0;
  return FormatNumber(value, digits, letter, kNumTrim | kNumNoBlankSuffix);
}

std::string CircuitStateVariables::NodeName(int k, int nodeClass) const {
  const std::string name = ShownNodeName(*context_, k, nodeClass);
  return !name.empty() ? name : ResourceText(kStrUnnamedNode);
}

std::string CircuitStateVariables::Title() { return context_ ? StateVariablesTitle(*context_) : std::string(); }

StateRowsLayout CircuitStateVariables::Layout() {
  return LayoutStateRows(AnalogNodes(), Branches(), DigitalNodes(), context_ ? context_->analysisKind : 0);
}

std::vector<StateVariablesRow> CircuitStateVariables::Rows() {
  std::vector<StateVariablesRow> rows;
  if (!context_) return rows;
  const int nodes = AnalogNodes(), digital = DigitalNodes();
  const std::vector<std::string> branches = BranchNames();
  // The names include the unused slot 0, hence one less.
  const int branchCount = static_cast<int>(branches.size()) - 1;
  const std::vector<double>& x = context_->solution;
  // An index outside the solution vector reads as 0, so that counts larger than the vector do no
  // harm here.
  auto entry = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < x.size() ? x[i] : 0.0; };
  const DigitalNetwork* net = context_->digitalNetwork.get();
  const int rowCount = Layout().rowCount;
  // The three lists are independent and may differ in length; a row gets only the parts whose list
  // reaches it. With 4 nodes, 2 branches and 1 digital node, row 3 holds a voltage and nothing
  // else.
  for (int k = 1; k <= rowCount; ++k) {
    StateVariablesRow row;
    if (k <= nodes) {
      row.node = NodeName(k, kNodeClassAnalog);
      row.voltage = Value(entry(k));
    }
    if (k <= branchCount) {
      row.branch = branches[static_cast<std::size_t>(k)];
      if (row.branch.empty()) row.branch = ResourceText(kStrUnnamedNode);
      // Currents follow the node voltages in the solution vector: with 4 nodes, the current of
      // branch 2 is entry 6.
      row.current = Value(entry(nodes + k));
    }
    if (k <= digital) {
      row.digitalNode = NodeName(k, kNodeClassDigital);
      // Without a network, or past its last node, the state shown is that of word 0.
      const int word = net && k <= net->NodeCount ? net->NodeState[static_cast<std::size_t>(k)] : 0;
      row.state = std::string(1, DigitalStateChar(word));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void CircuitStateVariables::EditVoltage(int k, const std::string& text) {
  // Only the upper end is tested; k counts from 1, which the dialog ensures by passing row + 1.
  if (!context_ || k > AnalogNodes()) return;
  if (EditNodeVoltage(*context_, k, EvaluateTextValue(text.c_str(), context_))) MarkChanged();
}

void CircuitStateVariables::EditCurrent(int k, const std::string& text) {
  if (!context_ || k > Branches()) return;
  // The node count goes along because the currents are stored behind the voltages.
  if (EditBranchCurrent(*context_, AnalogNodes(), k, EvaluateTextValue(text.c_str(), context_))) MarkChanged();
}

void CircuitStateVariables::EditState(int k, const std::string& text) {
  if (!context_ || k > DigitalNodes()) return;
  bool changed = false;
  // The document is marked only when the text was accepted and also altered the state; entering
  // the same state again changes nothing.
  if (EditDigitalState(*context_, k, text, &changed) && changed) MarkChanged();
}

int CircuitStateVariables::ReadStates(const std::string& name) {
  if (!context_) return 0;
  context_->stateVariablesMode = kStatesZero;
  // The reset has to come before the read, or it would act on the values just read. After a failed
  // read it is not undone here, so the change is announced in either case.
  ResetCaseState(*context_);
  const int code = StateVariablesFile(*context_, kStateFileRead, name);
  // An error that was already shown is not reported twice, but the caller still gets its code.
  if (code && code != kErrAlreadyReported) ReportFailure(name, code);
  MarkChanged();
  return code;
}

int CircuitStateVariables::WriteStates(const std::string& name) {
  if (!context_) return 0;
  // The transient's largest step (limit field 1) stands in for a present
  // step of 0, halved.
  if (CG2DDoc* transient = document_->analysisDocs[kAnalysisTransient]) {
    // The field replaces TMAX only if it evaluates without error to at least one positive value;
    // otherwise the context keeps its own.
    double maxStep = 0;
    int count = 0;
    if (transient->EvalLimitFieldValues(1, &maxStep, nullptr, nullptr, &count) == 0 && count > 0 && maxStep > 0)
      context_->TMAX = maxStep;
  }
  // A TMAX of 2e-6 gives a step of 1e-6. A TMAX of 1e30 or more is not used for this, and the step
  // then stays 0. The new step remains in the context after the write.
  if (context_->dt == 0 && context_->TMAX < 1e30) context_->dt = context_->TMAX / 2;
  const int code = StateVariablesFile(*context_, kStateFileWrite, name);
  if (code && code != kErrAlreadyReported) ReportFailure(name, code);
  MarkChanged();
  return code;
}

std::string CircuitStateVariables::ReportText() {
  if (!context_) return {};
  CG2DDoc* analysis = AnalysisDocument();
  const int width = NumericOutputWidth(*context_);
  std::string out;
  char separator = ' ';
  if (analysis) {
    const NumericOutputSettings& s = analysis->numericOut.settings;
    separator = s.delimiter ? s.delimiter : ' ';
    out += PageHeaderText(PageHeader{s.headerLeft, s.headerCenter, s.headerRight}, analysis, false, width, true);
  }
  const std::string title = Title();
  // Centers the title: in a width of 80 a title of 20 characters gets 30 blanks before it. A title
  // wider than the page gets none.
  const int pad = std::max(0, (width - static_cast<int>(title.size())) / 2);
  out += std::string(static_cast<std::size_t>(pad), ' ') + title + "\n\n";

  const std::vector<StateVariablesRow> rows = Rows();
  const int nodes = AnalogNodes(), branches = Branches(), digital = DigitalNodes();
  std::string heading[5];
  // The five headings have consecutive resource numbers. The first one serves both the analog and
  // the digital node column.
  for (int i = 0; i < 5; ++i) heading[i] = ResourceText(kStrReportNode + i);
  // A column starts at the width of its heading and grows to its longest entry. Name columns stop
  // at 30 characters; value columns have no limit, so that no digits are cut.
  auto widest = [&](std::size_t start, auto field, int count, bool name) {
    std::size_t w = start;
    for (int k = 0; k < count && k < static_cast<int>(rows.size()); ++k)
      w = std::max(w, (rows[static_cast<std::size_t>(k)].*field).size());
    return static_cast<int>(name ? std::min<std::size_t>(w, 30) : w);
  };
  const int nodeW = widest(heading[0].size(), &StateVariablesRow::node, nodes, true);
  const int voltW = widest(heading[1].size(), &StateVariablesRow::voltage, nodes, false);
  const int branchW = widest(heading[2].size(), &StateVariablesRow::branch, branches, true);
  const int currW = widest(heading[3].size(), &StateVariablesRow::current, branches, false);
  const int digW = widest(heading[0].size(), &StateVariablesRow::digitalNode, digital, true);

  char buffer[1024];
  auto line = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                  const std::string& e, const std::string& f) {
    std::string text;
    // Adds one name and value pair to the line. The separator goes in front of a pair only when
    // one precedes it, so a line does not begin with it whichever kinds the circuit has.
    auto group = [&](const std::string& name, int nameW, const std::string& value, int valueW, bool last) {
      if (!text.empty()) {
        std::snprintf(buffer, sizeof buffer, "%c  ", separator);
        text += buffer;
      }
      // Width and precision are both nameW: shorter names are padded and longer ones cut, which
      // keeps the columns aligned beyond the limit of 30.
      std::snprintf(buffer, sizeof buffer, "%-*.*s", nameW, nameW, name.c_str());
      text += buffer;
      // The last value is not padded, which is why its group is given a width of 0.
      if (last)
        std::snprintf(buffer, sizeof buffer, "%c  %s", separator, value.c_str());
      else
        std::snprintf(buffer, sizeof buffer, "%c  %-*.*s", separator, valueW, valueW, value.c_str());
      text += buffer;
    };
    // A kind without entries loses its columns altogether, in the heading as in the rows.
    if (nodes > 0) group(a, nodeW, b, voltW, false);
    if (branches > 0) group(c, branchW, d, currW, false);
    if (digital > 0) group(e, digW, f, 0, true);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out += text + "\n";
  };
  line(heading[0], heading[1], heading[2], heading[3], heading[0], heading[4]);
  for (const StateVariablesRow& r : rows) line(r.node, r.voltage, r.branch, r.current, r.digitalNode, r.state);
  return out;
}

int CircuitStateVariables::WriteReport(std::string* pathOut) {
  // An unsaved document has no path to derive the report's name from. The result is then 0, as
  // after success, with pathOut left untouched.
  if (!document_ || document_->pathName.empty()) return 0;
  std::string path = DefaultStateVariablesName(document_->pathName);
  // Only the last three characters are exchanged and the dot stays. This relies on the default
  // name ending in a three-character extension.
  path.replace(path.size() - 3, 3, kStateVarsReportExtension);
  const std::string text = ReportText();
  // Written beside the old report and renamed over it: a failed write
  // leaves the old one whole.
  CTextFile file;
  if (const int code = ReplaceFileWith(path, file, [&] { return file.WriteText(text.c_str()); })) {
    ReportFailure(path, code);
    return code;
  }
  if (pathOut) *pathOut = path;
  Services::DocumentFiles().OpenDocumentByPath(path, 0x10);
  return 0;
}

std::vector<std::string> CircuitStateVariables::InitialConditionTexts() {
  if (!context_) return {};
  CG2DDoc* analysis = AnalysisDocument();
  // These lines take the numeric output's format and not the numberFormat of the table, so the
  // editor's Format button does not affect them.
  const FormatSpec format = analysis ? analysis->numericOut.settings.format : FormatSpec{0, "5E", 5, 'E'};
  auto value = [&](double v) { return FormatNumber(v, format.digits, format.letter, 0); };
  const std::vector<double>& x = context_->solution;
  auto entry = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < x.size() ? x[i] : 0.0; };
  InitialConditionValues values;
  const int nodes = AnalogNodes();
  for (int k = 1; k <= nodes; ++k) {
    // A node without a name is passed on with an empty one, and not with the placeholder text the
    // table shows.
    const char* name = context_->GetNodeNameByNumber(k, 1, kNodeClassAnalog, true);
    values.voltages.emplace_back(name ? name : "", value(entry(k)));
  }
  if (const DigitalNetwork* net = context_->digitalNetwork.get()) {
    // The smaller of the two counts limits the loop, so NodeState is not read beyond the network's
    // own nodes.
    const int digital = std::min(DigitalNodes(), net->NodeCount);
    for (int k = 1; k <= digital; ++k) {
      const char* name = context_->GetNodeNameByNumber(k, 1, kNodeClassDigital, true);
      values.digital.emplace_back(name ? name : "", DigitalStateChar(net->NodeState[static_cast<std::size_t>(k)]));
    }
  }
  const std::vector<std::string> branches = BranchNames();
  // Starts at 1 because slot 0 of the names is unused.
  for (std::size_t k = 1; k < branches.size(); ++k)
    values.currents.emplace_back(branches[k], value(entry(nodes + static_cast<int>(k))));
  return InitialConditionLines(values, NumericOutputWidth(*context_));
}

bool CircuitStateVariables::ConfirmInitialConditions() {
  int& ask = Preferences().warnings[kWarnInitialConditions];
  if (!ask) return true;
  // The address of the preference itself is handed over, not a copy, so a change made through it
  // also holds for the next time.
  return ReportMessage(nullptr, 0, "SCE", kYesNoQuestion, &ask, kMsgCreateInitialConditions, ".IC") == kAnswerYes;
}

int CircuitStateVariables::CreateInitialConditions() {
  // The question comes first: a refusal returns -1 before anything in the context is touched. A
  // missing text page and an empty list of lines give -1 as well.
  if (!context_ || !ConfirmInitialConditions()) return -1;
  context_->regenerateFlag = 1;
  const int section = context_->GetActiveSectionIndex();
  const int page = section >= 0 ? context_->FindTextPageIndex(section) : -1;
  if (page < 0) return -1;
  const std::vector<std::string> lines = InitialConditionTexts();
  if (lines.empty()) return -1;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The undo state is saved once it is certain that there are lines to add, and before the text
  // changes, so that it holds the text without them.
  document_->SaveUndo(kCreateInitialConditionsLabel);
  const int first = AppendInitialConditions(*context_, section, page, lines);
  QApplication::restoreOverrideCursor();
  return first;
}

bool CircuitStateVariables::ChooseStateFile(bool open, std::string& name) {
  // The name goes in as the proposal and comes back as the choice; any result other than 1 counts
  // as cancelled.
  return RunFileDialog(open ? 1 : 0, parent_, nullptr, name, kStateVarsFileFilter, nullptr, kStateVarsOpenTitle,
                       open ? 0 : 1, nullptr) == 1;
}

bool CircuitStateVariables::EditNumberFormat(FormatSpec& format) {
  CSpinEditDlg dialog(parent_, &format, kSpinEditTemplate);
  return dialog.DoModal() == 1;
}

void CircuitStateVariables::Command(int id) {
  if (!context_) return;
  switch (id) {
    case kStateVarsZero:
      context_->stateVariablesMode = kStatesZero;
      ResetCaseState(*context_);
      MarkChanged();
      return;
    case kStateVarsFormat:
      // The number format changes how values look and not the states, so the document is marked
      // modified without a call of MarkChanged. The dialog's Refresh after the command shows the
      // new format.
      if (CG2DDoc* analysis = AnalysisDocument(); analysis && EditNumberFormat(analysis->numberFormat))
        document_->modified = true;
      return;
    case kStateVarsRead:
    case kStateVarsWrite: {
      std::string name = DefaultStateVariablesName(document_->pathName);
      // Cancelling leaves here, before ReadStates could reset the states.
      if (!ChooseStateFile(id == kStateVarsRead, name) || name.empty()) return;
      if (id == kStateVarsRead)
        ReadStates(name);
      else
        WriteStates(name);
      return;
    }
    case kStateVarsReport:
      WriteReport();
      return;
    case kStateVarsCreateIc:
      CreateInitialConditions();
      return;
    case kStateVarsHelp:
      Services::Help().ShowHelpContext(kStateVarsTemplate);
      return;
    default:
      return;
  }
}

COpStateVarsDlg* OpenStateVariablesEditor() { return g_editor; }

bool CircuitHasStates(CCTDoc* document) {
  CThread* context = document ? GetDocThread(document) : nullptr;
  return context && !context->solution.empty();
}

COpStateVarsDlg* ShowOpStateVarsDialog(CCTDoc* document, QWidget* parent) {
  // An open editor is brought to the front whichever document asks; it goes on showing the
  // document it was opened for.
  if (g_editor) {
    g_editor->show();
    g_editor->raise();
    g_editor->activateWindow();
    return g_editor;
  }
  if (!CircuitHasStates(document)) return nullptr;
  CThread* context = GetDocThread(document);
  // The test keeps the hook from being saved as its own predecessor when the editor is opened
  // again.
  if (LifecycleHooks().closeRunDialogs != &CloseEditorWithTheRun) {
    g_previousCloseRunDialogs = LifecycleHooks().closeRunDialogs;
    LifecycleHooks().closeRunDialogs = &CloseEditorWithTheRun;
  }
  // The dialog keeps only a plain pointer to its owner, so the owner must live as long as the
  // dialog; the destroyed handler below deletes it.
  auto* owner = new CircuitStateVariables(document, parent);
  auto* dialog = new COpStateVarsDlg(owner, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The owner goes with the dialog, and the pointer with its window.
  QObject::connect(dialog, &QObject::destroyed, [owner, dialog] {
    // At this point the dialog is already being destructed, so its pointer is only compared and
    // not followed. The comparison leaves the globals alone if they belong to another editor.
    if (g_editor == dialog) {
      g_editor = nullptr;
      g_editorDocument = nullptr;
      g_editorContext.store(nullptr);
    }
    delete owner;
  });
  g_editor = dialog;
  g_editorDocument = document;
  g_editorContext.store(context);
  dialog->Initialize();
  dialog->show();
  return dialog;
}

void RefreshStateVariablesEditorOf(CThread& context) {
  // Called at accepted points, possibly from a run's thread, so only atomics are touched here. The
  // context is compared first: for another context the flag must not be set, since no refresh
  // would follow to clear it.
  if (g_editorContext.load() != &context || g_refreshPosted.exchange(true)) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    // Without this the flag would stay set and block the refreshes that follow.
    g_refreshPosted.store(false);
    return;
  }
  QMetaObject::invokeMethod(
      app,
      [] {
        // Cleared before the values are read, so a point accepted during the refresh can ask for
        // another one and the last values are not missed.
        g_refreshPosted.store(false);
        // Read again because the editor may have been closed, or opened for another circuit, while
        // the call was waiting in the queue.
        CThread* shown = g_editorContext.load();
        if (!g_editor || !shown) return;
        // A run in worker threads is parked while the rows read its
        // values, and goes on after (a run the user paused stays paused).
        CG2DDoc* plot = shown->runPlotDocument;
        const bool threaded = plot && RunFlags().runActive.load() && plot->threadedRun.load();
        // Taken before the pause, so it tells how the run stood on entry and whether it may be
        // resumed afterwards.
        const bool held = threaded && plot->holdFlag.load() != 0;
        if (threaded) plot->PauseRunThreads();
        g_editor->Refresh();
        if (threaded && !held) plot->ResumeRunThreads();
      },
      Qt::QueuedConnection);
}

void CloseStateVariablesEditor() {
  // The dialog has WA_DeleteOnClose, so closing also leads to its deletion, where the globals are
  // cleared and the owner is deleted.
  if (g_editor) g_editor->close();
}

void CloseStateVariablesEditorOf(CCTDoc* document) {
  // Deletes at once instead of closing, which would defer the deletion to the event loop. On
  // return the owner, which holds a pointer to the document, is gone too.
  if (g_editor && document && g_editorDocument == document) delete g_editor;
}

}  // namespace orvx
