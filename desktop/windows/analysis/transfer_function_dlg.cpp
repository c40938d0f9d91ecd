// The context's headers come before any Qt header: Qt's keyword macros
// would otherwise rewrite their member names.
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "desktop/windows/analysis/transfer_function_dlg.h"

#include <cstdlib>

#include "circuit/grid_text.h"
#include "core/lists/doc_list.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/run_host.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/document_frames.h"
#include "desktop/gui/list_controls.h"
#include "shell/documents/schematic_run.h"
#include "desktop/windows/documents/top_circuit_document.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>

namespace orvx {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The result text's height when the page has no grid-text font of its own.
constexpr int kDefaultTextHeight = 12;

}  // namespace

// One set of hooks serves the whole program. This dialog tests a member before calling it, so a
// hook left unset just skips that step.
TransferFunctionDialogHooks& TransferFunctionHooks() {
  static TransferFunctionDialogHooks hooks;
  return hooks;
}

CTransferFunctionDlg::CTransferFunctionDlg(QWidget* parent, CCTDoc& document)
    : CDialog2(kCmdTransferFunction, parent), document_(document) {}

// This runs after a failed opening too, so the frame's flag is cleared even where OnInitDialog
// never set it.
CTransferFunctionDlg::~CTransferFunctionDlg() {
  client_.Reset();
  FrameRunState().transferFunctionOpen = 0;
}

CThread* CTransferFunctionDlg::Context() const { return GetDocThread(&document_); }

// A schematic window's settings and result text are the schematic's own (its
// file keeps them); another document's belong to its context.
TransferFunctionSettings& CTransferFunctionDlg::Settings() const {
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(&document_)) return run->Schematic().fileSettings.transferFunction;
  return Context()->transferFunction;
}

// The choice must match the one in Settings(): the text position and the resultPresent flag kept
// there describe a text in this circuit.
CCirThread& CTransferFunctionDlg::ResultCircuit() const {
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(&document_)) return run->Schematic().circuit;
  return *Context();
}

bool CTransferFunctionDlg::TextDocument() const { return document_.kind != kKindCircuit; }

// The controls are built first, then the operating point runs, and after that the boxes are filled
// from the context and the settings. The frame's flag is set only when the run succeeded.
bool CTransferFunctionDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Transfer Function");
  setFixedSize(UnitsToPixelsX(240), UnitsToPixelsY(120));
  const struct {
    int y;
    const char* text;
  } labels[] = {{10, "Output Expression"}, {28, "Input Source"},        {48, "Transfer Function"},
                {62, "Input Impedance"},   {76, "Output Impedance"}};
  for (const auto& l : labels) PlaceControl(this, new QLabel(l.text, this), 0, 8, l.y, 70, 10);
  auto* output = new CComboBox2(this);
  output->setEditable(true);
  output->lineEdit()->setMaxLength(kTfExpressionLimit);
  PlaceControl(this, output, kTfOutputCombo, 80, 8, 100, 12);
  auto* input = new CComboBox2(this);
  input->setEditable(true);
  PlaceControl(this, input, kTfInputCombo, 80, 26, 100, 12);
  // The ids must be consecutive, because the row is worked out from the id: kTfTransferText lands
  // at 48, the next id at 48 + 14 = 62 and the third at 76, which are the heights of their labels
  // above.
  for (int id : {kTfTransferText, kTfInputImpedanceText, kTfOutputImpedanceText})
    PlaceControl(this, new QLabel(this), id, 80, 48 + 14 * (id - kTfTransferText), 100, 10);
  auto* write = new QCheckBox("Place Results in Schematic", this);
  PlaceControl(this, write, kTfWriteResultsCheck, 8, 96, 130, 10);
  // The clicked signal comes from the user alone. The setChecked call at the end of this function
  // does not raise it, so showing the stored state starts no calculation.
  connect(write, &QCheckBox::clicked, this, [this] { OnCommand(kTfWriteResultsCheck); });
  const struct {
    int id, y;
    const char* text;
  } buttons[] = {{kTfCalculateButton, 8, "Calculate"}, {kTfCloseButton, 26, "Close"}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.text, this);
    button->setDefault(b.id == kTfCalculateButton);
    PlaceControl(this, button, b.id, 188, b.y, 44, 14);
    const int id = b.id;
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
  }

  client_.document = &document_;
  client_.Link(true);
  if (client_.RunOperatingPoint(1)) {
    // The run reported its own error: the dialog closes at once.
    client_.Restore();
    client_.Link(false);
    openFailed_ = true;
    // The call is queued, so done() runs from the event loop after this function has returned and
    // not in the middle of the dialog's setup.
    QMetaObject::invokeMethod(this, [this] { done(kIdCancel); }, Qt::QueuedConnection);
    return true;
  }
  CThread* context = Context();
  TransferFunctionSettings& settings = Settings();
  for (const std::string& name : TransferInputSourceNames(*context)) input->addItem(Q(name));
  FillOutputHistory();
  // This must follow the addItem calls: the first item added to an empty combo box becomes the
  // current one and would replace the stored source in the edit field.
  input->setEditText(Q(settings.inputSource));
  client_.Restore();
  FrameRunState().transferFunctionOpen = 1;
  GetRunHost().UpdateModePane();
  write->setEnabled(!TextDocument());
  write->setChecked(!TextDocument() && settings.placeText != 0);
  return true;
}

