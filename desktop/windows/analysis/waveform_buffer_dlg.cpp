/*
 * Runs the two waveform buffer dialogs and the plot view commands that open them. The widgets send
 * selections, ticks and text into WaveformBufferDialogState or WaveformBufferAddState, and the
 * dialog then shows itself again from that state. In the manager, FillList rebuilds the rows,
 * ReadSelection copies the list's selection into the state, and ShowState refreshes the texts, the
 * enabled controls and the preview. The previews point straight at entries of the buffer store, so
 * their pointer has to be set again after the store changes. Plot views get here through the two
 * functions that InstallWaveformBufferCommands registers, one to run a command id and one to tell
 * whether it is enabled.
 */
#include "desktop/windows/analysis/waveform_buffer_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractButton>
#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>

#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/painter_dc.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/dynamic_mode.h"
#include "plots/plot2d/frame_rules.h"
#include "plots/plot2d/run_controls.h"
#include "plots/plot2d/waveform_buffer_curves.h"
#include "desktop/plot_view/buffer_preview.h"
#include "desktop/plot_view/plot_view_window.h"
#include "expr/analysis_type.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

// Draws a line's tick with the style and its text with tab expansion at
// the list's two stops; grey when the list is disabled.
class BufferLineDelegate : public QStyledItemDelegate {
 public:
  explicit BufferLineDelegate(CBufferCheckListBox* list) : QStyledItemDelegate(list), list_(list) {}
  // Paints the whole row without calling the base class, so whatever a row is to show, the focus
  // frame included, has to be drawn here.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const bool enabled = list_->isEnabled() && (option.state & QStyle::State_Enabled);
    const QPalette& palette = option.palette;
    // A disabled list or row loses its highlight as well as its text colour, so a selected row
    // then shows grey text on the base colour.
    const QColor background = selected && enabled ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
    const QColor text = !enabled ? QColor(0x80, 0x80, 0x80)
                        : selected ? palette.color(QPalette::HighlightedText)
                                   : palette.color(QPalette::Text);
    painter->save();
    painter->fillRect(option.rect, background);
    QStyleOptionButton check;
    // The box is a square one pixel inside the row. In a row 18 pixels high starting at x = 0 it
    // is 16 wide, covers 1 to 16, and the text starts at 20.
    const int box = option.rect.height() - 2;
    check.rect = QRect(option.rect.left() + 1, option.rect.top() + 1, box, box);
    check.state = (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off) |
                  (enabled ? QStyle::State_Enabled : QStyle::State_None);
    list_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, list_);
    painter->setPen(text);
    const QStringList parts = index.data(Qt::DisplayRole).toString().split('\t');
    const QFontMetrics metrics(option.font);
    const int x0 = check.rect.right() + 4;
    // The max keeps the text from starting above the row when the font is taller than the row.
    const int y = option.rect.top() + std::max(0, (option.rect.height() - metrics.height()) / 2);
    int x = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
      // Parts 1 and 2 start at the fixed stops, measured from x0. Later parts have no stop and
      // follow the one before, a space apart: with stops 100 and 160, part 3 starts at 160 plus
      // the width of part 2 and a space.
      if (i == 1 || i == 2)
        x = list_->tabStops[i - 1];
      else if (i > 2)
        x += metrics.horizontalAdvance(parts[i - 1] + ' ');
      painter->drawText(QRect(x0 + x, y, option.rect.right() - x0 - x, metrics.height()),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, parts[i]);
    }
    if (option.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      focus.rect = option.rect;
      list_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, list_);
    }
    painter->restore();
  }

 private:
  CBufferCheckListBox* list_;
};

// One button of the manager: the command id its click passes to OnCommand, its place and its
// caption.
struct Placed {
  int id;
  int x, y, width, height;  // dialog units
  const char* text;
};

// The caption "Close" is only the starting text: OnInitDialog replaces it when the state supplies
// one of its own.
constexpr Placed kButtons[] = {
    {kBufferAddToPlot, 262, 7, 60, 14, "Add to Plot"},   {kBufferAddToLimits, 262, 25, 60, 14, "Add to Limits"},
    {kBufferDelete, 262, 43, 60, 14, "Delete"},          {kBufferDeleteAll, 262, 61, 60, 14, "Delete All"},
    {kBufferChoose, 262, 188, 60, 14, "Close"},
};

// False without a document, so the manager can also be built with none.
bool ComplexRunOf(const CG2DDoc* doc) { return doc && IsComplexAnalysis(doc->analysisKind); }

