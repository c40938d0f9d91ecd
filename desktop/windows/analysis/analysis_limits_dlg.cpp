/*
 * Runs the modeless window in which the limits of one analysis are edited: fields and options at
 * the top and, outside probe mode, a scrolling grid of plot rows. OnInitDialog builds the controls
 * from top to bottom, because the grid is placed and sized from what lies above it, and then fills
 * them from the document. Edits travel back through helper functions that write to doc_, with
 * changed_ recording that something differs. The grid is a pool of cells in which scroll_ plus the
 * slot gives the row, so scrolling refills cells instead of moving them. While filling_ is set the
 * change handlers ignore what the code itself puts into controls, and closed_ cuts them off once
 * closing has begun. Buttons and menu choices meet in OnCommand, which passes runs and several
 * other dialogs on through LimitsDialogService.
 */
#include "desktop/windows/analysis/analysis_limits_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>
#include <atomic>
#include <new>

#include "core/commands/command_ids.h"
#include "core/errors/result_codes.h"
#include "core/profile/palette.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "engine/analysis/stepping/stepping_record.h"
#include "engine/context/plot_states.h"
#include "desktop/gui/dialog_helpers.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_doc.h"
#include "shell/bars/status_panes.h"
#include "desktop/windows/analysis/analysis_limits_internal.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/analysis/waveform_buffer_dlg.h"

