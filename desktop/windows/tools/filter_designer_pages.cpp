// The filter designer's implementation pages (the active designer's op-amp
// and stage topologies, the passive designer's terminations) and its
// options page (number formats, plots and where the circuit is saved).

// The model libraries' headers come before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/model_library_services.h"
// clang-format on

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/numbers/evaluate_text.h"
#include "core/profile/number_format.h"
#include "desktop/gui/edit2.h"
#include "desktop/windows/tools/filter_designer.h"
#include "desktop/windows/tools/filter_designer_internal.h"
#include "desktop/windows/dialogs/preference_dialog.h"

namespace orvx {

using namespace filter_designer;

namespace {

constexpr int kOpAmpModelKind = 6;

}  // namespace

// ---------------------------------------------------------------------------
// Implementation pages

CFilterCircuitPage::CFilterCircuitPage(CFilterSheet* owner, int templateId, const std::string& caption)
    : CPropertyPage2(templateId, caption), sheet(owner) {}

// Null for an id this page did not create. The callers in this class use the result unchecked, so
// an id they pass must have been put into the map by a constructor or CreateCommonControls.
QLineEdit* CFilterCircuitPage::Edit(int id) const {
  return FoundOrNull(edits_, id);
}
QRadioButton* CFilterCircuitPage::Radio(int id) const {
  return FoundOrNull(radios_, id);
}

// Called from the constructors of both derived pages, since ReadCircuitPage and FillCircuitPage of
// this class look up the controls made here. The vertical positions count from top, which leaves
// each page room above for its own controls.
void CFilterCircuitPage::CreateCommonControls(int top) {
  Place(this, new QLabel("Impedance Scale Factor", this), 0, 4, top + 2, 100, 10);
  auto* scale = Place(this, new CPageEdit(this), 16290, 106, top, 60, 12);
  edits_[16290] = scale;
  connect(scale, &QLineEdit::editingFinished, this, [this, scale] {
    // The signal also comes when the box merely loses the focus. The modified flag keeps that from
    // starting a design run, and ReadPositive clears it after each reading.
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
    // The box is the parent, so the position counts from the box's corner and the three buttons
    // exclude one another within it. With the page as parent, choosing a resistor method would
    // clear the capacitor one. The id is first + k, where k is the fitting method: 16464 is
    // capacitors, Combinations.
    for (int k = 0; k < 3; ++k) {
      auto* radio = Place(this, new QRadioButton(methods[k], box), g.first + k, 6, 12 + 12 * k, 70, 10);
      radios_[g.first + k] = radio;
      connect(radio, &QRadioButton::clicked, this, [this] { ChangeAndRedesign(); });
    }
  }
  auto* values = Place(this, new QPushButton("Standard Values...", this), 16469, 260, top + 18, 80, 14);
  // The outcome of the dialog is not looked at: the page is read and, with View Circuit on, the
  // design runs again however it was closed.
  connect(values, &QPushButton::clicked, this, [this] {
    OpenPreferences(this, true);
    ReadCircuitPage();
    if (sheet->options.viewCircuit) sheet->specPage->Redesign(true);
  });
}

// ReadCircuitPage is virtual, so a handler connected in this class also stores the fields of the
// derived page. With View Circuit off the record is still brought up to date, but no design runs.
void CFilterCircuitPage::ChangeAndRedesign() {
  ReadCircuitPage();
  if (sheet->options.viewCircuit) sheet->specPage->Redesign(true);
}

namespace {
// Turns three radio buttons with consecutive ids into a method number 0 to 2. With none checked
// the answer is 0, Exact.
int CheckedOf(const CFilterCircuitPage& page, int first) {
  for (int k = 0; k < 3; ++k)
    if (page.Radio(first + k)->isChecked()) return k;
  return 0;
}
// A scale or resistance that is not a positive number keeps the old value:
// every capacitor would be divided by it.
void ReadPositive(QLineEdit* edit, double* value) {
  std::string error;
  const double v = EvaluateTextWithResult(edit->text().toStdString().c_str(), &error, nullptr, 0);
  // The finite test also refuses infinity and NaN. An entry of 0 or -5 leaves the design's number
  // as it was.
  if (error.empty() && std::isfinite(v) && v > 0) *value = v;
  // Written back whether or not the entry was taken, so the box shows the number the design will
  // use and a refused entry visibly reverts.
  edit->setText(QString::fromStdString(G16(*value)));
  edit->setModified(false);
}
}  // namespace

void CFilterCircuitPage::ReadCircuitPage() {
  FilterSpec& s = sheet->spec;
  ReadPositive(Edit(16290), &s.impedanceScale);
  // Elements of fitting are by part kind: 0 resistors, 1 inductors, 2 capacitors. Element 1 is
  // left alone here because the passive page alone has buttons for it.
  s.fitting[0].method = CheckedOf(*this, 16460);
  s.fitting[2].method = CheckedOf(*this, 16463);
}

void CFilterCircuitPage::FillCircuitPage() {
  const FilterSpec& s = sheet->spec;
  Edit(16290)->setText(QString::fromStdString(G16(s.impedanceScale)));
  // Without the clamp a stored method outside 0 to 2 could reach the id of another group or an id
  // with no button, which gives null. A stored 5 selects 2, Single Part. Setting the check from
  // code does not emit clicked, so filling the page starts no redesign.
  Radio(16460 + std::clamp(s.fitting[0].method, 0, 2))->setChecked(true);
  Radio(16463 + std::clamp(s.fitting[2].method, 0, 2))->setChecked(true);
}

CActiveCircuitPage::CActiveCircuitPage(CFilterSheet* owner)
    : CFilterCircuitPage(owner, kActiveCircuitPageTemplate, "Implementation") {
  typeLabel_ = Place(this, new QLabel(this), 16454, 4, 4, 200, 10);
  stages = Place(this, new CStageListCtrl(sheet, this), kActiveStageTable, 4, 16, 456, 110);
  // These numbers must follow the order of the AddColumn calls in OnInitDialog, where column 0 is
  // the stage number. SetStageTopology and FillStageTable also write columns 1 and 2 by number.
  stages->topologyColumn = 1;
  stages->gainColumn = 2;
  stages->f0Column = 3;
  stages->q0Column = 4;
  stages->fnColumn = 5;
  sameCircuit = Place(this, new QCheckBox("Same Circuit", this), 16289, 4, 130, 80, 10);
  connect(sameCircuit, &QCheckBox::clicked, this, [this] {
    if (sameCircuit->isChecked()) {
      // Stage numbers start at 1. Turning the box on copies the first stage's topology over all
      // later ones; turning it off leaves the copies in place, and each stage can then be changed
      // alone.
      const int first = sheet->GetStageTopology(1);
      for (int s = 2; s <= stages->RowCount(); ++s) SetStageTopology(s, first);
    }
    UpdateGainAdjustState();
    ChangeAndRedesign();
  });
  Place(this, new QLabel("Opamp Model", this), 0, 96, 132, 56, 10);
  auto* model = Place(this, new QComboBox(this), 16291, 154, 130, 100, 12);
  // Editable, so that a model missing from the libraries' list can be named by hand.
  // ReadCircuitPage cuts the text to the same 49 characters.
  model->setEditable(true);
  model->lineEdit()->setMaxLength(49);
  combos_[16291] = model;
  // This signal comes from a choice by the user, not from setCurrentIndex, so FillCircuitPage can
  // set the box without running the design.
  connect(model, &QComboBox::activated, this, [this] { ChangeAndRedesign(); });
  connect(model->lineEdit(), &QLineEdit::editingFinished, this, [this] { ChangeAndRedesign(); });
  const struct {
    int id;
    const char* label;
    int x;
  } cells[3] = {{16294, "Odd LP", 264}, {16295, "Odd HP", 264}, {16296, "Gain Adjust", 264}};
  // The three rows start at 130, 146 and 162. The last box ends at 174, clear of the common
  // controls, which start at 182.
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

// The order matters: the columns must exist before OnSetActive fills the stage table, and the
// model list must be complete before FillCircuitPage looks up the design's model in it.
bool CActiveCircuitPage::OnInitDialog() {
  const QFontMetrics metrics(stages->font());
  const int first = metrics.horizontalAdvance(QString::fromStdString(Res(16093))) + 12;
  const int second = metrics.horizontalAdvance("Acker-Mossberg") + 12;
  // The gain, F0, Q0 and FN columns share equally what the stage and topology columns leave of the
  // table's width.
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
  // The library listing needs a document's thread, so a schematic document is made for it and
  // deleted again. The names are held as strings of their own and outlive it. If the document or
  // its thread cannot be had, the list offers $IDEAL alone.
  if (CCTDoc* scratch = NewCTDocument(kDocSchematic)) {
    if (CThread* context = GetDocThread(scratch)) {
      context->SetFileNameIndex("FilterImplementation");
      names = ListLibraryModelNames(*context, kOpAmpModelKind, -1);
      context->FreeAllObjects();
    }
    delete scratch;
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseInsensitive) < 0;
  });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // Put in ahead of the sorted names so that it stays on top, and skipped in the loop below so
  // that a library holding the same name does not list it twice.
  models->addItem("$IDEAL");
  for (const std::string& name : names)
    if (name != "$IDEAL") models->addItem(QString::fromStdString(name));
  int widest = 0;
  for (int i = 0; i < models->count(); ++i)
    widest = std::max(widest, models->fontMetrics().horizontalAdvance(models->itemText(i)));
  // Widens the drop-down list to its longest name; the closed box keeps its place in the row of
  // controls.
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
  // The entries are added on the first filling, before the index is set, since an empty box cannot
  // take one. The count test keeps later fillings from adding them again.
  if (Combo(16296)->count() == 0) Combo(16296)->addItems({"NULL", "GADJ"});
  Combo(16296)->setCurrentIndex(std::clamp(s.gainAdjustStage, 0, 1));
  sameCircuit->setChecked(s.sameCircuit != 0);
  // Filling writes to the design here: a record without a model name gets $IDEAL before the box is
  // set from it.
  if (!s.opampModel[0]) std::snprintf(s.opampModel, sizeof s.opampModel, "$IDEAL");
  QComboBox* models = Combo(16291);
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
  // A combo box with nothing selected reports -1, which is stored as 0, the first choice.
  s.oddLowPassStage = std::max(0, Combo(16294)->currentIndex());
  s.oddHighPassStage = std::max(0, Combo(16295)->currentIndex());
  s.gainAdjustStage = std::max(0, Combo(16296)->currentIndex());
}

void CActiveCircuitPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  // The first showing runs this from the page's initialisation.
  if (Initialised()) OnSetActive();
}

