/*
 * Drives five preference pages from one shared table whose rows name a control, a value type,
 * limits and a pointer to the live variable. A page picks the rows whose group equals its template
 * id, creates a check box or a labelled edit for them, and copies values between control and
 * variable according to the row's type. The values for Cancel are kept in the table rows
 * themselves, filled when the page is constructed, so two pages of the same group alive together
 * would share them. OK writes controls to variables and Cancel writes saved values to variables;
 * the General and Analysis pages then bring the open windows into line, which has to come after
 * the base class has updated the variables.
 */
#include "desktop/windows/dialogs/pref_option_pages.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cinttypes>
#include <cstdio>

#include "catalog/program_globals.h"
#include "core/lists/doc_list.h"
#include "core/numbers/evaluate_text.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/gen/generate.h"
#include "engine/spice/model_text.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"
#include "shell/documents/document_windows.h"
#include "shell/documents/schematic_run.h"
#include "desktop/windows/documents/lbr_view.h"
#include "desktop/windows/frame/side_panel_bar.h"
#include "desktop/windows/frame/status_bar2.h"

namespace orvx {
namespace {

// The controls' texts of the five templates, by control id.
const std::map<int, const char*>& ControlTexts() {
  // Built on the first call and kept from then on. An entry here creates no control: the option
  // table decides which controls exist, and this map supplies their captions.
  static const std::map<int, const char*> texts = {
      // General
      {19715, "Time stamp"},
      {19716, "Date stamp"},
      {19701, "Sound"},
      {19699, "Sound on an illegal operation"},
      {19700, "Sound when a run finishes"},
      {19709, "Print background"},
      {19702, "Use bitmaps in menus"},
      {19703, "Add parentheses to define"},
      {19735, "Component menu shape display"},
      {19742, "Sort model parameters"},
      {19738, "Show full paths in titles"},
      {19744, "Show full paths in the File menu"},
      {19746, "Help file on top"},
      {19748, "Bold group names"},
      {19722, "EMF transparent"},
      {19750, "Auto load last files"},
      {19753, "Files to load"},
      {19726, "Warning Time"},
      {19725, "Recent files"},
      {19731, "Recent components"},
      {19733, "User name"},
      {19734, "Company name"},
      {19717, "Component menu height"},
      // Analysis
      {19708, "Select mode after an analysis"},
      {19713, "Add DC path to ground"},
      {19711, "Inertial cancellation"},
      {19723, "Select waveform color"},
      {19745, "Smart entry"},
      {19727, "Analysis on top"},
      {19728, "Analysis progress bar"},
      {19743, "Macro drill down"},
      {19720, "Convergence assist"},
      {19732, "Dynamic auto run"},
      {19712, "Derivative Threshold"},
      {19747, "Data Point Buffer Size"},
      {19751, "Smoothing"},
      {19752, "Smoothing Fraction"},
      // Circuit
      {19706, "Select mode"},
      {19705, "Text increment"},
      {19714, "Component cursor"},
      {19721, "Node snap"},
      {19710, "Rubberbanding"},
      {19719, "Block select"},
      {19707, "Show model page"},
      {19718, "Automatically add opamp power supplies"},
      {19736, "Node highlight"},
      {19737, "Component import"},
      {19739, "Element info"},
      {19741, "Expanded element info"},
      {19740, "Copy and paste models"},
      {19724, "Node recalculation limit"},
      {1885, "Data sheet link"},
      {19749, "Show the attribute dialog"},
      // Warnings
      {23003, "Quit"},
      {23002, "File"},
      {23004, "Opamp power"},
      {23005, "Add DC path to ground"},
      {23011, "Part node the same"},
      {23006, "Excessive time range"},
      {23010, "Excessive source points"},
      {23007, "Excessive data points"},
      {23008, "Revert"},
      {23009, "AC signal"},
      {23012, "SPICE3 TEMP"},
      {23013, "Warning level changed"},
      {23014, "TNOM and T_MEASURED"},
      {23015, "Model attribute not used"},
      {23016, "SPICE changed part name"},
      {23017, "SPICE duplicate part name"},
      {23020, "Transmission line FS"},
      {23021, "RLC temperature coefficients"},
      {23022, "Duplicate component"},
      {23025, "Missing R parameter model"},
      {23026, "Numeric nodes"},
      {23023, "Digital messages"},
      {23027, "FFT versus X"},
      {23018, "State variables with threads"},
      {23019, "Initial conditions"},
      // Did You Know
      {6601, "Grid text"},
      {6602, "Distortion"},
      {6603, "Alt-wire"},
      {6604, "Calculator"},
      {6605, "Model program"},
      {6606, "Model program: user added"},
      {6607, "Model program: optimize"},
  };
  return texts;
}

// An id without a caption shows its number, so a new table row still gets a visible control before
// its text is added above.
QString TextOf(int id) {
  const auto it = ControlTexts().find(id);
  return it == ControlTexts().end() ? QString::number(id) : QString::fromLatin1(it->second);
}

// The cast is unchecked, so T has to fit the row's type: std::int32_t for checks and integers,
// std::uint32_t for unsigned, double for reals, std::string for texts.
template <class T>
T& Target(const PreferenceOption& row) {
  return *static_cast<T*>(row.target);
}

// Holds up to 100 characters plus the terminator; snprintf cuts anything longer. The format comes
// from the table and must consume exactly one double. A row without a format uses "%g".
std::string Formatted(const char* format, double value) {
  char text[101];
  std::snprintf(text, sizeof text, format ? format : "%g", value);
  return text;
}

// Seventeen significant digits are enough for a double to survive the trip through text unchanged,
// at the price of showing 0.1 as 0.10000000000000001.
std::string Exact(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A Real field's text as OK takes it: the value when it evaluates without
// error inside the row's limits, otherwise `previous`.
double RealOf(const PreferenceOption& row, const std::string& text, double previous) {
  std::string error;
  const double value =
      EvaluateTextWithResult(text.substr(0, 100).c_str(), &error, Services::Expressions().CurrentCircuitContext(), 0);
  // Written as a negated range test so that NaN, which fails both comparisons, is refused as well.
  // With limits 0 and 1, an entry of 2 gives back previous, while 0 and 1 themselves are accepted.
  if (!error.empty() || !(value >= row.minimum && value <= row.maximum)) return previous;
  return value;
}

// Hands f the table's own rows by reference, in table order, so callbacks can change the saved
// values for good. A group without rows simply makes no calls.
template <class F>
void ForGroup(int group, F f) {
  auto& table = PreferenceOptionTable();
  for (int i = 0; i < PreferenceOptionCount(); ++i)
    if (table[static_cast<std::size_t>(i)].group == group) f(table[static_cast<std::size_t>(i)]);
}

}  // namespace

// The table is initialised before it is walked. Taking the values here rather than in OnInitDialog
// means they are on hand even if the page is never shown.
CPrefOptionsPage::CPrefOptionsPage(int templateId, const std::string& caption)
    : CPropertyPage2(templateId, caption) {
  InitPreferenceOptions();
  // The values of the moment the dialog opened are what Cancel restores.
  ForGroup(templateId, [](PreferenceOption& row) {
    switch (row.type) {
      case kPrefCheck:
      case kPrefInteger:
        row.savedInt = Target<std::int32_t>(row);
        break;
      case kPrefUnsigned:
        // Unsigned values share the signed field: 4294967295 is kept as -1, and the cast back in
        // OnCancel gives 4294967295 again.
        row.savedInt = static_cast<std::int32_t>(Target<std::uint32_t>(row));
        break;
      case kPrefReal:
        row.savedReal = Target<double>(row);
        break;
      case kPrefText:
        row.savedText = Target<std::string>(row);
        break;
      default:
        break;
    }
  });
}

// The controls are children of the page and are deleted later by the QWidget base, so the pointers
// in controls_ are still valid here. Check boxes never had the filter installed; removing it from
// them does nothing.
CPrefOptionsPage::~CPrefOptionsPage() {
  // The edits go with the page: their last focus change is no longer ours.
  for (const auto& [id, control] : controls_) control->removeEventFilter(this);
  ForGroup(TemplateId(), [](PreferenceOption& row) {
    if (row.type == kPrefText) row.savedText.clear();
  });
}

// Gives null for an id without a control, which before OnInitDialog means any id. LoadControls and
// OnOK rely on this to pass over such rows.
QWidget* CPrefOptionsPage::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

// Walks the group twice: once to count the checks, which settles the grid's shape, and once to
// create the controls.
bool CPrefOptionsPage::OnInitDialog() {
  auto* column = new QVBoxLayout(this);
  auto* checks = new QGridLayout;
  auto* edits = new QGridLayout;
  int checkCount = 0, editCount = 0;
  ForGroup(TemplateId(), [&](PreferenceOption& row) { checkCount += row.type == kPrefCheck; });
  // More than 12 checks are split over two columns, the first taking the odd one. With 25 checks
  // there are 13 to a column, so the check with index 13 lands in row 0 of column 1. Without
  // checks this is 0, but then the division below isn't reached.
  const int perColumn = checkCount > 12 ? (checkCount + 1) / 2 : checkCount;
  int n = 0;
  ForGroup(TemplateId(), [&](PreferenceOption& row) {
    if (row.type == kPrefCheck) {
      auto* box = new QCheckBox(TextOf(row.controlId), this);
      box->setObjectName(QString::number(row.controlId));
      checks->addWidget(box, n % perColumn, n / perColumn);
      ++n;
      // A click marks the page changed, even back to the saved state.
      connect(box, &QCheckBox::clicked, this, [this] { setWindowModified(true); });
      controls_[row.controlId] = box;
      return;
    }
    // Rows of the remaining types, numbers and text alike, get a label and a line edit.
    auto* label = new QLabel(TextOf(row.controlId), this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(row.controlId));
    label->setBuddy(edit);
    edits->addWidget(label, editCount, 0);
    edits->addWidget(edit, editCount, 1);
    ++editCount;
    // Edits report through the filter when they lose the focus, so a half-typed value isn't judged
    // on each keystroke.
    edit->installEventFilter(this);
    controls_[row.controlId] = edit;
  });
  column->addLayout(checks);
  column->addLayout(edits);
  auto* buttons = new QHBoxLayout;
  // These two groups use another id for the defaults button and also get the Clear All button.
  const bool warnings = TemplateId() == kPrefGroupWarnings || TemplateId() == kPrefGroupDidYouKnow;
  auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
  defaults->setObjectName(QString::number(warnings ? kPrefWarningsDefaults : kPrefOptionsDefaults));
  connect(defaults, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });
  buttons->addWidget(defaults);
  if (warnings) {
    auto* clear = new QPushButton(QStringLiteral("Clear All"), this);
    clear->setObjectName(QString::number(kPrefClearAll));
    connect(clear, &QPushButton::clicked, this, [this] { OnClearAll(); });
    buttons->addWidget(clear);
  }
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addStretch(1);
  // Comes after the controls are made, since LoadControls finds them through controls_.
  LoadControls();
  return true;
}

// Reads the live variables, not the saved values, so it also serves to show the result of Defaults
// and Clear All. Neither setChecked nor setText triggers the page's change tracking; callers that
// change values mark the page themselves.
void CPrefOptionsPage::LoadControls() {
  ForGroup(TemplateId(), [this](PreferenceOption& row) {
    QWidget* control = Control(row.controlId);
    if (!control) return;
    if (row.type == kPrefCheck) {
      static_cast<QCheckBox*>(control)->setChecked(Target<std::int32_t>(row) != 0);
      return;
    }
    auto* edit = static_cast<QLineEdit*>(control);
    switch (row.type) {
      case kPrefInteger:
        edit->setText(QString::number(Target<std::int32_t>(row)));
        break;
      case kPrefUnsigned:
        edit->setText(QString::number(Target<std::uint32_t>(row)));
        break;
      case kPrefReal:
        edit->setText(QString::fromStdString(Formatted(row.format, Target<double>(row))));
        break;
      case kPrefText:
        // A maxLength of 0 or less leaves the edit's own limit in place.
        if (row.maxLength > 0) edit->setMaxLength(row.maxLength);
        edit->setText(QString::fromStdString(Target<std::string>(row)));
        break;
      default:
        break;
    }
  });
}

// Finds the row whose control is the edit that lost the focus. The event is then passed on to the
// base class, so the edit still handles its own focus change.
bool CPrefOptionsPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut)
    if (auto* edit = qobject_cast<QLineEdit*>(watched))
      ForGroup(TemplateId(), [&](PreferenceOption& row) {
        if (Control(row.controlId) == edit) OnEditLeft(row, edit);
      });
  return CPropertyPage2::eventFilter(watched, event);
}

