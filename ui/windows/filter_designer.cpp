// The model libraries' headers come before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/model_library_services.h"
// clang-format on

#include "ui/windows/filter_designer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "catalog/analysis_kinds.h"
#include "core/demo/demo_state.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/folders/folders.h"
#include "core/numbers/evaluate_text.h"
#include "core/profile/number_format.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "platform/gui/dialog2.h"
#include "platform/gui/edit2.h"
#include "platform/gui/mdi_view.h"
#include "platform/gui/painter_dc.h"
#include "platform/gui/window_management.h"
#include "plots/device_plot/device_plot_setup.h"
#include "plots/plot2d/dynamic_mode.h"
#include "plots/view/plot_view_window.h"
#include "schematic/render/cir_window_view.h"
#include "ui/documents/schematic_run.h"
#include "ui/services/autorun/batch_state.h"
#include "ui/windows/command_actions.h"
#include "ui/windows/document_window_service.h"
#include "ui/windows/main_frame.h"
#include "ui/windows/pref_combinations_page.h"
#include "ui/windows/preference_dialog.h"
#include "ui/windows/window_tool_bar.h"

namespace orvx {
namespace {

// The control a page keeps under the id, or null.
template <class Map>
typename Map::mapped_type FoundOrNull(const Map& controls, int id) {
  // Searched with find because the map is const and an unknown id must not add an entry. Callers
  // that use the result without a test rely on the id being one their page created.
  auto it = controls.find(id);
  return it == controls.end() ? nullptr : it->second;
}

constexpr int kOpAmpModelKind = 6;
// Colours hold red in the low byte, then green, then blue: 0x00FFFF is red 255 and green 255,
// which is yellow. DrawTemplate packs the palette's colour in the same order.
constexpr ColorValue kBlack = 0x000000, kWhite = 0xFFFFFF, kYellow = 0x00FFFF, kGrey = 0xC0C0C0;

// Set by OnFilterDesignerCommand for the time of the modal dialog and the generation after it, and
// null otherwise.
CFilterSheet* g_openDesigner = nullptr;
// One position for both sheets while the program runs.
PointI g_sheetPosition{-1, -1};
// Handed by address to the base class of the sheet, like the position, so the active and the
// passive designer share one value.
int g_sheetPage = 0;
// The page's re-entrancy guards: a redesign in progress, a handler's step.
bool g_redesigning = false;
// Held by the specification page's ChangeAndRedesign: a control change that arrives while it
// updates the controls and redesigns is dropped, since the redesign in progress reads the controls
// itself.
bool g_handling = false;

std::string Res(int id) {
  char text[256];
  LoadResString(text, sizeof text, id);
  return text;
}

// Sixteen significant digits keep typed values readable: 0.1 shows as 0.1, where 17 digits would
// show 0.10000000000000001. The price is that a computed value read back from its text may differ
// in the last bit.
std::string G16(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.16g", value);
  return text;
}

// Layouts are given in dialog units, a quarter of the average character width across and an eighth
// of the font height down. With characters 6 pixels wide, 84 units are 84 * 6 / 4 = 126 pixels;
// multiplying before dividing keeps the rounding loss below one pixel.
int UnitsX(const QWidget* w, int units) { return units * QFontMetrics(w->font()).averageCharWidth() / 4; }
int UnitsY(const QWidget* w, int units) { return units * QFontMetrics(w->font()).height() / 8; }

// The position counts from the widget's own parent, but the scale comes from the page's font, so a
// control inside a group box gets the same units as one on the page. A nonzero id becomes the
// object name; 0 is for labels and boxes nobody looks up.
template <class W>
W* Place(QWidget* page, W* w, int id, int x, int y, int width, int height) {
  if (id) w->setObjectName(QString::number(id));
  w->setGeometry(UnitsX(page, x), UnitsY(page, y), UnitsX(page, width), UnitsY(page, height));
  return w;
}

// Response radio and order text ids by response code.
constexpr int kResponseRadio[5] = {16205, 16206, 16208, 16207, 16209};
// Like the radio ids, these do not run in step with the response codes: code 2 has 16213 and code
// 3 has 16212. A code must go through the table, never be added to 16210.
constexpr int kOrderText[5] = {16210, 16211, 16213, 16212, 16214};
const char* const kResponseNames[5] = {"Butterworth", "Chebyshev", "Elliptic", "Bessel", "Inverse Chebyshev"};
const char* const kTypeNames[5] = {"Low Pass", "High Pass", "Band Pass", "Notch", "Delay"};
// The order is used by position: OnResponseClicked fills these boxes from a list of low pass, high
// pass, band pass and notch ripple, then the two ripples of the designs by order.
constexpr int kRippleBoxes[6] = {16241, 16271, 16252, 16262, 16222, 16232};
constexpr int kGainBoxes[6] = {16240, 16270, 16251, 16261, 16220, 16230};

// One set of labelled boxes on the specification page. All sets lie on the same spot, and
// UpdateControlStates shows the one whose key fits the filter type and the design mode.
struct FieldGroup {
  int first;  // the group's key: its first box
  std::vector<std::pair<int, const char*>> boxes;
};
// Built on first use and shared from then on. The order of the boxes is their order from top to
// bottom on the page, and it also fixes the order of the widgets kept for each group.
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

// Seven buttons share the width left by two margins and six gaps, and the added 6 rounds the
// division up. With margin 10 and gap 6, a width of 700 leaves 644 and gives 650 / 7 = 92, while
// 701 gives 651 / 7 = 93.
int FilterSheetButtonWidth(int sheetWidth, int margin, int gap) {
  return (sheetWidth - 2 * margin - 6 * gap + 6) / 7;
}

CFilterSheet* OpenFilterDesigner() { return g_openDesigner; }

// ---------------------------------------------------------------------------
// Stage table

CStageListCtrl::CStageListCtrl(CFilterSheet* owner, QWidget* parent) : CEditListCtrl(parent), sheet(owner) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

// The same table class serves two pages with different columns: F0 is column 1 on the
// specification page and column 3 on the implementation page. A negative column is turned away
// first, because a position field may be negative too for a column the page lacks.
StageColumn CStageListCtrl::ColumnMeaning(int column) const {
  if (column < 0) return StageColumn::kNone;
  if (column == topologyColumn) return StageColumn::kTopology;
  if (column == gainColumn) return StageColumn::kGain;
  if (column == f0Column) return StageColumn::kF0;
  if (column == q0Column) return StageColumn::kQ0;
  if (column == fnColumn) return StageColumn::kFN;
  return StageColumn::kNone;
}

// Writes a row's F0, Q0 and FN from the design's arrays, with a dot for a value the stage does not
// have. In the last row of an odd design FN is a dot, and Q0 is one as well if GetStageCount also
// sets lh; an FN of 0 shows as a dot in any row.
void CStageListCtrl::FillStageRow(int row) {
  if (row < 0 || row >= kFilterSlots) return;
  bool odd = false, lh = false;
  sheet->GetStageCount(&odd, &lh);
  const bool last = row == RowCount() - 1;
  if (f0Column >= 0) SetCellTextAt(f0Column, row, G16(sheet->F0[row]));
  if (q0Column >= 0) SetCellTextAt(q0Column, row, odd && lh && last ? "." : G16(sheet->Q0[row]));
  if (fnColumn >= 0)
    SetCellTextAt(fnColumn, row, (last && odd) || sheet->FN[row] == 0 ? "." : G16(sheet->FN[row]));
}

// The column's kind can only forbid. A column without a stage meaning is then open, and for the
// stage values StageCellEditable decides from the design, the row and the number of rows.
bool CStageListCtrl::IsCellEditable(int column, int row) const {
  if (ColumnKind(column) == kReadOnly) return false;
  const StageColumn meaning = ColumnMeaning(column);
  if (meaning == StageColumn::kNone) return true;
  return StageCellEditable(*sheet, meaning, row, RowCount());
}

// Takes the cell's text into the design and redesigns. An unmodified text ends early: evaluating
// it would replace the stored value by its sixteen shown digits and start a redesign for nothing.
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
  if (!error.empty() || !std::isfinite(d) || (positive && d <= 0) || (meaning == StageColumn::kFN && d < 0)) {
    // Gains sit one element further than the other arrays: row 0 has F0[0], Q0[0] and FN[0] but
    // Gain[1]. That is why the bound here is tested with row + 1 and why FillStageRow, which knows
    // no gain, cannot restore this cell.
    if (meaning == StageColumn::kGain && row >= 0 && row + 1 < kFilterSlots)
      SetCellTextAt(column, row, G16(GainDb(sheet->Gain[row + 1])));
    else
      FillStageRow(row);
    return;
  }
  // A single stage has to carry the whole gain, so whatever was typed gives way to the gain of the
  // specification.
  if (meaning == StageColumn::kGain && RowCount() == 1) d = GainDb(sheet->spec.linearGain);
  SetCellTextAt(column, row, G16(d));
  if (row >= 0 && row < kFilterSlots) {
    if (meaning == StageColumn::kF0) sheet->F0[row] = d;
    if (meaning == StageColumn::kQ0) sheet->Q0[row] = d;
    if (meaning == StageColumn::kFN) sheet->FN[row] = d;
  }
  // setArrays is left at 0 here, so the coming run keeps the edited arrays instead of computing
  // them again; this flag then tells Redesign that the open plots need a refresh all the same.
  sheet->stageEdited = 1;
  if (meaning == StageColumn::kGain) {
    double shown = d;
    // Changing one stage's gain may change that of another stage to make up for it. Its row comes
    // back and its cell is rewritten; a negative result means that no other cell has to change.
    const int compensating = EditStageGain(*sheet, row, d, RowCount(), &shown);
    if (compensating >= 0) SetCellTextAt(column, compensating, G16(GainDb(sheet->Gain[compensating + 1])));
  }
  sheet->specPage->Redesign(true);
  // A refused edit leaves the design at the accepted one: the implementation
  // table shows what the design now holds, not what was typed.
  if (sheet->activePage && sheet->activePage->stages == this) sheet->activePage->FillStageTable();
}

// The point arrives in the coordinates of the viewport, which begins below the table's header.
// ShowTopologyMenu maps from the table itself to the screen, so it is converted here.
void CStageListCtrl::OnCellAction(QPoint point) {
  if (sheet->activePage) sheet->activePage->ShowTopologyMenu(viewport()->mapTo(this, point));
}

// Offers to exchange the clicked F0, Q0 or FN with the same value of another stage. A menu item's
// number is kSwapMenuFirst plus the row and may not pass 251, and rows whose cell cannot be edited
// are left out; with none left no menu appears.
void CStageListCtrl::OnRightButtonDown(QPoint point) {
  CEditListCtrl::OnRightButtonDown(point);
  int row = -1, column = -1;
  if (!ListCtrlSubItemHitTest(this, point, &row, &column)) return;
  const StageColumn meaning = ColumnMeaning(column);
  if (meaning != StageColumn::kF0 && meaning != StageColumn::kQ0 && meaning != StageColumn::kFN) return;
  if (!IsCellEditable(column, row)) return;
  swapColumn_ = column;
  swapRow_ = row;
  QMenu menu(this);
  int items = 0;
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

// Uses the cell that the right click remembered. Clearing it at the end makes a further call
// without a new click do nothing, since a negative row returns at once.
void CStageListCtrl::OnSwapCommand(int id) {
  const int other = id - kSwapMenuFirst;
  if (swapRow_ < 0 || other < 0 || other >= RowCount()) return;
  const StageColumn meaning = ColumnMeaning(swapColumn_);
  SwapStages(*sheet, meaning, swapRow_, other);
  FillStageRow(swapRow_);
  FillStageRow(other);
  swapColumn_ = swapRow_ = -1;
}

// ---------------------------------------------------------------------------
// Specification page

CFilterSpecPage::CFilterSpecPage(CFilterSheet* owner)
    : CPropertyPage2(kFilterSpecPageTemplate, "Specifications"), sheet(owner) {
  // Qt lets one radio button per parent widget be checked, so type, design mode and response each
  // need a group box of their own. The type ids run with the type codes: 16200 is low pass and
  // 16204 is delay.
  auto* types = Place(this, new QGroupBox("Filter Type", this), 0, 4, 4, 84, 78);
  for (int t = 0; t < 5; ++t) {
    auto* radio = Place(this, new QRadioButton(kTypeNames[t], types), 16200 + t, 6, 12 + 12 * t, 72, 10);
    radios_[16200 + t] = radio;
    // clicked is sent when the user presses the button, not by setChecked. The code that fills the
    // controls from the design can therefore set radios without starting a redesign.
    connect(radio, &QRadioButton::clicked, this, [this, t] { OnTypeClicked(t); });
  }
  auto* modes = Place(this, new QGroupBox("Design By", this), 0, 4, 86, 84, 38);
  const char* modeNames[2] = {"Specifications", "Order"};
  // Mode codes begin at 1, so button 16292 stands for mode 1, design by specifications, and 16293
  // for mode 2, design by order; the handler gets m + 1.
  for (int m = 0; m < 2; ++m) {
    auto* radio = Place(this, new QRadioButton(modeNames[m], modes), 16292 + m, 6, 12 + 12 * m, 72, 10);
    radios_[16292 + m] = radio;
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
    int y = 8;
    auto& widgets = groups_[group.first];
    for (const auto& [id, text] : group.boxes) {
      auto* label = Place(this, new QLabel(text, this), 0, 240, y + 2, 120, 10);
      auto* edit = Place(this, new CPageEdit(this), id, 362, y, 96, 12);
      edits_[id] = edit;
      connect(edit, &QLineEdit::editingFinished, this, [this, id] { OnFieldFinished(id); });
      // Label and box go in as a pair, label first. UpdateControlStates steps through the list by
      // twos and finds a box at an odd index with its label just before it.
      widgets.push_back(label);
      widgets.push_back(edit);
      y += 16;
    }
  }
  stages = Place(this, new CStageListCtrl(sheet, this), kSpecStageTable, 4, 156, 456, 96);
  // These positions must match the order in which OnInitDialog adds the columns: the stage number
  // is column 0, then F0, Q0 and FN.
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

// With no radio checked the result is 4, so callers can use it as an index into the response
// tables without a test of their own.
int CFilterSpecPage::CheckedResponse() const {
  for (int code = 0; code < 5; ++code)
    if (Radio(kResponseRadio[code])->isChecked()) return code;
  return 4;
}

// The order of the steps matters. The radios and boxes are filled from the design first,
// UpdateControlStates then shows the group that fits them, and only then may Redesign run, because
// it begins by reading the controls back into the design.
bool CFilterSpecPage::OnInitDialog() {
  const QFontMetrics metrics(stages->font());
  const int first = metrics.horizontalAdvance(QString::fromStdString(Res(16093))) + 12;
  // With a table 640 pixels wide and a first column of 70, the three value columns get (640 - 70 -
  // 16) / 3 = 184 pixels each.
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
  // Coming back to the page redesigns from its controls. Before they are filled there is nothing
  // valid to read, hence the test.
  if (Initialised()) Redesign(true);
}

// Moving the focus to the page ends the edit in a box, whose editingFinished handler then runs
// before the specification is read. The plots and the preview are closed here because the sheet
// generates the final circuit once its dialog has returned.
void CFilterSpecPage::OnOK() {
  setFocus();
  ReadSpecification();
  BuildAutoMacroName();
  sheet->ClosePlotDialogs();
  sheet->ClosePreviewCircuit();
}

void CFilterSpecPage::OnCancel() { sheet->ClosePlotDialogs(); }

// Moves the controls into the specification. Each box read gets back the text that ReadSpecField
// settled on, so a refused entry is replaced at once, and its modified mark is cleared so that
// losing the focus later does not start another redesign.
void CFilterSpecPage::ReadSpecification() {
  FilterSpec& s = sheet->spec;
  int type = 4;
  for (int t = 0; t < 4; ++t)
    if (Radio(16200 + t)->isChecked()) type = t;
  s.filterType = type;
  std::snprintf(s.typeLabel, sizeof s.typeLabel, "%s", Radio(16200 + type)->text().toStdString().c_str());
  s.response = CheckedResponse();
  std::snprintf(s.responseLabel, sizeof s.responseLabel, "%s",
                Radio(kResponseRadio[s.response])->text().toStdString().c_str());
  s.mode[type] = Radio(16292)->isChecked() ? 1 : 2;
  CThread* context = nullptr;
  for (const SpecField& field : SpecFields()) {
    QLineEdit* edit = Edit(field.id);
    // Under Butterworth a ripple box shows the half-power point, not the value.
    if (field.ripple && s.response == kButterworth) continue;
    std::string shown;
    ReadSpecField(field, edit->text().toStdString(), s, context, &shown);
    edit->setText(QString::fromStdString(shown));
    edit->setModified(false);
  }
}

void CFilterSpecPage::ShowSpecification() {
  const FilterSpec& s = sheet->spec;
  for (const SpecField& field : SpecFields()) {
    // The boxes from 16280 on belong to the delay design, whose radio is hidden on the passive
    // sheet, so they are filled on the active sheet only.
    if (field.id >= 16280 && !sheet->IsActiveSheet()) continue;
    Edit(field.id)->setText(QString::fromStdString(SpecFieldText(field, s)));
    Edit(field.id)->setModified(false);
  }
  for (int id : kGainBoxes) Edit(id)->setEnabled(sheet->IsActiveSheet());
}

// Checks the radios from the specification. A type or response outside 0 to 4 selects code 0 on
// the page, and the specification itself follows when ReadSpecification next reads the radios; a
// mode other than 1 or 2 is changed to 1 directly.
void CFilterSpecPage::SelectTypeAndResponse() {
  FilterSpec& s = sheet->spec;
  const int type = s.filterType >= 0 && s.filterType <= 4 ? s.filterType : 0;
  Radio(16200 + type)->setChecked(true);
  std::snprintf(sheet->typeLabel, sizeof sheet->typeLabel, "%s",
                Radio(16200 + type)->text().toStdString().c_str());
  const int response = s.response >= 0 && s.response <= 4 ? s.response : 0;
  Radio(kResponseRadio[response])->setChecked(true);
  // The passive designer offers no Bessel (16207), no Inverse Chebyshev (16209) and no Delay
  // (16204). The order texts hidden below are those of response codes 3 and 4, the same two
  // responses.
  if (!sheet->IsActiveSheet())
    for (int id : {16207, 16209, 16204}) Radio(id)->setVisible(false);
  if (!sheet->IsActiveSheet())
    for (int code : {3, 4}) OrderText(code)->setVisible(false);
  if (s.mode[type] != 1 && s.mode[type] != 2) s.mode[type] = 1;
  Radio(s.mode[type] == 1 ? 16292 : 16293)->setChecked(true);
}

// Brings the page in line with the checked type, mode and response and moves away from pairs that
// do not go together. Delay is designed by order and excludes Elliptic and Inverse Chebyshev,
// while Bessel goes with delay alone; in these cases Butterworth is checked instead. On a visible
// page drawing is held back until all of it is done.
void CFilterSpecPage::UpdateControlStates() {
  FilterSpec& s = sheet->spec;
  const bool shown = isVisible();
  if (shown) setUpdatesEnabled(false);
  int type = 4;
  for (int t = 0; t < 4; ++t)
    if (Radio(16200 + t)->isChecked()) type = t;
  int& mode = s.mode[type];
  if (type == kDelay) mode = 2;
  if (mode != 1 && mode != 2) mode = 1;
  Radio(mode == 1 ? 16292 : 16293)->setChecked(true);
  // The key of the one group to show. Band pass is 16250 by specifications and 16230 by order,
  // which it shares with notch; low pass and high pass have their own groups by specifications but
  // share 16220 by order.
  int visible = 0;
  if (mode == 1)
    visible = type == kLowPass ? 16240 : type == kHighPass ? 16270 : type == kBandPass ? 16250 : 16260;
  else
    visible = type == kBandPass || type == kNotch ? 16230 : type == kDelay ? 16280 : 16220;
  if (type == kDelay) {
    Radio(16293)->setChecked(true);
    if (Radio(16208)->isChecked() || Radio(16209)->isChecked()) Radio(16205)->setChecked(true);
  } else if (Radio(16207)->isChecked()) {
    Radio(16205)->setChecked(true);
  }
  Radio(16207)->setEnabled(type == kDelay && sheet->IsActiveSheet());
  for (auto& [first, widgets] : groups_)
    for (QWidget* w : widgets) w->setVisible(first == visible);
  if (mode == 2) {
    // The steepness factor belongs to Elliptic (16208) alone. This has to follow the loop above,
    // which shows the whole group and would bring the box back.
    const bool steep = Radio(16208)->isChecked();
    const int box = SteepnessBox(visible);
    auto& widgets = groups_[visible];
    // For group 16220 the steepness box 16224 is the fifth pair, so it is found at k = 8, with its
    // label at index 8 and the box at 9.
    for (std::size_t k = 0; k + 1 < widgets.size(); k += 2)
      if (widgets[k + 1] == Edit(box)) widgets[k]->setVisible(steep), widgets[k + 1]->setVisible(steep);
  }
  Radio(16292)->setEnabled(type != kDelay);
  Radio(16208)->setEnabled(type != kDelay);
  Radio(16209)->setEnabled(sheet->IsActiveSheet() && type != kDelay);
  const bool butterworth = Radio(16205)->isChecked();
  const bool inverse = Radio(16209)->isChecked();
  // There is no ripple to enter for Butterworth, nor for Inverse Chebyshev when designing by
  // order; by specifications Inverse Chebyshev keeps its ripple box.
  for (int id : kRippleBoxes) Edit(id)->setEnabled(!butterworth && !(mode == 2 && inverse));
  if (shown) {
    setUpdatesEnabled(true);
    update();
  }
}

// Runs the design once per offered response to write its order beside the radio, then puts back
// the response, the accepted specification, the options and the stage arrays. The order member is
// not put back, so a design run has to follow, as it does in Redesign and in ValidateDesign.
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
  // The trial runs must leave no trace: no preview circuit, no plot and no messages. setArrays is
  // 1 so that the arrays are computed for the response being tried, not kept from the current one.
  f.options.viewCircuit = f.options.plotOpen = 0;
  f.quiet = 1;
  f.setArrays = 1;
  // The passive sheet has a count of 3 and so tries codes 0 to 2. Bessel is not run at all; its
  // order is the fixed 2 that the delay group also shows.
  for (int code = 0; code < sheet->responseCount; ++code) {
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
  std::memcpy(f.F0, f0, sizeof f0);
  std::memcpy(f.Q0, q0, sizeof q0);
  std::memcpy(f.FN, fn, sizeof fn);
  std::memcpy(f.Gain, gain, sizeof gain);
}

// Runs the design as the controls describe it. If that fails, the last accepted specification
// returns, the controls are filled from it and a second run with setArrays at 1 computes the stage
// arrays again, so page, arrays and specification agree once more. The preview and plot switches
// are on for these runs only.
void CFilterSpecPage::ValidateDesign() {
  CFilter& f = *sheet;
  f.previewMode = f.options.viewCircuit != 0;
  f.options.plotOpen = sheet->PlotsOpen() ? 1 : 0;
  if (sheet->RunDesign(false) != 0) {
    f.spec = f.acceptedSpec;
    ShowSpecification();
    SelectTypeAndResponse();
    ShowOrders();
    UpdateControlStates();
    f.setArrays = 1;
    sheet->RunDesign(false);
  }
  f.previewMode = false;
  f.options.plotOpen = 0;
}

// The path by which page changes reach the design: read the controls, show the orders, run and
// check, refresh the plots, fill the stage table. These steps can set off handlers that lead back
// here, and the guard ends such calls at once. The current analysis is put back at the end,
// whatever the plots' own runs made current.
void CFilterSpecPage::Redesign(bool withPlots) {
  if (g_redesigning) return;
  g_redesigning = true;
  const CurrentAnalysisState saved = CurrentAnalysis();
  ReadSpecification();
  ShowOrders();
  ValidateDesign();
  // The plots are worked out again only if the arrays were computed anew or something marked the
  // stages as edited; a redesign that comes merely from showing the page leaves them as they are.
  if (withPlots && (sheet->setArrays || sheet->stageEdited)) sheet->RefreshPlots();
  // The next runs keep the stage values the table shows (and its edits).
  sheet->setArrays = 0;
  sheet->stageEdited = 0;
  FillStages();
  CurrentAnalysis() = saved;
  g_redesigning = false;
}

// Rebuilds the stage table from the arrays. The first visible row is noted before the rows go, so
// that the table does not jump to its top after each edit; a count below kFilterSlots keeps
// Gain[count] within the array.
void CFilterSpecPage::FillStages() {
  bool odd = false, lh = false;
  const int count = std::min(sheet->GetStageCount(&odd, &lh), kFilterSlots - 1);
  QTreeWidgetItem* top = stages->itemAt(QPoint(2, 2));
  const int firstVisible = top ? stages->indexOfTopLevelItem(top) : 0;
  stages->DeleteAllItems();
  // The last stage of such an odd design has its gain set to 1, which is 0 dB. Gain counts stages
  // from 1, so with 3 stages this is Gain[3], the third row.
  if (odd && lh && count > 0) sheet->Gain[count] = 1;
  for (int i = 0; i < count; ++i) {
    stages->SetCellText(0, i, std::to_string(i + 1));
    stages->FillStageRow(i);
  }
  if (firstVisible > 0 && firstVisible < count)
    stages->scrollToItem(stages->topLevelItem(firstVisible), QAbstractItemView::PositionAtTop);
}

// For changes of the specification, unlike edits in the stage table. setArrays = 1 makes the run
// compute all the stage values again, so stage edits made before are lost. The controls are
// settled first because Redesign reads what they show.
void CFilterSpecPage::ChangeAndRedesign() {
  if (g_handling) return;
  g_handling = true;
  sheet->setArrays = 1;
  UpdateControlStates();
  Redesign(true);
  g_handling = false;
}

// The design mode is kept for each type, so going back to a type also brings back its mode.
// Clicking the type already in use skips the redesign and renews just the macro name and the
// sketch.
void CFilterSpecPage::OnTypeClicked(int type) {
  if (g_redesigning) return;
  FilterSpec& s = sheet->spec;
  if (type != s.filterType) {
    s.filterType = type;
    std::snprintf(sheet->typeLabel, sizeof sheet->typeLabel, "%s",
                  Radio(16200 + type)->text().toStdString().c_str());
    if (type == kDelay) {
      Radio(16293)->setChecked(true);
      s.mode[kDelay] = 2;
    } else {
      Radio(s.mode[type] == 2 ? 16293 : 16292)->setChecked(true);
    }
    ChangeAndRedesign();
  }
  BuildAutoMacroName();
  DrawTemplate();
}

void CFilterSpecPage::OnModeClicked(int mode) {
  if (g_redesigning) return;
  // The type is clamped because it is the index into the modes; the sketch is drawn again at the
  // end since design by order shows a blank one.
  sheet->spec.mode[std::clamp(sheet->spec.filterType, 0, 4)] = mode;
  ChangeAndRedesign();
  BuildAutoMacroName();
  DrawTemplate();
}

void CFilterSpecPage::OnResponseClicked() {
  if (g_redesigning) return;
  FilterSpec& s = sheet->spec;
  // The specification still holds the response from before the click, since ReadSpecification
  // replaces it only within the redesign below. This makes it possible to see what is being left.
  if (CheckedResponse() == s.response) return;
  // Under Butterworth the ripple boxes show the half-power point. On leaving it they must get the
  // stored ripples back before the redesign reads them, or that shown figure would be taken as the
  // new ripple.
  if (s.response == kButterworth) {
    const double ripples[6] = {s.lowPass.ripple, s.highPass.ripple, s.bandPass.ripple,
                               s.notch.ripple,   s.lhRipple,        s.bnRipple};
    for (int k = 0; k < 6; ++k) Edit(kRippleBoxes[k])->setText(QString::fromStdString(G16(ripples[k])));
  }
  ChangeAndRedesign();
  BuildAutoMacroName();
}

// editingFinished also comes when the focus leaves a box whose text was not touched. The modified
// mark sorts these cases out, so tabbing through the boxes costs no redesign.
void CFilterSpecPage::OnFieldFinished(int id) {
  if (g_redesigning) return;
  QLineEdit* edit = Edit(id);
  if (!edit || !edit->isModified()) return;
  ChangeAndRedesign();
  BuildAutoMacroName();
  // If the focus has gone on to another box, its text is selected again after the redesign has
  // rewritten the boxes, so that typing replaces it.
  if (auto* next = qobject_cast<QLineEdit*>(QApplication::focusWidget()); next && next != edit)
    next->selectAll();
}

// Puts the name together from the type, the response, a circuit letter and the texts of two boxes
// that AutoMacroBoxes picks for the type and mode. It reads the boxes as they are shown, so the
// page must be filled first.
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
  // The name is stored only while the automatic name is switched on, so a name typed by the user
  // survives a redesign. The cut at 260 matches the length of the name box.
  if (sheet->options.autoMacroName) sheet->options.macroName = name.substr(0, 260);
}

// Draws the sketch into an image of the label's size, at least 8 by 8 so that the image is never
// empty. The painter has to end before the image is turned into the pixmap.
void CFilterSpecPage::DrawTemplate() {
  const int width = std::max(8, sketch_->width()), height = std::max(8, sketch_->height());
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  CPainterDC dc(&painter);
  const QColor face = palette().color(QPalette::Button);
  const int type = std::clamp(sheet->spec.filterType, 0, 4);
  DrawFilterTemplate(dc, type, type == kDelay || Radio(16293)->isChecked(), width, height,
                     static_cast<ColorValue>(face.red() | face.green() << 8 | face.blue() << 16));
  painter.end();
  sketch_->setPixmap(QPixmap::fromImage(image));
}

// Draws the outline of a filter type as a polygon on a small grid. Its corners are pairs of
// indexes into the grid lines xs and ys, so {2, 0} is the point xs[2], ys[0], and a shape follows
// the size without numbers of its own.
void DrawFilterTemplate(CDC& dc, int type, bool blank, int width, int height, ColorValue face) {
  if (blank) {
    dc.FillRect({0, 0, width, height}, face);
    return;
  }
  dc.FillRect({0, 0, width, height}, kGrey);
  dc.Draw3dRect({0, 0, width, height}, kWhite, 0x808080);
  const RectI frame{4, 4, width - 4, height * 3 / 4};
  dc.FillRect(frame, kBlack);
  const int L = frame.left + 1, T = frame.top + 1, R = frame.right - 1, B = frame.bottom - 1;
  dc.FillRect({L, T, R, B}, kWhite);
  std::vector<int> xs, ys;
  std::vector<std::pair<int, int>> vertices;
  if (type == kLowPass || type == kHighPass) {
    // For a sketch of 140 by 64 the inner area is L = 5, T = 5, R = 135, B = 47. The columns are
    // then 5, 5 + 130 / 3 = 48, 5 + 260 / 3 = 91 and 134, and the rows 10, 20, 36 and 46.
    xs = {L, L + (R - L) / 3, L + 2 * (R - L) / 3, R - 1};
    ys = {T + (B - T) / 8, T + 3 * (B - T) / 8, T + 6 * (B - T) / 8, B - 1};
    vertices = type == kLowPass ? std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {2, 2}, {3, 2},
                                                                   {3, 3}, {1, 3}, {1, 1}, {0, 1}}
                                : std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {1, 0}, {3, 0},
                                                                   {3, 1}, {2, 1}, {2, 3}, {0, 3}};
  } else {
    // The columns lie at 2/8, 3/8, 5/8 and 6/8 of the width between the two ends, which makes both
    // band shapes symmetric about the middle.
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
  // Draws a line from the foot of the frame down to the label and writes F with the given letter
  // set 6 pixels to the right and 4 lower, as a subscript.
  auto edge = [&](int x, const char* sub) {
    dc.MoveTo(x, B);
    dc.LineTo(x, labelY);
    dc.TextOut(x - 4, labelY, "F");
    dc.TextOut(x + 2, labelY + 4, sub);
  };
  dc.SelectPen(pen);
  if (type == kLowPass || type == kHighPass) {
    const bool low = type == kLowPass;
    // The two edges change places with the type: the low pass has c at the left inner column and s
    // at the right one, the high pass the other way round.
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
// Implementation pages

CFilterCircuitPage::CFilterCircuitPage(CFilterSheet* owner, int templateId, const std::string& caption)
    : CPropertyPage2(templateId, caption), sheet(owner) {}

QLineEdit* CFilterCircuitPage::Edit(int id) const {
  return FoundOrNull(edits_, id);
}
QRadioButton* CFilterCircuitPage::Radio(int id) const {
  return FoundOrNull(radios_, id);
}

// Both implementation pages call this with the height at which their shared part begins. A
// method's radio is the group's first id plus the method, so 16461 is Combinations for resistors
// and 16465 is Single Part for capacitors; CheckedOf and FillCircuitPage count on this.
void CFilterCircuitPage::CreateCommonControls(int top) {
  Place(this, new QLabel("Impedance Scale Factor", this), 0, 4, top + 2, 100, 10);
  auto* scale = Place(this, new CPageEdit(this), 16290, 106, top, 60, 12);
  edits_[16290] = scale;
  connect(scale, &QLineEdit::editingFinished, this, [this, scale] {
    if (scale->isModified()) ChangeAndRedesign();
  });
  const char* methods[3] = {"Exact", "Combinations", "Single Part"};
  const struct {
    int first;
    const char* title;
    int x;
  } groups[2] = {{16460, "Resistors", 4}, {16463, "Capacitors", 88}};
  for (const auto& g : groups) {
    auto* box = Place(this, new QGroupBox(g.title, this), 0, g.x, top + 18, 80, 50);
    for (int k = 0; k < 3; ++k) {
      auto* radio = Place(this, new QRadioButton(methods[k], box), g.first + k, 6, 12 + 12 * k, 70, 10);
      radios_[g.first + k] = radio;
      connect(radio, &QRadioButton::clicked, this, [this] { ChangeAndRedesign(); });
    }
  }
  auto* values = Place(this, new QPushButton("Standard Values...", this), 16469, 260, top + 18, 80, 14);
  connect(values, &QPushButton::clicked, this, [this] {
    // The standard values may have changed in the preferences. They reach the screen through the
    // preview circuit, so a redesign is worthwhile only while that is on.
    OpenPreferences(this, true);
    ReadCircuitPage();
    if (sheet->options.viewCircuit) sheet->specPage->Redesign(true);
  });
}

// Stores the page's choices and redesigns only if a preview circuit has to follow them; otherwise
// they wait in the specification for the next run. setArrays stays untouched, so edited stage
// values are not lost here.
void CFilterCircuitPage::ChangeAndRedesign() {
  ReadCircuitPage();
  if (sheet->options.viewCircuit) sheet->specPage->Redesign(true);
}

namespace {
int CheckedOf(const CFilterCircuitPage& page, int first) {
  for (int k = 0; k < 3; ++k)
    if (page.Radio(first + k)->isChecked()) return k;
  return 0;
}
// A scale or resistance that is not a positive number keeps the old value:
// every capacitor would be divided by it.
void ReadPositive(QLineEdit* edit, double* value) {
  std::string error;
  // Typing 0, -5 or a text that does not evaluate leaves the value as it was, and the box then
  // shows that value again.
  const double v = EvaluateTextWithResult(edit->text().toStdString().c_str(), &error, nullptr, 0);
  if (error.empty() && std::isfinite(v) && v > 0) *value = v;
  edit->setText(QString::fromStdString(G16(*value)));
  edit->setModified(false);
}
}  // namespace

void CFilterCircuitPage::ReadCircuitPage() {
  FilterSpec& s = sheet->spec;
  ReadPositive(Edit(16290), &s.impedanceScale);
  // Of the three fitting entries, 0 is for resistors and 2 for capacitors. Entry 1, for inductors,
  // is read and shown by the passive page alone.
  s.fitting[0].method = CheckedOf(*this, 16460);
  s.fitting[2].method = CheckedOf(*this, 16463);
}

void CFilterCircuitPage::FillCircuitPage() {
  const FilterSpec& s = sheet->spec;
  Edit(16290)->setText(QString::fromStdString(G16(s.impedanceScale)));
  // The stored method is clamped because it becomes part of a radio id: one outside 0 to 2 would
  // name a radio of another group or none at all, and Radio would return null.
  Radio(16460 + std::clamp(s.fitting[0].method, 0, 2))->setChecked(true);
  Radio(16463 + std::clamp(s.fitting[2].method, 0, 2))->setChecked(true);
}

CActiveCircuitPage::CActiveCircuitPage(CFilterSheet* owner)
    : CFilterCircuitPage(owner, kActiveCircuitPageTemplate, "Implementation") {
  typeLabel_ = Place(this, new QLabel(this), 16454, 4, 4, 200, 10);
  stages = Place(this, new CStageListCtrl(sheet, this), kActiveStageTable, 4, 16, 456, 110);
  // The positions must match the order of AddColumn in OnInitDialog, with the stage number in
  // column 0. SetStageTopology and FillStageTable write columns 1 and 2 by number, so moving a
  // column means changing them too.
  stages->topologyColumn = 1;
  stages->gainColumn = 2;
  stages->f0Column = 3;
  stages->q0Column = 4;
  stages->fnColumn = 5;
  sameCircuit = Place(this, new QCheckBox("Same Circuit", this), 16289, 4, 130, 80, 10);
  connect(sameCircuit, &QCheckBox::clicked, this, [this] {
    // Switching this on copies the topology of stage 1 to the others at once, starting at stage 2;
    // switching it off leaves the stages as they are, free to be changed one by one.
    if (sameCircuit->isChecked()) {
      const int first = sheet->GetStageTopology(1);
      for (int s = 2; s <= stages->RowCount(); ++s) SetStageTopology(s, first);
    }
    UpdateGainAdjustState();
    ChangeAndRedesign();
  });
  Place(this, new QLabel("Opamp Model", this), 0, 96, 132, 56, 10);
  auto* model = Place(this, new QComboBox(this), 16291, 154, 130, 100, 12);
  model->setEditable(true);
  // Model names have at most 49 characters, the same cut that ReadCircuitPage makes when it stores
  // the name.
  model->lineEdit()->setMaxLength(49);
  combos_[16291] = model;
  connect(model, &QComboBox::activated, this, [this] { ChangeAndRedesign(); });
  connect(model->lineEdit(), &QLineEdit::editingFinished, this, [this] { ChangeAndRedesign(); });
  const struct {
    int id;
    const char* label;
    int x;
  } cells[3] = {{16294, "Odd LP", 264}, {16295, "Odd HP", 264}, {16296, "Gain Adjust", 264}};
  int y = 130;
  for (const auto& c : cells) {
    Place(this, new QLabel(c.label, this), 0, c.x, y + 2, 52, 10);
    auto* box = Place(this, new QComboBox(this), c.id, c.x + 54, y, 60, 12);
    combos_[c.id] = box;
    connect(box, &QComboBox::activated, this, [this] { ChangeAndRedesign(); });
    y += 16;
  }
  CreateCommonControls(182);
  setMinimumSize(UnitsX(this, 530), UnitsY(this, 256));
}

QComboBox* CActiveCircuitPage::Combo(int id) const {
  return FoundOrNull(combos_, id);
}

bool CActiveCircuitPage::OnInitDialog() {
  const QFontMetrics metrics(stages->font());
  const int first = metrics.horizontalAdvance(QString::fromStdString(Res(16093))) + 12;
  // The topology column is measured with a sample name, and the remaining width is shared by four
  // columns: gain, F0, Q0 and FN.
  const int second = metrics.horizontalAdvance("Acker-Mossberg") + 12;
  const int rest = (stages->width() - first - second - 28) / 4;
  stages->AddColumn(Res(16093), first, CEditListCtrl::kReadOnly);
  stages->AddColumn(Res(16098), second, CEditListCtrl::kAction);
  stages->AddColumn(Res(16099), rest, CEditListCtrl::kEditable);
  for (const char* heading : {"F0", "Q0", "FN"}) stages->AddColumn(heading, rest, CEditListCtrl::kEditable);
  Combo(16294)->addItems({"LODD1", "LODD2", "LODD3"});
  Combo(16295)->addItems({"HODD1", "HODD2", "HODD3"});
  // The op-amp models of the libraries, once per opening of the sheet.
  QComboBox* models = Combo(16291);
  models->setUpdatesEnabled(false);
  std::vector<std::string> names;
  // Listing the library models needs a run context, so a scratch circuit is made for the purpose.
  // The names are strings of their own and stay after its objects are freed and it is deleted.
  // Without a scratch circuit or context the list holds just the ideal model.
  if (CCTDoc* scratch = NewCTDocument(kDocSchematic)) {
    if (CThread* context = GetDocThread(scratch)) {
      context->SetFileNameIndex("FilterImplementation");
      names = ListLibraryModelNames(*context, kOpAmpModelKind, -1);
      context->FreeAllObjects();
    }
    delete scratch;
  }
  // Sorting ignores case, whereas the removal of doubles compares exactly, so names that differ in
  // case are both kept.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseInsensitive) < 0;
  });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // The ideal model goes in ahead of the sorted names and is skipped among them, so it appears
  // once and at the top even if a library has it too.
  models->addItem("$IDEAL");
  for (const std::string& name : names)
    if (name != "$IDEAL") models->addItem(QString::fromStdString(name));
  int widest = 0;
  for (int i = 0; i < models->count(); ++i)
    widest = std::max(widest, models->fontMetrics().horizontalAdvance(models->itemText(i)));
  models->view()->setMinimumWidth(widest + 24);
  models->setUpdatesEnabled(true);
  FillCircuitPage();
  OnSetActive();
  return true;
}

void CActiveCircuitPage::FillCircuitPage() {
  CFilterCircuitPage::FillCircuitPage();
  FilterSpec& s = sheet->spec;
  Combo(16294)->setCurrentIndex(std::clamp(s.oddLowPassStage, 0, 2));
  Combo(16295)->setCurrentIndex(std::clamp(s.oddHighPassStage, 0, 2));
  // The page is filled again after the defaults are restored; the count test keeps the two entries
  // from being added a second time.
  if (Combo(16296)->count() == 0) Combo(16296)->addItems({"NULL", "GADJ"});
  Combo(16296)->setCurrentIndex(std::clamp(s.gainAdjustStage, 0, 1));
  sameCircuit->setChecked(s.sameCircuit != 0);
  if (!s.opampModel[0]) std::snprintf(s.opampModel, sizeof s.opampModel, "$IDEAL");
  QComboBox* models = Combo(16291);
  // Takes the first entry that begins with the stored name. A name that no entry begins with is
  // put into the edit field as it is, so the design keeps it.
  const int match = models->findText(s.opampModel, Qt::MatchStartsWith);
  if (match >= 0)
    models->setCurrentIndex(match);
  else
    models->setEditText(s.opampModel);
}

void CActiveCircuitPage::ReadCircuitPage() {
  CFilterCircuitPage::ReadCircuitPage();
  FilterSpec& s = sheet->spec;
  s.sameCircuit = sameCircuit->isChecked() ? 1 : 0;
  std::snprintf(s.opampModel, sizeof s.opampModel, "%s",
                Combo(16291)->currentText().left(49).toStdString().c_str());
  // A combo box with nothing chosen has the index -1, which becomes 0, the first stage form.
  s.oddLowPassStage = std::max(0, Combo(16294)->currentIndex());
  s.oddHighPassStage = std::max(0, Combo(16295)->currentIndex());
  s.gainAdjustStage = std::max(0, Combo(16296)->currentIndex());
}

void CActiveCircuitPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  // The first showing runs this from the page's initialisation.
  if (Initialised()) OnSetActive();
}

