// The model libraries' headers come before any Qt header.
// clang-format off
#include "core/commands/command_ids.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
// clang-format on

#include "desktop/windows/tools/filter_designer.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/demo/demo_state.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/folders/folders.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/window_management.h"
#include "plots/device_plot/device_plot_setup.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/documents/schematic_run.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/tools/filter_designer_internal.h"

namespace orvx {

using namespace filter_designer;

namespace {

// Colours are packed as 0x00BBGGRR, with red in the low byte: kYellow 0x00FFFF is red FF, green
// FF, blue 00. DrawTemplate packs the page's face colour the same way.
constexpr ColorValue kBlack = 0x000000, kWhite = 0xFFFFFF, kYellow = 0x00FFFF, kGrey = 0xC0C0C0;

// Set by OnFilterDesignerCommand for the time the sheet is up and cleared before the sheet is
// deleted, so OpenFilterDesigner gives null between sessions rather than a dead pointer.
CFilterSheet* g_openDesigner = nullptr;
// One position for both sheets while the program runs.
PointI g_sheetPosition{-1, -1};
// The page last shown, handed by address to the base sheet. Both sheets share it, which works
// because both add their pages in the same order: specification, circuit, options.
int g_sheetPage = 0;
// The page's re-entrancy guards: a redesign in progress, a handler's step.
bool g_redesigning = false;
// Held by ChangeAndRedesign while it changes controls and redesigns, so a handler set off by those
// changes returns without starting a second round.
bool g_handling = false;

// Response radio and order text ids by response code.
constexpr int kResponseRadio[5] = {16205, 16206, 16208, 16207, 16209};
// Indexed by response code, and the ids do not run in code order: code 2 (Elliptic) has text 16213
// and code 3 (Bessel) 16212. Go through these tables instead of adding a code to a base id.
constexpr int kOrderText[5] = {16210, 16211, 16213, 16212, 16214};
// The position is the response code stored in the spec. These words also travel through the radio
// buttons into spec.responseLabel.
const char* const kResponseNames[5] = {"Butterworth", "Chebyshev", "Elliptic", "Bessel", "Inverse Chebyshev"};
// The position is the filter type, and the radio id is 16200 plus it: Notch is type 3 and radio
// 16203.
const char* const kTypeNames[5] = {"Low Pass", "High Pass", "Band Pass", "Notch", "Delay"};
// The order is low pass, high pass, band pass, notch, then the two order-mode groups.
// OnResponseClicked pairs this list by position with its array of ripples, so both must change
// together.
constexpr int kRippleBoxes[6] = {16241, 16271, 16252, 16262, 16222, 16232};
// The delay group's gain box 16280 is left out: the passive sheet hides the Delay type, so that
// group is not offered there.
constexpr int kGainBoxes[6] = {16240, 16270, 16251, 16261, 16220, 16230};

// A set of labelled boxes that are shown together. UpdateControlStates picks one group by its
// first id and hides the others.
struct FieldGroup {
  int first;  // the group's key: its first box
  std::vector<std::pair<int, const char*>> boxes;
};
// Groups 16240, 16270, 16250 and 16260 serve low pass, high pass, band pass and notch in
// "Specifications" mode. In "Order" mode 16220 serves low and high pass, 16230 band pass and
// notch, and 16280 the delay. The constructor builds the boxes from this table; adding a box here
// also needs an entry in SpecFields to be read and shown.
const std::vector<FieldGroup>& FieldGroups() {
  static const std::vector<FieldGroup> groups = {
      {16240,
       {{16240, "Passband Gain (dB)"},
        {16241, "Passband Ripple (dB)"},
        {16242, "Passband Frequency (Hz)"},
        {16243, "Stopband Attenuation (dB)"},
        {16244, "Stopband Frequency (Hz)"}}},
      {16270,
       {{16270, "Passband Gain (dB)"},
        {16271, "Passband Ripple (dB)"},
        {16272, "Passband Frequency (Hz)"},
        {16273, "Stopband Attenuation (dB)"},
        {16274, "Stopband Frequency (Hz)"}}},
      {16250,
       {{16250, "Center Frequency (Hz)"},
        {16251, "Passband Gain (dB)"},
        {16252, "Passband Ripple (dB)"},
        {16253, "Passband Width (Hz)"},
        {16254, "Stopband Attenuation (dB)"},
        {16255, "Stopband Width (Hz)"}}},
      {16260,
       {{16260, "Center Frequency (Hz)"},
        {16261, "Passband Gain (dB)"},
        {16262, "Passband Ripple (dB)"},
        {16263, "Passband Width (Hz)"},
        {16264, "Stopband Attenuation (dB)"},
        {16265, "Stopband Width (Hz)"}}},
      {16220,
       {{16220, "Gain (dB)"},
        {16221, "Cutoff Frequency (Hz)"},
        {16222, "Ripple (dB)"},
        {16223, "Order"},
        {16224, "Steepness Factor"}}},
      {16230,
       {{16230, "Gain (dB)"},
        {16231, "Center Frequency (Hz)"},
        {16232, "Ripple (dB)"},
        {16233, "Order"},
        {16234, "Q"},
        {16235, "Steepness Factor"}}},
      {16280, {{16280, "Gain (dB)"}, {16281, "Order"}, {16282, "Delay (sec)"}, {16283, "Steepness Factor"}}},
  };
  return groups;
}

// The steepness box of each mode-2 group.
int SteepnessBox(int group) { return group == 16220 ? 16224 : group == 16230 ? 16235 : 16283; }

}  // namespace

// Seven buttons share the width left after two margins and six gaps; the + 6 rounds the division
// up. With a width of 701, margin 10 and gap 6, 645 pixels remain and each button gets 93.
int FilterSheetButtonWidth(int sheetWidth, int margin, int gap) {
  return (sheetWidth - 2 * margin - 6 * gap + 6) / 7;
}

// Null while no designer is open, so callers must test it.
CFilterSheet* OpenFilterDesigner() { return g_openDesigner; }

// ---------------------------------------------------------------------------
// Stage table

CStageListCtrl::CStageListCtrl(CFilterSheet* owner, QWidget* parent) : CEditListCtrl(parent), sheet(owner) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

// A column field below 0 means that this table lacks the column. The first test keeps an argument
// of -1 from matching such a field and being taken for a real column.
StageColumn CStageListCtrl::ColumnMeaning(int column) const {
  if (column < 0) return StageColumn::kNone;
  if (column == topologyColumn) return StageColumn::kTopology;
  if (column == gainColumn) return StageColumn::kGain;
  if (column == f0Column) return StageColumn::kF0;
  if (column == q0Column) return StageColumn::kQ0;
  if (column == fnColumn) return StageColumn::kFN;
  return StageColumn::kNone;
}

// Rewrites the row's F0, Q0 and FN cells from the sheet's arrays, for those of the three columns
// this table has. The row indexes the arrays directly, so a row outside 0 to kFilterSlots - 1 is
// ignored.
void CStageListCtrl::FillStageRow(int row) {
  if (row < 0 || row >= kFilterSlots) return;
  bool odd = false, lh = false;
  sheet->GetStageCount(&odd, &lh);
  const bool last = row == RowCount() - 1;
  if (f0Column >= 0) SetCellTextAt(f0Column, row, G16(sheet->F0[row]));
  if (q0Column >= 0) SetCellTextAt(q0Column, row, odd && lh && last ? "." : G16(sheet->Q0[row]));
  // An FN of 0 stands for a stage without that frequency and shows as a dot, not as the number 0.
  if (fnColumn >= 0)
    SetCellTextAt(fnColumn, row, (last && odd) || sheet->FN[row] == 0 ? "." : G16(sheet->FN[row]));
}

// The column's kind decides first. A column that is not a stage value is then free to edit, and
// for stage values StageCellEditable decides from the design and the number of rows.
bool CStageListCtrl::IsCellEditable(int column, int row) const {
  if (ColumnKind(column) == kReadOnly) return false;
  const StageColumn meaning = ColumnMeaning(column);
  if (meaning == StageColumn::kNone) return true;
  return StageCellEditable(*sheet, meaning, row, RowCount());
}

// Takes over the typed text: it is evaluated as an expression, checked, stored in the cell and the
// design's arrays, and then the whole design is run again. An editor closed without a change costs
// no redesign.
void CStageListCtrl::EndLabelEdit() {
  if (!Editing()) return;
  Editor()->hide();
  if (!Editor()->isModified()) return;
  const int column = ClickedColumn(), row = ClickedRow();
  std::string error;
  double d = EvaluateTextWithResult(Editor()->text().toStdString().c_str(), &error, nullptr, 0);
  const StageColumn meaning = ColumnMeaning(column);
  // A text that does not evaluate, or an F0 or Q0 that is not positive (the
  // stage formulas divide by them), keeps the stage's value.
  const bool positive = meaning == StageColumn::kF0 || meaning == StageColumn::kQ0;
  // FN may be 0 but not negative, while F0 and Q0 must be above 0. A typed 0 is therefore refused
  // in the F0 column and accepted in the FN column; a gain in dB may have either sign.
  if (!error.empty() || !std::isfinite(d) || (positive && d <= 0) || (meaning == StageColumn::kFN && d < 0)) {
    // Gains sit one element higher than the other stage values: row 0 uses Gain[1]. Hence the
    // bound on row + 1. The array holds linear gains and the cell shows dB.
    if (meaning == StageColumn::kGain && row >= 0 && row + 1 < kFilterSlots)
      SetCellTextAt(column, row, G16(GainDb(sheet->Gain[row + 1])));
    else
      FillStageRow(row);
    return;
  }
  // With a single stage there is no other stage to share the gain with, so the typed value gives
  // way to the specification's overall gain.
  if (meaning == StageColumn::kGain && RowCount() == 1) d = GainDb(sheet->spec.linearGain);
  SetCellTextAt(column, row, G16(d));
  if (row >= 0 && row < kFilterSlots) {
    if (meaning == StageColumn::kF0) sheet->F0[row] = d;
    if (meaning == StageColumn::kQ0) sheet->Q0[row] = d;
    if (meaning == StageColumn::kFN) sheet->FN[row] = d;
  }
  // Makes Redesign refresh the open plots even though setArrays is 0 and the stage values are not
  // computed afresh.
  sheet->stageEdited = 1;
  if (meaning == StageColumn::kGain) {
    double shown = d;
    // A gain edit can change a second stage as well. The result is that stage's row, or a negative
    // number if there is none, and its cell is rewritten from the new Gain element.
    const int compensating = EditStageGain(*sheet, row, d, RowCount(), &shown);
    if (compensating >= 0) SetCellTextAt(column, compensating, G16(GainDb(sheet->Gain[compensating + 1])));
  }
  // Must come after the arrays are written: the run works from the edited values, and FillStages
  // rebuilds the specification table from whatever the design holds afterwards.
  sheet->specPage->Redesign(true);
  // A refused edit leaves the design at the accepted one: the implementation
  // table shows what the design now holds, not what was typed.
  if (sheet->activePage && sheet->activePage->stages == this) sheet->activePage->FillStageTable();
}

// The point arrives in viewport coordinates, which start below the header, and is mapped to the
// control's own before the menu is placed.
void CStageListCtrl::OnCellAction(QPoint point) {
  if (sheet->activePage) sheet->activePage->ShowTopologyMenu(viewport()->mapTo(this, point));
}

// Offers to exchange one F0, Q0 or FN value with that of another stage. Both the clicked cell and
// the partner must be editable, so a stage that lacks the value is not offered.
void CStageListCtrl::OnRightButtonDown(QPoint point) {
  CEditListCtrl::OnRightButtonDown(point);
  int row = -1, column = -1;
  if (!ListCtrlSubItemHitTest(this, point, &row, &column)) return;
  const StageColumn meaning = ColumnMeaning(column);
  if (meaning != StageColumn::kF0 && meaning != StageColumn::kQ0 && meaning != StageColumn::kFN) return;
  if (!IsCellEditable(column, row)) return;
  // The menu id carries just the partner stage, so the clicked cell is kept here for
  // OnSwapCommand.
  swapColumn_ = column;
  swapRow_ = row;
  QMenu menu(this);
  int items = 0;
  // Ids run upwards from kSwapMenuFirst, one for each row, and stop at 251. The item "Swap with
  // Stage 3" has the id kSwapMenuFirst + 2, for row 2.
  for (int i = 0; i < RowCount() && i + kSwapMenuFirst <= 251; ++i) {
    if (i == row || !IsCellEditable(column, i)) continue;
    char text[64];
    std::snprintf(text, sizeof text, "Swap with Stage %d", i + 1);
    QAction* action = menu.addAction(text);
    action->setData(kSwapMenuFirst + i);
    ++items;
  }
  if (!items) return;
  if (QAction* chosen = menu.exec(viewport()->mapToGlobal(point))) OnSwapCommand(chosen->data().toInt());
}

// Turns the id back into a row and checks it against the table as it is now. A call without a
// remembered cell does nothing.
void CStageListCtrl::OnSwapCommand(int id) {
  const int other = id - kSwapMenuFirst;
  if (swapRow_ < 0 || other < 0 || other >= RowCount()) return;
  const StageColumn meaning = ColumnMeaning(swapColumn_);
  SwapStages(*sheet, meaning, swapRow_, other);
  FillStageRow(swapRow_);
  FillStageRow(other);
  // Forgetting the cell means that a second command without a new right click is ignored by the
  // test above.
  swapColumn_ = swapRow_ = -1;
}

// ---------------------------------------------------------------------------
// Specification page

CFilterSpecPage::CFilterSpecPage(CFilterSheet* owner)
    : CPropertyPage2(kFilterSpecPageTemplate, "Specifications"), sheet(owner) {
  auto* types = Place(this, new QGroupBox("Filter Type", this), 0, 4, 4, 84, 78);
  for (int t = 0; t < 5; ++t) {
    auto* radio = Place(this, new QRadioButton(kTypeNames[t], types), 16200 + t, 6, 12 + 12 * t, 72, 10);
    radios_[16200 + t] = radio;
    // The handlers hang on clicked, which Qt sends for the user's clicks but not for setChecked.
    // The page can therefore set its radio buttons from code without starting a redesign.
    connect(radio, &QRadioButton::clicked, this, [this, t] { OnTypeClicked(t); });
  }
  auto* modes = Place(this, new QGroupBox("Design By", this), 0, 4, 86, 84, 38);
  const char* modeNames[2] = {"Specifications", "Order"};
  for (int m = 0; m < 2; ++m) {
    auto* radio = Place(this, new QRadioButton(modeNames[m], modes), 16292 + m, 6, 12 + 12 * m, 72, 10);
    radios_[16292 + m] = radio;
    // Modes count from 1: button 0 is mode 1 (specifications), button 1 is mode 2 (order).
    connect(radio, &QRadioButton::clicked, this, [this, m] { OnModeClicked(m + 1); });
  }
  auto* responses = Place(this, new QGroupBox("Response", this), 0, 92, 4, 140, 78);
  for (int code = 0; code < 5; ++code) {
    auto* radio = Place(this, new QRadioButton(kResponseNames[code], responses), kResponseRadio[code], 6,
                        12 + 12 * code, 106, 10);
    radios_[kResponseRadio[code]] = radio;
    connect(radio, &QRadioButton::clicked, this, [this] { OnResponseClicked(); });
    orders_[code] = Place(this, new QLabel(responses), kOrderText[code], 114, 12 + 12 * code, 22, 10);
  }
  sketch_ = Place(this, new QLabel(this), 16199, 92, 86, 140, 64);
  sketch_->setFrameShape(QFrame::NoFrame);
  for (const FieldGroup& group : FieldGroups()) {
    // Each group starts again at the top, so the groups lie over one another and exactly one may
    // be visible at a time.
    int y = 8;
    auto& widgets = groups_[group.first];
    for (const auto& [id, text] : group.boxes) {
      auto* label = Place(this, new QLabel(text, this), 0, 240, y + 2, 120, 10);
      auto* edit = Place(this, new CPageEdit(this), id, 362, y, 96, 12);
      edits_[id] = edit;
      connect(edit, &QLineEdit::editingFinished, this, [this, id] { OnFieldFinished(id); });
      // Label and box go in as a pair, in this order. UpdateControlStates steps through the list
      // by two and relies on it.
      widgets.push_back(label);
      widgets.push_back(edit);
      y += 16;
    }
  }
  stages = Place(this, new CStageListCtrl(sheet, this), kSpecStageTable, 4, 156, 456, 96);
  // Column 0 holds the stage number. These indexes must match the order in which OnInitDialog adds
  // the columns.
  stages->f0Column = 1;
  stages->q0Column = 2;
  stages->fnColumn = 3;
  setMinimumSize(UnitsX(this, 530), UnitsY(this, 256));
}

QLineEdit* CFilterSpecPage::Edit(int id) const {
  return FoundOrNull(edits_, id);
}
QRadioButton* CFilterSpecPage::Radio(int id) const {
  return FoundOrNull(radios_, id);
}
QLabel* CFilterSpecPage::OrderText(int response) const {
  return FoundOrNull(orders_, response);
}

// Falls back to code 4 if no response button is checked. SelectTypeAndResponse must have run for
// the answer to mean anything.
int CFilterSpecPage::CheckedResponse() const {
  for (int code = 0; code < 5; ++code)
    if (Radio(kResponseRadio[code])->isChecked()) return code;
  return 4;
}

// Fills the controls from the spec before the first redesign, because Redesign starts by reading
// the spec back from those controls. Run the other way round, empty boxes would overwrite the
// loaded design.
bool CFilterSpecPage::OnInitDialog() {
  const QFontMetrics metrics(stages->font());
  const int first = metrics.horizontalAdvance(QString::fromStdString(Res(16093))) + 12;
  // The three value columns share what the first one leaves, less 16 pixels: a table 500 wide with
  // a first column of 84 gives 133 each.
  const int rest = (stages->width() - first - 16) / 3;
  stages->AddColumn(Res(16093), first, CEditListCtrl::kReadOnly);
  for (const char* heading : {"F0", "Q0", "FN"}) stages->AddColumn(heading, rest, CEditListCtrl::kEditable);
  // The delay design's order is fixed on the page.
  Edit(16281)->setText("2");
  Edit(16281)->setEnabled(false);
  SelectTypeAndResponse();
  ShowSpecification();
  UpdateControlStates();
  BuildAutoMacroName();
  Redesign(true);
  DrawTemplate();
  return true;
}

void CFilterSpecPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  // The other pages may have changed the design in the meantime. Before initialisation the boxes
  // are still empty and must not be read, hence the test.
  if (Initialised()) Redesign(true);
}