// The table comes first because the later steps run over its rows. The gain adjust state is worked
// out again inside FixUnavailableTopologies, as a replaced topology can change it.
void CActiveCircuitPage::OnSetActive() {
  FillStageTable();
  Combo(16294)->setEnabled(sheet->spec.filterType == kLowPass);
  Combo(16295)->setEnabled(sheet->spec.filterType == kHighPass);
  UpdateGainAdjustState();
  FixUnavailableTopologies();
}

void CActiveCircuitPage::hideEvent(QHideEvent* event) {
  // Closes a cell still being edited before the page goes away, so that its entry is dealt with
  // while the table is in view.
  stages->EndLabelEdit();
  if (Initialised()) FixUnavailableTopologies();
  CPropertyPage2::hideEvent(event);
}

void CActiveCircuitPage::OnOK() {
  // The open cell is finished before the page is read, so a value still being typed when OK is
  // pressed is not passed over.
  stages->EndLabelEdit();
  ReadCircuitPage();
}

// Stores the topology and shows its name, but runs no design; that is left to the callers.
// Topologies are kept per filter type and response, so each pair has its own set. Stage 3 goes to
// element 2 and to table row 2; a stage beyond the table's rows is stored without being shown. A
// code outside 0 to 7 is stored too, with an empty cell.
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
  // Rows count from 0 and stages from 1, so the cap keeps the highest stage number used below, i +
  // 1, at kFilterSlots - 1.
  const int count = std::min(sheet->GetStageCount(), kFilterSlots - 1);
  for (int i = 0; i < count; ++i) {
    stages->SetCellText(0, i, std::to_string(i + 1));
    // With Same Circuit on, a stage that a changed design has added takes the first stage's
    // topology, not whatever its own element held.
    if (sameCircuit->isChecked() && i > 0) SetStageTopology(i + 1, sheet->GetStageTopology(1));
    const int code = sheet->GetStageTopology(i + 1);
    stages->SetCellTextAt(1, i, code >= 0 && code < 8 ? kTopologyMenuNames[code] : "");
    stages->SetCellTextAt(2, i, G16(GainDb(sheet->Gain[i + 1])));
    stages->FillStageRow(i);
  }
}