void CActiveCircuitPage::OnSetActive() {
  // The table comes first: the gain adjust state and the check of the topologies both go through
  // its rows and would do nothing on an empty one.
  FillStageTable();
  Combo(16294)->setEnabled(sheet->spec.filterType == kLowPass);
  Combo(16295)->setEnabled(sheet->spec.filterType == kHighPass);
  UpdateGainAdjustState();
  FixUnavailableTopologies();
}

void CActiveCircuitPage::hideEvent(QHideEvent* event) {
  // Leaving the page ends an open cell first, so the value typed there still reaches the design.
  stages->EndLabelEdit();
  if (Initialised()) FixUnavailableTopologies();
  CPropertyPage2::hideEvent(event);
}

void CActiveCircuitPage::OnOK() {
  stages->EndLabelEdit();
  ReadCircuitPage();
}

// Topologies are kept for each type and response, so another response brings its own set. The
// specification and the table are bounded separately, by kFilterSlots and by the rows present, and
// a code outside 0 to 7 shows as an empty cell.
void CActiveCircuitPage::SetStageTopology(int stage, int code) {
  const int type = std::clamp(sheet->spec.filterType, 0, 4),
            response = std::clamp(sheet->spec.response, 0, 4);
  // Stage s is element s - 1, as the design reads it.
  if (stage >= 1 && stage <= kFilterSlots) sheet->spec.topology[type][response][stage - 1] = code;
  const int row = stage - 1;
  if (row >= 0 && row < stages->RowCount())
    stages->SetCellTextAt(1, row, code >= 0 && code < 8 ? kTopologyMenuNames[code] : "");
}