void CFilterSpecPage::OnOK() {
  // Taking the focus makes a box still being edited send editingFinished, so its last text goes
  // through OnFieldFinished before the specification is read.
  setFocus();
  ReadSpecification();
  BuildAutoMacroName();
  sheet->ClosePlotDialogs();
  sheet->ClosePreviewCircuit();
}

void CFilterSpecPage::OnCancel() { sheet->ClosePlotDialogs(); }

// Brings the whole page into the spec, the boxes of hidden groups included, so values entered for
// one filter type survive while another is shown.
void CFilterSpecPage::ReadSpecification() {
  FilterSpec& s = sheet->spec;
  // Delay is what remains if none of the first four buttons is checked.
  int type = 4;
  for (int t = 0; t < 4; ++t)
    if (Radio(16200 + t)->isChecked()) type = t;
  s.filterType = type;
  std::snprintf(s.typeLabel, sizeof s.typeLabel, "%s", Radio(16200 + type)->text().toStdString().c_str());
  s.response = CheckedResponse();
  std::snprintf(s.responseLabel, sizeof s.responseLabel, "%s",
                Radio(kResponseRadio[s.response])->text().toStdString().c_str());
  // The mode is kept for each type separately, so just the current type's entry changes here.
  s.mode[type] = Radio(16292)->isChecked() ? 1 : 2;
  CThread* context = nullptr;
  for (const SpecField& field : SpecFields()) {
    QLineEdit* edit = Edit(field.id);
    // Under Butterworth a ripple box shows the half-power point, not the value.
    if (field.ripple && s.response == kButterworth) continue;
    std::string shown;
    ReadSpecField(field, edit->text().toStdString(), s, context, &shown);
    edit->setText(QString::fromStdString(shown));
    // Clearing the mark lets OnFieldFinished tell a text the user typed from one the page wrote.
    edit->setModified(false);
  }
}

