/*
 * Shows and edits one part's attributes, model parameters and statement text through an
 * AttributeEditSession, which holds the working copy; the controls display what the session
 * returns and pass edits back to it. The controls are built once, and SetupForItem fits them to
 * the part, both on opening and after a go-to step. Typing in the value box reaches the session
 * with each keystroke, while CommitValueBox runs the check when the box is left and before actions
 * that depend on the value. The flags ready_, filling_ and textUpdating_ keep the handlers from
 * taking the dialog's own changes for the user's.
 */
#include "desktop/schematic_render/attribute_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cctype>

#include "catalog/component_type.h"
#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/edit_mark.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "engine/context/define_table.h"
#include "engine/run/run_utilities.h"
#include "expr/analysis_type.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/zoom_edit_dlg.h"
#include "plots/limits/limits_sections.h"
#include "desktop/schematic_render/attribute_change_dlg.h"
#include "desktop/schematic_render/attribute_dlg_parts.h"
#include "desktop/schematic_render/color_font_page.h"
#include "desktop/schematic_render/colour_rules.h"
#include "desktop/schematic_render/device_plot_dlg.h"
#include "desktop/schematic_render/led_color_dlg.h"

namespace orvx {

using namespace attribute_dlg;

namespace {

// Where the attribute dialog was last, and its width, while the program runs.
PointI g_position{-1, -1};
// -1 until the first opening, which stores the dialog's starting width. Later resizes by the user
// and OK keep it current.
int g_width = -1;
// The hint line of the dialog, on or off for every opening.
bool g_hintBar = false;
// The animated analog LED, whose type the LED button chooses.
constexpr int kLedComponentType = 141;


}  // namespace

// ---- the attribute dialog

namespace {

// The value box reports leaving it (the value is then checked).
class ValueBox : public QComboBox {
 public:
  explicit ValueBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Typed text must not join the drop-down choices, which FillValueChoices sets from the
    // session.
    setInsertPolicy(QComboBox::NoInsert);
  }
  std::function<void()> left;

 protected:
  void focusOutEvent(QFocusEvent* e) override {
    QComboBox::focusOutEvent(e);
    // Opening the drop-down list also takes the focus from the box. Without this test the value
    // would be checked before the user had picked a choice.
    if (left && e->reason() != Qt::PopupFocusReason) left();
  }
};

}  // namespace

CGetParametersDlg::CGetParametersDlg(CCirDoc* document, ComponentItem* item, const AttributeNode* select,
                                     int redrawMode, bool noUndo, QWidget* parent)
    : CDialog2(kAttributeDialog, &g_position, parent),
      session_(std::make_unique<AttributeEditSession>(document, item, select, redrawMode, noUndo)) {}

CGetParametersDlg::~CGetParametersDlg() = default;

// -1 stands for no list or no current row. Handlers pass it on to the session and test the node
// that comes back.
int CGetParametersDlg::SelectedRow() const { return list_ ? list_->currentRow() : -1; }

void CGetParametersDlg::SelectRow(int row) {
  if (!list_) return;
  // The lower bound of -1 allows an empty selection and keeps the range valid for an empty list,
  // where both bounds are -1. In a list of four rows a request for row 9 selects row 3.
  list_->setCurrentRow(std::clamp(row, -1, list_->count() - 1));
}