namespace orvx {

using namespace limits_dlg;

// The fallback is used when the loaded text is empty. The bytes are read as Latin-1, so each byte
// becomes one character and a multi-byte encoding would show wrongly.
QString limits_dlg::Text(int id, const char* fallback) {
  char buffer[256];
  LoadResText(buffer, sizeof buffer, id);
  return QString::fromLatin1(buffer[0] ? buffer : fallback);
}

namespace {

// Where the dialog was last (normal and probe mode).
RectI g_rect{-1, -1, -1, -1};
// Kept apart so that probe mode and the normal mode do not overwrite each other's place.
// SizeWindow reads a negative left in g_rect as no remembered position and then places the window
// itself.
RectI g_probeRect{-1, -1, -1, -1};

// Red is in the lowest byte, then green, then blue. For example 0x0080FF gives red 255, green 128
// and blue 0.
QColor ColourOf(ColorValue value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// Fallbacks for the header texts, used with resource ids 16711 plus the index. The first six
// follow the grid's column numbers; the empty seventh stands over the scroll bar, and a click on
// it fits the column widths.
constexpr const char* kHeaderTexts[7] = {"Page", "P", "X Expression", "Y Expression", "X Range", "Y Range", ""};

// Fields a type shows as combos (their lists are the type's own).
bool IsComboField(int type, int field) {
  // The numbers are zero-based indexes into fields_ and limitStrings, so a change in the order of
  // a type's fields has to be matched here.
  switch (type) {
    case kAnalysisAC: return field == 4;
    case kAnalysisDC: return field == 1 || field == 3;
    case kAnalysisHmDistortion: return field == 1 || field == 3 || field == 4;
    case kAnalysisImDistortion: return field == 2 || field == 3 || field == 6 || field == 7;
    case kAnalysisStability: return field == 3 || field == 4;
    default: return false;
  }
}

// Distortion text fields that reach the document on every edit (harmonic
// F0 and ISourceAmp, intermodulation F2 and F2Level); the others on focus
// loss.
bool LiveDistortionField(int type, int field) {
  if (type == kAnalysisHmDistortion) return field == 0 || field == 2;
  if (type == kAnalysisImDistortion) return field == 1 || field == 5;
  return false;
}

// The icon-strip bitmap: nine 20 x 18 images in their fixed order.
QPixmap MakeIconBitmap() {
  // The position of an image is its number: paintEvent cuts image n out at x = n * 20. Images 0
  // and 1 have vertical grid lines and 2 and 3 horizontal ones, the even one of each pair with
  // logarithmic spacing. Reordering them would change what RowIconImages' numbers show.
  QPixmap map(9 * 20, 18);
  map.fill(Qt::white);
  QPainter p(&map);
  auto box = [&](int i) { return QRect(i * 20 + 1, 1, 17, 15); };
  // Offsets that crowd together towards the far edge, as the lines of a logarithmic scale do.
  const int logX[] = {2, 9, 13, 15, 16};
  for (int i = 0; i < 4; ++i) {
    const QRect r = box(i);
    p.setPen(Qt::black);
    p.drawRect(r);
    p.setPen(QColor(0, 0, 160));
    for (int k = 0; k < 5; ++k) {
      // Odd images are evenly spaced at 3, 6, 9, 12 and 15. The offsets fit the box's width; for
      // horizontal lines they are scaled by 14/17 to its height, so 16 becomes 13 and stays inside
      // the frame.
      const int offset = i % 2 == 0 ? logX[k] : 3 * (k + 1);
      if (i < 2)
        p.drawLine(r.left() + offset, r.top() + 1, r.left() + offset, r.bottom() - 1);
      else
        p.drawLine(r.left() + 1, r.bottom() - offset * 14 / 17, r.right() - 1, r.bottom() - offset * 14 / 17);
    }
  }
  for (int i = 4; i < 6; ++i) {  // a table, with a pen when on
    const QRect r = box(i).adjusted(1, 2, -4, -1);
    p.setPen(Qt::black);
    p.drawRect(r);
    for (int k = 1; k < 3; ++k) p.drawLine(r.left(), r.top() + k * 4, r.right(), r.top() + k * 4);
    p.drawLine(r.center().x(), r.top(), r.center().x(), r.bottom());
    if (i == 5) {
      p.setPen(QPen(QColor(160, 0, 0), 2));
      p.drawLine(i * 20 + 17, 1, i * 20 + 10, 12);
    }
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(0, 150, 0), 2));  // enable 0: a green tick
  p.drawLine(6 * 20 + 4, 9, 6 * 20 + 8, 13);
  p.drawLine(6 * 20 + 8, 13, 6 * 20 + 15, 4);
  p.setPen(Qt::NoPen);  // enable 1: a yellow disc
  p.setBrush(QColor(230, 200, 0));
  p.drawEllipse(QRect(7 * 20 + 4, 3, 11, 11));
  p.setPen(QPen(QColor(200, 0, 0), 2));  // enable 2: a red cross
  p.drawLine(8 * 20 + 4, 4, 8 * 20 + 14, 14);
  p.drawLine(8 * 20 + 14, 4, 8 * 20 + 4, 14);
  return map;
}

// The chart-type bitmap: rectangular, polar, Smith chart.
QPixmap MakeChartBitmap() {
  // Same 20 x 18 layout as the icon strip, again addressed by image number times 20, here with the
  // sixth entry of RowIconImages.
  QPixmap map(3 * 20, 18);
  map.fill(Qt::white);
  QPainter p(&map);
  p.setPen(Qt::black);
  p.drawRect(1, 1, 17, 15);
  p.drawLine(3, 13, 8, 5);
  p.drawLine(8, 5, 16, 10);
  p.drawEllipse(QRect(21, 1, 16, 16));
  p.drawLine(29, 1, 29, 17);
  p.drawLine(21, 9, 37, 9);
  p.drawEllipse(QRect(41, 1, 16, 16));
  p.drawEllipse(QRect(49, 5, 8, 8));
  p.drawLine(41, 9, 57, 9);
  return map;
}

// Generated items (column values, node and device names, choosers,
// functions) have no prompt of their own.
bool GeneratedMenuItem(int id) {
  // The expression menu's names (from 3550) run on towards the column
  // choice values.
  return (id >= kExprMenuFirstId && id < kCmdFirstColumnChoice + 1000) || (id >= 224 && id <= 241) ||
         (id >= kExprFunctionFirstId && id <= kExprFunctionLastId);
}

// Has the plain function form with an untyped pointer that DefaultColumnWidths is given. The
// pointer must be a CAnalysisLimitsDlg, since the cast checks nothing.
int DluX(int units, void* dialog) { return static_cast<CAnalysisLimitsDlg*>(dialog)->UnitsToPixelsX(units); }

}  // namespace

// ---------------------------------------------------------------- the dialog

CAnalysisLimitsDlg::CAnalysisLimitsDlg(CAnalysisLimitsDoc& doc, QWidget* parent)
    : CDialog2(GetLimitsDialogId(doc.analysisKind, doc.probeMode != 0), parent,
               doc.probeMode ? &g_probeRect : &g_rect),
      doc_(doc),
      type_(doc.analysisKind) {
  setModal(false);
  // Qt must not delete the object when the window closes; OnClose takes it down through
  // CloseModeless instead.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

// Covers a dialog that is destroyed without passing through OnClose. Only the address of doc_ is
// compared and nothing is read from the document. The globals are left alone when they already
// belong to another dialog.
CAnalysisLimitsDlg::~CAnalysisLimitsDlg() {
  if (g_open == this || g_openDoc.load() == &doc_) {
    g_open = nullptr;
    g_openDoc.store(nullptr);
    g_capacity.store(30);
  }
  if (CurrentToolDialog() == this) SetCurrentToolDialog(nullptr);
}

const std::array<int, 6>& CAnalysisLimitsDlg::ColumnWidths() const { return doc_.columnWidths; }

// Slots are spaced by the row height plus a gap of 2 pixels. With gridTop_ 120, a header of 20 and
// rows of 18, slot 2 starts at 120 + 20 + 2 * 20 = 180. FitDialogToRows and the scroll bar's
// height use the same step and must change with it.
int CAnalysisLimitsDlg::SlotTop(int slot) const { return gridTop_ + headerHeight_ + slot * (rowHeight_ + 2); }

// Field count, bitmaps and row height come first because the later steps measure with them.
// BuildTopControls sets gridTop_, which SizeWindow needs, and SizeWindow sets the capacity that
// BuildGrid fills. It returns false, with initFailed_ set, when the grid cannot be allocated.
bool CAnalysisLimitsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  static constexpr const char* kCaptions[6] = {"Transient Analysis Limits", "AC Analysis Limits",
                                               "DC Analysis Limits",         "Harmonic Distortion Limits",
                                               "Intermodulation Distortion Limits", "Stability Analysis Limits"};
  setWindowTitle(type_ >= 0 && type_ < 6 ? kCaptions[type_] : "Analysis Limits");
  doc_.GetLimitFields(&fieldCount_);
  // Later loops over fields_ run to this count, so the cap bounds them all, however many fields
  // the document reports.
  fieldCount_ = std::min(fieldCount_, 14);
  LoadBitmaps();
  const QFontMetrics metrics(font());
  rowHeight_ = GridRowHeight(metrics.height() + metrics.leading());
  BuildTopControls();
  facts_ = CircuitFactsOf(doc_);
  // The service is asked only when the collected facts do not already report a state file.
  if (!facts_.stateFileInUse) facts_.stateFileInUse = LimitsDialogService().CircuitHasSavedState(doc_);
  CreateTypeControls();
  if (!doc_.probeMode) {
    SizeWindow();
    if (!BuildGrid()) {
      ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
      initFailed_ = true;
      return false;
    }
  }
  // The fixed lists (adding them is no edit), then every control from the
  // document.
  filling_ = true;
  // Adding the first item to an empty combo moves its index from -1 to 0 and emits
  // currentIndexChanged. Without filling_ that would store the first entry in the document before
  // ReloadControls has read the real value.
  if (stateSave_)
    for (const StateSaveItem& item : kStateSaveItems) stateSave_->addItem(item.text, item.data);
  // Only an empty list is filled, so one that already has entries is not doubled. The order of the
  // texts matters, because their index is compared with and stored as stateVariableMode.
  if (stateVariables_ && stateVariables_->count() == 0)
    for (const char* text : {"Zero", "Read", "Leave", "Retrace"}) stateVariables_->addItem(text);
  for (const char* text : {"Linear", "List", "Log"}) temperatureList_->addItem(text);
  filling_ = false;
  ReloadControls();
  if (!doc_.probeMode) {
    // The analysis type is passed as a bit beside the waveforms flag; type 2, for example, gives 1
    // << 2 = 4.
    exprMenu_ = BuildExpressionMenu(facts_, true, true, (1 << type_) | kExprMenuWaveforms);
    if (type_ == kAnalysisAC) nodeMenu_ = BuildNodeNameMenu(facts_);
  }
  SetExtraAccelerators(1);
  if (DialogHost().StatusBarShown()) CreateHintBar();
  // The filter sees the pointer enter and move over any child, which is how the hint bar gets its
  // prompts. Without mouse tracking Qt sends moves only while a button is held. Fields that
  // already have the filter do not get events twice, because Qt keeps one entry per filter object.
  // Children made after this loop are not covered.
  for (QWidget* child : findChildren<QWidget*>()) {
    child->installEventFilter(this);
    child->setMouseTracking(true);
  }
  setMouseTracking(true);
  scroll_ = 0;
  bool stepping = false;
  // The Stepping button is shown in bold as soon as one of the step records is switched on, so
  // that active stepping is noticed before a run.
  for (int i = 0; i < 50 && i < kMaxSteppingCases; ++i) stepping = stepping || (doc_.stepRecords[i].flags & kStepOn) != 0;
  if (auto* button = GetDlgItem(kLimStepping)) {
    QFont f = font();
    f.setBold(stepping);
    button->setFont(f);
  }
  FillLimitsDialog(false);
  FillTypeControls();
  ApplyEnableRules();
  ApplyRetraceRule();
  ShowCellErrorMarks();
  if (fields_[0]) fields_[0]->setFocus();
  return true;
}

// Copies the options and list choices from the document to their controls, at start-up and after a
// recall. Fields and grid cells are not touched here; FillLimitsDialog does those.
void CAnalysisLimitsDlg::ReloadControls() {
  filling_ = true;
  // The combo is matched by item data and not by position. When no item matches, findData gives
  // -1, which leaves the combo without a selection; the handler ignores negative indexes.
  if (stateSave_)
    stateSave_->setCurrentIndex(stateSave_->findData(StateSaveDataOf(doc_.stateMode, doc_.stateRecordKind)));
  for (int id : {kLimAutoScale, kLimAccumulate, kLimIgnoreExprErrors, kLimOperPoint, kLimOperPointOnly,
                 kLimFixedTimeStep, kLimDoPSS})
    if (auto* box = Item<QCheckBox>(id)) box->setChecked(LimitsOption(doc_, id));
  // A value outside the list shows the nearest entry, while the document keeps what it had.
  if (stateVariables_) stateVariables_->setCurrentIndex(std::clamp(static_cast<int>(doc_.stateVariableMode), 0, 3));
  temperatureList_->setCurrentIndex(std::clamp(doc_.temperatures.mode, 0, 2));
  filling_ = false;
}

// Cell width and strip height are derived from the bitmap's size, and everything in the strip is
// laid out from them. The chart images exist only for the AC and stability types, so paintEvent
// tests for a null bitmap.
void CAnalysisLimitsDlg::LoadBitmaps() {
  iconBitmap_ = MakeIconBitmap();
  if (type_ == kAnalysisAC || type_ == kAnalysisStability) chartBitmap_ = MakeChartBitmap();
  const LimitsIconMetrics m = IconMetricsOf(iconBitmap_.width(), iconBitmap_.height());
  iconCellWidth_ = m.cellWidth;
  iconHeight_ = m.height;
  iconStripWidth_ = IconStripWidth(type_, iconCellWidth_);
}

// Works in dialog units and leaves gridTop_, in pixels, as its result for the grid. Controls that
// do not apply to the type or to probe mode are not created at all, which is why other methods
// test their pointers or look-ups for null.
void CAnalysisLimitsDlg::BuildTopControls() {
  // The fields in two columns.
  const int perColumn = fieldCount_ > 7 ? (fieldCount_ + 1) / 2 : fieldCount_;
  for (int n = 0; n < fieldCount_; ++n) {
    const int column = n / std::max(1, perColumn), line = n % std::max(1, perColumn);
    const int x = 5 + column * 140, y = 5 + line * 15;
    PlaceControl(this, new QLabel(GetLimitFieldLabel(type_, n), this), 0, x, y + 2, 62, 9);
    QWidget* control;
    if (IsComboField(type_, n)) {
      auto* combo = new QComboBox(this);
      combo->setEditable(true);
      combo->installEventFilter(this);
      connect(combo, &QComboBox::currentIndexChanged, this, [this, id = kLimFirstField + n](int index) {
        if (!filling_ && index >= 0) TypeComboEvent(id, ComboEvent::kSelectionChange);
      });
      // In an editable combo the inner line edit takes the focus and the keys, so it needs the
      // filter as well as the combo.
      if (combo->lineEdit()) combo->lineEdit()->installEventFilter(this);
      control = combo;
    } else {
      auto* edit = new QLineEdit(this);
      edit->installEventFilter(this);
      // textEdited is emitted for typing only and not for setText, so filling the field from the
      // document does not come back as an edit.
      if (LiveDistortionField(type_, n))
        connect(edit, &QLineEdit::textEdited, this, [this, n](const QString& text) {
          if (filling_ || closed_ || !typeControls_) return;
          const std::string value = text.toStdString();
          // Compared before the call below, while the stored string is still the old one.
          const bool differs = value != doc_.limitStrings[static_cast<std::size_t>(n)];
          if (typeControls_->OnDistortionText(n, value) && differs) changed_ = 1;
        });
      control = edit;
    }
    fields_[static_cast<std::size_t>(n)] = PlaceControl(this, control, kLimFirstField + n, x + 64, y, 72, 12);
  }
  // Room for at least three lines is kept even with fewer fields: two fields give 8 + 3 * 15 = 53,
  // and nine fields, five to a column, give 83.
  const int top = 8 + std::max(perColumn, 3) * 15;
  // The run buttons beside the fields.
  const int bx = 5 + (fieldCount_ > 7 ? 2 : 1) * 140;
  auto* run = new QPushButton("Run", this);
  run->setDefault(true);
  PlaceControl(this, run, kLimRun, bx, 5, 50, 14);
  connect(run, &QPushButton::clicked, this, [this] { OnCommand(kLimRun); });
  struct Button {
    int id;
    const char* text;
    int x, y, width;
  };
  std::vector<Button> buttons = {{kLimStepping, "Stepping", bx, 22, 50}, {kLimProperties, "Properties", bx, 39, 50}};
  if (!doc_.probeMode) {
    buttons.push_back({kLimStore, "S", bx, 56, 16});
    buttons.push_back({kLimRecall, "R", bx + 18, 56, 16});
    buttons.push_back({kLimInsertRow, "Add", 5 + 3 * 100, top + 24, 30});
    buttons.push_back({kLimDeleteRow, "Delete", 5 + 3 * 100 + 32, top + 24, 30});
    buttons.push_back({kLimZoom, "Expand", 5 + 3 * 100 + 64, top + 24, 34});
  }
  for (const Button& b : buttons) {
    auto* button = new QPushButton(b.text, this);
    // Qt makes push buttons in a dialog automatic defaults, which would let a focused one take the
    // Enter key. With this off, Enter reaches keyPressEvent and Run stays the default button.
    button->setAutoDefault(false);
    PlaceControl(this, button, b.id, b.x, b.y, b.width, 14);
    connect(button, &QPushButton::clicked, this, [this, id = b.id] { OnCommand(id); });
  }
  // Options.
  struct Option {
    int id;
    const char* text;
    bool shown;
  };
  const bool transient = type_ == kAnalysisTransient, distortion = IsDistortionAnalysis(type_);
  const Option options[] = {
      {kLimAutoScale, "Auto Scale Ranges", !doc_.probeMode},
      {kLimAccumulate, "Accumulate Plots", !doc_.probeMode},
      {kLimIgnoreExprErrors, "Ignore Expression Errors", !doc_.probeMode},
      {kLimOperPoint, "Operating Point", type_ != kAnalysisDC},
      {kLimOperPointOnly, "Operating Point Only", transient},
      {kLimFixedTimeStep, "Fixed Time Step", transient},
      {kLimDoPSS, "Periodic Steady State", (transient || distortion) && !doc_.probeMode},
  };
  int x = 5, y = top;
  for (const Option& o : options) {
    // A skipped option takes no space, so the boxes after it move up in the flow.
    if (!o.shown) continue;
    auto* box = new QCheckBox(o.text, this);
    box->setAutoFillBackground(false);
    PlaceControl(this, box, o.id, x, y, 95, 10);
    // The id is captured by value because the loop variable is gone when the box is toggled.
    // changed_ is set only when SetLimitsOption reports a change, but the enabling rules run
    // either way, since options can depend on one another.
    connect(box, &QCheckBox::toggled, this, [this, id = o.id](bool on) {
      if (filling_) return;
      if (SetLimitsOption(doc_, id, on)) changed_ = 1;
      if (id == kLimFixedTimeStep && typeControls_) typeControls_->fixedStepChecked = on;
      ApplyEnableRules();
    });
    x += 97;
    if (x > 250) {
      x = 5;
      y += 11;
    }
  }
  // The periodic steady state box is the last option, so x and y already point to the place that
  // follows it in the flow.
  if ((transient || distortion) && !doc_.probeMode) {
    auto* pss = new QPushButton("...", this);
    pss->setAutoDefault(false);
    PlaceControl(this, pss, kLimPSSSettings, x, y - 1, 14, 11);
    connect(pss, &QPushButton::clicked, this, [this] { OnCommand(kLimPSSSettings); });
  }
  // Combos.
  const int comboTop = y + 13;
  x = 5;
  // Each combo gets its caption's id and its own, and x moves on by 100, so the combos close up
  // when one of them is left out.
  auto addCombo = [&](int labelId, const char* label, int id) {
    auto* caption = new QLabel(label, this);
    PlaceControl(this, caption, labelId, x, comboTop + 2, 46, 9);
    auto* combo = new QComboBox(this);
    caption->setBuddy(combo);  // the label's mnemonic focuses its combo
    PlaceControl(this, combo, id, x + 47, comboTop, 50, 60);
    // The combo is placed with a height of 60 units and then held at 12, so that it takes up one
    // line.
    combo->setFixedHeight(UnitsToPixelsY(12));
    combo->installEventFilter(this);
    x += 100;
    return combo;
  };
  if (!doc_.probeMode) stateSave_ = addCombo(kLimStateSaveLabel, "State Save", kLimStateSave);
  if (type_ != kAnalysisDC) stateVariables_ = addCombo(kLimStateVariablesLabel, "State Var.", kLimStateVariables);
  temperatureList_ = addCombo(0, "Temperature", kLimTemperatureList);
  if (type_ == kAnalysisAC || type_ == kAnalysisStability || type_ == kAnalysisDC) {
    stepMethods_[0] = new QComboBox(this);
    PlaceControl(this, stepMethods_[0], 17114, bx, 73, 50, 60)->setFixedHeight(UnitsToPixelsY(12));
    if (type_ == kAnalysisDC) {
      stepMethods_[1] = new QComboBox(this);
      PlaceControl(this, stepMethods_[1], 17117, bx, 88, 50, 60)->setFixedHeight(UnitsToPixelsY(12));
    }
  }
  // The id is read back from the object name when the signal is connected, so the combos must have
  // been through PlaceControl before this loop.
  for (QComboBox* method : stepMethods_)
    if (method)
      connect(method, &QComboBox::currentIndexChanged, this, [this, id = method->objectName().toInt()](int index) {
        if (!filling_ && index >= 0) TypeComboEvent(id, ComboEvent::kSelectionChange);
      });
  if (stateSave_)
    connect(stateSave_, &QComboBox::currentIndexChanged, this, [this](int index) {
      if (filling_ || index < 0) return;
      SetStateSaveSelection(doc_, stateSave_->itemData(index).toInt());
      changed_ = 1;
    });
  if (stateVariables_)
    connect(stateVariables_, &QComboBox::currentIndexChanged, this, [this](int index) {
      if (filling_ || index < 0) return;
      // When the type's own controls manage this combo, the choice goes to them and nothing is
      // stored here; otherwise it would be handled twice.
      if (typeControls_ && typeControls_->Combo(kCtlStateVariables)) {
        TypeComboEvent(kCtlStateVariables, ComboEvent::kSelectionChange);
        return;
      }
      SetStateVariablesSelection(doc_, index);
      changed_ = 1;
      // Both rules are run again because the state variable choice can decide which fields count,
      // RetraceRuns among them.
      ApplyEnableRules();
      ApplyRetraceRule();
    });
  connect(temperatureList_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (filling_ || index < 0) return;
    SetTemperatureListSelection(doc_, index);
    changed_ = 1;
  });
  // The grid starts 16 units below the top of the combos. In probe mode there is no grid and the
  // window ends at this height.
  gridTop_ = UnitsToPixelsY(comboTop + 16);
  if (doc_.probeMode) resize(UnitsToPixelsX(350), gridTop_);
}