void CFilterSpecPage::ShowSpecification() {
  const FilterSpec& s = sheet->spec;
  for (const SpecField& field : SpecFields()) {
    // The passive sheet has no delay design, so the boxes from 16280 on are left alone there.
    if (field.id >= 16280 && !sheet->IsActiveSheet()) continue;
    Edit(field.id)->setText(QString::fromStdString(SpecFieldText(field, s)));
    Edit(field.id)->setModified(false);
  }
  // A passive design takes no gain from the user.
  for (int id : kGainBoxes) Edit(id)->setEnabled(sheet->IsActiveSheet());
}

void CFilterSpecPage::SelectTypeAndResponse() {
  FilterSpec& s = sheet->spec;
  // A type or response outside 0 to 4 selects entry 0, so a bad stored value cannot address a
  // missing radio button.
  const int type = s.filterType >= 0 && s.filterType <= 4 ? s.filterType : 0;
  Radio(16200 + type)->setChecked(true);
  std::snprintf(sheet->typeLabel, sizeof sheet->typeLabel, "%s",
                Radio(16200 + type)->text().toStdString().c_str());
  const int response = s.response >= 0 && s.response <= 4 ? s.response : 0;
  Radio(kResponseRadio[response])->setChecked(true);
  // The passive sheet offers neither Bessel, Inverse Chebyshev nor Delay. This agrees with its
  // responseCount of 3, which covers codes 0 to 2.
  if (!sheet->IsActiveSheet())
    for (int id : {16207, 16209, 16204}) Radio(id)->setVisible(false);
  if (!sheet->IsActiveSheet())
    for (int code : {3, 4}) OrderText(code)->setVisible(false);
  if (s.mode[type] != 1 && s.mode[type] != 2) s.mode[type] = 1;
  Radio(s.mode[type] == 1 ? 16292 : 16293)->setChecked(true);
}