// Creates the controls for all kinds of part at once, some of them on the same spot, and leaves it
// to SetupForItem and the row handlers to show the ones that apply. A new control that shares a
// place needs its visibility set there for both cases.
void CGetParametersDlg::BuildControls() {
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    return PlaceControl(this, w, id, x, y, width, height);
  };
  place(new QLabel("Name:", this), 0, 7, 9, 24, 9);
  nameEdit_ = new QLineEdit(this);
  place(nameEdit_, kAttrNameEdit, 33, 7, 100, 12);
  place(new QLabel("Value:", this), 0, 140, 9, 24, 9);
  auto* box = new ValueBox(this);
  valueBox_ = box;
  place(valueBox_, kAttrValueBox, 166, 7, 180, 12);
  auto* expand = new QPushButton("...", this);
  expand->setToolTip("Edit the value in a larger box");
  place(expand, kAttrExpand, 349, 7, 14, 12);
  showName_ = new QCheckBox("Show name", this);
  showValue_ = new QCheckBox("Show value", this);
  place(showName_, kAttrShowNameCheck, 33, 22, 60, 10);
  place(showValue_, kAttrShowValueCheck, 100, 22, 60, 10);
  list_ = new QListWidget(this);
  place(list_, kAttrList, 7, 35, 220, 96);
  struct Check {
    int id;
    const char* text;
  };
  const Check checks[] = {{kCheckPinText, "Pin names"},
                          {kCheckShowPinMarkers, "Pin markers"},
                          {kCheckShowPackagePins, "Pin numbers"},
                          {kCheckShowCurrent, "Current"},
                          {kCheckShowPower, "Power"},
                          {kCheckShowCondition, "Condition"},
                          {kCheckEnabled, "Enabled"}};
  // The seven boxes start 12 units apart from 35, so the last one stands at 107 and ends at 117,
  // just above the Hints box at 121. An eighth would overlap it.
  int y = 35;
  for (const Check& c : checks) {
    auto* check = new QCheckBox(c.text, this);
    place(check, c.id, 233, y, 62, 10);
    // clicked fires for the user's action and not for setChecked, so ShowItemFlags can refresh the
    // boxes without writing flags back. The id is captured by value because the table is local to
    // this method.
    connect(check, &QCheckBox::clicked, this, [this, id = c.id](bool on) { session_->SetItemFlag(id, on); });
    y += 12;
  }
  lineColour_ = new CColorButton("Color", this);
  fillColour_ = new CColorButton("Fill", this);
  place(lineColour_, kAttrLineColour, 300, 35, 60, 14);
  place(fillColour_, kAttrFillColour, 300, 52, 60, 14);
  // The button reads its colour through this pointer into the session's working item. SetupForItem
  // sets the pointers again after a go-to step.
  lineColour_->colour = &session_->Work().style.borderColour;
  fillColour_->colour = &session_->Work().style.fillColour;
  connect(lineColour_, &QPushButton::clicked, this, [this] { OnColour(false); });
  connect(fillColour_, &QPushButton::clicked, this, [this] { OnColour(true); });
  auto* font = new QPushButton("Font...", this);
  place(font, kAttrFont, 300, 69, 60, 14);
  connect(font, &QPushButton::clicked, this, [this] {
    // The sheet edits the session's working item directly. With no attribute row selected it is
    // given the identity 0.
    CColorFontSheet sheet(
        "Font And Color", this, session_->Document() ? session_->Document()->circuit.view : nullptr,
        &session_->Work(),
        session_->RowToNode(SelectedRow()) ? session_->RowToNode(SelectedRow())->identity : 0);
    sheet.DoModal();
  });
  auto* browse = new QPushButton("Browse...", this);
  place(browse, kAttrBrowse, 300, 86, 60, 14);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  // An analog LED's type and colour, where the file parts browse.
  ledColour_ = new CColorButton("LED...", this);
  // An auto-default button becomes the default when it takes the focus, and Enter would then press
  // it instead of OK. The other buttons that clear this setting do so for the same effect.
  ledColour_->setAutoDefault(false);
  ledColour_->setToolTip("Choose the LED's type and colour");
  // The same rectangle as Browse; SetupForItem shows one of the two, depending on the component
  // type.
  place(ledColour_, kAttrLedColour, 300, 86, 60, 14);
  ledColour_->colour = &ledDisplayColour_;
  ledColour_->hide();
  connect(ledColour_, &QPushButton::clicked, this, [this] { OnLedColour(); });
  auto* help = new QPushButton("Help", this);
  place(help, kAttrHelp, 300, 103, 60, 14);
  connect(help, &QPushButton::clicked, this,
          [this] { Services::Help().ShowHelpContext(ComponentTypeRow(session_->ComponentType()).helpId); });
  auto* hints = new QCheckBox("Hints", this);
  place(hints, kAttrHintBar, 233, 121, 62, 10);
  auto* others = new QPushButton("Change...", this);
  others->setToolTip("Give this value to other parts of the same type");
  others->setAutoDefault(false);
  place(others, kAttrChangeOthers, 300, 120, 60, 12);
  connect(others, &QPushButton::clicked, this, [this] { OnChangeOthers(); });
  hints->setChecked(g_hintBar);
  connect(hints, &QCheckBox::clicked, this, [this](bool on) { SetHintBar(on); });
  hintLine_ = new QLabel(this);
  hintLine_->setObjectName(QString::number(kAttrHintLine));
  hintLine_->setFrameShape(QFrame::StyledPanel);
  hintLine_->setWordWrap(true);
  hintLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  hintLine_->hide();
  // Qt sends itemEntered without a pressed mouse button only while mouse tracking is on, and the
  // row hints depend on that signal.
  list_->setMouseTracking(true);
  connect(list_, &QListWidget::itemEntered, this,
          [this](QListWidgetItem* item) { ShowHint(session_->AttributeHelp(list_->row(item))); });
  auto* add = new QPushButton("Add", this);
  auto* del = new QPushButton("Delete", this);
  place(add, kAttrAdd, 7, 134, 50, 14);
  place(del, kAttrDelete, 60, 134, 50, 14);
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
  // The go-to buttons: previous/next part of this type, previous/next type.
  struct GoTo {
    int id;
    const char* text;
    const char* tip;
    int flag;
  };
  const GoTo gotos[] = {{kAttrPrevType, "<<", "First part of the previous type", kGoToPrevType},
                        {kAttrPrevSame, "<", "Previous part of this type", kGoToPrevSame},
                        {kAttrNextSame, ">", "Next part of this type", kGoToNextSame},
                        {kAttrNextType, ">>", "First part of the next type", kGoToNextType}};
  int x = 120;
  for (const GoTo& g : gotos) {
    auto* b = new QPushButton(g.text, this);
    b->setToolTip(g.tip);
    b->setAutoDefault(false);
    place(b, g.id, x, 134, 20, 14);
    // A session without undo offers no stepping to other parts, since a step applies the changes
    // made so far through ApplyChanges.
    b->setVisible(!session_->NoUndo());
    connect(b, &QPushButton::clicked, this, [this, flag = g.flag] { OnGoTo(flag); });
    // Buttons 20 units wide at a step of 23 stand at 120, 143, 166 and 189. The last ends at 209,
    // one unit before Save Preset.
    x += 23;
  }
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  place(ok, kIdOk, 255, 134, 50, 14);
  place(cancel, kIdCancel, 310, 134, 50, 14);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  // Fitting a resistor's, inductor's or capacitor's value to standard values.
  // They sit in the model bar between the model type's name and New, where
  // the LEVEL button of other types goes: the right of the bar holds Find
  // and the plot.
  auto* fitCombination = new QPushButton("Fit combination", this);
  auto* fitSingle = new QPushButton("Fit single", this);
  fitCombination->setToolTip("Fits the value to a combination of standard values");
  fitSingle->setToolTip("Fits the value to the nearest standard value");
  fitCombination->setAutoDefault(false);
  fitSingle->setAutoDefault(false);
  // With these buttons shown SetupForItem narrows the model type label to 43 units, so it ends at
  // 50, before this button at 52. Fit single ends at 157, before New at 160.
  place(fitCombination, kAttrFitCombination, 52, 151, 60, 12);
  place(fitSingle, kAttrFitSingle, 114, 151, 43, 12);
  connect(fitCombination, &QPushButton::clicked, this, [this] { OnFit(1); });
  connect(fitSingle, &QPushButton::clicked, this, [this] { OnFit(0); });
  // A stimulus generator's preset buttons and the button that saves one.
  for (int n = 0; n < 6; ++n) {
    auto* b = new QPushButton(this);
    b->setAutoDefault(false);
    // The control id and the place both follow from n, so the six ids must be consecutive. The
    // last button starts at 343 and ends at 361.
    place(b, kAttrStimulusButton + n, 248 + 19 * n, 151, 18, 12);
    b->hide();
    connect(b, &QPushButton::clicked, this, [this, n] { OnStimulusButton(n); });
    stimulusButtons_[n] = b;
  }
  savePreset_ = new QPushButton("Save Preset", this);
  savePreset_->setAutoDefault(false);
  savePreset_->setToolTip("Save the stimulus as a preset");
  place(savePreset_, kAttrSavePreset, 210, 134, 43, 14);
  savePreset_->hide();
  connect(savePreset_, &QPushButton::clicked, this, [this] { OnSavePreset(); });
  restorePresets_ = new QPushButton("Defaults", this);
  restorePresets_->setAutoDefault(false);
  restorePresets_->setToolTip("Put back the built-in presets");
  place(restorePresets_, kRestorePresetsButton, 204, 151, 40, 12);
  restorePresets_->hide();
  connect(restorePresets_, &QPushButton::clicked, this, [this] { OnRestorePresets(); });
  BuildWaveformTabs();
  // A WAV file source plays its file where the fit buttons of R, L and C sit.
  auto* play = new QPushButton("Play", this);
  play->setAutoDefault(false);
  place(play, kAttrPlay, 285, 151, 75, 12);
  // One button serves two kinds of part. Committing first makes a file name still being typed the
  // one that is played; a WAV source returns even when no player is set, and other parts go on to
  // the IBIS chooser.
  connect(play, &QPushButton::clicked, this, [this] {
    CommitValueBox();
    if (session_->ComponentType() == kTypeWavSource) {
      if (playWavFile) playWavFile(GetAttributeText(&session_->Work(), kAttrIdFile));
      return;
    }
    OnIbisModel();
  });
  // The model area: the type's name, the model names and the grid.
  modelTypeLabel_ = new CBlueLabel("", this);
  place(modelTypeLabel_, kAttrModelTypeLabel, 7, 153, 150, 9);
  modelTypeLabel_->MakeLink([this] { OnWebLink(); });
  modelTypeLabel_->setMouseTracking(true);
  modelTypeLabel_->installEventFilter(this);
  modelList_ = new QListWidget(this);
  place(modelList_, kAttrModelList, 7, 164, 80, 106);
  // The filter under the list: a condition over the parameters.
  modelFilter_ = new QLineEdit(this);
  place(modelFilter_, kAttrModelFilter, 7, 272, 58, 12);
  modelFilter_->setToolTip("Condition over the model parameters, such as BF>100");
  auto* filter = new QPushButton("Filter", this);
  filter->setAutoDefault(false);
  place(filter, kAttrFilterButton, 66, 272, 21, 12);
  connect(filter, &QPushButton::clicked, this, [this] { OnFilterModels(); });
  connect(modelFilter_, &QLineEdit::returnPressed, this, [this] { OnFilterModels(); });
  gridArea_ = new QWidget(this);
  place(gridArea_, 0, 90, 164, 262, 120);
  for (int i = 0; i < kAttrGridFields; ++i) {
    gridNames_[i] = new QLabel(gridArea_);
    gridNames_[i]->setObjectName(QString::number(kAttrGridName + i));
    gridValues_[i] = new QLineEdit(gridArea_);
    gridValues_[i]->setObjectName(QString::number(kAttrGridValue + i));
    gridValues_[i]->installEventFilter(this);
    connect(gridValues_[i], &QLineEdit::editingFinished, this, [this, i] { OnGridFieldLeft(i); });
    // textEdited comes from typing alone, so editedField_ names the field the user is in and not
    // one filled by the program. OnOK uses it to commit a field that has not been left yet.
    connect(gridValues_[i], &QLineEdit::textEdited, this, [this, i] { editedField_ = i; });
  }
  gridScroll_ = new QScrollBar(Qt::Vertical, this);
  place(gridScroll_, kAttrGridScroll, 353, 164, 10, 120);
  // The device plot: its kinds, and the button that runs and shows one,
  // right of the Find button.
  plotKinds_ = new QComboBox(this);
  place(plotKinds_, kAttrPlotList, 248, 151, 57, 12);
  plotButton_ = new QPushButton("Plot", this);
  plotButton_->setAutoDefault(false);
  place(plotButton_, kAttrPlotButton, 308, 151, 52, 12);
  connect(plotButton_, &QPushButton::clicked, this, [this] { OnPlot(); });
  // Changing the kind refreshes the button in any case, but a new plot is drawn only if one is
  // already showing.
  connect(plotKinds_, &QComboBox::currentIndexChanged, this, [this] {
    UpdatePlotButton();
    if (plotFrame_) OnPlotKindChange();
  });
  auto* level = new QPushButton("LEVEL", this);
  place(level, kAttrLevelButton, 116, 151, 40, 12);
  connect(level, &QPushButton::clicked, this, [this] { OnLevelButton(); });
  auto* newModel = new QPushButton("New", this);
  place(newModel, kAttrNewModel, 160, 151, 40, 12);
  connect(newModel, &QPushButton::clicked, this, [this] { OnNewModel(); });
  auto* find = new QPushButton("Find...", this);
  find->setAutoDefault(false);
  find->setToolTip("Find a model parameter by its name or description");
  place(find, kAttrFindParameter, 204, 151, 40, 12);
  connect(find, &QPushButton::clicked, this, [this] { OnFindParameter(); });
  // BSIM3 and BSIM4 models leave their rarely set parameters out of the
  // grid unless this is checked.
  auto* every = new QCheckBox("Show all parameters", this);
  place(every, kAttrShowEveryParameter, 250, 151, 110, 12);
  connect(every, &QCheckBox::clicked, this, [this] { OnShowEveryParameter(); });
  // The two parameter sets of a transmission line or a switch.
  for (const int id : {kAttrLineSetFirst, kAttrLineSetSecond, kAttrSwitchSetFirst, kAttrSwitchSetSecond}) {
    auto* radio = new QRadioButton(this);
    const bool second = id == kAttrLineSetSecond || id == kAttrSwitchSetSecond;
    // The line pair and the switch pair share two places side by side, 250 to 306 and 306 to 362.
    // The handler needs just first or second, as the component type tells which pair is meant.
    place(radio, id, second ? 306 : 250, 151, 56, 12);
    connect(radio, &QRadioButton::clicked, this, [this, second] { OnParameterSet(second); });
  }
  sourceLine_ = new QLabel(this);
  place(sourceLine_, kAttrSourceLine, 7, 286, 356, 9);
  // The statement text of a subcircuit or stimulus, where the model area
  // of a part with a model sits.
  statementText_ = new QTextEdit(this);
  statementText_->setAcceptRichText(false);
  statementText_->setLineWrapMode(QTextEdit::NoWrap);
  place(statementText_, kAttrStatementText, 7, 164, 356, 118);
  connect(statementText_, &QTextEdit::textChanged, this, [this] {
    // setPlainText emits textChanged too. Without this guard, text put in by ShowStatementText
    // would go back into the session as an edit by the user.
    if (textUpdating_) return;
    session_->EditStatementText(statementText_->toPlainText().toStdString());
    FillAttributeList(true);
    ShowSelectedAttribute();
    sourceLine_->setText(Q(session_->StatementSourceLine()));
  });
  // Scrolling refills the fields with the parameters of the new position; the field widgets
  // themselves stay the same.
  connect(gridScroll_, &QScrollBar::valueChanged, this, [this] { FillGridValues(); });

  // Every control but the rows and the grid shows its hint.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    bool numbered = false;
    const int id = child->objectName().toInt(&numbered);
    if (numbered && child != list_ && child != modelTypeLabel_ && id != kAttrHintLine)
      child->installEventFilter(this);
  }
  // Refilling the list changes the current row several times over. filling_ keeps those changes
  // from running OnRowSelected, which would move the focus.
  connect(list_, &QListWidget::currentRowChanged, this, [this] {
    if (!filling_) OnRowSelected();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnExpand(); });
  connect(modelList_, &QListWidget::itemClicked, this, [this] { OnModelPicked(); });
  connect(expand, &QPushButton::clicked, this, [this] { OnExpand(); });
  // textEdited leaves out text set by the program, so ShowSelectedAttribute can fill the box
  // without renaming a row. Leaving the box then lets the session settle the name, which is shown
  // again.
  connect(nameEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    session_->RenameRow(SelectedRow(), text.toStdString());
    FillAttributeList(true);
  });
  connect(nameEdit_, &QLineEdit::editingFinished, this, [this] {
    session_->LeaveNameBox(SelectedRow(), nameEdit_->text().toStdString());
    FillAttributeList(true);
    ShowSelectedAttribute();
  });
  // Typing updates the row at once so the list follows along. CheckValueChoice waits until the box
  // is left or a choice is activated.
  connect(valueBox_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    session_->ApplyValue(SelectedRow(), text.toStdString(), false);
    FillAttributeList(true);
    // A model name typed brings the model it names into the grid.
    if (const AttributeNode* node = session_->RowToNode(SelectedRow());
        node && IsModelAttribute(node->identity) && session_->HasModel())
      LayoutGrid();
  });
  connect(valueBox_, &QComboBox::activated, this, [this] { CommitValueBox(); });
  box->left = [this] { CommitValueBox(); };
  connect(showName_, &QCheckBox::clicked, this,
          [this](bool on) { session_->SetRowShowFlag(SelectedRow(), kAttrShowName, on); });
  connect(showValue_, &QCheckBox::clicked, this,
          [this](bool on) { session_->SetRowShowFlag(SelectedRow(), kAttrShowValue, on); });
}