void CTransferFunctionDlg::FillOutputHistory() {
  auto* output = Item<QComboBox>(kTfOutputCombo);
  // The text is saved before clear(), which empties the edit field along with the items.
  const QString shown = output->currentText();
  output->clear();
  for (const std::string& entry : Settings().outputs)
    if (!entry.empty()) output->addItem(Q(entry));
  // The history's head is shown, else what the box held.
  if (output->count() > 0)
    output->setCurrentIndex(0);
  else
    output->setEditText(shown);
}

// Stores the check box, marks the document changed, then either removes the placed text or runs
// the passes and shows their texts. A missing context gives kErrInvalidArgument. An open analysis
// gives 0, with output_ and result_ left as they were.
int CTransferFunctionDlg::Calculate(bool remove) {
  CThread* context = Context();
  if (!context) return kErrInvalidArgument;
  TransferFunctionSettings& settings = Settings();
  auto* write = Item<QCheckBox>(kTfWriteResultsCheck);
  if (!TextDocument()) settings.placeText = write->isChecked() ? 1 : 0;
  // An analysis window of the user's own is up: nothing is calculated.
  if (CurrentAnalysis().currentKind >= 0) return 0;
  // The next run generates the circuit again.
  document_.SetChanged();
  // Removing needs no passes, so result_, output_ and the stored input source keep the values of
  // the last calculation.
  if (remove) {
    PlaceResultText(true);
    return 0;
  }
  auto* output = Item<QComboBox>(kTfOutputCombo);
  // The limit is applied again here in bytes of UTF-8, while the field's own limit counts UTF-16
  // units. The box is later set to output_, so it shows the expression that was really used.
  output_ = output->currentText().toStdString().substr(0, kTfExpressionLimit);
  settings.inputSource = Item<QComboBox>(kTfInputCombo)->currentText().trimmed().toStdString();
  {
    // The inner block ends the life of the passes object before the results are shown.
    ClientTransferFunctionPasses passes(client_, output_, settings.inputSource);
    result_ = CalculateTransferFunction(passes);
  }
  std::string transfer = result_.transferText;
  // No pass failed, yet the input source was not recognised: the message takes the place of the
  // transfer value, and the code stays 0.
  if (result_.inputKind == 0 && result_.code == 0) transfer = kTfBadSource;
  Item<QLabel>(kTfTransferText)->setText(Q(transfer));
  Item<QLabel>(kTfInputImpedanceText)->setText(Q(result_.inputImpedanceText));
  Item<QLabel>(kTfOutputImpedanceText)->setText(Q(result_.outputImpedanceText));
  output->setEditText(Q(output_));
  GetRunHost().UpdateModePane();
  if (settings.placeText && !TextDocument()) PlaceResultText(false);
  return result_.code;
}