// Brings the controls into a permitted combination for the checked type, correcting radio buttons
// as well as visibility. It must run before ReadSpecification, which takes the buttons as they
// stand.
void CFilterSpecPage::UpdateControlStates() {
  FilterSpec& s = sheet->spec;
  const bool shown = isVisible();
  // Painting is held back while groups are swapped, so the page does not flicker. An invisible
  // page skips this, and the flag is kept because both ends must agree.
  if (shown) setUpdatesEnabled(false);
  int type = 4;
  for (int t = 0; t < 4; ++t)
    if (Radio(16200 + t)->isChecked()) type = t;
  // A reference into the spec: the corrections below are stored for this type, not just shown.
  int& mode = s.mode[type];
  if (type == kDelay) mode = 2;
  if (mode != 1 && mode != 2) mode = 1;
  Radio(mode == 1 ? 16292 : 16293)->setChecked(true);
  int visible = 0;
  // Yields the key of the one group to show. Band pass in mode 1 gives 16250; the same type in
  // mode 2 gives 16230, which it shares with notch.
  if (mode == 1)
    visible = type == kLowPass ? 16240 : type == kHighPass ? 16270 : type == kBandPass ? 16250 : 16260;
  else
    visible = type == kBandPass || type == kNotch ? 16230 : type == kDelay ? 16280 : 16220;
  // Delay excludes Elliptic and Inverse Chebyshev, and every other type excludes Bessel. A
  // selection that has become impossible falls back to Butterworth.
  if (type == kDelay) {
    Radio(16293)->setChecked(true);
    if (Radio(16208)->isChecked() || Radio(16209)->isChecked()) Radio(16205)->setChecked(true);
  } else if (Radio(16207)->isChecked()) {
    Radio(16205)->setChecked(true);
  }
  Radio(16207)->setEnabled(type == kDelay && sheet->IsActiveSheet());
  for (auto& [first, widgets] : groups_)
    for (QWidget* w : widgets) w->setVisible(first == visible);
  // The steepness factor applies to Elliptic alone. This comes after the loop that shows the whole
  // group, which would otherwise bring the box back.
  if (mode == 2) {
    const bool steep = Radio(16208)->isChecked();
    const int box = SteepnessBox(visible);
    auto& widgets = groups_[visible];
    for (std::size_t k = 0; k + 1 < widgets.size(); k += 2)
      if (widgets[k + 1] == Edit(box)) widgets[k]->setVisible(steep), widgets[k + 1]->setVisible(steep);
  }
  Radio(16292)->setEnabled(type != kDelay);
  Radio(16208)->setEnabled(type != kDelay);
  Radio(16209)->setEnabled(sheet->IsActiveSheet() && type != kDelay);
  const bool butterworth = Radio(16205)->isChecked();
  const bool inverse = Radio(16209)->isChecked();
  // Ripple is locked for Butterworth, and for Inverse Chebyshev when designing by order.
  for (int id : kRippleBoxes) Edit(id)->setEnabled(!butterworth && !(mode == 2 && inverse));
  if (shown) {
    setUpdatesEnabled(true);
    update();
  }
}

// Runs the design once for each response the sheet offers and shows the resulting order beside its
// button. The runs overwrite the spec, options and stage arrays, which are put back at the end.
// The member order is not restored, so a run of the real design must follow, as it does in both
// callers.
void CFilterSpecPage::ShowOrders() {
  CFilter& f = *sheet;
  const int stored = f.spec.response;
  // The order runs try other responses: what the current design holds comes back after.
  const FilterSpec accepted = f.acceptedSpec;
  const FilterOptions options = f.options;
  double f0[kFilterSlots], q0[kFilterSlots], fn[kFilterSlots], gain[kFilterSlots];
  std::memcpy(f0, f.F0, sizeof f0);
  std::memcpy(q0, f.Q0, sizeof q0);
  std::memcpy(fn, f.FN, sizeof fn);
  std::memcpy(gain, f.Gain, sizeof gain);
  const int setArrays = f.setArrays;
  // The trial runs must not touch a preview circuit or the open plots.
  f.options.viewCircuit = f.options.plotOpen = 0;
  f.quiet = 1;
  // Makes each trial compute its own stages; with 0 it would keep the stage values of the current
  // design.
  f.setArrays = 1;
  for (int code = 0; code < sheet->responseCount; ++code) {
    // The Bessel order is fixed at 2, so no run is needed.
    if (code == kBessel) {
      OrderText(code)->setText("2");
      continue;
    }
    f.spec.response = code;
    f.ProcessFilter2(0);
    OrderText(code)->setText(QString::number(f.order));
  }
  f.quiet = 0;
  f.setArrays = setArrays;
  f.spec.response = stored;
  f.acceptedSpec = accepted;
  f.options = options;
  // These arrays may hold values the user typed into the stage table, which no run could compute
  // again.
  std::memcpy(f.F0, f0, sizeof f0);
  std::memcpy(f.Q0, q0, sizeof q0);
  std::memcpy(f.FN, fn, sizeof fn);
  std::memcpy(f.Gain, gain, sizeof gain);
}