// Fixes the minimum width, the column widths, the row capacity and the first position. It reads
// the geometry of the placed buttons and gridTop_, so it has to follow BuildTopControls, and it
// must precede BuildGrid, which creates cells for capacity_ slots.
void CAnalysisLimitsDlg::SizeWindow() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const int scrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int w = UnitsToPixelsX(285) + 5;
  const int frame = 2;
  const QWidget* recall = GetDlgItem(kLimRecall);
  const QWidget* run = GetDlgItem(kLimRun);
  // The larger of two needs: the icon strip with narrow columns and a scroll bar, or the buttons
  // at the top.
  minWidth_ = std::max(iconStripWidth_ + scrollWidth + 8 + w,
                       (recall ? recall->geometry().right() : 0) + (run ? run->x() : 0) + 2 * frame);
  std::array<int, 6>& widths = doc_.columnWidths;
  const bool reset = ColumnWidthsNeedReset(widths, doc_.visibleRowCount, scrollWidth, w);
  // Widths are worked out twice. The first pass gives the plain defaults, from which the extra
  // room on this screen is computed; the second spreads that extra into the columns.
  if (reset) {
    widths = DefaultColumnWidths(&DluX, this, 0);
    extraWidth_ = ExpressionExtraWidth(work.width(), iconStripWidth_, widths, scrollWidth, frame);
    widths = DefaultColumnWidths(&DluX, this, extraWidth_);
  }
  headerHeight_ = QFontMetrics(font()).height() + 6;
  // The height of the parent's title bar, taken as the distance between its outer frame and its
  // client area. It is 0 without a parent, and the style's own value then decides.
  const int parentCaption = parentWidget() ? parentWidget()->geometry().y() - parentWidget()->frameGeometry().y() : 0;
  const int titleMenu = std::max(parentCaption, style()->pixelMetric(QStyle::PM_TitleBarHeight)) + 20;
  capacity_ = GridRowCapacity(work.height(), HintBar() ? HintBar()->Height() : 0, gridTop_ + headerHeight_, titleMenu,
                              rowHeight_);
  // After a reset the grid is given all the rows the screen can take.
  if (reset) doc_.visibleRowCount = capacity_;
  g_capacity.store(capacity_);
  // A count stored on a taller screen is cut to what fits here. capacity_ has to be at least 1,
  // because std::clamp requires its lower bound not to exceed the upper one.
  doc_.visibleRowCount = std::clamp(static_cast<int>(doc_.visibleRowCount), 1, capacity_);
  visibleRows_ = doc_.visibleRowCount;
  int gridWidth = iconStripWidth_ + scrollWidth + 4 + 2 * frame + 6;
  for (int width : widths) gridWidth += width;
  resize(std::max(minWidth_, gridWidth), height());
  // Only a window without a remembered position is placed here, centred across the work area: a
  // window of 800 on a width of 1920 starts 560 from the left.
  if (g_rect.left < 0 || doc_.probeMode) {
    // Just below the main window's menu and top bars, over its documents.
    const CMainFrame* frame = MainFrame();
    const int top =
        frame ? std::max(work.y(), frame->mapToGlobal(QPoint(0, frame->ClientAreaTop())).y()) : work.y();
    move(work.x() + (work.width() - width()) / 2, top);
  }
  setMinimumWidth(minWidth_);
}