// The preview: a buffer view over a plot document of the placeholder
// control, made for the current analysis type.
CControlG2DViewBuffer* MakePreview(CDialog2* dialog, CPlotControl** control) {
  *control = new CPlotControl(dialog);
  const auto make = [](CAPDoc* document, QWidget* parent) -> CControlG2DView* {
    return new CControlG2DViewBuffer(document, parent);
  };
  if ((*control)->AttachView(dialog, make, CurrentAnalysisType()) != 0) return nullptr;
  // The cast relies on the control's view being the one that make created.
  return static_cast<CControlG2DViewBuffer*>((*control)->View());
}
constexpr int kAddBranchCombo = 1003;  // the add dialog's branch list

}  // namespace

CBufferCheckListBox::CBufferCheckListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // setItemDelegate takes no ownership. The delegate is deleted by the list because the list is
  // its QObject parent.
  setItemDelegate(new BufferLineDelegate(this));
}

void CBufferCheckListBox::keyPressEvent(QKeyEvent* event) {
  // DeleteKey is empty until a dialog sets it, hence the test. The base class receives the key
  // afterwards, when the callback may already have rebuilt the list.
  if (event->key() == Qt::Key_Delete && DeleteKey) DeleteKey();
  QListWidget::keyPressEvent(event);
}

// Reads buffer at the moment of painting, so whoever assigns it calls update() and must keep the
// entry alive until the next assignment.
void CControlG2DViewBuffer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  CPainterDC dc(&painter);
  DrawBufferPreview(dc, width(), height(), buffer, complexRun);
}

// The state learns only whether a document exists. Work on the plot reaches it as the two
// callbacks below, which stay unset unless the document is a CAnalysisLimitsDoc.
CWaveformBufferDlg::CWaveformBufferDlg(QWidget* parent, CG2DDoc* document, int addingAllowed, int options,
                                       WaveformBufferStore& store)
    : CDialog2(kBufferDialog, parent), store_(store), state_(store, document != nullptr, addingAllowed, options) {
  preview_ = MakePreview(this, &plotControl_);
  if (preview_) preview_->complexRun = ComplexRunOf(document);
  // Under option 0x08 the buttons act on the plot itself: rows for the
  // picked buffers and, for "Add to Plot", their curves made at once.
  if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(document)) {
    // Null when the parent is not a plot view, and the clearing step is then left out. The
    // callbacks hold plain pointers to the document and the view, so both must outlive the dialog.
    auto* view = dynamic_cast<CPlotViewWnd*>(parent);
    state_.actions.addRows = [limits](const std::vector<int>& buffers) {
      limits->AddBufferRows(buffers, nullptr, -1, false, -1);
    };
    state_.actions.realizeCurves = [limits, view] {
      limits->RealizeBufferCurves(-1, [view] {
        if (view) view->OnCommand(kCmdClearAccumulated);
      });
    };
  }
}