// Runs the design as read. If it is refused, the last accepted specification returns to the spec
// and to the controls, and is run in its place, so the page ends on a design that was accepted
// before.
void CFilterSpecPage::ValidateDesign() {
  CFilter& f = *sheet;
  f.previewMode = f.options.viewCircuit != 0;
  f.options.plotOpen = sheet->PlotsOpen() ? 1 : 0;
  // Any result other than 0 means that the design was refused.
  if (sheet->RunDesign(false) != 0) {
    f.spec = f.acceptedSpec;
    ShowSpecification();
    SelectTypeAndResponse();
    ShowOrders();
    UpdateControlStates();
    // The stage values at hand belong to the refused attempt, so they are computed anew from the
    // accepted specification.
    f.setArrays = 1;
    sheet->RunDesign(false);
  }
  f.previewMode = false;
  f.options.plotOpen = 0;
}

// The single way from the controls to a finished design: read, show the orders, run, refresh the
// plots, refill the table. The guard also turns away handlers set off by the controls these steps
// change. A new early return must clear it and restore the analysis state.
void CFilterSpecPage::Redesign(bool withPlots) {
  if (g_redesigning) return;
  g_redesigning = true;
  // The design runs change the program's current analysis state, which other windows also use. It
  // is put back at the end.
  const CurrentAnalysisState saved = CurrentAnalysis();
  ReadSpecification();
  ShowOrders();
  ValidateDesign();
  // Plots are drawn again if the stages were recomputed or edited by hand. Merely showing the page
  // again, with both flags 0, leaves them as they are.
  if (withPlots && (sheet->setArrays || sheet->stageEdited)) sheet->RefreshPlots();
  // The next runs keep the stage values the table shows (and its edits).
  sheet->setArrays = 0;
  sheet->stageEdited = 0;
  FillStages();
  CurrentAnalysis() = saved;
  g_redesigning = false;
}

void CFilterSpecPage::FillStages() {
  bool odd = false, lh = false;
  // Stops one short of the array size because stage i uses Gain[i + 1]: the highest element
  // touched is kFilterSlots - 1.
  const int count = std::min(sheet->GetStageCount(&odd, &lh), kFilterSlots - 1);
  // The topmost visible row is remembered, since clearing the table would scroll it back to the
  // start.
  QTreeWidgetItem* top = stages->itemAt(QPoint(2, 2));
  const int firstVisible = top ? stages->indexOfTopLevelItem(top) : 0;
  stages->DeleteAllItems();
  // The closing stage of an odd low or high pass gets unity gain. With three stages that is
  // Gain[3], the element of row 2.
  if (odd && lh && count > 0) sheet->Gain[count] = 1;
  for (int i = 0; i < count; ++i) {
    stages->SetCellText(0, i, std::to_string(i + 1));
    stages->FillStageRow(i);
  }
  if (firstVisible > 0 && firstVisible < count)
    stages->scrollToItem(stages->topLevelItem(firstVisible), QAbstractItemView::PositionAtTop);
}

// Common path for a changed type, mode, response or field. Setting setArrays discards hand-edited
// stage values, as they belong to the former specification.
void CFilterSpecPage::ChangeAndRedesign() {
  if (g_handling) return;
  g_handling = true;
  sheet->setArrays = 1;
  UpdateControlStates();
  Redesign(true);
  g_handling = false;
}

void CFilterSpecPage::OnTypeClicked(int type) {
  if (g_redesigning) return;
  FilterSpec& s = sheet->spec;
  // Clicking the type already chosen skips the redesign, so edited stage values are kept.
  if (type != s.filterType) {
    s.filterType = type;
    std::snprintf(sheet->typeLabel, sizeof sheet->typeLabel, "%s",
                  Radio(16200 + type)->text().toStdString().c_str());
    if (type == kDelay) {
      Radio(16293)->setChecked(true);
      s.mode[kDelay] = 2;
    } else {
      // Each type remembers whether it was last designed by specifications or by order, and its
      // button is checked again here.
      Radio(s.mode[type] == 2 ? 16293 : 16292)->setChecked(true);
    }
    ChangeAndRedesign();
  }
  BuildAutoMacroName();
  DrawTemplate();
}

void CFilterSpecPage::OnModeClicked(int mode) {
  if (g_redesigning) return;
  sheet->spec.mode[std::clamp(sheet->spec.filterType, 0, 4)] = mode;
  ChangeAndRedesign();
  BuildAutoMacroName();
  DrawTemplate();
}

void CFilterSpecPage::OnResponseClicked() {
  if (g_redesigning) return;
  FilterSpec& s = sheet->spec;
  // The spec still holds the former response at this point, because ReadSpecification has not run
  // since the click. The comparison and the Butterworth test below depend on that.
  if (CheckedResponse() == s.response) return;
  // Under Butterworth the ripple boxes show the half-power point. The real ripples must be back in
  // the boxes before the redesign, which would otherwise read the displayed values as the user's
  // ripple.
  if (s.response == kButterworth) {
    const double ripples[6] = {s.lowPass.ripple, s.highPass.ripple, s.bandPass.ripple,
                               s.notch.ripple,   s.lhRipple,        s.bnRipple};
    for (int k = 0; k < 6; ++k) Edit(kRippleBoxes[k])->setText(QString::fromStdString(G16(ripples[k])));
  }
  ChangeAndRedesign();
  BuildAutoMacroName();
}

void CFilterSpecPage::OnFieldFinished(int id) {
  if (g_redesigning) return;
  QLineEdit* edit = Edit(id);
  // Qt also sends editingFinished when a box merely loses the focus. Without this test, tabbing
  // through the boxes would throw away edited stage values.
  if (!edit || !edit->isModified()) return;
  ChangeAndRedesign();
  BuildAutoMacroName();
  // The redesign has rewritten the text of the box that now has the focus, which drops its
  // selection, so it is selected again for typing over.
  if (auto* next = qobject_cast<QLineEdit*>(QApplication::focusWidget()); next && next != edit)
    next->selectAll();
}

// Composes the macro's file name from type, response, circuit letter and the texts of two boxes
// that depend on type and mode. It reads the boxes, so it is called after they hold the design's
// values.
void CFilterSpecPage::BuildAutoMacroName() {
  const FilterSpec& s = sheet->spec;
  const int type = std::clamp(s.filterType, 0, 4);
  int first = 0, second = 0;
  AutoMacroBoxes(type, s.mode[type], &first, &second);
  std::string circuit;
  if (sheet->IsActiveSheet())
    circuit = ActiveCircuitLetter(*sheet, std::max(1, sheet->GetStageCount()));
  else
    circuit = s.ladderForm == 0 ? "S" : "D";
  std::string name = AutoMacroBaseName(type, s.response, circuit, Edit(first)->text().toStdString(),
                                       Edit(second)->text().toStdString());
  SetFileExtension(name, "MAC");
  PathInKindFolder(name, 1);
  // A name the user chose stays in place unless automatic naming is on. At most 260 characters are
  // kept.
  if (sheet->options.autoMacroName) sheet->options.macroName = name.substr(0, 260);
}