// Returns false when memory runs out, either through bad_alloc or through a null cell. Row buttons
// are created for every slot but cells only for those below capacity_, so loops over all
// kGridMaxSlots slots have to test each cell pointer.
bool CAnalysisLimitsDlg::BuildGrid() {
  try {
    // The model has no rows; it serves only to give the header its seven texts.
    headerModel_ = new QStandardItemModel(0, 7, this);
    for (int i = 0; i < 7; ++i) headerModel_->setHorizontalHeaderItem(i, new QStandardItem(Text(16711 + i, kHeaderTexts[i])));
    header_ = new QHeaderView(Qt::Horizontal, this);
    header_->setObjectName(QString::number(kLimHeader));
    header_->setModel(headerModel_);
    header_->setSectionsClickable(true);
    header_->setStretchLastSection(false);
    // Qt's default minimum would widen narrow sections by itself, and the header would no longer
    // line up with the stored column widths.
    header_->setMinimumSectionSize(1);
    header_->show();
    // The header gives three reactions: the last section fits the columns, Y Expression opens the
    // expression menu at its left edge, and the others open a choice menu at their middle.
    // selectedHeaderColumn_ is set before the menu opens, and the Expand command later takes it to
    // mean the whole column.
    connect(header_, &QHeaderView::sectionClicked, this, [this](int item) {
      if (item == 6) {
        AutoFitColumns();
      } else if (item == kColumnYExp) {
        selectedHeaderColumn_ = item;
        ShowExpressionMenu(0, header_->mapToGlobal(QPoint(header_->sectionViewportPosition(item), header_->height())),
                           false);
      } else {
        selectedHeaderColumn_ = item;
        ShowColumnChoiceMenu(0, item,
                             header_->mapToGlobal(QPoint(header_->sectionViewportPosition(item) +
                                                             header_->sectionSize(item) / 2,
                                                         header_->height())));
      }
    });
    connect(header_, &QHeaderView::sectionResized, this, [this](int item, int oldSize, int newSize) {
      // resizeSection emits this signal again, so the flag stops the handler from calling itself.
      // Sections 5 and 6 are not tracked: dragging their edge leaves the stored widths as they
      // are.
      if (trackingHeader_ || item > 4) return;
      trackingHeader_ = true;
      auto& widths = doc_.columnWidths;
      // If the new width is refused, the section goes back to its old size, so header and cells
      // stay aligned.
      if (!TrackColumnWidth(widths, item, newSize)) header_->resizeSection(item, oldSize);
      LayoutGridCells();
      trackingHeader_ = false;
    });
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setObjectName(QString::number(kLimScrollBar));
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
      if (!filling_) SetScrollPosition(value);
    });
    for (int slot = 0; slot < kGridMaxSlots; ++slot) {
      rowButtons_[slot] = new CLimitsRowButton(slot, this);
      if (slot >= capacity_) {
        rowButtons_[slot]->hide();
        continue;
      }
      for (int column = 0; column < 6; ++column) {
        CLimitsGridCell* cell = NewGridCell(GridCellId(slot, column));
        if (!cell) return false;
        if (fields_[0]) cell->setFont(fields_[0]->font());
        // A starting state by slot, which equals the row while nothing is scrolled.
        // RefreshGridCell later decides again by the real row on each fill.
        if ((column == kColumnXExp || column == kColumnYExp) && HasFixedLeadingRows(type_) &&
            slot < doc_.fixedRowCount)
          cell->setEnabled(false);
        cells_[slot][column] = cell;
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // This settles visibleRows_, from which LayoutGridCells takes the height of the scroll bar, so
  // the two calls cannot be swapped.
  FitDialogToRows();
  LayoutGridCells();
  // Moved up when its bottom would leave the work area, never above the top.
  if (QScreen* screen = this->screen()) {
    const QRect work = screen->availableGeometry();
    const int overshoot = frameGeometry().bottom() - work.bottom();
    if (overshoot > 0) move(x(), std::max(work.top(), y() - overshoot));
  }
  return true;
}

// Places header, row buttons, cells and scroll bar from the stored widths, and does nothing before
// the header exists. Slots that are not shown are placed too, so they are already right when a
// resize brings them into view.
void CAnalysisLimitsDlg::LayoutGridCells() {
  if (!header_) return;
  const auto& widths = ColumnWidths();
  const int scrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  int total = 0;
  for (int w : widths) total += w;
  // Setting the sections from the widths must not run the resize handler, which would take each
  // change for a drag by the user and alter the widths.
  trackingHeader_ = true;
  header_->setGeometry(iconStripWidth_, gridTop_, total + scrollWidth + 4, headerHeight_);
  for (int i = 0; i < 6; ++i) header_->resizeSection(i, widths[static_cast<std::size_t>(i)]);
  header_->resizeSection(6, scrollWidth + 4);
  trackingHeader_ = false;
  for (int slot = 0; slot < kGridMaxSlots; ++slot) {
    const int y = SlotTop(slot);
    // The row button takes the strip position just after the last icon of this type.
    if (rowButtons_[slot])
      rowButtons_[slot]->setGeometry(IconCellX(IconCellCount(type_), iconCellWidth_), y, iconCellWidth_, rowHeight_);
    int x = iconStripWidth_;
    for (int column = 0; column < 6; ++column) {
      if (cells_[slot][column]) cells_[slot][column]->setGeometry(x, y, widths[static_cast<std::size_t>(column)], rowHeight_);
      x += widths[static_cast<std::size_t>(column)];
    }
  }
  scrollBar_->setGeometry(iconStripWidth_ + total + 2, SlotTop(0), scrollWidth, visibleRows_ * (rowHeight_ + 2));
}

// Brings the window's height into line with the number of rows; to be called whenever that number
// changes. With 5 rows, a stored count of 8 and a capacity of 20 it shows 5 and stores 5. A
// document without rows still keeps the height of one.
void CAnalysisLimitsDlg::FitDialogToRows() {
  if (doc_.probeMode) return;
  const int primary = std::max(1, doc_.PrimaryRowCount());
  visibleRows_ = std::clamp(std::min(static_cast<int>(doc_.visibleRowCount), primary), 1, capacity_);
  doc_.visibleRowCount = visibleRows_;
  // A resize keeps whole rows: at least one, at most what the screen and
  // the rows fill.
  const int step = rowHeight_ + 2;
  setMinimumHeight(NonGridHeight() + step);
  setMaximumHeight(NonGridHeight() + std::min(capacity_, primary) * step);
  setBaseSize(minWidth_, NonGridHeight());
  setSizeIncrement(1, step);
  // The height limits are set before this, since Qt holds a resize within them and an added row
  // would otherwise not fit. visibleRows_ is also set already, so the resize event has the new
  // count to compare with.
  resize(width(), NonGridHeight() + visibleRows_ * step);
  UpdateGridScrollBar();
}

// Also pulls scroll_ back into range after rows were removed. With 10 rows and 4 visible the range
// is 0 to 6. It leaves filling_ false on return, so it should not be called in the middle of
// another fill.
void CAnalysisLimitsDlg::UpdateGridScrollBar() {
  if (!scrollBar_) return;
  const int primary = doc_.PrimaryRowCount();
  filling_ = true;
  scrollBar_->setRange(0, std::max(0, primary - visibleRows_));
  scrollBar_->setPageStep(visibleRows_);
  scroll_ = ClampScroll(scroll_, primary, visibleRows_);
  scrollBar_->setValue(scroll_);
  filling_ = false;
  scrollBar_->setVisible(primary > visibleRows_);
}

// Returning early for an unchanged position avoids a refill. Rows change their content here but
// not their number, hence the fill that keeps the show states.
void CAnalysisLimitsDlg::SetScrollPosition(int position) {
  const int clamped = ClampScroll(position, doc_.PrimaryRowCount(), visibleRows_);
  if (clamped == scroll_) return;
  scroll_ = clamped;
  UpdateGridScrollBar();
  FillLimitsDialog(true);
}

// Fits columns 2 to 5 to their widest text, over all rows and not just the visible ones; the page
// and plot columns keep their widths. Each cell text is measured with three extra letters as a
// margin, the header text with one.
void CAnalysisLimitsDlg::AutoFitColumns() {
  auto& widths = doc_.columnWidths;
  const QFontMetrics metrics(fields_[0] ? fields_[0]->font() : font());
  const int primary = doc_.PrimaryRowCount();
  for (int column = 2; column < 6; ++column) {
    int widest = metrics.horizontalAdvance(Text(16711 + column, kHeaderTexts[column]) + "X");
    for (int row = 0; row < primary; ++row)
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(GetPlotRowCellText(doc_, row, column)) +
                                                          "XXX"));
    widths[static_cast<std::size_t>(column)] = widest;
  }
  const int scrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  int total = iconStripWidth_ + scrollWidth + 10;
  for (int w : widths) total += w;
  // A grid narrower than the window's minimum gives the spare width to Y Expression.
  if (total < minWidth_) widths[kColumnYExp] += minWidth_ - total;
  QScreen* screen = this->screen();
  const int workWidth = screen ? screen->availableGeometry().width() : 1024;
  // When the grid is too wide for the screen the columns give way in this order, Y Expression
  // last, and none goes below its header text. With 1500 needed, 1400 available and an X
  // Expression of 300 that may shrink to 120, the step takes min(100, 180) = 100 and the loop
  // ends.
  for (int column : {kColumnXExp, kColumnXRng, kColumnYRng, kColumnYExp}) {
    if (total <= workWidth) break;
    const int least = metrics.horizontalAdvance(Text(16711 + column, kHeaderTexts[column]) + "X");
    const int take = std::min(total - workWidth, widths[static_cast<std::size_t>(column)] - least);
    if (take > 0) {
      widths[static_cast<std::size_t>(column)] -= take;
      total -= take;
    }
  }
  // Added up afresh, because widening Y Expression to the minimum above did not update total.
  total = iconStripWidth_ + scrollWidth + 10;
  for (int w : widths) total += w;
  resize(std::max(minWidth_, total), height());
  LayoutGridCells();
}