bool CWaveformBufferDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Waveform Buffers");
  setFixedSize(UnitsToPixelsX(330), UnitsToPixelsY(210));
  list_ = new CBufferCheckListBox(this);
  PlaceControl(this, list_, kBufferList, 7, 7, 248, 80);
  PlaceControl(this, plotControl_, kBufferPlotControl, 7, 92, 248, 80);
  plotControl_->PlaceView();
  PlaceControl(this, new QLabel("Name:", this), 0, 7, 178, 30, 9);
  name_ = new QLineEdit(this);
  PlaceControl(this, name_, kBufferNameEdit, 40, 176, 215, 12);
  memory_ = new QLabel(this);
  PlaceControl(this, memory_, kBufferMemoryText, 7, 194, 250, 9);
  PlaceControl(this, new QLabel("Limit (MB):", this), 0, 262, 92, 60, 9);
  limit_ = new QLineEdit(this);
  PlaceControl(this, limit_, kBufferLimitEdit, 262, 103, 60, 12);
  autoSave_ = new QCheckBox("Auto save", this);
  PlaceControl(this, autoSave_, kBufferAutoSaveCheck, 262, 120, 66, 20);
  for (const Placed& b : kButtons) {
    auto* button = new QPushButton(b.text, this);
    PlaceControl(this, button, b.id, b.x, b.y, b.width, b.height);
    const int id = b.id;
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
  }
  // The limit and the switch are loaded before their signals are connected, so showing the stored
  // values does not report them back as user changes.
  limit_->setText(QString::number(store_.memoryLimitMB));
  autoSave_->setChecked(store_.autoSave != 0);

  // FillList selects rows itself, which also emits this signal. Without the guard a half-filled
  // list would overwrite the state's selection.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    if (filling_) return;
    ReadSelection();
    ShowState();
  });
  // The ticks of the whole list are sent in row order, not just the changed one: three rows with
  // the second ticked give false, true, false.
  connect(list_, &QListWidget::itemChanged, this, [this] {
    if (filling_) return;
    std::vector<bool> checks;
    for (int i = 0; i < list_->count(); ++i) checks.push_back(list_->item(i)->checkState() == Qt::Checked);
    state_.SetChecks(checks);
    ShowState();
  });
  // textEdited is emitted for typing but not for setText, so the name written by ShowState does
  // not come back here as an edit.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (state_.OnNameChanged(text.toStdString())) FillList();
  });
  // editingFinished waits for Enter or loss of focus, so a half-typed limit is not applied.
  connect(limit_, &QLineEdit::editingFinished, this, [this] { OnLimitEdited(); });
  connect(autoSave_, &QCheckBox::toggled, this, [this](bool on) { state_.OnAutoSaveChanged(on); });
  list_->DeleteKey = [this] { OnCommand(kBufferDelete); };

  // The button caption and FillList both read the state, so Init has to come before them.
  state_.Init(8);
  if (!state_.chooseButtonText.empty())
    if (auto* b = Item<QPushButton>(kBufferChoose)) b->setText(QString::fromStdString(state_.chooseButtonText));
  FillList();
  return true;
}

// Row i has to stand for state line i, because ReadSelection and the tick handler pass bare row
// positions back. filling_ stays set while rows are cleared, ticked and selected, since these
// steps emit the list's signals. It ends with ShowState, so the other controls follow the new
// rows.
void CWaveformBufferDlg::FillList() {
  filling_ = true;
  list_->clear();
  for (const WaveformBufferDialogState::Line& line : state_.lines) {
    auto* item = new QListWidgetItem(QString::fromStdString(line.text), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(line.checked ? Qt::Checked : Qt::Unchecked);
    // This works because the constructor above already put the item in the list; selecting an item
    // outside a list has no effect.
    item->setSelected(line.selected);
  }
  const QFontMetrics metrics(list_->font());
  // The state works out the stops but knows no font, so it is given a function that measures text
  // in the list's font.
  const auto stops = state_.TabStops(
      [&](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); });
  list_->tabStops[0] = stops.first;
  list_->tabStops[1] = stops.second;
  // The remembered top row can lie past the end once rows are gone: with topIndex 5 and 3 rows
  // left, no scrolling is done. An empty list is skipped in the same way.
  if (state_.topIndex < list_->count()) list_->scrollToItem(list_->item(state_.topIndex), QAbstractItemView::PositionAtTop);
  filling_ = false;
  // The tab stops are plain fields, so changing them causes no repaint by itself.
  list_->viewport()->update();
  ShowState();
}

// Gathers the row numbers in ascending order, whatever order they were clicked in. With nothing
// selected the state receives an empty list.
void CWaveformBufferDlg::ReadSelection() {
  std::vector<int> lines;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) lines.push_back(i);
  state_.SetSelection(lines);
}

void CWaveformBufferDlg::ShowState() {
  if (memory_) memory_->setText(QString::fromStdString(state_.memoryText));
  // The field is left alone while it has the focus, so that refreshing the dialog does not replace
  // text or move the cursor under the user's typing.
  if (name_ && name_->text().toStdString() != state_.nameText && !name_->hasFocus())
    name_->setText(QString::fromStdString(state_.nameText));
  // kBufferChoose is not among these ids, so the state never disables the button that closes the
  // dialog here.
  for (auto [id, on] : {std::pair{kBufferDelete, state_.deleteEnabled}, {kBufferDeleteAll, state_.deleteAllEnabled},
                        {kBufferAddToPlot, state_.addToPlotEnabled}, {kBufferAddToLimits, state_.addToLimitsEnabled},
                        {kBufferNameEdit, state_.nameEnabled}})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
  // An index outside the store gives an empty preview: with 3 buffers, both -1 and 3 yield null.
  // The pointer is looked up afresh on each call because deleting buffers can move or remove the
  // entry it pointed to.
  preview_->buffer =
      state_.shownIndex >= 0 && state_.shownIndex < store_.Count() ? &store_.buffers[state_.shownIndex] : nullptr;
  preview_->update();
}