// Writes nothing to the live variables; it sets the modified mark but doesn't clear it when a
// value returns to the saved one.
void CPrefOptionsPage::OnEditLeft(const PreferenceOption& row, QLineEdit* edit) {
  const std::string text = edit->text().toStdString();
  bool changed = false;
  switch (row.type) {
    case kPrefInteger:
      // Text that isn't a whole number counts as 0, just as in OnOK: "abc" differs from a saved 5
      // but not from a saved 0.
      changed = edit->text().toInt() != row.savedInt;
      break;
    case kPrefUnsigned:
      changed = edit->text().toUInt() != static_cast<std::uint32_t>(row.savedInt);
      break;
    case kPrefReal: {
      // A refused entry falls back to the saved value here, while OnOK falls back to the live one.
      // With 0.5 saved and limits 0 to 1, typing 3 puts 0.5 back in the edit and this visit
      // doesn't mark the page.
      const double value = RealOf(row, text, row.savedReal);
      // Shown with full digits so that when OK evaluates this text it arrives at the same number.
      edit->setText(QString::fromStdString(Exact(value)));
      changed = value != row.savedReal;
      break;
    }
    case kPrefText:
      changed = text.substr(0, 100) != row.savedText;
      break;
    default:
      break;
  }
  if (changed) setWindowModified(true);
}