// Refills the fields and the visible cells from the document. keepShowState is for calls where the
// number of shown rows is unchanged: cells in use are then not shown again, though surplus ones
// are still hidden. Text not yet committed is overwritten, so callers commit the focused cell
// first where it matters.
void CAnalysisLimitsDlg::FillLimitsDialog(bool keepShowState) {
  filling_ = true;
  for (int n = 0; n < fieldCount_; ++n) {
    QWidget* w = fields_[static_cast<std::size_t>(n)];
    const QString text = QString::fromStdString(doc_.limitStrings[static_cast<std::size_t>(n)]);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      // Setting equal text would still move the cursor and drop the selection, so only a real
      // difference is written.
      if (edit->text() != text) edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // The type's combos show what their controls hold (a DC sweep
      // variable without its parameter).
      if (!typeControls_ || !typeControls_->Combo(kLimFirstField + n)) combo->setEditText(text);
    }
  }
  const int primary = doc_.PrimaryRowCount();
  // The test of the first cell ends the loop at once in probe mode, where no cells were created.
  for (int slot = 0; slot < capacity_ && cells_[slot][0]; ++slot) {
    const int row = scroll_ + slot;
    const bool shown = slot < visibleRows_ && row < primary;
    for (int column = 0; column < 6; ++column) {
      if (shown) RefreshGridCell(row, column);
      if (!keepShowState || !shown) cells_[slot][column]->setVisible(shown);
    }
    if (!keepShowState || !shown) rowButtons_[slot]->setVisible(shown);
  }
  filling_ = false;
  ShowCellErrorMarks();
  RedrawRowButtons();
}

// Takes a document row and turns it into a slot; a row scrolled out of the pool is ignored, so
// callers need not test for visibility.
void CAnalysisLimitsDlg::RefreshGridCell(int row, int column) {
  const int slot = row - scroll_;
  if (slot < 0 || slot >= capacity_ || !cells_[slot][column]) return;
  CLimitsGridCell* cell = cells_[slot][column];
  const QString text = QString::fromStdString(GetPlotRowCellText(doc_, row, column));
  if (cell->text() != text) {
    const bool focused = cell->hasFocus();
    // setText clears the selection and moves the cursor, so a focused cell gets them back
    // afterwards. selectionStart is -1 when nothing is selected, and then only the cursor is
    // restored.
    const int start = cell->selectionStart(), length = cell->selectedText().size(), cursor = cell->cursorPosition();
    cell->setText(text);
    if (focused) {
      if (start >= 0) cell->setSelection(start, length);
      else cell->setCursorPosition(cursor);
    }
  }
  // Decided anew on each refresh, because the same cell shows different rows as the grid scrolls.
  const bool editable = GridCellEditable(doc_, row, column) && GridCellEnabledForChart(doc_, row, column);
  cell->setEnabled(editable);
}

// Colours the background of each cell whose row and column carry an error mark. Unmarked cells are
// reset to the application's colour explicitly, since a cell keeps its palette when scrolling
// gives it another row.
void CAnalysisLimitsDlg::ShowCellErrorMarks() {
  const int primary = doc_.PrimaryRowCount();
  for (int slot = 0; slot < capacity_ && cells_[slot][0]; ++slot) {
    const int row = scroll_ + slot;
    for (int column = 0; column < 6; ++column) {
      CLimitsGridCell* cell = cells_[slot][column];
      const bool marked = row < primary && doc_.rows[static_cast<std::size_t>(row)].errorMarks[static_cast<std::size_t>(column)];
      QPalette palette = cell->palette();
      palette.setColor(QPalette::Base, marked ? ColourOf(kCellErrorColour) : QApplication::palette().color(QPalette::Base));
      cell->setPalette(palette);
    }
  }
}

// Stores the text of one cell. Callers pass focusedCell_ as it is, which is 0 while no cell is
// chosen, so the range tests here decide whether there is anything to commit. CommitGridCellText
// returns the text to show, which can differ from what was typed, and changed_ is set only if it
// differs from the old text.
void CAnalysisLimitsDlg::CommitGridCell(int id) {
  if (filling_ || closed_) return;
  const int slot = GridCellSlot(id), column = GridCellColumn(id);
  if (slot < 0 || slot >= capacity_ || column < 0 || column > 5 || !cells_[slot][column]) return;
  const int row = scroll_ + slot;
  if (row >= doc_.PrimaryRowCount()) return;
  CLimitsGridCell* cell = cells_[slot][column];
  const std::string before = GetPlotRowCellText(doc_, row, column);
  const std::string shown = CommitGridCellText(doc_, row, column, cell->text().toStdString());
  if (shown != before) changed_ = 1;
  if (cell->text().toStdString() != shown) {
    filling_ = true;
    cell->setText(QString::fromStdString(shown));
    filling_ = false;
  }
}

void CAnalysisLimitsDlg::CellFocused(int id) {
  if (closed_) return;
  focusedCell_ = id;
  // Dropping the header selection makes the Expand command open this cell and no longer a whole
  // column.
  selectedHeaderColumn_ = -1;
  SetCellButtons(true);
}

// Expand applies to each column but the plot number, and Delete only to an existing row that the
// document lets go.
void CAnalysisLimitsDlg::SetCellButtons(bool focusInCell) {
  const int row = FocusedRow();
  if (QWidget* zoom = GetDlgItem(kLimZoom)) zoom->setEnabled(focusInCell && GridCellColumn(focusedCell_) != kColumnPlot);
  if (QWidget* remove = GetDlgItem(kLimDeleteRow)) remove->setEnabled(focusInCell && row >= 0 && doc_.CanRemovePlotRow(row));
}

// Gives -1 when no cell is chosen or when the cell's slot lies beyond the last row, as can happen
// after rows were removed.
int CAnalysisLimitsDlg::FocusedRow() const {
  if (!focusedCell_) return -1;
  const int row = scroll_ + GridCellSlot(focusedCell_);
  return row < doc_.PrimaryRowCount() ? row : -1;
}