// Empty text or "1.5" fails the conversion, and a number can also be refused by the state. In both
// cases the field goes back to the limit the store holds.
void CWaveformBufferDlg::OnLimitEdited() {
  bool ok = false;
  const qulonglong value = limit_->text().trimmed().toULongLong(&ok);
  if (!ok || !state_.OnLimitChanged(value)) limit_->setText(QString::number(store_.memoryLimitMB));
}

bool CWaveformBufferDlg::OnCommand(int id) {
  switch (id) {
    case kBufferDelete:
      ReadSelection();
      if (state_.Delete()) FillList();
      ShowState();
      return true;
    case kBufferDeleteAll:
      if (state_.DeleteAll()) FillList();
      FillList();
      return true;
    case kBufferAddToPlot:
    case kBufferAddToLimits:
    case kBufferChoose: {
      ReadSelection();
      // Zero keeps the dialog open. Any other value ends it and becomes the dialog's result, which
      // ShowBufferPicker compares with the two add ids.
      const int result = state_.OnCommand(id);
      if (result) {
        SavePosition();
        done(result);
      }
      return true;
    }
    default:
      return CDialog2::OnCommand(id);
  }
}

// Ending the dialog with the close button returns false even if rows were selected. The selection
// is copied because the state goes away with the dialog, and its indices hold only as long as the
// store is not changed.
bool ShowBufferPicker(std::vector<int>& selection, QWidget* parent, CG2DDoc* document, int addingAllowed,
                      int options) {
  selection.clear();
  CWaveformBufferDlg dialog(parent, document, addingAllowed, options);
  const int result = dialog.DoModal();
  if ((result != kBufferAddToPlot && result != kBufferAddToLimits) || dialog.State().selection.empty()) return false;
  selection = dialog.State().selection;
  return true;
}

// The state belongs to the caller and is kept by reference, so it must outlive the dialog; the
// caller finds the outcome in it afterwards.
CWavformBufferAddDlg::CWavformBufferAddDlg(QWidget* parent, WaveformBufferAddState& state, int branchCount,
                                           bool complexRun)
    : CDialog2(kBufferAddDialog, parent), state_(state), branchCount_(branchCount) {
  preview_ = MakePreview(this, &plotControl_);
  if (preview_) preview_->complexRun = complexRun;
}

bool CWavformBufferAddDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Add Waveform Buffer");
  setFixedSize(UnitsToPixelsX(260), UnitsToPixelsY(150));
  PlaceControl(this, new QLabel("Branch:", this), 0, 7, 9, 40, 9);
  auto* branches = new QComboBox(this);
  // Branches are shown counted from 1, while the index passed to the state counts from 0: choosing
  // "3" sends 2. The max leaves one entry even when the branch count is 0.
  for (int i = 0; i < std::max(1, branchCount_); ++i) branches->addItem(QString::number(i + 1));
  PlaceControl(this, branches, kAddBranchCombo, 50, 7, 60, 12);
  PlaceControl(this, plotControl_, kBufferPlotControl, 7, 24, 190, 80);
  plotControl_->PlaceView();
  PlaceControl(this, new QLabel("Name:", this), 0, 7, 112, 30, 9);
  name_ = new QLineEdit(this);
  PlaceControl(this, name_, kBufferNameEdit, 40, 110, 157, 12);
  memory_ = new QLabel(this);
  PlaceControl(this, memory_, kBufferMemoryText, 7, 130, 246, 9);
  for (auto [id, y, text] : {std::tuple{kIdOk, 7, "OK"}, {kIdCancel, 25, "Cancel"}}) {
    auto* button = new QPushButton(text, this);
    button->setDefault(id == kIdOk);
    PlaceControl(this, button, id, 204, y, 50, 14);
    connect(button, &QPushButton::clicked, this, [this, id = id] {
      if (id == kIdOk)
        accept();
      else
        reject();
    });
  }
  // Connected only after the entries are added, since adding the first one changes the current
  // index and would emit this signal. The first display is therefore made by the explicit
  // ShowBuffer call.
  connect(branches, &QComboBox::currentIndexChanged, this, [this](int i) { OnBranchSelectionChanged(i); });
  ShowBuffer();
  return true;
}