// Moves the controls' values into the live variables and leaves the saved values alone, so a
// Cancel after Apply still returns to the state from when the page was made.
void CPrefOptionsPage::OnOK() {
  ForGroup(TemplateId(), [this](PreferenceOption& row) {
    QWidget* control = Control(row.controlId);
    if (!control) return;
    if (row.type == kPrefCheck) {
      Target<std::int32_t>(row) = static_cast<QCheckBox*>(control)->isChecked() ? 1 : 0;
      return;
    }
    auto* edit = static_cast<QLineEdit*>(control);
    switch (row.type) {
      case kPrefInteger:
        // toInt gives 0 for text it can't read, and the row's limits aren't consulted for whole
        // numbers; they apply to reals through RealOf.
        Target<std::int32_t>(row) = edit->text().toInt();
        break;
      case kPrefUnsigned:
        Target<std::uint32_t>(row) = edit->text().toUInt();
        break;
      case kPrefReal: {
        double& value = Target<double>(row);
        // The live value is both the fallback and the destination, so a refused entry leaves the
        // variable unchanged. The edit is then rewritten to show what was really taken.
        value = RealOf(row, edit->text().toStdString(), value);
        edit->setText(QString::fromStdString(Exact(value)));
        break;
      }
      case kPrefText:
        Target<std::string>(row) = edit->text().toStdString();
        break;
      default:
        break;
    }
  });
  // Follow-up work that runs for whichever page is confirmed, once its rows have been written. The
  // smoothing fraction is read again only when there is a current circuit context to receive it.
  ClampDataPointBufferSize();
  if (CThread* context = Services::Expressions().CurrentCircuitContext()) ReadSmoothingFraction(*context);
}