bool CGetParametersDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // The dialog's callbacks pass to the session here, some before the grid is loaded and the rest
  // right after. A caller therefore has to set them before the dialog is opened.
  session_->libraryModelNames = libraryModelNames;
  session_->withModelContext = withModelContext;
  session_->opampSupplies = opampSupplies;
  // An edited grid field or model name draws the plot again, when one
  // shows, with its default limits unless the limits dialog is open.
  session_->refreshDevicePlot = [this](const ModelGrid&) {
    const int kind = plotKinds_ ? plotKinds_->currentIndex() : -1;
    // No redraw without a plot window or a chosen kind, and none while a plot run is in progress,
    // so that an edit cannot start a second run inside the first.
    if (!plotFrame_ || plotBusy_ || kind < 0) return;
    plotSlots_.Selected(kind, limitsDialog_ != nullptr);
    RefreshDevicePlot();
  };
  // The grid is loaded before the controls are built, because SetupForItem lays the fields out
  // from the session's grid.
  session_->LoadGrid();
  session_->LoadDefinitions();
  session_->packages = packages;
  session_->waveformFiles = waveformFiles;
  session_->meterWrittenBack = meterWrittenBack;
  setWindowIcon(QIcon());
  BuildControls();
  resize(UnitsToPixelsX(kAttrDialogWidth), UnitsToPixelsY(kAttrDialogHeight));
  // The first opening sits at the main window's top right corner.
  if (g_width == -1) g_width = width();
  // Both coordinates at -1 mean that the dialog has no earlier position. QRect::right() is the
  // last pixel inside, so a frame from 0 with width 1000 needs 999 + 1 to give its true right
  // edge.
  if (g_position.x == -1 && g_position.y == -1 && parentWidget()) {
    const QWidget* main = parentWidget()->window();
    const QRect frame = main->frameGeometry();
    const PointXY at = FirstOpeningPosition(frame.right() + 1, frame.top(), g_width);
    move(at.x, at.y);
  }
  KeepOnScreen();
  initialHeight_ = height();
  SetupForItem();
  SetHintBar(g_hintBar);
  valueBox_->setFocus();
  valueBox_->lineEdit()->selectAll();
  ready_ = true;
  if (VerboseLevel()) VerboseLog("Dialog: %s\n", windowTitle().toStdString().c_str());
  return false;
}