// The state has to take the new branch first, because ShowBuffer asks it for the current index. A
// name typed for the previous branch is replaced by the name of the buffer now shown.
void CWavformBufferAddDlg::OnBranchSelectionChanged(int branch) {
  state_.OnBranchSelectionChanged(branch);
  ShowBuffer();
}

// Looks the buffer up in the program-wide store, where the manager uses the store it was given. An
// index outside the store clears both the preview and the name.
void CWavformBufferAddDlg::ShowBuffer() {
  WaveformBufferStore& store = GetWaveformBuffers();
  const int index = state_.CurrentIndex();
  preview_->buffer = index >= 0 && index < store.Count() ? &store.buffers[index] : nullptr;
  name_->setText(preview_->buffer ? QString::fromStdString(preview_->buffer->name) : QString());
  memory_->setText(QString::fromStdString(state_.MemoryText("This buffer: %s   In use: %s   Limit: %s")));
  preview_->update();
}

void CWavformBufferAddDlg::OnOK() {
  // The name is handed over before the base class ends the dialog. OnCancel passes nothing to the
  // state.
  state_.OnOK(name_->text().toStdString());
  CDialog2::OnOK();
}

void CWavformBufferAddDlg::OnCancel() { CDialog2::OnCancel(); }

namespace {

int OpenManager(QWidget* parent, CG2DDoc* document, int adding, int options) {
  CWaveformBufferDlg dialog(parent, document, adding, options);
  return dialog.DoModal();
}

// Entry j stands for plotRecords[j], so the order must be kept. The third value is true when
// either of the curve's two expressions draws imported data.
std::vector<CurveMenuCurve> MenuCurvesOf(const CG2DDoc& doc) {
  std::vector<CurveMenuCurve> curves;
  for (int j = 0; j < doc.recordCount; ++j) {
    const PlotWaveform& c = doc.plotRecords[j];
    curves.push_back({c.expressionText[0], c.expressionText[1],
                      DrawsImportedData(c.expressionText[0]) || DrawsImportedData(c.expressionText[1]), false});
  }
  return curves;
}

// Where the tool button's menu opens: under the pressed button, else at
// the pointer.
QPoint BufferMenuPosition() {
  const QPoint pointer = QCursor::pos();
  // Whatever button lies under the pointer counts as the pressed one. qobject_cast also gives null
  // for a null widget, so a pointer outside the program's windows needs no test of its own.
  if (auto* button = qobject_cast<QAbstractButton*>(QApplication::widgetAt(pointer)))
    return button->mapToGlobal(button->rect().bottomLeft());
  return pointer;
}

// The checks go from least to most demanding: the menu needs just a document, the manager command
// depends on the program state alone, and the curve commands need both.
CommandUpdate UpdateBufferCommand(CPlotViewWnd& view, int id) {
  const auto* document = dynamic_cast<const CG2DDoc*>(view.view.doc);
  if (id == kCmdBufferMenu) return {document != nullptr, false};
  const BufferCommandState state = BufferCommandStateOf(view);
  if (id == kCmdBufferDialog) return {BufferDialogCommandEnabled(state), false};
  if (!document) return {};
  // The two curve submenus use separate id ranges, and the base tells which one an id belongs to.
  // With ranges starting at 14303 and 14403, id 14405 has base 14403 and offset 2.
  const int base = id >= kCmdSaveCurveAndPlotFirst ? kCmdSaveCurveAndPlotFirst : kCmdSaveCurveFirst;
  return {UpdateCurveMenuCommand(state, MenuCurvesOf(*document), false, id, base, nullptr), false};
}

// Returns false only when the view has no plot document. Otherwise the command counts as handled,
// even if the menu or a dialog was dismissed.
bool RunBufferCommand(CPlotViewWnd& view, int id) {
  auto* document = dynamic_cast<CG2DDoc*>(view.view.doc);
  if (!document) return false;
  if (id == kCmdBufferMenu) {
    const std::unique_ptr<QMenu> menu = BuildWaveformBufferMenu(view, BufferCommandStateOf(view));
    // exec returns null when the menu is dismissed. A chosen id goes through the view's ordinary
    // command path, and the menu stays alive until that command returns.
    if (QAction* chosen = menu->exec(BufferMenuPosition())) view.OnCommand(chosen->data().toInt());
    return true;
  }
  if (id == kCmdBufferDialog) {
    // A probe plot withholds "Add to Limits" and does not act in place. A plot without curves also
    // withholds "Add to Plot", so an empty probe plot carries both restrictions.
    int options = document->probeMode ? kBufferNoAddToLimits : kBufferActInPlace;
    if (document->recordCount == 0) options |= kBufferNoAddToPlot;
    OpenManager(&view, document, 1, options);
    return true;
  }
  const int base = id >= kCmdSaveCurveAndPlotFirst ? kCmdSaveCurveAndPlotFirst : kCmdSaveCurveFirst;
  // The callbacks capture locals by reference, so they are valid only during the
  // SaveCurveToBufferCommand call below.
  SaveCurveCommandHost host;
  host.openManager = [&] { OpenManager(&view, document, 0, 0); };
  host.runAddDialog = [&](WaveformBufferAddState& state) {
    CWavformBufferAddDlg dialog(&view, state, static_cast<int>(document->branches.size()),
                                IsComplexAnalysis(document->analysisKind));
    // Reduces the dialog's ending to two codes: 1 for OK and 2 for anything else.
    return dialog.DoModal() == kIdOk ? 1 : 2;
  };
  host.addToPlot = [&](int buffer, int curve) {
    auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(document);
    // Only a CAnalysisLimitsDoc has rows to add to; for other plot documents this step does
    // nothing.
    if (!limits) return;
    const int row = document->plotRecords[curve].rowIndex;
    // A new row right after the row the curve was made from.
    limits->AddBufferRows({buffer}, nullptr, -1, false, row);
    limits->RealizeBufferCurves(curve, [&view] { view.OnCommand(kCmdClearAccumulated); });
  };
  SaveCurveToBufferCommand(*document, id, base, host);
  return true;
}

}  // namespace