void CFilterSpecPage::DrawTemplate() {
  // At least 8 by 8, because a QPainter cannot draw on an image of size zero, which a label not
  // yet laid out could ask for.
  const int width = std::max(8, sketch_->width()), height = std::max(8, sketch_->height());
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  CPainterDC dc(&painter);
  const QColor face = palette().color(QPalette::Button);
  const int type = std::clamp(sheet->spec.filterType, 0, 4);
  // Delay and design by order have no band limits to sketch and get a plain area. The colour is
  // packed with red lowest: a face of F0, E6, DC becomes 0xDCE6F0.
  DrawFilterTemplate(dc, type, type == kDelay || Radio(16293)->isChecked(), width, height,
                     static_cast<ColorValue>(face.red() | face.green() << 8 | face.blue() << 16));
  // The painter must let go of the image before it is converted.
  painter.end();
  sketch_->setPixmap(QPixmap::fromImage(image));
}

// Paints the tolerance scheme of the given type: the yellow area is where the response may lie,
// with the labels beneath it. A blank sketch is filled with the page's face colour, so it vanishes
// into the page.
void DrawFilterTemplate(CDC& dc, int type, bool blank, int width, int height, ColorValue face) {
  if (blank) {
    dc.FillRect({0, 0, width, height}, face);
    return;
  }
  dc.FillRect({0, 0, width, height}, kGrey);
  dc.Draw3dRect({0, 0, width, height}, kWhite, 0x808080);
  // The drawing takes the upper three quarters and leaves the rest for the frequency labels.
  const RectI frame{4, 4, width - 4, height * 3 / 4};
  dc.FillRect(frame, kBlack);
  const int L = frame.left + 1, T = frame.top + 1, R = frame.right - 1, B = frame.bottom - 1;
  dc.FillRect({L, T, R, B}, kWhite);
  std::vector<int> xs, ys;
  // Corners are pairs of indexes into xs and ys, so a shape is described apart from its size. For
  // low pass at 140 by 64, xs is 5, 48, 91, 134 and ys is 10, 20, 36, 46; the corner {2, 2} lands
  // at 91, 36.
  std::vector<std::pair<int, int>> vertices;
  if (type == kLowPass || type == kHighPass) {
    xs = {L, L + (R - L) / 3, L + 2 * (R - L) / 3, R - 1};
    ys = {T + (B - T) / 8, T + 3 * (B - T) / 8, T + 6 * (B - T) / 8, B - 1};
    vertices = type == kLowPass ? std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {2, 2}, {3, 2},
                                                                   {3, 3}, {1, 3}, {1, 1}, {0, 1}}
                                : std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {1, 0}, {3, 0},
                                                                   {3, 1}, {2, 1}, {2, 3}, {0, 3}};
  } else {
    // Band pass and notch need six positions: the outer edges, and two steps on either side of the
    // centre, at 2/8 and 3/8 and at 5/8 and 6/8 of the width.
    xs = {L, L + 2 * (R - L) / 8, L + 3 * (R - L) / 8, L + 5 * (R - L) / 8, L + 6 * (R - L) / 8, R - 1};
    ys = {T + (B - T) / 5, T + 2 * (B - T) / 5, T + 4 * (B - T) / 5, B - 1};
    vertices = type == kBandPass
                   ? std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {1, 0}, {4, 0}, {4, 2}, {5, 2},
                                                      {5, 3}, {3, 3}, {3, 1}, {2, 1}, {2, 3}, {0, 3}}
                   : std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {2, 2}, {3, 2}, {3, 0}, {5, 0},
                                                      {5, 1}, {4, 1}, {4, 3}, {1, 3}, {1, 1}, {0, 1}};
  }
  std::vector<PointI> polygon;
  for (auto [i, j] : vertices)
    polygon.push_back({xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(j)]});
  PenSpec pen;
  pen.colour = kBlack;
  dc.SelectPen(pen);
  BrushSpec brush;
  brush.colour = kYellow;
  dc.SelectBrush(brush);
  dc.Polygon(polygon.data(), static_cast<int>(polygon.size()));
  // The band edges, dotted down to the labels.
  PenSpec dotted;
  dotted.dash = kPenDot;
  dotted.colour = kBlack;
  dc.SelectPen(dotted);
  LogFont font;
  font.lfHeight = -11;
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "Arial");
  dc.SelectFont(font);
  dc.SetBkMode(kBkTransparent);
  dc.SetTextColor(kBlack);
  const int labelY = height * 3 / 4 + 2;
  auto edge = [&](int x, const char* sub) {
    dc.MoveTo(x, B);
    dc.LineTo(x, labelY);
    dc.TextOut(x - 4, labelY, "F");
    dc.TextOut(x + 2, labelY + 4, sub);
  };
  dc.SelectPen(pen);
  // High pass mirrors low pass, so the passband edge "c" and the stopband edge "s" trade places,
  // as do the labels R and A.
  if (type == kLowPass || type == kHighPass) {
    const bool low = type == kLowPass;
    edge(xs[low ? 1 : 2], "c");
    edge(xs[low ? 2 : 1], "s");
    dc.TextOut(xs[low ? 0 : 3] + (low ? 4 : -14), ys[0] + 1, "R");
    dc.TextOut(xs[low ? 3 : 0] + (low ? -14 : 4), ys[2] - 12, "A");
  } else {
    edge((xs[2] + xs[3]) / 2, "c");
    dc.TextOut((xs[2] + xs[3]) / 2 - 8, ys[1] + 2, "PB");
    dc.TextOut((xs[1] + xs[4]) / 2 - 8, ys[2] + 2, "SB");
    dc.TextOut(xs[0] + 4, ys[0] + 1, "R");
  }
}

// ---------------------------------------------------------------------------
// The sheet