// Restores the variables but not the controls. It is needed even without an earlier Apply, because
// Clear All writes to the live variables directly.
void CPrefOptionsPage::OnCancel() {
  ForGroup(TemplateId(), [](PreferenceOption& row) {
    switch (row.type) {
      case kPrefCheck:
      case kPrefInteger:
        Target<std::int32_t>(row) = row.savedInt;
        break;
      case kPrefUnsigned:
        Target<std::uint32_t>(row) = static_cast<std::uint32_t>(row.savedInt);
        break;
      case kPrefReal:
        Target<double>(row) = row.savedReal;
        break;
      case kPrefText:
        Target<std::string>(row) = row.savedText;
        break;
      default:
        break;
    }
  });
}

// The reset comes before LoadControls, which shows whatever the variables hold at that moment. The
// page is marked by hand, as loading the controls emits no click.
void CPrefOptionsPage::OnRestoreDefaults() {
  ResetPreferenceOptions(TemplateId());
  LoadControls();
  setWindowModified(true);
}

// Takes effect on the live variables at once, before any OK; the saved values are untouched, so
// Cancel brings the checks back. Edits in the group keep their variables, but LoadControls shows
// those again and drops text that was typed and not yet applied.
void CPrefOptionsPage::OnClearAll() {
  ForGroup(TemplateId(), [](PreferenceOption& row) {
    if (row.type == kPrefCheck) Target<std::int32_t>(row) = 0;
  });
  LoadControls();
  setWindowModified(true);
}