void CActiveCircuitPage::FillStageTable() {
  typeLabel_->setText(sheet->typeLabel);
  stages->DeleteAllItems();
  const int count = std::min(sheet->GetStageCount(), kFilterSlots - 1);
  for (int i = 0; i < count; ++i) {
    stages->SetCellText(0, i, std::to_string(i + 1));
    // With the same circuit for all stages, filling the table also writes the topology of stage 1
    // into the specification for the later ones. A design that has gained stages is thus completed
    // here.
    if (sameCircuit->isChecked() && i > 0) SetStageTopology(i + 1, sheet->GetStageTopology(1));
    const int code = sheet->GetStageTopology(i + 1);
    stages->SetCellTextAt(1, i, code >= 0 && code < 8 ? kTopologyMenuNames[code] : "");
    stages->SetCellTextAt(2, i, G16(GainDb(sheet->Gain[i + 1])));
    stages->FillStageRow(i);
  }
}

// The response comes from the specification page's radios, and whether it has zeros decides what
// can be used. The result is the code that FixUnavailableTopologies puts in place of one not on
// offer.
int CActiveCircuitPage::GetAvailableTopologies(bool available[8]) const {
  const int response = sheet->specPage->CheckedResponse();
  return AvailableTopologies(*sheet, ResponseHasZeros(response), available);
}