// Commits a field when it loses the focus, by one of three routes: a combo managed by the type's
// controls, a distortion field, or the general limit text. The first two return early so that the
// text is not stored a second time.
void CAnalysisLimitsDlg::FieldFocusOut(int field) {
  if (filling_ || closed_ || field < 0 || field >= fieldCount_) return;
  QWidget* w = fields_[static_cast<std::size_t>(field)];
  std::string text;
  if (typeControls_ && typeControls_->Combo(kLimFirstField + field)) {
    TypeComboEvent(kLimFirstField + field, ComboEvent::kKillFocus);
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text().toStdString();
  else if (auto* combo = qobject_cast<QComboBox*>(w)) text = combo->currentText().toStdString();
  // The distortion fields rebuild the distortion set-up themselves.
  if (typeControls_ && IsDistortionAnalysis(type_)) {
    const bool differs = text != doc_.limitStrings[static_cast<std::size_t>(field)];
    if (typeControls_->OnDistortionText(field, text)) {
      if (differs) changed_ = 1;
      ApplyEnableRules();
      return;
    }
  }
  if (CommitLimitField(doc_, field, text)) {
    changed_ = 1;
    OnLimitFieldCommitted(field);
  }
  ApplyEnableRules();
}

void CAnalysisLimitsDlg::ApplyRetraceRule() {
  // Transient: RetraceRuns counts only while retracing without a saved
  // state; evaluating the rule starts the run count afresh.
  if (type_ != kAnalysisTransient || doc_.probeMode || fieldCount_ <= 4 || !fields_[4]) return;
  fields_[4]->setEnabled(RetraceRunsEnabled(doc_, LimitsDialogService().CircuitHasSavedState(doc_)));
  doc_.runCounter = 0;
}

// Does more than enable controls: the steady state and operating point rules are given the
// document itself, so their boxes are set again from it afterwards. A control that this type lacks
// is passed over by the null tests.
void CAnalysisLimitsDlg::ApplyEnableRules() {
  auto enableField = [this](int field, bool on) {
    if (field < fieldCount_ && fields_[static_cast<std::size_t>(field)]) fields_[static_cast<std::size_t>(field)]->setEnabled(on);
  };
  LimitsDialogHost& host = LimitsDialogService();
  if (auto* pss = Item<QCheckBox>(kLimDoPSS)) {
    const bool available = ApplyPSSAvailability(doc_, host.CircuitExcludesPSS(doc_));
    filling_ = true;
    pss->setChecked(doc_.pssEnabled != 0);
    filling_ = false;
    pss->setEnabled(available);
  }
  if (type_ == kAnalysisAC || type_ == kAnalysisStability) {
    const bool free = orvx::ApplyOperatingPointRule(doc_);
    if (auto* box = Item<QCheckBox>(kLimOperPoint)) {
      filling_ = true;
      box->setChecked(doc_.transientRun.operatingPoint != 0);
      filling_ = false;
      box->setEnabled(free);
    }
  }
  if (type_ == kAnalysisDC) enableField(5, DCTemperatureFieldEnabled(doc_));
  // MaxChng only counts while the (first) step method is Auto.
  if (type_ == kAnalysisAC) enableField(3, doc_.chosenMethod == 0);
  if (type_ == kAnalysisDC) enableField(6, doc_.sweepMethod[0] == 0);
  if (type_ == kAnalysisHmDistortion)
    for (int f : {7, 8}) enableField(f, DistortionFieldEnabled(doc_, f));
  if (type_ == kAnalysisImDistortion) enableField(10, DistortionFieldEnabled(doc_, 10));
  if (QWidget* noise = GetDlgItem(type_ == kAnalysisHmDistortion ? 17143 : 17144))
    noise->setEnabled(DistortionNoiseEnabled(doc_));
}

// Moves the focus by arrow or page keys, within the fields if one of them has it, otherwise up and
// down one grid column. Does nothing when the focus is elsewhere.
void CAnalysisLimitsDlg::LimitsKeyNavigation(LimitsKey key) {
  QWidget* focus = QApplication::focusWidget();
  // A focused combo's edit part counts as its combo.
  if (focus && focus->parentWidget() && qobject_cast<QComboBox*>(focus->parentWidget())) focus = focus->parentWidget();
  for (int n = 0; n < fieldCount_; ++n) {
    if (focus != fields_[static_cast<std::size_t>(n)]) continue;
    // The lambda captures nothing and gets the dialog through the extra pointer. It reports
    // disabled fields as missing, so navigation steps over them.
    auto exists = [](int field, void* self) {
      auto* dialog = static_cast<CAnalysisLimitsDlg*>(self);
      QWidget* w = dialog->fields_[static_cast<std::size_t>(field)];
      return w != nullptr && w->isEnabled();
    };
    const int next = NextLimitField(n, key, fieldCount_, exists, this);
    // Moving the focus makes the old field lose it, and that commits its text through the event
    // filter.
    fields_[static_cast<std::size_t>(next)]->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(fields_[static_cast<std::size_t>(next)])) edit->selectAll();
    return;
  }
  auto* cell = dynamic_cast<CLimitsGridCell*>(focus);
  if (!cell) return;
  // Committed before any scrolling, because the refill below would replace the typed text with the
  // stored one.
  CommitGridCell(cell->Id());
  const int column = GridCellColumn(cell->Id());
  const int row = scroll_ + GridCellSlot(cell->Id());
  const int primary = doc_.PrimaryRowCount();
  const int target = GridTargetRow(row, key, primary, visibleRows_);
  const int scroll = ScrollToShow(scroll_, target, primary, visibleRows_);
  if (scroll != scroll_) {
    scroll_ = scroll;
    UpdateGridScrollBar();
    FillLimitsDialog(true);
  }
  // The slot is computed with the new scroll position. If 4 rows are visible and scroll_ has gone
  // from 0 to 1, target row 4 sits in slot 4 - 1 = 3.
  CLimitsGridCell* next = cells_[target - scroll_][column];
  next->setFocus();
  focusedCell_ = next->Id();
}

void CAnalysisLimitsDlg::OnOK() {
  // Enter: Run when the Run button has the focus, else the next row or field.
  if (QApplication::focusWidget() == GetDlgItem(kLimRun)) {
    OnCommand(kLimRun);
    return;
  }
  LimitsKeyNavigation(LimitsKey::Down);
}

void CAnalysisLimitsDlg::OnCancel() { OnClose(); }

// A Qt dialog answers Enter by clicking its default button, here Run. Taking the key first lets
// Enter move on to the next row or field instead.
void CAnalysisLimitsDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnOK();
    event->accept();
    return;
  }
  CDialog2::keyPressEvent(event);
}

// The event is refused and OnClose does the closing, so the title bar button and Escape take the
// same path and the typed text is committed.
void CAnalysisLimitsDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  OnClose();
}

// Needed because a closing window still has the focus in the control being edited, so no focus
// loss has stored its text yet. A focus outside this dialog is left alone. For a combo the focused
// widget is its inner edit, which the ancestor test finds.
void CAnalysisLimitsDlg::CommitTyping() {
  if (closed_) return;
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !isAncestorOf(focus)) return;
  if (auto* cell = dynamic_cast<CLimitsGridCell*>(focus)) CommitGridCell(cell->Id());
  for (int n = 0; n < fieldCount_; ++n) {
    QWidget* w = fields_[static_cast<std::size_t>(n)];
    if (w && (w == focus || w->isAncestorOf(focus))) FieldFocusOut(n);
  }
}

// Runs once; later calls return at the first test. CommitTyping has to come before closed_ is set,
// since the commit methods do nothing after that.
void CAnalysisLimitsDlg::OnClose() {
  if (closed_) return;
  // What is being typed is kept.
  CommitTyping();
  // The window goes once control returns to the event loop; until then no
  // event of it reaches the document, which may be gone by then.
  closed_ = true;
  SavePosition();
  // Only for a probe dialog that was really edited, and not while a run is active.
  if (doc_.probeMode && changed_ && !doc_.runFlag.load()) {
    // The probe data follow the edited limits.
    doc_.retraceRun = 0;
    doc_.UpdateProbeData();
  }
  focusedCell_ = 0;
  if (g_open == this) {
    g_open = nullptr;
    g_openDoc.store(nullptr);
    g_capacity.store(30);
  }
  CloseModeless(false);
}

// Each action carries its command id as data, which doubles as the prompt id. Generated items show
// an empty prompt, and closing the menu clears the last one.
void CAnalysisLimitsDlg::TrackMenuPrompts(QMenu& menu) {
  connect(&menu, &QMenu::hovered, this, [this](QAction* action) {
    const int id = action->data().toInt();
    if (CHintBar* bar = HintBar()) bar->ShowPrompt(GeneratedMenuItem(id) ? 0 : id);
  });
  connect(&menu, &QMenu::aboutToHide, this, [this] {
    if (CHintBar* bar = HintBar()) bar->ShowPrompt(0);
  });
}

void CAnalysisLimitsDlg::ShowPrompt(int controlId, QPoint at) {
  if (CHintBar* bar = HintBar()) bar->ShowPrompt(LimitsHelpPromptId(controlId, at));
}

void CAnalysisLimitsDlg::mouseMoveEvent(QMouseEvent* event) {
  // Id 0 stands for the dialog's own surface, where the position alone tells which icon column the
  // pointer is over.
  ShowPrompt(0, event->pos());
  CDialog2::mouseMoveEvent(event);
}

void CAnalysisLimitsDlg::changeEvent(QEvent* event) {
  // The active dialog gets its keys first from the main loop.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) SetCurrentToolDialog(this);
  CDialog2::changeEvent(event);
}