void CGetParametersDlg::KeepOnScreen() {
  // Never past the bottom of the screen's work area.
  if (const QScreen* screen = this->screen()) {
    // x() and y() give the corner of the window frame, so the frame's height goes with them. The
    // client height would leave the title bar out, and the dialog's bottom could end below the
    // work area.
    const QRect area = screen->availableGeometry();
    const BoxXY kept = KeepInWorkArea({x(), y(), width(), frameGeometry().height()},
                                      {area.x(), area.y(), area.width(), area.height()});
    move(kept.left, kept.top);
  }
}

void CGetParametersDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  // A resize can arrive before BuildControls has created the grid area and the scroll bar, which
  // the steps below use.
  if (!gridArea_) return;
  FitGridToWidth();
  LayoutGrid();
  if (hintLine_ && hintLine_->isVisible())
    hintLine_->setGeometry(0, height() - hintLine_->height(), width(), hintLine_->height());
  // Resizes made by the program clear ready_ first, so g_width takes widths chosen by the user.
  if (ready_) g_width = width();
}

void CGetParametersDlg::FitGridToWidth() {
  // The grid takes the width the dialog gains; its scroll bar keeps its
  // distance from the right edge.
  const int right = UnitsToPixelsX(7);
  const int barWidth = gridScroll_->width();
  // The bar moves first because the grid's width is measured up to it, less a gap of 3 pixels. The
  // minimum of 10 keeps the area from getting a zero or negative width in a very narrow window.
  gridScroll_->move(width() - right - barWidth, gridScroll_->y());
  gridArea_->resize(std::max(10, gridScroll_->x() - 3 - gridArea_->x()), gridArea_->height());
}

int CGetParametersDlg::MinimumWidth() const {
  return std::max(UnitsToPixelsX(kAttrDialogWidth), namesMinimumWidth_);
}

void CGetParametersDlg::WidenForNames(int nameWidth) {
  // Three name columns wider than the template's take three times the
  // extra width from the value fields unless the dialog grows by as much.
  const int extra = 3 * std::max(0, nameWidth - UnitsToPixelsX(kAttrGridNameWidth));
  // Names 40 pixels wider than the template's column give 3 * 40 = 120 extra pixels for the
  // dialog. Names that fit give 0, and MinimumWidth then falls back to the template's width.
  namesMinimumWidth_ = extra > 0 ? UnitsToPixelsX(kAttrDialogWidth) + extra : 0;
  const QScreen* screen = this->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  // The limit is the work area less the window's side borders, so that the whole frame still fits
  // on the screen.
  if (screen)
    namesMinimumWidth_ = std::min(namesMinimumWidth_, area.width() - (frameGeometry().width() - width()));
  setMinimumWidth(MinimumWidth());
  if (width() >= namesMinimumWidth_) return;
  // The dialog grows to the left, keeping its right edge where it was
  // (by default on the main window's right edge), but not past the work
  // area's left.
  const int grow = namesMinimumWidth_ - width();
  const bool wasReady = ready_;
  // Widening for long names is not the user's sizing and must not reach g_width. The earlier value
  // is put back instead of true because this can run before the dialog is ready.
  ready_ = false;
  int left = x() - grow;
  // At x 100 with 120 pixels to gain the left edge would be -20. In a work area starting at 0 it
  // stops at 0, and the remaining 20 pixels go to the right.
  if (screen) left = std::max(left, area.left());
  move(left, y());
  resize(namesMinimumWidth_, height());
  // Qt delays the resize event of a hidden window until it is shown, so the grid is fitted here
  // directly.
  FitGridToWidth();
  ready_ = wasReady;
}