int CActiveCircuitPage::GetAvailableTopologies(bool available[8]) const {
  // Whether the response has zeros is taken from the button checked on the Specifications page,
  // not from the response in the record, so that page must exist before this is called.
  const int response = sheet->specPage->CheckedResponse();
  return AvailableTopologies(*sheet, ResponseHasZeros(response), available);
}

// The point is in the stage table's coordinates. Each entry carries its command id, so code 3
// travels as 1003 and OnTopologyCommand subtracts the base again. Closing the menu without a
// choice changes nothing.
void CActiveCircuitPage::ShowTopologyMenu(QPoint point) {
  bool available[8];
  GetAvailableTopologies(available);
  QMenu menu(this);
  for (int code = 0; code < 8; ++code)
    if (available[code]) menu.addAction(kTopologyMenuNames[code])->setData(kTopologyMenuFirst + code);
  if (QAction* chosen = menu.exec(stages->mapToGlobal(point))) OnTopologyCommand(chosen->data().toInt());
}

void CActiveCircuitPage::OnTopologyCommand(int id) {
  const int code = id - kTopologyMenuFirst;
  if (code < 0 || code > 7) return;
  // Same Circuit gives the choice to all the stages in the table; otherwise it goes to the row
  // that was clicked, and with no such row no topology changes.
  if (sameCircuit->isChecked()) {
    for (int s = 1; s <= stages->RowCount(); ++s) SetStageTopology(s, code);
  } else if (stages->ClickedRow() >= 0) {
    SetStageTopology(stages->ClickedRow() + 1, code);
  }
  UpdateGainAdjustState();
  sheet->specPage->Redesign(true);
  ReadCircuitPage();
  if (sheet->options.viewCircuit) sheet->specPage->Redesign(true);
  // Filled after the design has run, because gain, F0, Q0 and FN are shown from its results.
  FillStageTable();
}