// Reads the live preferences, so it must run after they have been written or restored. Both OK and
// Cancel of the General page end here, which lets Cancel also undo the visible effects of an
// earlier Apply.
void ApplyGeneralOptions() {
  ProgramGlobals& globals = GetProgramGlobals();
  globals.RecentList(kRecentFiles).SetSize(Preferences().recentFilesSize);
  globals.RecentList(kRecentComponents).SetSize(Preferences().recentComponentsSize);
  ApplyBoldGroupNames();
  // "Sort Model Parameters" reorders the model writers and the open
  // model-library windows' grids at once, not only at the next start.
  SortModelParametersSetting() = Preferences().sortModelParameters;
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (doc->kind == kKindModelLibrary && doc->view)
      if (CLBRView* library = LibraryViewOf(doc->view)) library->RefreshValues(true);
  // "Show Full Paths Title" reaches the open windows at once; documents that
  // keep a title of their own (flag 2) are left alone.
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (doc->view && doc->ioDocument == 1 && !(doc->flags & 2) && !doc->pathName.empty()) {
      // The window receives doc->title rather than the path itself, so SetTitle has to run before
      // the view's title is set.
      doc->SetTitle(doc->pathName.c_str());
      Services::Windows().SetViewTitle(doc->view, doc->title);
    }
  // The document windows are drawn again with the new choices.
  ForEachDocumentWindow(kWindowsInvalidate, nullptr);
}

CPrefOptionsGeneralPage::CPrefOptionsGeneralPage() : CPrefOptionsPage(kPrefGroupGeneral, "General") {}
// The base class makes the new values live first; ApplyGeneralOptions would otherwise work with
// the old ones.
void CPrefOptionsGeneralPage::OnOK() {
  CPrefOptionsPage::OnOK();
  ApplyGeneralOptions();
}
// Same order as in OnOK: the saved values go back before their effects are applied.
void CPrefOptionsGeneralPage::OnCancel() {
  CPrefOptionsPage::OnCancel();
  ApplyGeneralOptions();
}

CPrefOptionsAnalysisPage::CPrefOptionsAnalysisPage() : CPrefOptionsPage(kPrefGroupAnalysis, "Analysis") {}
void CPrefOptionsAnalysisPage::OnOK() {
  // Noted before the base class overwrites it, so that the end of this method can tell whether the
  // progress bar choice really changed.
  const std::int32_t progressBefore = Preferences().analysisProgressBar;
  CPrefOptionsPage::OnOK();
  // With an analysis shown, "Analysis On Top" decides which of the plot and
  // circuit windows lies in front (order only; nothing moves).
  const CurrentAnalysisState& analysis = CurrentAnalysis();
  CDoc* circuit = analysis.circuitDocument;
  // A run document stands for a schematic, and the window to be stacked belongs to that schematic,
  // so it is looked up there.
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(circuit)) circuit = &run->Schematic();
  CMDIFrame* plotFrame = analysis.plotDocument && analysis.plotDocument->view ? analysis.plotDocument->view->frame : nullptr;
  CMDIFrame* circuitFrame = circuit && circuit->view ? circuit->view->frame : nullptr;
  // Both frames must exist and the plot be visible; a negative currentKind also skips the
  // restacking. stackUnder changes the order without activating or moving a window.
  if (analysis.currentKind >= 0 && plotFrame && circuitFrame && plotFrame->isVisible()) {
    if (Preferences().analysisOnTop)
      circuitFrame->stackUnder(plotFrame);
    else
      plotFrame->stackUnder(circuitFrame);
  }
  // A run under way shows or drops its progress bar at once.
  MainStatusBar* status = MainStatus();
  // Past this point the choice has changed and there is a status bar to act on.
  if (!status || Preferences().analysisProgressBar == progressBefore) return;
  // A paused run counts as under way; with neither state there is no bar to add or remove now.
  if (!ViewHost().RunInProgress() && !ViewHost().RunPaused()) return;
  if (Preferences().analysisProgressBar) {
    // A bar that is already there is kept. A new one is begun with 100 and set straight to
    // position 100.
    if (!status->Progress()) {
      status->BeginProgress(100);
      status->SetProgressPos(100);
    }
  } else if (status->Progress()) {
    status->EndProgress();
  }
}

// The last three pages add no behaviour of their own: the group constant serves as template id and
// picks their rows, and OK and Cancel are those of CPrefOptionsPage.
CPrefOptionsCircuitPage::CPrefOptionsCircuitPage() : CPrefOptionsPage(kPrefGroupCircuit, "Circuit") {}
CPrefWarningPage::CPrefWarningPage() : CPrefOptionsPage(kPrefGroupWarnings, "Warnings") {}
CPrefDYKPage::CPrefDYKPage() : CPrefOptionsPage(kPrefGroupDidYouKnow, "Did You Know") {}

}  // namespace orvx