// Serves all the children: prompts, the fields' context menus, committing on focus loss, and
// navigation keys. It returns true only for a context menu or key it has used up; the rest goes on
// to the control. After closing has begun events pass untouched, because handling them would read
// the document.
bool CAnalysisLimitsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (closed_) return false;
  if ((event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) && HintBar()) {
    if (auto* w = qobject_cast<QWidget*>(watched)) {
      // Controls carry their id as a decimal object name. A widget whose name is not a number has
      // no prompt.
      bool number = false;
      const int id = w->objectName().toInt(&number);
      if (number) ShowPrompt(id, w->mapFromGlobal(QCursor::pos()));
    }
  }
  int field = -1;
  for (int n = 0; n < fieldCount_; ++n) {
    QWidget* w = fields_[static_cast<std::size_t>(n)];
    if (w && (watched == w || (qobject_cast<QComboBox*>(w) && watched == static_cast<QComboBox*>(w)->lineEdit())))
      field = n;
  }
  if (field >= 0) {
    if (event->type() == QEvent::ContextMenu &&
        OnFieldContextMenu(field, static_cast<QContextMenuEvent*>(event)->globalPos()))
      return true;
    if (event->type() == QEvent::FocusIn) {
      // A field takes over from the grid, so no cell or column counts as chosen. A push button
      // that takes the focus does not come through here, which leaves focusedCell_ in place for
      // Delete and Expand to act on.
      focusedCell_ = 0;
      selectedHeaderColumn_ = -1;
      SetCellButtons(false);
      if (typeControls_ && typeControls_->Combo(kLimFirstField + field))
        TypeComboEvent(kLimFirstField + field, ComboEvent::kSetFocus);
    } else if (event->type() == QEvent::FocusOut) {
      FieldFocusOut(field);
    } else if (event->type() == QEvent::KeyPress) {
      // These keys are consumed, so in a combo field Up and Down change the field and not the
      // selected entry.
      switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up: LimitsKeyNavigation(LimitsKey::Up); return true;
        case Qt::Key_Down: LimitsKeyNavigation(LimitsKey::Down); return true;
        case Qt::Key_PageUp: LimitsKeyNavigation(LimitsKey::PageUp); return true;
        case Qt::Key_PageDown: LimitsKeyNavigation(LimitsKey::PageDown); return true;
        default: break;
      }
    }
  } else if (event->type() == QEvent::FocusIn && qobject_cast<QComboBox*>(watched)) {
    // The combos that are not limit fields also switch off the cell buttons, but focusedCell_
    // stays as it was.
    if (!doc_.probeMode) SetCellButtons(false);
    const int id = watched->objectName().toInt();
    if (typeControls_ && typeControls_->Combo(id)) TypeComboEvent(id, ComboEvent::kSetFocus);
  }
  return CDialog2::eventFilter(watched, event);
}

// Tests the id ranges first, where the offset from the first id carries the colour or enable
// state, and then the single commands. It returns true for an id that belongs here even when there
// was nothing to do.
bool CAnalysisLimitsDlg::OnCommand(int id) {
  if (id >= kCmdFirstColour && id < kCmdFirstColour + kColourCount) {
    // currentRow_ was set when the icon was clicked; the row count is tested again before the
    // colour is stored.
    if (currentRow_ >= 0 && currentRow_ < doc_.PrimaryRowCount()) {
      SetRowColour(doc_, currentRow_, id - kCmdFirstColour);
      changed_ = 1;
      RedrawRowButtons();
    }
    return true;
  }
  if (id >= kCmdMoveRowUp && id <= kCmdInsertRowItem) {
    // The column is noted before the rows change, so that the focus can return to it; without a
    // chosen cell it is Y Expression. A negative result means that the rows were not changed.
    const int column = focusedCell_ ? GridCellColumn(focusedCell_) : kColumnYExp;
    const int focus = RunRowMenuItem(doc_, currentRow_, id);
    if (focus >= 0) {
      changed_ = 1;
      AfterStructuralChange(focus, column);
    }
    return true;
  }
  if (id >= kCmdEnablePageFirst && id < kCmdEnablePageFirst + 3) {
    // What is being typed is stored first, so the command works on the row as it is seen.
    CommitGridCell(focusedCell_);
    SetEnableForPage(doc_, FocusedRow(), id - kCmdEnablePageFirst);
    changed_ = 1;
    return true;
  }
  if (id >= kCmdEnablePlotFirst && id < kCmdEnablePlotFirst + 3) {
    CommitGridCell(focusedCell_);
    SetEnableForPlot(doc_, FocusedRow(), id - kCmdEnablePlotFirst);
    changed_ = 1;
    return true;
  }
  if (typeControls_ && (id == kPresetIm13K || id == kPresetIm250 || id == kPresetIm60)) {
    if (typeControls_->OnClick(id)) {
      MirrorTypeCombos();
      ApplyEnableRules();
    }
    return true;
  }
  switch (id) {
    case kCmdToggleStatusBar: ShowHintBar(DialogHost().StatusBarShown()); return true;
    case kLimRun:
      if (!Services::ReportHost().AnalysisRunActive()) LimitsDialogService().PostMainCommand(kCmdRunPlot);
      return true;
    case kLimStepping:
      LimitsDialogService().PostMainCommand(kCmdSteppingDialog);
      return true;
    case kLimProperties:
      // Ignored while the buffer picker is open, which addingBuffers_ marks.
      if (!addingBuffers_) LimitsDialogService().PostMainCommand(kLimProperties);
      return true;
    case kLimStateSaveLabel:
      if (stateSave_) stateSave_->setFocus();
      return true;
    case kLimStateVariablesLabel:
      if (stateVariables_) stateVariables_->setFocus();
      return true;
    case kLimStore:
      if (!doc_.probeMode) LimitsDialogService().StoreLimits(doc_);
      return true;
    case kLimRecall: {
      if (doc_.probeMode) return true;
      // Saved before the recall replaces them, because the comparisons below need the old values.
      const int stateVariables = doc_.stateVariableMode, pointOnly = doc_.transientRun.operatingPointOnly;
      if (!LimitsDialogService().RecallLimits(doc_)) return true;
      doc_.stateChanged = 1;
      // Another state variable mode ends retracing. The run count survives only if earlier runs
      // are kept and the operating point only option is unchanged.
      if (doc_.stateVariableMode != stateVariables) doc_.retraceRun = 0;
      if (!doc_.keepPreviousRuns || doc_.transientRun.operatingPointOnly != pointOnly) doc_.runCounter = 0;
      doc_.distortionSetupValid = 0;
      changed_ = 1;
      // The row count may have changed, so the window is fitted first and the cells are filled
      // after it, using the new visible rows and scroll position.
      ReloadControls();
      FitDialogToRows();
      FillLimitsDialog(false);
      FillTypeControls();
      ApplyEnableRules();
      ApplyRetraceRule();
      return true;
    }
    case kLimPSSSettings:
      // The distortion set-up is marked out of date only when the settings call reports success.
      if (LimitsDialogService().RunPSSSettings(doc_)) doc_.distortionSetupValid = 0;
      return true;
    case kLimInsertRow: InsertRowAfterFocus(); return true;
    case kLimDeleteRow: DeleteFocusedRow(); return true;
    case kLimZoom:
      // A selected header column edits the column, else the focused cell.
      if (selectedHeaderColumn_ >= 0) OpenZoomEditor(0, selectedHeaderColumn_);
      else if (focusedCell_) OpenZoomEditor(focusedCell_, GridCellColumn(focusedCell_));
      return true;
    case kLimExpandY: {
      if (!focusedCell_ || GridCellColumn(focusedCell_) != kColumnYExp) return true;
      CommitGridCell(focusedCell_);
      const int row = FocusedRow();
      if (row >= 0 && ExpandRowYExpression(doc_, row) == 0) {
        changed_ = 1;
        AfterStructuralChange(row, kColumnYExp);
      }
      return true;
    }
    case kCmdSortByPage:
    case kCmdSortByPlot:
      // The commit comes before the sort, because afterwards the cell's slot may show a different
      // row and the text would land there.
      CommitGridCell(focusedCell_);
      doc_.SortPlotRows(id == kCmdSortByPage ? 0 : 1);
      changed_ = 1;
      FillLimitsDialog(false);
      return true;
    case kCmdBufferDialog: {
      // Rows are not added while a run is active or paused.
      if (doc_.runFlag.load() || doc_.pauseFlag.load()) return true;
      std::vector<int> buffers;
      QWidget* desktop = parentWidget();
      // The parent window is disabled while the picker is open, so that nothing in it can be used,
      // and it is enabled again whether or not buffers were chosen.
      if (desktop) desktop->setEnabled(false);
      addingBuffers_ = true;
      const bool chosen = ChooseWaveformBuffers(buffers);
      if (desktop) desktop->setEnabled(true);
      if (chosen) {
        // A selected header column asks for all rows. Otherwise the focused row is used, or row 0
        // when FocusedRow gives -1.
        const bool all = selectedHeaderColumn_ >= 0;
        doc_.AddBufferRows(buffers, nullptr, all ? 0 : std::max(0, FocusedRow()), all, -1);
        doc_.MarkCircuitModified();
        FitDialogToRows();
        FillLimitsDialog(false);
      }
      addingBuffers_ = false;
      return true;
    }
    default: return CDialog2::OnCommand(id);
  }
}

bool CAnalysisLimitsDlg::ChooseWaveformBuffers(std::vector<int>& buffers) {
  return ShowBufferPicker(buffers, this, &doc_, 0, kBufferNoAddToPlot);
}