CFilterSheet::CFilterSheet(bool activeSheet, QWidget* parent)
    : CPropertySheet2(activeSheet ? "Active Filter Designer" : "Passive Filter Designer", &g_sheetPosition,
                      parent, &g_sheetPage),
      designFile(activeSheet) {
  // Set ahead of the pages and Reset, which depend on the kind of sheet.
  active = activeSheet ? 1 : 0;
  lastTypeId = 16204;
  lastResponseId = activeSheet ? 16209 : 16208;
  responseCount = activeSheet ? 5 : 3;
  // The specification page must stay first: OnInitDialog reaches it as page 0.
  specPage = new CFilterSpecPage(this);
  AddPage(specPage);
  if (activeSheet) {
    activePage = new CActiveCircuitPage(this);
    // On the active sheet both pointers name the same page. Code that needs the topology table or
    // menu tests activePage, which stands for the active sheet.
    circuitPage = activePage;
  } else {
    circuitPage = new CPassiveCircuitPage(this);
  }
  AddPage(circuitPage);
  optionsPage = new CFilterOptionsPage(this);
  AddPage(optionsPage);
  Reset();
  if (QPushButton* apply = Button(kSheetApplyId)) apply->hide();
  // The extra buttons go left of OK in the sheet's button row.
  if (auto* row = layout() && layout()->count() > 1
                      ? qobject_cast<QHBoxLayout*>(layout()->itemAt(1)->layout())
                      : nullptr) {
    const int ids[4] = {kFilterDefaultsButton, kFilterBodeButton, kFilterStepButton, kFilterImpulseButton};
    const int texts[4] = {16094, 16095, 16096, 16097};
    for (int k = 0; k < 4; ++k) {
      auto* button = new QPushButton(QString::fromStdString(Res(texts[k])), this);
      // LayOutButtons finds the buttons by this name, the id written as a number.
      button->setObjectName(QString::number(ids[k]));
      // Otherwise Qt could let Enter in a field press one of these buttons instead of OK.
      button->setAutoDefault(false);
      row->insertWidget(1 + k, button);
      buttons_[ids[k]] = button;
    }
  }
  connect(buttons_[kFilterDefaultsButton], &QPushButton::clicked, this, [this] { RestoreDefaults(); });
  connect(buttons_[kFilterBodeButton], &QPushButton::clicked, this, [this] { OpenBodePlot(); });
  connect(buttons_[kFilterStepButton], &QPushButton::clicked, this, [this] { OpenTransientPlot(2); });
  connect(buttons_[kFilterImpulseButton], &QPushButton::clicked, this, [this] { OpenTransientPlot(1); });
}

CFilterSheet::~CFilterSheet() {
  // A shown page answers its hiding by reading the design: it is hidden
  // while the design is still whole, not from the base's destructor.
  hide();
  ClosePlotDialogs();
  // Each closes its own circuit, whose parts come from the design's cell
  // library: they go before the design does.
  delete impulsePlot;
  delete stepPlot;
  ClosePreviewCircuit();
}

std::string CFilterSheet::GetStageCellName(bool hasZeros, int topology, int filterType) const {
  return IsActiveSheet() ? ActiveStageCellName(hasZeros, topology, filterType)
                         : PassiveStageCellName(hasZeros, topology, filterType);
}

void CFilterSheet::Reset() {
  CFilter::Reset();
  stageEdited = 0;
  if (IsActiveSheet()) {
    // Every type and response has its own list of stage topologies. Delay starts with multiple
    // feedback, all others with Sallen-Key.
    for (int type = 0; type < 5; ++type)
      for (int response = 0; response < 5; ++response)
        for (int stage = 1; stage <= 51; ++stage)  // stage s is element s - 1
          spec.topology[type][response][stage - 1] = type == kDelay ? kMultipleFeedback : kSallenKey;
  } else {
    spec.ladderForm = 0;
  }
}

// The defaults go into the spec first, then into the controls, and then the design runs: Redesign
// reads the controls and would bring the old values back if they were not rewritten before. Pages
// that were not opened yet are skipped.
void CFilterSheet::RestoreDefaults() {
  Reset();
  setArrays = 1;
  specPage->SelectTypeAndResponse();
  specPage->ShowSpecification();
  specPage->UpdateControlStates();
  specPage->BuildAutoMacroName();
  specPage->Redesign(true);
  specPage->DrawTemplate();
  if (optionsPage->Initialised()) optionsPage->FillOptions();
  if (circuitPage->Initialised()) {
    circuitPage->FillCircuitPage();
    if (activePage) activePage->FillStageTable();
  }
}

// Returns 0 for an accepted design. With makeCircuit the run also produces the circuit; without it
// the stages are just computed.
int CFilterSheet::RunDesign(bool makeCircuit) { return ProcessFilter2(makeCircuit ? 1 : 0); }

bool CFilterSheet::OnInitDialog() {
  designFile.LoadDesignFile(*this);  // a missing or unusable file leaves the defaults
  // Gives ValidateDesign something to fall back on if the very first run is refused.
  acceptedSpec = spec;
  // A negative x means that no position is known yet, so the sheet starts at its parent's top left
  // corner.
  if (g_sheetPosition.x < 0 && parentWidget()) {
    const QPoint corner = parentWidget()->mapToGlobal(QPoint(0, 0));
    g_sheetPosition = {corner.x(), corner.y()};
  }
  const bool ok = CPropertySheet2::OnInitDialog();
  // The other pages redesign through the first page, which reads the
  // design from its controls: opened on another page, the sheet sets the
  // first page up too, or the first redesign would read its empty controls.
  if (!specPage->Initialised()) {
    const int shown = ActiveIndex();
    SetActivePage(0);
    SetActivePage(shown);
  }
  // A demonstration shows the sheet in the work area's bottom-left corner.
  if (DemoPlayer().running.load()) {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
      const QRect area = screen->availableGeometry();
      // QRect::bottom is the last row inside the area, hence + 1: an area of height 1040 from 0
      // has bottom 1039, and a sheet 400 high goes to 640. A sheet taller than the area keeps its
      // title bar visible.
      move(area.left(), std::max(area.top(), area.bottom() + 1 - frameGeometry().height()));
    }
  }
  LayOutButtons();
  return ok;
}

// Gives the seven buttons of the row equal widths, at least 40 pixels each. It runs again on each
// resize, and does nothing if the sheet's layout lacks a button row as its second item.
void CFilterSheet::LayOutButtons() {
  auto* row =
      layout() && layout()->count() > 1 ? qobject_cast<QHBoxLayout*>(layout()->itemAt(1)->layout()) : nullptr;
  if (!row) return;
  const int gap = row->spacing() >= 0 ? row->spacing() : 6;
  const int margin = layout()->contentsMargins().right();
  const int w = std::max(40, FilterSheetButtonWidth(width(), margin, gap));
  for (int id : {1, 2, kSheetHelpId, kFilterDefaultsButton, kFilterBodeButton, kFilterStepButton,
                 kFilterImpulseButton})
    if (QPushButton* b = findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly))
      b->setFixedWidth(w);
}

void CFilterSheet::resizeEvent(QResizeEvent* event) {
  CPropertySheet2::resizeEvent(event);
  LayOutButtons();
}

void CFilterSheet::OnCancel() {
  CPropertySheet2::OnCancel();
  ClosePreviewCircuit();
}