// Shows hints on mouse entry and hands key presses in grid fields to GridKey. It swallows an event
// only when GridKey has used the key; everything else goes on to the base class, so hints do not
// disturb a control's own handling.
bool CGetParametersDlg::eventFilter(QObject* watched, QEvent* event) {
  // A control's own hint; Play's is the WAV file's.
  if (event->type() == QEvent::Enter && watched != modelTypeLabel_ && watched != list_) {
    bool numbered = false;
    int id = watched->objectName().toInt(&numbered);
    // The excluded range runs from the first grid name to the last grid value, which relies on the
    // name ids lying below the value ids. Grid values get a hint about their parameter further
    // down.
    if (numbered && (id < kAttrGridName || id >= kAttrGridValue + kAttrGridFields)) {
      if (id == kAttrPlay && session_->ComponentType() == kTypeWavSource) id = kAttrPlayHint;
      char text[600];
      LoadResString(text, sizeof text, id);
      // The text area's hint names the kind of part twice.
      if (id == kAttrStatementText) {
        std::string name = ComponentTypeRow(session_->ComponentType()).name;
        name = name.substr(0, 29);
        // tolower is undefined for negative values other than EOF, which a plain char outside
        // ASCII can be, hence the cast to unsigned char.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ShowHint(
            FormatReportText(text, std::vector<ReportArg>{ReportArg(name.c_str()), ReportArg(name.c_str())}));
      } else {
        ShowHint(text);
      }
    }
  }
  // A waveform field's hint, by its page and the kind of source.
  if (event->type() == QEvent::Enter && waveformTabs_)
    for (int tab = 0; tab < kWaveformTabCount; ++tab)
      for (int i = 0; i < kWaveformParameters; ++i)
        if (watched == waveformPages_[tab].parameters[i]) {
          const int id = WaveformFieldHint(tab, i, session_->ComponentType() == kTypeCurrentSourceSpice);
          // The buffer starts empty so that a field with no hint id clears the line instead of
          // leaving the previous control's hint there.
          char text[600] = "";
          if (id) LoadResString(text, sizeof text, id);
          ShowHint(text);
        }
  if (event->type() == QEvent::Enter && watched == modelTypeLabel_) {
    char text[600];
    LoadResString(text, sizeof text, kAttrModelTypeLabel);
    ShowHint(std::string(text) + "\n" + WebLink());
  }
  // Only fields below gridFields_ take keys here. Returning true keeps the key from the line edit,
  // so a key used by GridKey does not also act inside the text.
  if (event->type() == QEvent::KeyPress && session_->HasModel())
    for (int i = 0; i < gridFields_ && i < kAttrGridFields; ++i)
      if (watched == gridValues_[i] && GridKey(i, static_cast<QKeyEvent*>(event)->key())) return true;
  if (event->type() == QEvent::Enter && session_->HasModel()) {
    for (int i = 0; i < kAttrGridFields; ++i) {
      if (watched != gridValues_[i]) continue;
      // The field shows the grid's parameter from the scroll position on.
      const int type = session_->Grid().Held() ? session_->Grid().modelType : session_->ModelType();
      // The scroll value counts rows of three parameters. At position 2, field 4 shows entry 3 * 2
      // + 4 = 10 of the shown parameters, which ParamAt turns into the parameter number.
      const ModelParameter* p = ModelParamRecord(type, ParamAt(3 * std::max(0, gridScroll_->value()) + i));
      if (!p) {
        ShowHint("");
        break;
      }
      const std::string name = std::string(p->Name ? p->Name : "") + ": ";
      ShowHint(
          name + (p->Description ? p->Description : "") +
          "\nThese are the model parameters. Editing makes the parameters local to this circuit and saves "
          "them as a model statement in the text area.");
      break;
    }
  }
  return CDialog2::eventFilter(watched, event);
}

std::string CGetParametersDlg::HintText() const {
  return hintLine_ && hintLine_->isVisible() ? hintLine_->text().toStdString() : std::string();
}

void CGetParametersDlg::ShowHint(const std::string& text) {
  if (hintLine_ && hintLine_->isVisible()) hintLine_->setText(Q(text));
}

// The dialog grows by the height of the hint line and the line takes the strip gained at the
// bottom, so the controls above stay where they are.
void CGetParametersDlg::SetHintBar(bool on) {
  const bool was = hintLine_->isVisible();
  g_hintBar = on;
  ready_ = false;
  const int h = UnitsToPixelsY(20);
  if (on && !was) {
    // For most parts the maximum height is fixed at the present height, and resize would be cut
    // back to it. The limit is lifted first and set again at the end.
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), height() + h);
    hintLine_->setGeometry(0, height() - h, width(), h);
    hintLine_->show();
  } else if (!on && was) {
    hintLine_->hide();
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), height() - h);
  }
  // Only the width follows the user's sizing, but for the parts with a
  // statement text.
  setMinimumSize(MinimumWidth(), height());
  const int type = session_->ComponentType();
  if (type != kRowSubckt && type != kRowStim) setMaximumHeight(height());
  ready_ = true;
}

void CGetParametersDlg::OnBrowse() {
  const int row = SelectedRow();
  AttributeNode* node = session_->RowToNode(row);
  if (!node) return;
  const int type = session_->ComponentType();
  // The range test relies on the resistor, inductor and capacitor types being adjacent. Within it,
  // a type that is neither resistor nor inductor gets the capacitor filter.
  const bool fsv = node->identity == kAttrIdFsv && type >= kRowResistor && type <= kRowCapacitor;
  if (node->identity != kAttrIdFile && !fsv) return;
  std::string start = session_->RowValue(row).substr(0, 259);
  const char* filter = fsv ? (type == kRowResistor   ? "Standard values (*.res *.RES)"
                              : type == kRowInductor ? "Standard values (*.ind *.IND)"
                                                     : "Standard values (*.cap *.CAP)")
                           : "All files (*)";
  const QString chosen = QFileDialog::getOpenFileName(this, "Browse", Q(start), filter);
  // An empty name means the file dialog was cancelled; the value stays as it was.
  if (chosen.isEmpty()) return;
  // Text set by the program does not emit textEdited, so the name reaches the session only through
  // the commit that follows.
  valueBox_->setEditText(chosen);
  CommitValueBox();
  valueBox_->setFocus();
}