void CActiveCircuitPage::ShowTopologyMenu(QPoint point) {
  bool available[8];
  GetAvailableTopologies(available);
  QMenu menu(this);
  for (int code = 0; code < 8; ++code)
    if (available[code]) menu.addAction(kTopologyMenuNames[code])->setData(kTopologyMenuFirst + code);
  if (QAction* chosen = menu.exec(stages->mapToGlobal(point))) OnTopologyCommand(chosen->data().toInt());
}

// Sets the chosen topology for all stages or, without the same-circuit choice, for the row last
// clicked. The table is filled again at the end because the redesign may have changed the stages'
// gains and values.
void CActiveCircuitPage::OnTopologyCommand(int id) {
  const int code = id - kTopologyMenuFirst;
  if (code < 0 || code > 7) return;
  if (sameCircuit->isChecked()) {
    for (int s = 1; s <= stages->RowCount(); ++s) SetStageTopology(s, code);
  } else if (stages->ClickedRow() >= 0) {
    SetStageTopology(stages->ClickedRow() + 1, code);
  }
  UpdateGainAdjustState();
  sheet->specPage->Redesign(true);
  ReadCircuitPage();
  if (sheet->options.viewCircuit) sheet->specPage->Redesign(true);
  FillStageTable();
}

// A topology stored earlier may not fit after a change of type or response. It is replaced by the
// first one on offer, and so is a code outside 0 to 7, which must be caught before it is used as
// an index. This runs when the page is shown and when it is hidden.
void CActiveCircuitPage::FixUnavailableTopologies() {
  bool available[8];
  const int first = GetAvailableTopologies(available);
  for (int row = 0; row < stages->RowCount(); ++row) {
    const int code = sheet->GetStageTopology(row + 1);
    if (code < 0 || code > 7 || !available[code]) SetStageTopology(row + 1, first);
  }
  UpdateGainAdjustState();
}