void CTransferFunctionDlg::PlaceResultText(bool remove) {
  TransferFunctionSettings& settings = Settings();
  CCirThread& circuit = ResultCircuit();
  // A negative section or page, meaning none is current, becomes 0, so the text goes to the first
  // one.
  const int section = std::max(0, circuit.GetCurrentSection());
  const int page = std::max(0, circuit.GetCurrentSchematicPage(section));
  int height = kDefaultTextHeight;
  if (CircuitPage* p = circuit.GetPage(section, page))
    if (p->display.gridTextFont.height) height = std::abs(p->display.gridTextFont.height);
  // The file keeps 0,0 for a text never placed.
  const bool stored = settings.textPosition[0] != 0 || settings.textPosition[1] != 0;
  // One coordinate that is not 0 is enough to count as stored: 0,40 is used as it stands, while
  // 0,0 is passed on as -1,-1.
  const int x = stored ? settings.textPosition[0] : -1;
  const int y = stored ? settings.textPosition[1] : -1;
  const std::string text =
      remove ? std::string() : TransferFunctionResultText(result_, output_, settings.inputSource);
  GridTextItem* placed = PlaceTransferFunctionText(circuit, section, page, text, remove, x, y, height);
  settings.resultPresent = placed ? 1 : 0;
  if (TransferFunctionHooks().redrawText) TransferFunctionHooks().redrawText(document_, placed);
}

bool CTransferFunctionDlg::OnCommand(int id) {
  switch (id) {
    case kTfCalculateButton:
      // A nonzero code ends this dialog with the reopen code. The frame command then builds a new
      // dialog, which runs the operating point afresh.
      if (Calculate(false)) {
        EndDialog(kTfReopenCode);
      } else {
        // output_ is still empty when Calculate returned before it read the box, for example while
        // an analysis window is open, and an empty entry must not enter the history.
        if (!output_.empty()) AddTransferOutputHistory(Settings().outputs, output_);
        FillOutputHistory();
      }
      return true;
    case kTfWriteResultsCheck:
      if (Context()) {
        Settings().placeText = Item<QCheckBox>(kTfWriteResultsCheck)->isChecked() ? 1 : 0;
        // Ticking the box calculates and places the text at once; clearing it removes the text
        // without a calculation.
        Calculate(!Item<QCheckBox>(kTfWriteResultsCheck)->isChecked());
      }
      return true;
    case kTfCloseButton:
      reject();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

// The command line is built from output_, the expression of the last calculation, and not from
// what the box shows now. Without a calculation there is nothing to write.
void CTransferFunctionDlg::OnCancel() {
  if (!openFailed_ && TextDocument() && !output_.empty()) {
    const std::string& input = Settings().inputSource;
    if (TransferFunctionHooks().writeNetlistCommand)
      TransferFunctionHooks().writeNetlistCommand(document_, TransferFunctionCommandLine(output_, input));
  }
  CDialog2::OnCancel();
}

int OnTransferFunctionCommand(QWidget* parent) {
  CCTDoc* owner = TopCircuitRunDocument();
  if (!owner || !GetDocThread(owner)) return 0;
  CCTDoc& document = *owner;
  FrameRunWords& frame = FrameRunState();
  const int drawing = frame.drawingState;
  // The drawing state is zero for as long as the dialogs are up and gets its old value back
  // afterwards, however many times the dialog is reopened.
  frame.drawingState = 0;
  const int code = RunTransferFunctionCommand([&] {
    CTransferFunctionDlg dialog(parent, document);
    return dialog.DoModal();
  });
  frame.drawingState = drawing;
  return code;
}

}  // namespace orvx