// Fits the title, controls, positions and window height to the session's current part. As it also
// runs after a step to another kind of part, it must hide and move back what the last part used as
// well as show what this one needs.
void CGetParametersDlg::SetupForItem() {
  AttributeEditSession& s = *session_;
  setWindowTitle(Q(s.Title()));
  const bool model = s.HasModel();
  modelList_->setVisible(model);
  modelFilter_->setVisible(model);
  GetDlgItem(kAttrFilterButton)->setVisible(model);
  modelTypeLabel_->setVisible(model);
  gridArea_->setVisible(model);
  gridScroll_->setVisible(model);
  sourceLine_->setVisible(model || s.HasStatementText() || !s.SourceLine().empty());
  ShowStatementText();
  GetDlgItem(kAttrNewModel)->setVisible(model);
  GetDlgItem(kAttrFindParameter)->setVisible(model && findModelParameter != nullptr);
  modelTypeLabel_->setText(model ? Q(GetModelTypeName(s.ModelType())) : QString());
  LayoutGrid();
  // The names are listed again only for another model type or section:
  // a go-to step along parts of one type keeps the list.
  if (s.Work().place.section != listedSection_) listedModelType_ = -1;
  listedSection_ = s.Work().place.section;
  if (model) FillModelList(s.ModelType());
  lineColour_->colour = &s.Work().style.borderColour;
  fillColour_->colour = &s.Work().style.fillColour;
  // Without a shapeTakesFill callback the fill button stays enabled.
  fillColour_->setEnabled(!shapeTakesFill || shapeTakesFill(s.Work()));
  const bool fits = s.ComponentType() >= kRowResistor && s.ComponentType() <= kRowCapacitor;
  FillPlotKinds();
  GetDlgItem(kAttrFitCombination)->setVisible(fits);
  GetDlgItem(kAttrFitSingle)->setVisible(fits);
  // The model type's name leaves the fit buttons their room.
  PlaceControl(this, modelTypeLabel_, kAttrModelTypeLabel, 7, 153, fits ? 43 : 150, 9);
  const bool led = s.ComponentType() == kLedComponentType;
  ledColour_->setVisible(led);
  GetDlgItem(kAttrBrowse)->setVisible(!led);
  ledDisplayColour_ = GetLedDisplayColor(&s.Work());
  const bool source = IsSpiceSource();
  savePreset_->setVisible(s.ComponentType() == kRowStim || source);
  savePreset_->setToolTip(source ? "Save the value as a preset of this tab" : "Save the stimulus as a preset");
  savePreset_->setEnabled(true);
  restorePresets_->setVisible(s.ComponentType() == kRowStim || source);
  restorePresets_->setEnabled(true);
  // A source has its preset controls below the waveform tabs, while a stimulus has them in the
  // model bar. Both places are set here because a go-to step can lead from one kind to the other.
  if (source)
    PlaceControl(this, restorePresets_, kRestorePresetsButton, 308, kTabsTop + kTabsHeight + 3, 55, 12);
  else
    PlaceControl(this, restorePresets_, kRestorePresetsButton, 204, 151, 40, 12);
  restorePresets_->setVisible(s.ComponentType() == kRowStim || source);
  ShowStimulusButtons();
  waveformTabs_->setVisible(source);
  if (source) {
    // The pages get their defaults before the VALUE is parsed, so that numbers of the previously
    // shown source do not remain in fields the new value does not set.
    WaveformPage pages[kWaveformTabCount];
    SetWaveformPageDefaults(pages);
    for (int tab = 0; tab < kWaveformTabCount; ++tab) ShowPageFields(tab, pages[tab]);
    shownTab_ = -1;
    ParseSourceValueIntoPages(false);
  }
  // The same button chooses an IBIS buffer part's model.
  const bool ibis = s.PartIbisPinSet() > 0 && chooseIbisModel != nullptr;
  GetDlgItem(kAttrPlay)->setVisible((s.ComponentType() == kTypeWavSource && playWavFile != nullptr) || ibis);
  static_cast<QPushButton*>(GetDlgItem(kAttrPlay))->setText(ibis ? "IBIS..." : "Play");
  // A buffer's model is chosen only while no analysis kind is current.
  GetDlgItem(kAttrPlay)->setEnabled(!ibis ||
                                    (CurrentAnalysisType() < 0 && (!runInProgress || !runInProgress())));
  // The zero timer opens the chooser from the event loop, after this setup has finished, instead
  // of in the middle of it. The wish is tested again then because the chooser may have run in
  // between, and the timer is dropped if the dialog is destroyed first.
  if (ibis && s.IbisChooserWanted())
    QTimer::singleShot(0, this, [this] {
      if (session_->IbisChooserWanted()) OnIbisModel();
    });
  // Without a model there is no model area: the window ends below the
  // attribute area and the row of the fit or Play buttons.
  const int hint = hintLine_ && hintLine_->isVisible() ? hintLine_->height() : 0;
  int wanted = UnitsToPixelsY(kAttrDialogHeightNoModel) + hint;
  if (!model && s.HasStatementText()) {
    // The text area and the source line below it.
    const int text = UnitsToPixelsY(kAttrStatementTextHeight);
    statementText_->resize(statementText_->width(), text);
    sourceLine_->move(sourceLine_->x(), statementText_->y() + text + UnitsToPixelsY(2));
    wanted = statementText_->y() + text + UnitsToPixelsY(18) + hint;
  } else if (source) {
    wanted = UnitsToPixelsY(kSourceDialogHeight) + hint;
  } else if (!model && sourceLine_->isVisible()) {
    // A macro's source line below the buttons.
    sourceLine_->move(sourceLine_->x(), UnitsToPixelsY(kAttrDialogHeightNoModel - 4));
    wanted += UnitsToPixelsY(9);
  }
  if (model) {
    // The grid shows the rows the model type needs; a type that needs more
    // than 20 takes what the screen's work area leaves below the dialog's
    // top, at least one row.
    const int rowHeight = UnitsToPixelsY(13);
    const int top = gridArea_->y();
    const int margin = UnitsToPixelsY(7);
    const int needed = std::max(
        1, GridRowsNeeded(
               static_cast<int>(GridParameterLines(s.Grid().Held() ? s.Grid().modelType : s.ModelType(),
                                                   ShowEveryModelParameter() != 0)
                                    .size())));
    int rows = needed;
    if (needed > 20) {
      const QScreen* screen = this->screen();
      const int frame = frameGeometry().height() - height();
      const int bottom =
          screen ? screen->availableGeometry().bottom() : y() + UnitsToPixelsY(kAttrDialogHeight);
      // With a work area bottom at 1040, the dialog at y 100, a frame of 30, no hint line, the
      // grid at 300, a margin of 14 and rows of 26 pixels, (1040 - 100 - 30 - 0 - 300 - 14) / 26
      // gives 22 rows.
      rows = std::max(1, (bottom - y() - frame - hint - top - margin) / rowHeight);
      // There are kAttrGridFields line edits at three to a row, so more rows than that would have
      // no fields to show. Further parameters are reached with the scroll bar.
      rows = std::min(rows, kAttrGridFields / 3);
    }
    const int gridHeight = rows * rowHeight;
    gridArea_->resize(gridArea_->width(), gridHeight);
    const int filterHeight = modelFilter_->height();
    // The model list, a gap of 2 units and the filter box together take the grid's height, so
    // their lower edges line up. For a grid of very few rows the list keeps at least the filter's
    // height.
    modelList_->resize(modelList_->width(),
                       std::max(filterHeight, gridHeight - filterHeight - UnitsToPixelsY(2)));
    modelFilter_->move(modelFilter_->x(), top + gridHeight - filterHeight);
    GetDlgItem(kAttrFilterButton)->move(GetDlgItem(kAttrFilterButton)->x(), top + gridHeight - filterHeight);
    gridScroll_->resize(gridScroll_->width(), gridHeight);
    // The source line sits below the grid.
    sourceLine_->move(sourceLine_->x(), top + gridHeight + UnitsToPixelsY(2));
    wanted = top + gridHeight + UnitsToPixelsY(11) + margin + hint;
    // The layout made further up used the old height of the grid area; the fields have to be laid
    // out again for the new one.
    LayoutGrid();
  }
  if (height() != wanted) {
    const bool wasReady = ready_;
    ready_ = false;
    // The previous part may have left both height limits fixed at its own height. They are opened
    // before the resize and set again to match the new height.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), wanted);
    setMinimumSize(MinimumWidth(), height());
    if (s.ComponentType() != kRowSubckt && s.ComponentType() != kRowStim) setMaximumHeight(height());
    KeepOnScreen();
    ready_ = wasReady;
  }
  FillAttributeList(false);
  ShowItemFlags();
  SelectRow(s.InitialRow());
  // Called directly because the list sends no signal when the initial row is -1, as for a part
  // with no rows. The boxes and buttons would then still show the previous part.
  OnRowSelected();
  update();
}

// Rebuilds the rows from the session while keeping the scroll position and, if asked, the selected
// row. It can run on each keystroke, so it must not take the focus or touch the edit boxes.
void CGetParametersDlg::FillAttributeList(bool keepSelection) {
  const int selected = SelectedRow();
  const int top = list_->verticalScrollBar()->value();
  filling_ = true;
  list_->setUpdatesEnabled(false);
  list_->clear();
  for (const std::string& row : session_->RowTexts()) list_->addItem(Q(row));
  list_->verticalScrollBar()->setValue(top);
  // After the last of five rows is deleted, index 4 is clamped to 3. A selection of -1 becomes row
  // 0, and in an empty list row 0 does not exist, so nothing is selected.
  if (keepSelection) list_->setCurrentRow(std::clamp(selected, 0, std::max(0, list_->count() - 1)));
  list_->setUpdatesEnabled(true);
  filling_ = false;
}