// The choice applies to a notch with at least one Sallen-Key stage or a band pass with at least
// one DABP stage; one such stage is enough, and in other designs the box is greyed.
void CActiveCircuitPage::UpdateGainAdjustState() {
  bool sk = false, dabp = false;
  for (int s = 1; s <= stages->RowCount(); ++s) {
    sk |= sheet->GetStageTopology(s) == kSallenKey;
    dabp |= sheet->GetStageTopology(s) == kDABP;
  }
  const int type = sheet->spec.filterType;
  Combo(16296)->setEnabled((type == kNotch && sk) || (type == kBandPass && dabp));
}

CPassiveCircuitPage::CPassiveCircuitPage(CFilterSheet* owner)
    : CFilterCircuitPage(owner, kPassiveCircuitPageTemplate, "Implementation") {
  Place(this, new QLabel("Source and Load Resistance", this), 0, 4, 6, 110, 10);
  auto* resistance = Place(this, new CPageEdit(this), 16306, 116, 4, 60, 12);
  edits_[16306] = resistance;
  connect(resistance, &QLineEdit::editingFinished, this, [this, resistance] {
    if (resistance->isModified()) ChangeAndRedesign();
  });
  auto* forms = Place(this, new QGroupBox("Ladder Form", this), 0, 4, 22, 80, 38);
  const char* formNames[2] = {"Standard", "Dual"};
  for (int k = 0; k < 2; ++k) {
    auto* radio = Place(this, new QRadioButton(formNames[k], forms), 16307 + k, 6, 12 + 12 * k, 70, 10);
    radios_[16307 + k] = radio;
    connect(radio, &QRadioButton::clicked, this, [this] { ChangeAndRedesign(); });
  }
  // The height 82 puts this box in line with the resistor and capacitor boxes:
  // CreateCommonControls is called below with 64 and places them 18 units further down.
  auto* inductors = Place(this, new QGroupBox("Inductors", this), 0, 172, 82, 80, 50);
  const char* methods[3] = {"Exact", "Combinations", "Single Part"};
  for (int k = 0; k < 3; ++k) {
    auto* radio = Place(this, new QRadioButton(methods[k], inductors), 16466 + k, 6, 12 + 12 * k, 70, 10);
    radios_[16466 + k] = radio;
    connect(radio, &QRadioButton::clicked, this, [this] { ChangeAndRedesign(); });
  }
  CreateCommonControls(64);
  setMinimumSize(UnitsX(this, 530), UnitsY(this, 256));
}