// A change of type or response can leave a stage with a topology that the new design cannot use.
// Each such stage, and one whose code is outside 0 to 7, gets the first available topology. No
// design is run here.
void CActiveCircuitPage::FixUnavailableTopologies() {
  bool available[8];
  const int first = GetAvailableTopologies(available);
  for (int row = 0; row < stages->RowCount(); ++row) {
    const int code = sheet->GetStageTopology(row + 1);
    if (code < 0 || code > 7 || !available[code]) SetStageTopology(row + 1, first);
  }
  UpdateGainAdjustState();
}

// One matching stage is enough: a notch with Sallen-Key in stage 2 alone enables the box, while a
// low pass leaves it disabled. A disabled box keeps its choice, and ReadCircuitPage still stores
// it.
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
  // Placed to continue the row of the common groups: they start at 64 + 18 = 82, at x 4 and 88,
  // each 80 wide with a gap of 4, so the third falls at 172.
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
  // Form 0 is Standard and any other value shows as Dual; reading the page back stores 0 or 1.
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
// Each format owns five consecutive ids from its first: the radio buttons Exponential,
// Engineering, Fixed and General, then the digits box at first + 4. The polynomial format thus
// takes 5801 to 5805 and the component format 5807 to 5811.
constexpr int kPolyFormatFirst = 5801, kCompFormatFirst = 5807;