void CGetParametersDlg::ShowSelectedAttribute() {
  const int row = SelectedRow();
  AttributeNode* node = session_->RowToNode(row);
  if (!node) {
    // A part with no row to show (a ground after a go-to step) must not
    // show the last part's attribute as if it were its own.
    if (session_->RowCount() == 0) {
      nameEdit_->clear();
      nameEdit_->setReadOnly(true);
      valueBox_->setEditText(QString());
      showName_->setChecked(false);
      showValue_->setChecked(false);
    }
    // With rows present but none selected, the boxes keep what they show.
    return;
  }
  const QString name = Q(session_->RowName(row));
  // Setting the same text again would still move the cursor to the end of the box.
  if (nameEdit_->text() != name) nameEdit_->setText(name);
  valueBox_->setEditText(Q(session_->RowValue(row)));
  nameEdit_->setReadOnly(!session_->CanEditRow(row, true));
  showName_->setChecked(session_->RowShowFlag(row, kAttrShowName));
  showValue_->setChecked(session_->RowShowFlag(row, kAttrShowValue));
}

void CGetParametersDlg::ShowItemFlags() {
  for (int id : {kCheckPinText, kCheckShowCurrent, kCheckShowPower, kCheckShowCondition,
                 kCheckShowPackagePins, kCheckShowPinMarkers, kCheckEnabled})
    if (auto* check = Item<QCheckBox>(id)) check->setChecked(session_->ItemFlag(id));
}

void CGetParametersDlg::UpdateRowButtons() {
  const int row = SelectedRow();
  if (auto* del = GetDlgItem(kAttrDelete)) del->setEnabled(session_->CanDeleteRow(row));
  const AttributeNode* node = session_->RowToNode(row);
  const int type = session_->ComponentType();
  // These are the conditions OnBrowse tests before it opens a file dialog. The two have to change
  // together, or the button would be enabled without effect.
  const bool browse =
      node && (node->identity == kAttrIdFile ||
               (node->identity == kAttrIdFsv && type >= kRowResistor && type <= kRowCapacitor));
  if (auto* b = GetDlgItem(kAttrBrowse)) b->setEnabled(browse);
  if (auto* b = GetDlgItem(kAttrChangeOthers)) b->setEnabled(node && node->identity != kAttrIdPart);
  if (auto* b = GetDlgItem(kAttrNewModel))
    b->setEnabled(session_->HasModel() && node && IsModelAttribute(node->identity));
  // The LEVEL button shows only while the grid stands at its first row, so it goes away once the
  // user scrolls down.
  if (auto* b = GetDlgItem(kAttrLevelButton))
    b->setVisible(session_->LevelButtonShown(row) && gridScroll_->value() == 0);
}

std::string CGetParametersDlg::WebLink() const {
  // Without a search pattern callback the session is given an empty pattern. OnWebLink opens
  // nothing when the resulting link is empty.
  return session_->WebLink(webSearchPattern ? webSearchPattern() : std::string());
}

void CGetParametersDlg::OnWebLink() {
  const std::string link = WebLink();
  if (!link.empty() && openLink) openLink(link);
}

void CGetParametersDlg::OnChangeOthers() {
  // The value still in the box is committed first, so that the value offered to the other parts is
  // the one on the screen. The node is fetched afterwards for the same reason.
  CommitValueBox();
  const AttributeNode* node = session_->RowToNode(SelectedRow());
  if (!node || node->identity == kAttrIdPart) return;
  AttributeEditSession& s = *session_;
  CCirAttChangeDlg dialog(this, s.Document(), s.Work().place.section, node, s.ComponentType(), s.Item());
  // No other part could take the value: nothing to ask.
  if (dialog.Rows().empty()) return;
  const int result = runChangeDialog ? runChangeDialog(dialog) : dialog.DoModal();
  // OK with no parts written counts like Cancel: nothing is noted in the session and the circuit
  // is not redrawn.
  if (result != kIdOk || dialog.Written() == 0) return;
  s.NoteOtherPartsWritten(dialog.Written());
  if (refreshCircuit) refreshCircuit();
}

void CGetParametersDlg::FillValueChoices() {
  const QString text = valueBox_->currentText();
  // Clearing the choices and adding the first one both change the edit text. The text is therefore
  // saved and put back, and the signals are blocked so that listeners do not see the steps in
  // between.
  valueBox_->blockSignals(true);
  valueBox_->clear();
  for (const std::string& choice : session_->ValueChoices(SelectedRow())) valueBox_->addItem(Q(choice));
  valueBox_->setEditText(text);
  valueBox_->blockSignals(false);
}

void CGetParametersDlg::OnRowSelected() {
  // The choices come first because refilling them keeps the old text in the box;
  // ShowSelectedAttribute then replaces it with the new row's value.
  FillValueChoices();
  AttributeNode* node = session_->RowToNode(SelectedRow());
  modelList_->setEnabled(node && IsModelAttribute(node->identity));
  modelFilter_->setEnabled(modelList_->isEnabled());
  GetDlgItem(kAttrFilterButton)->setEnabled(modelList_->isEnabled());
  if (node && IsModelAttribute(node->identity) && session_->HasModel())
    FillModelList(session_->RowModelType(SelectedRow()));
  ShowStatementText();
  ShowSelectedAttribute();
  valueBox_->setFocus();
  valueBox_->lineEdit()->selectAll();
  UpdateRowButtons();
}

void CGetParametersDlg::CommitValueBox() {
  const int row = SelectedRow();
  if (!session_->RowToNode(row)) return;
  // Comparing the write count before and after the check shows whether the check itself wrote a
  // model into the circuit, in which case the cached model list is out of date.
  const int writes = session_->GridWrites();
  const std::string shown =
      session_->CheckValueChoice(row, valueBox_->currentText().toStdString(), Running());
  // A model written before another was named is the circuit's now: the
  // list names it too.
  if (session_->GridWrites() != writes && session_->HasModel()) {
    listedModelType_ = -1;
    FillModelList(session_->RowModelType(row));
  }
  // CheckValueChoice returns the text to show, which may differ from what was typed. The box is
  // left alone when the two agree, so the cursor is not moved.
  if (valueBox_->currentText().toStdString() != shown) valueBox_->setEditText(Q(shown));
  FillAttributeList(true);
  // A new model name brings its parameters into the grid.
  if (session_->HasModel()) LayoutGrid();
  // The waveform pages follow a VALUE typed in the box.
  if (IsSpiceSource() && session_->RowToNode(row) && session_->RowToNode(row)->identity == kAttrIdValue &&
      waveformTabs_)
    ParseSourceValueIntoPages(true);
  // A new NAME, COMMAND or FILE changes the statement text and the source.
  ShowStatementText();
  // isVisibleTo tells whether the text box would show once the dialog does, so the test also works
  // before the dialog is on the screen. While the text box shows, ShowStatementText has already
  // set this line.
  if (!statementText_->isVisibleTo(this)) sourceLine_->setText(Q(session_->SourceLine()));
}