bool CPassiveCircuitPage::OnInitDialog() {
  FillCircuitPage();
  return true;
}

void CPassiveCircuitPage::FillCircuitPage() {
  CFilterCircuitPage::FillCircuitPage();
  const FilterSpec& s = sheet->spec;
  Edit(16306)->setText(QString::fromStdString(G16(s.sourceLoadResistor)));
  Radio(s.ladderForm == 0 ? 16307 : 16308)->setChecked(true);
  Radio(16466 + std::clamp(s.fitting[1].method, 0, 2))->setChecked(true);
}

void CPassiveCircuitPage::ReadCircuitPage() {
  CFilterCircuitPage::ReadCircuitPage();
  FilterSpec& s = sheet->spec;
  s.ladderForm = Radio(16307)->isChecked() ? 0 : 1;
  ReadPositive(Edit(16306), &s.sourceLoadResistor);
  for (int k = 0; k < 3; ++k)
    if (Radio(16466 + k)->isChecked()) s.fitting[1].method = k;
}

void CPassiveCircuitPage::OnOK() { ReadCircuitPage(); }

// ---------------------------------------------------------------------------
// Options page

namespace {
constexpr int kPolyFormatFirst = 5801, kCompFormatFirst = 5807;

// Splits a format text into digits and a letter and shows both. 6F checks Fixed and gives 6
// digits, 4e checks Exponential since case does not count, and a bare 3 checks Engineering, the
// form without a letter.
void ShowFormat(CFilterOptionsPage& page, int first, const FormatSpec& format) {
  const std::string text = format.text;
  int radio = first + 1;
  int digits = 0;
  std::size_t k = 0;
  while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
    digits = digits * 10 + (text[k++] - '0');
  const char letter =
      k < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[k]))) : 0;
  if (letter == 'E') radio = first;
  if (letter == 'F') radio = first + 2;
  if (letter == 'G') radio = first + 3;
  page.Radio(radio)->setChecked(true);
  page.Edit(first + 4)->setText(QString::number(digits));
}

// The way back from ShowFormat. Digits are held between 0 and 16 and a text that is no whole
// number counts as 0, so 20 with General gives 16G; the box then shows the digits really used.
void ReadFormat(CFilterOptionsPage& page, int first, FormatSpec* format) {
  bool ok = false;
  const int digits = std::clamp(page.Edit(first + 4)->text().toInt(&ok), 0, 16);
  const char* letters[4] = {"E", "", "F", "G"};
  int k = 1;
  for (int r = 0; r < 4; ++r)
    if (page.Radio(first + r)->isChecked()) k = r;
  const std::string text = std::to_string(digits) + letters[k];
  SetFormatSpec(format, text.c_str());
  page.Edit(first + 4)->setText(QString::number(digits));
}
}  // namespace

CFilterOptionsPage::CFilterOptionsPage(CFilterSheet* owner)
    : CPropertyPage2(kFilterOptionsPageTemplate, "Options"), sheet(owner) {
  const struct {
    int first;
    const char* title;
    int x;
  } formats[2] = {{kPolyFormatFirst, "Polynomial Format", 4}, {kCompFormatFirst, "Component Format", 104}};
  // This order is tied to the letters in ReadFormat, which are E, none, F and G at the same
  // offsets.
  const char* letters[4] = {"Exponential", "Engineering", "Fixed", "General"};
  for (const auto& f : formats) {
    auto* box = Place(this, new QGroupBox(f.title, this), 0, f.x, 4, 96, 76);
    for (int r = 0; r < 4; ++r) {
      auto* radio = Place(this, new QRadioButton(letters[r], box), f.first + r, 6, 12 + 12 * r, 84, 10);
      radios_[f.first + r] = radio;
      connect(radio, &QRadioButton::clicked, this, [this] { OnPlotOption(); });
    }
    Place(this, new QLabel("Digits", box), 0, 6, 62, 30, 10);
    auto* digits = Place(this, new CPageEdit(box), f.first + 4, 40, 60, 30, 12);
    edits_[f.first + 4] = digits;
    connect(digits, &QLineEdit::editingFinished, this, [this] { OnPlotOption(); });
  }
  const struct {
    int id;
    const char* text;
    int x, y;
  } checks[] = {{16309, "Gain", 210, 16},
                {16310, "Phase", 210, 28},
                {16311, "Group Delay", 210, 40},
                {16312, "Separate Plots", 210, 52},
                {16316, "Save Title Text", 4, 132},
                {16317, "Save Polynomial Text", 4, 144},
                {16321, "Auto Macro Name", 104, 176},
                {16456, "View Circuit", 300, 12},
                {16457, "Auto Scale", 300, 24}};
  Place(this, new QGroupBox("Plot", this), 0, 204, 4, 90, 76);
  for (const auto& c : checks) {
    auto* check = Place(this, new QCheckBox(c.text, this), c.id, c.x, c.y, 110, 10);
    checks_[c.id] = check;
    // The automatic name touches just the name box, and the two text options matter only to a
    // circuit on view. The remaining checks go through OnPlotOption, which also refreshes the open
    // plots.
    if (c.id == 16321)
      connect(check, &QCheckBox::clicked, this, [this] { OnAutoName(); });
    else if (c.id == 16316 || c.id == 16317)
      connect(check, &QCheckBox::clicked, this, [this] {
        ReadOptions();
        if (sheet->options.viewCircuit) sheet->specPage->Redesign(true);
      });
    else
      connect(check, &QCheckBox::clicked, this, [this] { OnPlotOption(); });
  }
  Place(this, new QLabel("Number of Data Points", this), 0, 4, 86, 90, 10);
  auto* points = Place(this, new CPageEdit(this), 16313, 96, 84, 50, 12);
  edits_[16313] = points;
  connect(points, &QLineEdit::editingFinished, this, [this] { OnPlotOption(); });
  auto* saveTo = Place(this, new QGroupBox("Save To", this), 0, 4, 100, 156, 26);
  // These two have no handler of their own; the choice is picked up by the next ReadOptions, such
  // as the one in OnOK.
  radios_[16314] = Place(this, new QRadioButton("New Circuit", saveTo), 16314, 6, 12, 66, 10);
  radios_[16315] = Place(this, new QRadioButton("Current Circuit", saveTo), 16315, 76, 12, 76, 10);
  auto* saveAs = Place(this, new QGroupBox("Save As", this), 0, 166, 100, 96, 26);
  radios_[16318] = Place(this, new QRadioButton("Circuit", saveAs), 16318, 6, 12, 40, 10);
  radios_[16319] = Place(this, new QRadioButton("Macro", saveAs), 16319, 50, 12, 40, 10);
  for (int id : {16318, 16319})
    connect(radios_[id], &QRadioButton::clicked, this, [this] {
      UpdateEnables();
      if (sheet->options.viewCircuit) OnPlotOption();
    });
  Place(this, new QLabel("Macro Name", this), 0, 4, 162, 50, 10);
  auto* name = Place(this, new CPageEdit(this), 16320, 56, 160, 340, 12);
  name->setMaxLength(260);
  edits_[16320] = name;
  setMinimumSize(UnitsX(this, 530), UnitsY(this, 256));
}

QLineEdit* CFilterOptionsPage::Edit(int id) const {
  return FoundOrNull(edits_, id);
}
QCheckBox* CFilterOptionsPage::Check(int id) const {
  return FoundOrNull(checks_, id);
}
QRadioButton* CFilterOptionsPage::Radio(int id) const {
  return FoundOrNull(radios_, id);
}

bool CFilterOptionsPage::OnInitDialog() {
  FillOptions();
  OnAutoName();
  return true;
}

void CFilterOptionsPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  // The design may have changed on another page since this one was last shown, so an automatic
  // name is built again.
  if (Initialised()) OnAutoName();
}

void CFilterOptionsPage::OnOK() { ReadOptions(); }

void CFilterOptionsPage::FillOptions() {
  const FilterOptions& o = sheet->options;
  ShowFormat(*this, kPolyFormatFirst, o.formatPoly);
  ShowFormat(*this, kCompFormatFirst, o.formatComp);
  Check(16309)->setChecked(o.plotGain);
  Check(16310)->setChecked(o.plotPhase);
  Check(16311)->setChecked(o.plotGroupDelay);
  Check(16312)->setChecked(o.separatePlots);
  Edit(16313)->setText(QString::number(o.dataPoints));
  Radio(o.saveTo == 1 ? 16314 : 16315)->setChecked(true);
  Check(16316)->setChecked(o.saveTitleText);
  Check(16317)->setChecked(o.savePolynomialText);
  Radio(o.saveAs == 1 ? 16318 : 16319)->setChecked(true);
  Edit(16320)->setText(QString::fromStdString(o.macroName));
  Check(16321)->setChecked(o.autoMacroName);
  UpdateEnables();
  Check(16456)->setChecked(o.viewCircuit);
  Check(16457)->setChecked(o.autoScale);
}