// Splits a format text into leading digits and one letter. "6E" gives 6 digits and Exponential,
// "3f" gives 3 and Fixed. A bare "4" stays with the preset Engineering, as does a letter not known
// here, and a text without leading digits shows 0.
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

// The reverse of ShowFormat: 6 digits with Exponential make "6E", and Engineering adds no letter.
// Digits are held to 0 to 16, so 20 becomes 16, and text that is not a whole number counts as 0.
// The box is then rewritten with the number used.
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
    // Three ways to react: Auto Macro Name refreshes just the name and the enabled state, the two
    // text options run the design when the circuit is in view, and the others go through
    // OnPlotOption, which runs it in any case.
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
  // The Save To buttons have no handler, since they change nothing on view. ReadOptions picks them
  // up on OK or with the next option that reads the page.
  radios_[16314] = Place(this, new QRadioButton("New Circuit", saveTo), 16314, 6, 12, 66, 10);
  radios_[16315] = Place(this, new QRadioButton("Current Circuit", saveTo), 16315, 76, 12, 76, 10);
  auto* saveAs = Place(this, new QGroupBox("Save As", this), 0, 166, 100, 96, 26);
  radios_[16318] = Place(this, new QRadioButton("Circuit", saveAs), 16318, 6, 12, 40, 10);
  radios_[16319] = Place(this, new QRadioButton("Macro", saveAs), 16319, 50, 12, 40, 10);
  for (int id : {16318, 16319})
    connect(radios_[id], &QRadioButton::clicked, this, [this] {
      // The name controls follow the choice at once, even when View Circuit is off and nothing
      // else is done.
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
  // The boxes must be set first, because OnAutoName goes by the Auto Macro Name check box.
  FillOptions();
  OnAutoName();
  return true;
}

void CFilterOptionsPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  // The design may have been changed on another page since the last showing, so an automatic name
  // is built again each time.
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
  // Must come after the Save As buttons and the Auto Macro Name box are set, as it reads both.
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
  const double points = EvaluateTextWithResult(Edit(16313)->text().toStdString().c_str(), &error, nullptr, 0);
  // Whole numbers from 200 to 10000 are taken; 199 or 500.5 leaves the old count, which the next
  // line puts back into the box.
  if (error.empty() && points == std::trunc(points) && points >= 200 && points <= 10000)
    o.dataPoints = static_cast<int>(points);
  Edit(16313)->setText(QString::number(o.dataPoints));
  o.saveTo = Radio(16314)->isChecked() ? 1 : 2;
  o.saveTitleText = Check(16316)->isChecked();
  o.savePolynomialText = Check(16317)->isChecked();
  o.saveAs = Radio(16318)->isChecked() ? 1 : 2;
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

// With Circuit chosen both name controls are off. With Macro chosen the check box is on, and the
// name can be typed as long as the check box is clear.
void CFilterOptionsPage::UpdateEnables() {
  const bool macro = Radio(16319)->isChecked();
  Edit(16320)->setEnabled(macro && !Check(16321)->isChecked());
  Check(16321)->setEnabled(macro);
}

void CFilterOptionsPage::OnPlotOption() {
  // Read first, so that the test of View Circuit and the redesign below see the new settings. With
  // View Circuit just turned off the preview is closed, yet the design still runs.
  ReadOptions();
  if (!sheet->options.viewCircuit) sheet->ClosePreviewCircuit();
  sheet->stageEdited = 1;
  sheet->specPage->Redesign(true);
}

void CFilterOptionsPage::OnAutoName() {
  // With the box clear, the name in the edit box stays as it is, ready to be edited. The cleared
  // option itself reaches the record through ReadOptions.
  if (Check(16321)->isChecked()) {
    sheet->options.autoMacroName = 1;
    sheet->specPage->BuildAutoMacroName();
    Edit(16320)->setText(QString::fromStdString(sheet->options.macroName));
  }
  UpdateEnables();
}

}  // namespace orvx