// The icons are no widgets but are painted on the dialog itself, left of the cells. ClickIconStrip
// finds them by the same formulas, so a change of geometry here has to be made there too.
void CAnalysisLimitsDlg::paintEvent(QPaintEvent* event) {
  CDialog2::paintEvent(event);
  if (closed_ || doc_.probeMode || !header_) return;
  QPainter p(this);
  const int primary = doc_.PrimaryRowCount();
  const int cellCount = IconCellCount(type_);
  for (int slot = 0; slot < visibleRows_; ++slot) {
    const int row = scroll_ + slot;
    if (row >= primary) break;
    const std::array<int, 6> images = RowIconImages(doc_, row);
    // Centres the icon in its row: with rows of 22 and icons of 18 it starts 2 pixels down.
    const int y = SlotTop(slot) + (rowHeight_ - iconHeight_) / 2;
    for (int j = 0; j < cellCount; ++j) {
      const QRect cell(IconCellX(j, iconCellWidth_), y, iconCellWidth_, iconHeight_);
      p.setPen(palette().color(QPalette::Mid));
      p.setBrush(Qt::white);
      p.drawRect(cell.adjusted(0, 0, -1, -1));
      const QPoint at(cell.x() + (iconCellWidth_ - 20) / 2, cell.y() + (iconHeight_ - 18) / 2);
      // Cell 3 has no image but a swatch of the row's line colour. Cell 5 takes its image from the
      // chart bitmap. For the others a negative image number leaves the frame empty.
      if (j == 3) {
        p.setPen(Qt::black);
        p.setBrush(ColourOf(doc_.rows[static_cast<std::size_t>(row)].style.lineColor));
        p.drawRect(QRect(at + QPoint(3, 3), QSize(13, 11)));
      } else if (j == 5) {
        if (!chartBitmap_.isNull()) p.drawPixmap(at, chartBitmap_, QRect(images[5] * 20, 0, 20, 18));
      } else if (images[static_cast<std::size_t>(j)] >= 0) {
        p.drawPixmap(at, iconBitmap_, QRect(images[static_cast<std::size_t>(j)] * 20, 0, 20, 18));
      }
    }
  }
}

void CAnalysisLimitsDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ClickIconStrip(event->pos());
  CDialog2::mousePressEvent(event);
}

// Finds the icon column from x and the slot from y; a click in the gap between two rows or below
// the last one does nothing. The row is kept in currentRow_ for the colour command that may
// follow.
void CAnalysisLimitsDlg::ClickIconStrip(QPoint at) {
  if (doc_.probeMode || !header_) return;
  const int j = IconCellAt(at.x(), iconCellWidth_, IconCellCount(type_));
  if (j < 0) return;
  int slot = -1;
  for (int s = 0; s < visibleRows_; ++s) {
    const int top = SlotTop(s) + (rowHeight_ - iconHeight_) / 2;
    if (at.y() >= top && at.y() < top + iconHeight_) slot = s;
  }
  const int row = scroll_ + slot;
  if (slot < 0 || row >= doc_.PrimaryRowCount()) return;
  currentRow_ = row;
  switch (j) {
    case 0: CycleRowEnable(doc_, row); break;
    case 1: ToggleRowOption(doc_, row, kRowLinearX); break;
    case 2: ToggleRowOption(doc_, row, kRowLinearY); break;
    case 3: {
      QMenu menu(this);
      BuildColorMenu(menu, kCmdFirstColour);
      QAction* chosen = nullptr;
      // The colours sit on buttons inside a widget and the menu's signal is emitted by hand for
      // them, so the choice is caught from the signal and not from the result of exec. The pointer
      // stays valid as long as menu does, which is until the return below.
      connect(&menu, &QMenu::triggered, this, [&chosen](QAction* action) { chosen = action; });
      menu.exec(mapToGlobal(at));
      if (chosen) OnCommand(chosen->data().toInt());
      // Returns without the common ending, because OnCommand has already recorded the change and
      // redrawn.
      return;
    }
    case 4:
      ToggleRowOption(doc_, row, kRowNumericOutput);
      ApplyEnableRules();
      break;
    case 5:
      // The chart type affects which cells can be edited, so the cells are refreshed and not just
      // the icons.
      CycleRowChartType(doc_, row);
      FillLimitsDialog(true);
      break;
    default: return;
  }
  changed_ = 1;
  RedrawRowButtons();
}

// Turns a control id, or for id 0 a position, into a prompt id; 0 means no prompt. For the header
// the position must be in the header's own coordinates, since it picks the section.
int CAnalysisLimitsDlg::LimitsHelpPromptId(int controlId, QPoint at) const {
  if (controlId == kLimHeader && header_) {
    const int item = header_->logicalIndexAt(at.x());
    return item >= 0 && item < 6 ? kHeaderPromptFirst + item : kHeaderPromptScroll;
  }
  if (controlId >= kGridFirstRowButton && controlId < kGridFirstRowButton + kGridMaxSlots) return kRowButtonPrompt;
  // The cell ids end just before the id that the first slot past the pool would have.
  if (controlId >= kGridFirstCell && controlId < GridCellId(kGridMaxSlots, 0))
    return kHeaderPromptFirst + GridCellColumn(controlId);
  if (controlId >= kLimFirstField && controlId < kLimFirstField + fieldCount_) {
    const LimitField* field = GetLimitFieldRecord(type_, controlId - kLimFirstField);
    return field ? static_cast<int>(field->helpId) : 0;
  }
  if (controlId == 0) {
    const int j = IconCellAt(at.x(), iconCellWidth_, IconCellCount(type_));
    return j >= 0 && at.y() >= SlotTop(0) ? kIconPrompts[static_cast<std::size_t>(j)] : 0;
  }
  return 0;
}

// Turns the new height into whole rows and narrows the columns if the width no longer holds them.
// Resize events that arrive before the grid exists are stopped by the test of header_.
void CAnalysisLimitsDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  if (closed_ || doc_.probeMode || !header_ || isMinimized()) return;
  const int rows = VisibleRowsForHeight(height(), NonGridHeight(), rowHeight_, capacity_);
  auto& widths = doc_.columnWidths;
  const int scrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Negative when the columns do not fit: a width of 600, a strip of 100 and a scroll bar of 17
  // leave 473, so columns totalling 500 give -27.
  int spare = width() - iconStripWidth_ - scrollWidth - 10;
  for (int w : widths) spare -= w;
  ShrinkColumnsToFit(widths, spare);
  if (rows != visibleRows_) {
    visibleRows_ = rows;
    doc_.visibleRowCount = rows;
    UpdateGridScrollBar();
    FillLimitsDialog(false);
  }
  LayoutGridCells();
}

// Puts the focus on a field (kind 1) or on a grid cell (kind 2); other kinds and indexes out of
// range are ignored. A negative column means X Expression without selecting its text, and a column
// above 5 is taken as 5.
void CAnalysisLimitsDlg::FocusLimitItem(int kind, int index, int column) {
  if (kind == 1) {
    if (index < 0 || index >= fieldCount_) return;
    QWidget* w = fields_[static_cast<std::size_t>(index)];
    if (!w) return;  // a field the dialog's template does not show
    w->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
    return;
  }
  if (kind != 2 || index < 0 || index >= doc_.PrimaryRowCount()) return;
  if (index < scroll_ || index >= scroll_ + visibleRows_) {
    // The row becomes the top one unless clamping holds the position back near the end, so the
    // slot is worked out only afterwards.
    scroll_ = ClampScroll(index, doc_.PrimaryRowCount(), visibleRows_);
    UpdateGridScrollBar();
    FillLimitsDialog(false);
  }
  const int slot = index - scroll_;
  if (slot < 0 || slot >= visibleRows_) return;
  CLimitsGridCell* cell = cells_[slot][column < 0 ? kColumnXExp : std::min(column, 5)];
  if (!cell) return;  // the probe template has no grid
  cell->setFocus();
  focusedCell_ = cell->Id();
  if (column >= 0) cell->selectAll();
}

CLimitsGridCell* CAnalysisLimitsDlg::NewGridCell(int id) { return new CLimitsGridCell(id, this); }

// The bar is created on the first request to show it. Hiding it when none exists does nothing.
void CAnalysisLimitsDlg::ShowHintBar(bool shown) {
  if (shown) CreateHintBar();
  CHintBar* bar = HintBar();
  QWidget* window = bar ? bar->Window() : nullptr;
  if (!window) return;
  window->setVisible(shown);
  if (shown) bar->LayOut();
}

// Builds a palette of buttons as a single menu item. The actions carry firstId plus the colour
// number, so the caller gets the colour by subtracting firstId.
void BuildColorMenu(QMenu& menu, int firstId) {
  auto* grid = new QWidget(&menu);
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(1);
  const int side = QFontMetrics(menu.font()).height();
  for (int i = 0; i < kColourCount; ++i) {
    auto* action = new QAction(&menu);
    action->setData(firstId + i);
    QPixmap swatch(side, side);
    swatch.fill(ColourOf(PaletteColor(i)));
    {
      // The block ends the painter before the pixmap is used for the icon, as painting must be
      // finished by then.
      QPainter frame(&swatch);
      frame.setPen(Qt::black);
      frame.drawRect(0, 0, side - 1, side - 1);
    }
    action->setIcon(QIcon(swatch));
    auto* button = new QToolButton(grid);
    button->setObjectName(QString::number(firstId + i));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(side, side));
    // The actions belong to buttons inside the widget and not to the menu, so the menu would
    // neither report them nor close. Both are done by hand here.
    QObject::connect(action, &QAction::triggered, &menu, [&menu, action] {
      menu.setActiveAction(action);
      emit menu.triggered(action);
      menu.close();
    });
    // The grid takes row, then column: colour 10 goes to row 2 of column 1.
    layout->addWidget(button, i % 8, i / 8);  // a new column every eighth item
  }
  // A menu holds actions only, so the grid is wrapped in one, which also takes ownership of it.
  auto* holder = new QWidgetAction(&menu);
  holder->setDefaultWidget(grid);
  menu.addAction(holder);
}

}  // namespace orvx