void CFilterOptionsPage::ReadOptions() {
  FilterOptions& o = sheet->options;
  ReadFormat(*this, kPolyFormatFirst, &o.formatPoly);
  ReadFormat(*this, kCompFormatFirst, &o.formatComp);
  o.plotGain = Check(16309)->isChecked();
  o.plotPhase = Check(16310)->isChecked();
  o.plotGroupDelay = Check(16311)->isChecked();
  o.separatePlots = Check(16312)->isChecked();
  std::string error;
  // Whole numbers from 200 to 10000 are accepted. 100, 500.5 or a text that does not evaluate
  // keeps the former count, and the box is set back to it.
  const double points = EvaluateTextWithResult(Edit(16313)->text().toStdString().c_str(), &error, nullptr, 0);
  if (error.empty() && points == std::trunc(points) && points >= 200 && points <= 10000)
    o.dataPoints = static_cast<int>(points);
  Edit(16313)->setText(QString::number(o.dataPoints));
  o.saveTo = Radio(16314)->isChecked() ? 1 : 2;
  o.saveTitleText = Check(16316)->isChecked();
  o.savePolynomialText = Check(16317)->isChecked();
  o.saveAs = Radio(16318)->isChecked() ? 1 : 2;
  // Read before the name is dealt with, because BuildAutoMacroName stores its result only when
  // this option is already set.
  o.autoMacroName = Check(16321)->isChecked();
  // An automatic name is the one the design gives now: the box may
  // still show the name of a design since changed.
  if (o.autoMacroName) {
    sheet->specPage->BuildAutoMacroName();
    Edit(16320)->setText(QString::fromStdString(o.macroName));
  } else {
    o.macroName = Edit(16320)->text().left(260).toStdString();
  }
  o.viewCircuit = Check(16456)->isChecked();
  o.autoScale = Check(16457)->isChecked();
}

// A macro name has a use only when saving as a macro, and it can be typed only while it is not
// automatic.
void CFilterOptionsPage::UpdateEnables() {
  const bool macro = Radio(16319)->isChecked();
  Edit(16320)->setEnabled(macro && !Check(16321)->isChecked());
  Check(16321)->setEnabled(macro);
}

// An option here changes no stage value, so setArrays stays 0. Marking the stages as edited is
// what makes Redesign refresh the open plots; without it they would keep the old options.
void CFilterOptionsPage::OnPlotOption() {
  ReadOptions();
  if (!sheet->options.viewCircuit) sheet->ClosePreviewCircuit();
  sheet->stageEdited = 1;
  sheet->specPage->Redesign(true);
}

void CFilterOptionsPage::OnAutoName() {
  if (Check(16321)->isChecked()) {
    sheet->options.autoMacroName = 1;
    sheet->specPage->BuildAutoMacroName();
    Edit(16320)->setText(QString::fromStdString(sheet->options.macroName));
  }
  UpdateEnables();
}

// ---------------------------------------------------------------------------
// Bode plot

namespace {

// Each plot window keeps its own rectangle for its next opening (by plot
// kind: 0 Bode, 1 impulse, 2 step); the first opening places it beside the
// sheet, a square as tall as the sheet on the side with more room.
RectI g_plotRects[3];

// The bar's states from the hosted view. The view has no printing and no
// property sheet of its own (those work on the active document window):
// their buttons are greyed rather than doing nothing when pressed.
void UpdateFilterPlotBar(CPlotDlg& dialog) {
  // The base sets the states of all the buttons, so the two are greyed after it; the other way
  // round it could enable them again.
  dialog.UpdateToolBar();
  for (QWidget* w : dialog.findChildren<QWidget*>())
    if (auto* bar = dynamic_cast<CWindowToolBar*>(w))
      for (const int id : {kCmdPrint, kCmdProperty}) bar->EnableToolButton(id, false);
}

// The plot windows' own bar, as the customise page left the filter plot
// windows' bar: its buttons act on the window's hosted view, not on the
// active document window.
CWindowToolBar* MakeFilterPlotBar(CPlotDlg& dialog) {
  auto* bar = new CWindowToolBar(&dialog);
  // An empty table means that no customised bar is there yet, and the kind's default buttons are
  // used.
  const ToolBarIdInfo table = ToolBarIdTable(kKindFilterDesigner);
  if (table.entries)
    bar->SetCommandsFromTable(
        std::span<const ToolButtonEntry>(table.entries, static_cast<std::size_t>(table.count)),
        kKindFilterDesigner);
  else
    bar->SetCommands(DefaultToolBarIds(kKindFilterDesigner));
  bar->sideLocked = true;
  // The handlers hold the dialog by reference. The bar is the dialog's child and goes with it, so
  // they do not outlast it.
  bar->issueCommand = [&dialog, bar](int id) {
    // The graphics tool's own part opens its shapes as its arrow does.
    if (id == kToolGraphic) {
      if (QToolButton* button = bar->Button(id)) dialog.OnNotify(id, button);
      UpdateFilterPlotBar(dialog);
      return;
    }
    if (CPlotViewWnd* view = dialog.HostedPlotWindow()) {
      view->OnCommand(id);
      view->update();
    }
    UpdateFilterPlotBar(dialog);
  };
  bar->openDropDown = [&dialog](int id, QToolButton* button) {
    dialog.OnNotify(id, button);
    UpdateFilterPlotBar(dialog);
  };
  dialog.commandText = [](int id) { return CommandMenuText(id); };
  bar->Build(nullptr, true);
  return bar;
}

}  // namespace

// This plot needs no circuit and no analysis run: its document is a member that PrepareBode fills
// straight from the design, so the view can be made at once.
CFltBodePlotDlg::CFltBodePlotDlg(CFilterSheet* sheet) : CPlotDlg(sheet, &g_plotRects[0]), sheet_(sheet) {
  setWindowTitle("Bode Plot");
  view_ = new CPlotViewWnd(&doc_, this);
  OnCreate(view_, &doc_, kKindFilterDesigner, MakeFilterPlotBar(*this));
  view_->stringText = [](int id) { return Res(id); };
  view_->setMinimumSize(480, 320);
  resize(640, 420);
}

CFltBodePlotDlg::~CFltBodePlotDlg() {
  // The view draws the document: it goes first.
  delete view_;
  view_ = nullptr;
}

void CFltBodePlotDlg::PreparePlotData() {
  // The busy mark belongs to the sheet and is shared by the three plot windows. A request that
  // comes while one of them is at work is dropped, not kept for later.
  if (sheet_->busy) return;
  sheet_->busy = true;
  doc_.PrepareBode(*sheet_, sheet_->bodeYRanges);
  view_->RefreshAfterRun();
  view_->PlaceCursorsAfterRun();
  view_->update();
  UpdateFilterPlotBar(*this);
  sheet_->busy = false;
}

// ---------------------------------------------------------------------------
// Step and impulse response plots

CFltTransientPlotDlg::CFltTransientPlotDlg(CFilterSheet* sheet, int kind)
    : CPlotDlg(sheet, &g_plotRects[kind == 1 ? 1 : 2]), sheet_(sheet), kind_(kind) {
  setWindowTitle(kind == 1 ? "Impulse Response Plot" : "Step Response Plot");
  resize(640, 420);
}

CFltTransientPlotDlg::~CFltTransientPlotDlg() { DropView(); }

// The document belongs to the window's circuit and goes with it, so a pointer to it must not be
// kept past DropView.
CG2DDoc* CFltTransientPlotDlg::PlotDocument() const {
  return circuit_ ? circuit_->analysisDocs[kAnalysisTransient] : nullptr;
}

void CFltTransientPlotDlg::DropView() {
  // The view draws the circuit's document: it goes first.
  delete view_;
  view_ = nullptr;
  CloseFilterPlotCircuit(circuit_);
  circuit_ = nullptr;
}

void CFltTransientPlotDlg::CloseDialog() {
  // View and circuit are given up as soon as the window closes. The destructor's own DropView then
  // finds both pointers null.
  DropView();
  CPlotDlg::CloseDialog();
}

// Makes the circuit on the first call, lets the design draw into it, runs a transient analysis and
// shows the curves. A step that fails leaves its code in runResult_ and the steps after it are
// skipped; 15002 stands for a circuit that could not be made.
void CFltTransientPlotDlg::PreparePlotData() {
  if (sheet_->busy) return;
  sheet_->busy = true;
  CFilter& f = *sheet_;
  if (!circuit_) {
    circuit_ = NewFilterPlotCircuit();
    // Named after the window's button.
    if (circuit_) circuit_->SetTitle(Res(kind_ == 1 ? 16097 : 16096).c_str());
  }
  runResult_ = circuit_ ? 0 : 15002;
  if (runResult_ == 0) {
    // The design draws itself into this window's circuit (not into the
    // preview), whose test switch then feeds the step or the impulse.
    const FilterOptions options = f.options;
    const bool preview = f.previewMode;
    f.previewMode = false;
    f.options.viewCircuit = 0;
    f.options.plotOpen = 1;
    f.dialogCircuit = circuit_;
    f.secondTargetExists = true;
    runResult_ = sheet_->RunDesign(false);
    // The target, the options and the preview mode are put back whatever the run returned, or the
    // next preview would be drawn into this window's circuit.
    f.dialogCircuit = nullptr;
    f.secondTargetExists = false;
    f.options = options;
    f.previewMode = preview;
  }
  if (runResult_ == 0) {
    CFilter::SetTestSwitch(*circuit_, kind_ == 1);
    // A live display would put its own frequency and temperature into the run.
    if (CurrentDynamicMode() != kNoDynamicMode) SetCurrentDynamicMode(kNoDynamicMode);
    // The sheet is disabled during the analysis, so that no control can change the design if
    // events are handled before the run ends.
    sheet_->setEnabled(false);
    runResult_ = RunFilterTransient(*circuit_);
    sheet_->setEnabled(true);
  }
  CG2DDoc* plot = PlotDocument();
  // The view is made after the first good run, since it needs the circuit's transient document.
  // The bar is kept apart from it and used again if the view has to be made once more.
  if (runResult_ == 0 && plot && !view_) {
    view_ = new CPlotViewWnd(plot, this);
    if (!bar_) bar_ = MakeFilterPlotBar(*this);
    OnCreate(view_, plot, kKindFilterDesigner, bar_);
    view_->stringText = [](int id) { return Res(id); };
    view_->show();
  }
  if (view_) {
    view_->RefreshAfterRun();
    view_->update();
    UpdateFilterPlotBar(*this);
  }
  sheet_->busy = false;
}