// Everything is read afresh on each call, so the enabling follows runs as they start and end. A
// paused run still counts as active, and an analysis counts as open only with both a kind other
// than -1 and a plot document.
BufferCommandState BufferCommandStateOf(CPlotViewWnd& view) {
  BufferCommandState state;
  const CurrentAnalysisState& analysis = CurrentAnalysis();
  state.firstInstance = Settings().firstInstance;
  state.analysisOpen = analysis.currentKind != -1 && analysis.plotDocument != nullptr;
  state.dynamicMode = CurrentDynamicMode() != kNoDynamicMode;
  state.runActive = view.runInProgress() || view.runPaused();
  return state;
}

std::unique_ptr<QMenu> BuildWaveformBufferMenu(CPlotViewWnd& view, const BufferCommandState& state) {
  // The view is the menu's parent, yet the returned pointer owns it. Deleting the menu first
  // removes it from its parent, so it has to go before the view does.
  auto menu = std::make_unique<QMenu>(&view);
  const auto* document = dynamic_cast<const CG2DDoc*>(view.view.doc);
  const std::vector<CurveMenuCurve> curves = document ? MenuCurvesOf(*document) : std::vector<CurveMenuCurve>{};
  for (const ToolMenuItem& entry : WaveformBufferMenu(view.stringText(kCmdBufferDialog),
                                                      view.stringText(kStringBufferRename),
                                                      view.stringText(kStringBufferCurves))) {
    // An entry with an id is a plain command; one without an id is the heading of a submenu.
    if (entry.id) {
      QAction* action = menu->addAction(QString::fromStdString(entry.text));
      action->setData(entry.id);
      action->setEnabled(BufferDialogCommandEnabled(state));
      continue;
    }
    QMenu* sub = menu->addMenu(QString::fromStdString(entry.text));
    std::vector<CurveMenuItem> items;
    for (const ToolMenuItem& placeholder : entry.items) items.push_back({placeholder.id, placeholder.text});
    const int base = items.empty() ? kCmdSaveCurveFirst : items.front().id;
    // This call does two jobs: its result enables the submenu, and it works on the placeholder
    // items, which the loop below then turns into actions. It must therefore run before that loop.
    sub->menuAction()->setEnabled(UpdateCurveMenuCommand(state, curves, false, base, base, &items));
    for (const CurveMenuItem& item : items) {
      if (item.separator) {
        sub->addSeparator();
        continue;
      }
      QAction* action = sub->addAction(QString::fromStdString(item.text));
      action->setData(item.id);
      action->setEnabled(item.enabled);
    }
  }
  return menu;
}

// The handlers are set on the class and not on one view, so a single call serves the plot views in
// general.
void InstallWaveformBufferCommands() {
  CPlotViewWnd::SetBufferCommands(&RunBufferCommand);
  CPlotViewWnd::SetBufferCommandUpdate(&UpdateBufferCommand);
}

}  // namespace orvx