// One Bode window at a time: a second request brings the open one to the front.
void CFilterSheet::OpenBodePlot() {
  if (bodePlot) {
    bodePlot->raise();
    bodePlot->activateWindow();
    return;
  }
  bodePlot = new CFltBodePlotDlg(this);
  bodePlot->show();
  bodePlot->PreparePlotData();
}

void CFilterSheet::OpenTransientPlot(int kind) {
  // A reference, so that the new window is stored in the member for its kind: 1 is the impulse
  // response, 2 the step response.
  QPointer<CFltTransientPlotDlg>& plot = kind == 1 ? impulsePlot : stepPlot;
  if (plot) {
    plot->raise();
    plot->activateWindow();
    return;
  }
  plot = new CFltTransientPlotDlg(this, kind);
  plot->show();
  plot->PreparePlotData();
}

void CFilterSheet::ClosePlotDialogs() {
  if (bodePlot) bodePlot->close();
  if (impulsePlot) impulsePlot->close();
  if (stepPlot) stepPlot->close();
}

bool CFilterSheet::PlotsOpen() const { return bodePlot || impulsePlot || stepPlot; }

void CFilterSheet::RefreshPlots() {
  if (bodePlot) bodePlot->PreparePlotData();
  if (impulsePlot) impulsePlot->PreparePlotData();
  if (stepPlot) stepPlot->PreparePlotData();
}

namespace {

void ShowMaximisedInSelectMode(CCirHostView* host) {
  // The view sits at an unknown depth inside its MDI frame, so the parents are climbed until the
  // frame is found. A view outside one just gets the select tool.
  for (QWidget* w = host->parentWidget(); w; w = w->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
      sub->showMaximized();
      break;
    }
  host->SetToolMode(kCmdSelect);
}

}  // namespace

// Takes ownership of the document and deletes it on success and on failure alike, so the caller
// must not use it afterwards. Null is ignored.
void CFilterSheet::ShowGeneratedCircuit(CCTDoc* document) {
  if (!document) return;
  // The window is named after the file, else after the title, else circuit1.cir in the program's
  // root folder.
  const std::string name = !document->pathName.empty() ? document->pathName
                           : !document->title.empty()  ? document->title
                                                       : RootFolderPath("circuit1.cir");
  // A new circuit window under the untitled name, shown maximised, takes
  // the generated circuit over.
  auto* host = dynamic_cast<CCirHostView*>(NewCircuitWindow(name));
  const int code = host && host->CircuitDocument() ? MoveFilterCircuitInto(document, *host->CircuitDocument())
                                                   : kErrOutOfMemory;
  // The thread's objects are freed while the document that leads to them still exists.
  if (CThread* t = GetDocThread(document)) t->FreeAllObjects();
  delete document;
  // The new window would stay empty, so it is closed before the error is reported.
  if (code) {
    if (host) host->parentWidget()->close();
    ReportMessage(nullptr, 0, "E", code, name.c_str());
    return;
  }
  ShowMaximisedInSelectMode(host);
  host->update();
}

// Borrows the schematic in the active window for the generation to draw into, or returns null if
// there is none or it is busy. A successful call must be followed by CurrentCircuitDone, which
// gives the lists, the editors and the dialect back.
CCTDoc* CFilterSheet::ActiveCircuitDocument() {
  auto* host = dynamic_cast<CCirHostView*>(GetActiveView());
  CCirDoc* schematic = host ? host->CircuitDocument() : nullptr;
  if (!schematic || schematic->circuit.documentKind != kDocSchematic) return nullptr;
  CSchematicRunDoc* run = SchematicRunDocumentOf(*schematic);
  // The order matters: TakeSchematic borrows the schematic's lists and is reached only for a run
  // that exists and is idle.
  if (!run || run->Busy() || run->TakeSchematic() != 0) return nullptr;
  // One step takes the whole addition back.
  if (schematic->SaveUndo("Filter Add") != 0) {
    // The lists are already borrowed here, so refusing now must hand them back.
    run->ForgetBorrowedLists();
    return nullptr;
  }
  currentHost_ = host;
  currentRun_ = run;
  // The generation and its standard-value pass edit the schematic's own
  // pages (the tolerances go into its .MODEL lines through their editors),
  // read in the schematic's dialect.
  CThread* zero = GetDocThread(run);
  if (zero) {
    runDialect_ = zero->spiceDialect;
    zero->spiceDialect = schematic->fileSettings.spiceType;
    lentEditors_ = LendEditors(*zero, schematic->circuit);
  }
  return run;
}

// Ends the loan begun by ActiveCircuitDocument. A document other than the borrowed one is ignored,
// and since the members are cleared at once, a repeated call does nothing.
void CFilterSheet::CurrentCircuitDone(CCTDoc& document) {
  auto* run = dynamic_cast<CSchematicRunDoc*>(&document);
  auto* host = dynamic_cast<CCirHostView*>(currentHost_.data());
  if (!run || run != currentRun_) return;
  currentRun_ = nullptr;
  currentHost_ = nullptr;
  CCirDoc& schematic = run->Schematic();
  CThread* zero = GetDocThread(run);
  if (zero) {
    // The run document drew into the schematic's own lists: they end where
    // the generation left them. The pages it wrote through the lent editors
    // hold their texts already; the others (one without an editor, the
    // "Standard Values" page the pass added) go into the schematic's pages
    // of their names.
    schematic.circuit.items = zero->items;
    schematic.circuit.gridTexts = zero->gridTexts;
    ReturnEditors(*zero, schematic.circuit, lentEditors_);
    zero->spiceDialect = runDialect_;
  }
  lentEditors_.clear();
  // Must follow the copying above, which still reads the lists through the run document.
  run->ForgetBorrowedLists();
  schematic.circuit.renumberFlag = 1;
  schematic.DocumentChanged();
  // The window may be gone by now; the schematic has its parts in any case, and just the display
  // is skipped.
  if (host && host->Window()) {
    host->Window()->StepRestored();
    host->Window()->RefreshView(kHintRefreshAll);
    // The circuit that took the filter is shown whole, in select mode, as
    // a new circuit's window is.
    ShowMaximisedInSelectMode(host);
  }
}

void OnFilterDesignerCommand(QWidget* parent, int id) {
  // A current kind of 0 or more marks an analysis under way, whose state the designer's own runs
  // would disturb.
  if (CurrentAnalysis().currentKind >= 0) return;
  CloseToolDialogs();
  auto* sheet = new (std::nothrow) CFilterSheet(id == kCmdActiveFilters, parent);
  if (!sheet) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return;
  }
  g_openDesigner = sheet;
  // 1 is the result of OK. The circuit is made after the dialog has ended but before the sheet is
  // deleted, since the sheet itself is the design.
  if (sheet->DoModal() == 1) {
    sheet->SaveDesignFile();  // a file that cannot be written still gives the circuit
    sheet->RunDesign(true);
  }
  g_openDesigner = nullptr;
  delete sheet;
}

}  // namespace orvx