void CGetParametersDlg::OnIbisModel() {
  AttributeEditSession& s = *session_;
  const int pinSet = s.PartIbisPinSet();
  // Noted before the exits below, so a chooser that is cancelled or cannot be opened counts as run
  // too.
  s.NoteIbisChooserRun();
  if (pinSet <= 0 || !chooseIbisModel) return;
  IbisModelChoice choice;
  if (!chooseIbisModel(this, pinSet, &choice)) return;
  s.TakeIbisModel(choice);
  FillAttributeList(true);
  ShowSelectedAttribute();
  ShowStatementText();
}

void CGetParametersDlg::ShowStatementText() {
  AttributeEditSession& s = *session_;
  // A stimulus shows its text only while COMMAND is selected.
  const AttributeNode* node = s.RowToNode(SelectedRow());
  // With no row selected a stimulus shows its text as well, since a null node passes this test.
  const bool shown =
      s.HasStatementText() && (s.ComponentType() != kRowStim || !node || node->identity == kAttrIdCommand);
  statementText_->setVisible(shown);
  const QString text = Q(s.StatementText());
  // Replacing the text resets the cursor and the undo history of the box, so it is done only when
  // the text really differs.
  if (statementText_->toPlainText() != text) {
    textUpdating_ = true;
    statementText_->setPlainText(text);
    textUpdating_ = false;
  }
  statementText_->setReadOnly(!s.StatementTextEnabled());
  // While the text shows, the line tells where its statement stands (a
  // stimulus's model area has its own).
  if (shown || !s.HasModel()) sourceLine_->setText(Q(shown ? s.StatementSourceLine() : s.SourceLine()));
}

void CGetParametersDlg::OnAdd() {
  const int row = session_->AddAttribute();
  // A negative row means that no attribute was added; the list and the boxes stay as they are.
  if (row < 0) return;
  FillAttributeList(true);
  // OnRowSelected would put the focus in the value box, but a new attribute needs its name first.
  // It is held back here, and the steps needed from it are done below, ending in the name box.
  filling_ = true;
  SelectRow(row);
  filling_ = false;
  FillValueChoices();
  ShowSelectedAttribute();
  nameEdit_->setFocus();
  nameEdit_->selectAll();
  UpdateRowButtons();
}

void CGetParametersDlg::OnDelete() {
  // When the session refuses the deletion nothing changes. Otherwise the refill selects the row
  // now at the same index without running OnRowSelected, so the boxes and buttons are updated by
  // hand.
  if (!session_->DeleteRow(SelectedRow())) return;
  FillAttributeList(true);
  ShowSelectedAttribute();
  UpdateRowButtons();
}

void CGetParametersDlg::OnExpand() {
  const int row = SelectedRow();
  AttributeNode* node = session_->RowToNode(row);
  if (!node) return;
  // The larger box starts from the text in the value box and not from the stored value, so typing
  // that has not been checked yet is carried over.
  CExpandAttTextDlg expand(this, session_->Document(), node, valueBox_->currentText().toStdString());
  if (expand.DoModal() == kIdCancel) return;
  std::string text = expand.Text();
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  // For text without a character to keep, find_first_not_of returns npos, which the min turns into
  // the text's length. Blanks and tabs go from both ends: \" 10k \" becomes \"10k\".
  text.erase(0, std::min(text.find_first_not_of(" \t"), text.size()));
  const int type = session_->ComponentType();
  // SPICE voltage and current sources may hold values of several lines. For other parts each line
  // break character becomes a blank, so a CR and LF pair gives two.
  if (type != kTypeVSpice && type != kTypeISpice)
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  valueBox_->setEditText(Q(text));
  CommitValueBox();
  valueBox_->setFocus();
}

void CGetParametersDlg::OnFit(int mode) {
  // The fit works on the stored value, so what stands in the box is committed first.
  CommitValueBox();
  const auto ask = [this](const std::string& report) {
    if (askFitReport) return askFitReport(report);
    return QMessageBox::question(this, "Standard Values", Q(report), QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
  };
  // When the fit does not go through, the list and the boxes keep what they show.
  if (!session_->FitToStandardValues(mode, ask)) return;
  FillAttributeList(true);
  ShowSelectedAttribute();
}

void CGetParametersDlg::OnColour(bool fill) {
  ColorValue* colour = fill ? &session_->Work().style.fillColour : &session_->Work().style.borderColour;
  // The choice is made on a copy, so a cancelled popup leaves the part's colour untouched and the
  // background test below can still alter the choice before it is stored.
  ColorValue chosen = *colour;
  bool changed = false;
  if (chooseColour) {
    changed = chooseColour(&chosen, fill);
  } else {
    // The line colour offers None, Default and More Colors in line mode;
    // the fill the same with the fill's caption for None.
    QWidget* button = fill ? static_cast<QWidget*>(fillColour_) : static_cast<QWidget*>(lineColour_);
    changed = ShowColorPopupUnder(this, &chosen, button, fill ? kAttrFillPopup : kAttrLinePopup) != 0;
  }
  if (!changed) return;
  // A part drawn in the page's background colour would vanish.
  ColorValue background = 0xFFFFFF;
  if (CCirDoc* doc = session_->Document()) {
    const ComponentItem& work = session_->Work();
    const CCirThread& c = doc->circuit;
    if (work.place.section >= 0 && work.place.section < c.sectionCount) {
      const CircuitSection& section = c.sections[work.place.section];
      if (section.ValidPage(work.place.page)) {
        // Default, None and fill effects are not plain colours to compare with, so white stays the
        // assumed background for them, as it does for an invalid section or page.
        const ColorValue page = section.pages[work.place.page].display.background;
        if (page != ColorDefault && page != ColorNone && !(page & FillEffectFlag)) background = page;
      }
    }
  }
  ComplementIfBackground(background, &chosen);
  *colour = chosen;
  (fill ? fillColour_ : lineColour_)->update();
}

void CGetParametersDlg::OnGoTo(int goTo) {
  CommitValueBox();
  const AttributeEditSession::Applied result = session_->ApplyChanges(goTo, Running());
  // Any result but Moved leaves the dialog on the current part with its controls unchanged.
  if (result != AttributeEditSession::Applied::Moved) return;
  SetupForItem();
  if (showItemInView) showItemInView(session_->Item());
  // Showing the part may bring another window forward; the dialog asks for activation again so
  // that the user can go on stepping.
  activateWindow();
}

void CGetParametersDlg::OnOK() {
  // While the plot runs, OK and Cancel only ask the run to stop; the user
  // closes the dialog once it has.
  if (plotBusy_) {
    RunKeyboard().stopFlag = 1;
    return;
  }
  // What the boxes hold counts as left: the grid field typed into first
  // (the value box's check lays the grid out again), then the value box.
  if (editedField_ >= 0) OnGridFieldLeft(editedField_);
  CommitValueBox();
  // Any result but Closed keeps the dialog open, so the user can correct the entry and try again.
  if (session_->ApplyChanges(kGoToNone, Running()) != AttributeEditSession::Applied::Closed) return;
  g_width = width();
  // The part written back carries the being-edited mark while the dialog
  // ends, and loses it once the dialog has ended.
  ScopedBeingEdited mark(session_->Item());
  CDialog2::OnOK();
}

void CGetParametersDlg::OnCancel() {
  if (plotBusy_) {
    RunKeyboard().stopFlag = 1;
    return;
  }
  // The session gives up its changes before the base class ends the dialog.
  session_->Cancel();
  CDialog2::OnCancel();
}

}  // namespace orvx