// Copies the points of one curve, both ends included: first 0 and last 200 give 201 pairs. The
// result is false without a document, curve or points; a read that fails midway also gives false
// and leaves the points copied so far.
bool CFltTransientPlotDlg::CurvePoints(int curve, std::vector<double>* x, std::vector<double>* y) const {
  x->clear();
  y->clear();
  CG2DDoc* plot = PlotDocument();
  if (!plot || curve < 0 || curve >= plot->recordCount) return false;
  const PlotWaveform& w = plot->plotRecords[curve];
  if (w.lastPoint.empty() || w.lastPoint[0] < 0) return false;
  const int first = !w.firstPoint.empty() && w.firstPoint[0] >= 0 ? w.firstPoint[0] : 0;
  for (int i = first; i <= w.lastPoint[0]; ++i) {
    // A read's cell is the store's own until the next read.
    const double* px = plot->GetPointValue(nullptr, w.xColumn, i);
    if (!px) return false;
    x->push_back(*px);
    const double* py = plot->GetPointValue(nullptr, w.yColumn, i);
    if (!py) return false;
    y->push_back(*py);
  }
  return true;
}

// ---------------------------------------------------------------------------
// The sheet

CFilterSheet::CFilterSheet(bool activeSheet, QWidget* parent)
    : CPropertySheet2(activeSheet ? "Active Filter Designer" : "Passive Filter Designer", &g_sheetPosition,
                      parent, &g_sheetPage),
      designFile(activeSheet) {
  active = activeSheet ? 1 : 0;
  lastTypeId = 16204;
  lastResponseId = activeSheet ? 16209 : 16208;
  // The passive sheet offers the responses 0 to 2, Butterworth, Chebyshev and Elliptic, and
  // ShowOrders runs just that many.
  responseCount = activeSheet ? 5 : 3;
  specPage = new CFilterSpecPage(this);
  // This page must stay the first: OnInitDialog reaches it as page 0 when the sheet opens on
  // another one.
  AddPage(specPage);
  if (activeSheet) {
    // Both pointers name the same page here. circuitPage serves either kind of sheet, while the
    // stage topologies exist on the active one only, so shared code tests activePage before using
    // it.
    activePage = new CActiveCircuitPage(this);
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
      button->setObjectName(QString::number(ids[k]));
      // Qt may press an auto-default button when Return is typed in a dialog; these four must not
      // react to a Return that ends an entry.
      button->setAutoDefault(false);
      // Inserting at 1 + k keeps the buttons in the order of the table: defaults, Bode, step,
      // impulse.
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
  // The base has reset the design; the topologies are added here. On the active sheet all types
  // and responses get Sallen-Key stages, except delay, which gets multiple feedback; the passive
  // sheet goes back to the standard ladder.
  stageEdited = 0;
  if (IsActiveSheet()) {
    for (int type = 0; type < 5; ++type)
      for (int response = 0; response < 5; ++response)
        for (int stage = 1; stage <= 51; ++stage)  // stage s is element s - 1
          spec.topology[type][response][stage - 1] = type == kDelay ? kMultipleFeedback : kSallenKey;
  } else {
    spec.ladderForm = 0;
  }
}

// The first page's controls are filled from the reset design before Redesign reads them back;
// otherwise the old entries would return. Pages that have not been set up yet are passed over and
// fill themselves when they are.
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

int CFilterSheet::RunDesign(bool makeCircuit) { return ProcessFilter2(makeCircuit ? 1 : 0); }

bool CFilterSheet::OnInitDialog() {
  designFile.LoadDesignFile(*this);  // a missing or unusable file leaves the defaults
  // Gives ValidateDesign a specification to return to if the very first run fails.
  acceptedSpec = spec;
  // The position starts at -1, which stands for not placed yet: the first sheet then opens at the
  // top left corner of its parent, and later ones get the stored position.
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
      // bottom() of a QRect is the last row inside it, hence the 1. A work area with rows 0 to
      // 1039 and a sheet 600 high give 1040 - 600 = 440, and a sheet taller than the area starts
      // at its top.
      move(area.left(), std::max(area.top(), area.bottom() + 1 - frameGeometry().height()));
    }
  }
  LayOutButtons();
  return ok;
}

void CFilterSheet::LayOutButtons() {
  auto* row =
      layout() && layout()->count() > 1 ? qobject_cast<QHBoxLayout*>(layout()->itemAt(1)->layout()) : nullptr;
  if (!row) return;
  const int gap = row->spacing() >= 0 ? row->spacing() : 6;
  const int margin = layout()->contentsMargins().right();
  // The width is computed for seven buttons, which are the seven ids below; a button added to the
  // row has to be added to both. Below 40 pixels the buttons shrink no further.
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

// The preview is closed after the base has dealt with the pages, whose own cancel step closes the
// plot windows.
void CFilterSheet::OnCancel() {
  CPropertySheet2::OnCancel();
  ClosePreviewCircuit();
}

void CFilterSheet::OpenBodePlot() {
  // A plot already open is just brought to the front. It needs no new calculation, since redesigns
  // refresh the open plots.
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
  // The reference lets the same steps fill either member. A QPointer goes null when its window is
  // deleted, so the next call makes a new one.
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

// The host may lie several widgets deep, so the parents are searched up to the nearest sub-window.
// Without one the tool mode is still set.
void ShowMaximisedInSelectMode(CCirHostView* host) {
  for (QWidget* w = host->parentWidget(); w; w = w->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
      sub->showMaximized();
      break;
    }
  host->SetToolMode(kToolSelect);
}

}  // namespace

// Takes the document over: its circuit moves into a new window and the document is deleted whether
// or not that worked. If the move fails, the new window is closed again and the error is reported
// under the name chosen here, which is a copy and so outlives the document.
void CFilterSheet::ShowGeneratedCircuit(CCTDoc* document) {
  if (!document) return;
  const std::string name = !document->pathName.empty() ? document->pathName
                           : !document->title.empty()  ? document->title
                                                       : RootFolderPath("circuit1.cir");
  // A new circuit window under the untitled name, shown maximised, takes
  // the generated circuit over.
  auto* host = dynamic_cast<CCirHostView*>(NewCircuitWindow(name));
  const int code = host && host->CircuitDocument() ? MoveFilterCircuitInto(document, *host->CircuitDocument())
                                                   : kErrOutOfMemory;
  if (CThread* t = GetDocThread(document)) t->FreeAllObjects();
  delete document;
  if (code) {
    if (host) host->parentWidget()->close();
    ReportMessage(nullptr, 0, "E", code, name.c_str());
    return;
  }
  ShowMaximisedInSelectMode(host);
  host->update();
}

// Lends the active schematic's run document to the generation, which then adds the filter to that
// circuit. The result is null without an active schematic, while its run is busy, or if its lists
// or the undo step cannot be had. After a document has been handed out, CurrentCircuitDone must
// follow to return the lists, the editors and the dialect.
CCTDoc* CFilterSheet::ActiveCircuitDocument() {
  auto* host = dynamic_cast<CCirHostView*>(GetActiveView());
  CCirDoc* schematic = host ? host->CircuitDocument() : nullptr;
  if (!schematic || schematic->circuit.documentKind != kDocSchematic) return nullptr;
  CSchematicRunDoc* run = SchematicRunDocumentOf(*schematic);
  if (!run || run->Busy() || run->TakeSchematic() != 0) return nullptr;
  // One step takes the whole addition back.
  if (schematic->SaveUndo("Filter Add") != 0) {
    // The lists were borrowed by TakeSchematic above, so this way out has to give them up again.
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

void CFilterSheet::CurrentCircuitDone(CCTDoc& document) {
  auto* run = dynamic_cast<CSchematicRunDoc*>(&document);
  auto* host = dynamic_cast<CCirHostView*>(currentHost_.data());
  // Only the document lent by ActiveCircuitDocument is settled, and only once: the mark is cleared
  // right after, so a second call ends here.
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
  // The hold on the lists is given up after their ends have been copied back; before that the
  // schematic would miss the parts just added.
  run->ForgetBorrowedLists();
  schematic.circuit.renumberFlag = 1;
  schematic.DocumentChanged();
  // The window may have closed in the meantime, which leaves the host null; the schematic's data
  // is complete by then, and only the display is skipped.
  if (host && host->Window()) {
    host->Window()->StepRestored();
    host->Window()->RefreshView(kHintRefreshAll);
    // The circuit that took the filter is shown whole, in select mode, as
    // a new circuit's window is.
    ShowMaximisedInSelectMode(host);
  }
}

void OnFilterDesignerCommand(QWidget* parent, int id) {
  // The designer does not open while an analysis is current.
  if (CurrentAnalysis().currentKind >= 0) return;
  CloseToolDialogs();
  auto* sheet = new (std::nothrow) CFilterSheet(id == kCmdActiveFilters, parent);
  if (!sheet) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return;
  }
  g_openDesigner = sheet;
  // A result of 1 means OK. The sheet object still exists after its dialog has closed, and the
  // final circuit is generated from the design it holds, so it is deleted last.
  if (sheet->DoModal() == 1) {
    sheet->SaveDesignFile();  // a file that cannot be written still gives the circuit
    sheet->RunDesign(true);
  }
  // Cleared before the deletion, so that OpenFilterDesigner does not hand out a sheet that is
  // being destroyed.
  g_openDesigner = nullptr;
  delete sheet;
}

}  // namespace orvx
