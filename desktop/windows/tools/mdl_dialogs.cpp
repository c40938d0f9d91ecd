// clang-format off
#include "desktop/windows/tools/mdl_dialogs.h"
#include "desktop/windows/tools/mdl_view.h"
#include "desktop/windows/tools/mdl_engine.h"
// clang-format on

#include <strings.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextOption>
#include <algorithm>
#include <climits>

#include "core/lists/doc_list.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/stepping/stepping_dialog_state.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/window_management.h"
#include "plots/workbook/table_output.h"
#include "shell/prefs/preference_options.h"

namespace orvx {

namespace {

// Both conversions go through UTF-8, so a byte count taken on the std::string can exceed the
// character count that a Qt control shows or limits.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// Cancel sits 18 dialog units below OK. Callers pass the position of OK and must leave room for
// both buttons.
void AddOkCancel(CDialog2* dialog, int x, int y) {
  AddCommandButtons(dialog, {{kIdOk, x, y, 50, "OK"}, {kIdCancel, x, y + 18, 50, "Cancel"}});
}
QLabel* AddLabel(CDialog2* dialog, const char* text, int x, int y, int width) {
  auto* label = new QLabel(text, dialog);
  // The label gets id 0 because nothing looks it up later. The 2 unit offset lets callers pass the
  // same y for a label and the 12 unit high edit beside it. A label whose text changes later needs
  // its own id, as the Value label of the step dialog has.
  PlaceControl(dialog, label, 0, x, y + 2, width, 10);
  return label;
}
QLineEdit* AddEdit(CDialog2* dialog, int id, int x, int y, int width) {
  auto* edit = new QLineEdit(dialog);
  PlaceControl(dialog, edit, id, x, y, width, 12);
  return edit;
}
// A radio or check box that runs the dialog's command when clicked.
template <class Button>
Button* AddChoice(CDialog2* dialog, int id, const char* text, int x, int y, int width) {
  auto* button = new Button(text, dialog);
  PlaceControl(dialog, button, id, x, y, width, 10);
  // The clicked signal comes from the user and not from setChecked, so SetChecked during set-up
  // does not run OnCommand. Dialogs whose enabling depends on a choice must therefore call their
  // own update after setting it.
  QObject::connect(button, &QAbstractButton::clicked, dialog, [dialog, id] { dialog->OnCommand(id); });
  return button;
}
// An id with no control is skipped silently, so callers can run over a whole id range without
// testing each control first.
void SetEnabled(CDialog2* dialog, int id, bool on) {
  if (QWidget* w = dialog->GetDlgItem(id)) w->setEnabled(on);
}
// A missing control counts as not checked. The enabled state is not looked at, so a disabled box
// that is checked still reads as true.
bool Checked(const CDialog2* dialog, int id) {
  auto* b = dialog->Item<QAbstractButton>(id);
  return b && b->isChecked();
}
void SetChecked(CDialog2* dialog, int id, bool on) {
  if (auto* b = dialog->Item<QAbstractButton>(id)) b->setChecked(on);
}
// A missing control gives an empty string, which callers cannot tell from an edit the user left
// blank.
std::string EditText(const CDialog2* dialog, int id) {
  auto* e = dialog->Item<QLineEdit>(id);
  return e ? S(e->text()) : std::string();
}
void SetEditText(CDialog2* dialog, int id, const std::string& text) {
  if (auto* e = dialog->Item<QLineEdit>(id)) e->setText(Q(text));
}

// These live outside the dialogs and are handed to CDialog2 by address, so a position stored
// through them outlives one dialog object.
PointI g_stepPosition{-1, -1}, g_findPosition{-1, -1};

// Draws an entry's text with its tab expanded to the list's tab stop.
class TabStopDelegate : public QStyledItemDelegate {
 public:
  explicit TabStopDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
  // The tab stop is a distance in pixels, not dialog units. 80 holds until the first search sets
  // it from the widest name found.
  int stop = 80;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // The style draws the item with its text removed, which still gives the background, selection
    // and focus. The text is then painted separately, because only that second step knows the tab
    // stop. Leaving the text in would draw it twice.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
    layout.setTabStopDistance(stop);
    painter->save();
    painter->setPen(
        item.palette.color(item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRectF(item.rect.adjusted(3, 0, -3, 0)), text, layout);
    painter->restore();
  }
};
// The control id of the search field last clicked, not an index from zero. It is kept here so that
// the next Find dialog opens on the same field.
int g_findField = kMdlFindFirstField;

}  // namespace

// ================================================================ step

CMDLStepDlg::CMDLStepDlg(CMDLView* view) : CDialog2(kMdlStepDialog, &g_stepPosition, view), view_(view) {}

// Fills the controls from the remembered range first and then computes defaults, so remembered
// texts win over computed ones.
bool CMDLStepDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Step Parameter");
  setFixedSize(UnitsToPixelsX(220), UnitsToPixelsY(118));
  AddLabel(this, "Parameter:", 8, 8, 50);
  auto* combo = new QComboBox(this);
  PlaceControl(this, combo, kMdlStepParameter, 60, 8, 90, 14);
  AddLabel(this, "From:", 8, 28, 50);
  AddEdit(this, kMdlStepFrom, 60, 28, 90);
  AddLabel(this, "To:", 8, 44, 50);
  AddEdit(this, kMdlStepTo, 60, 44, 90);
  AddLabel(this, "Step:", 8, 60, 50);
  AddEdit(this, kMdlStepStep, 60, 60, 90);
  // The group makes the two radios exclusive, so checking one of them from code also clears the
  // other.
  auto* group = new QButtonGroup(this);
  group->addButton(AddChoice<QRadioButton>(this, kMdlStepMultiply, "Multiply by step", 8, 78, 80));
  group->addButton(AddChoice<QRadioButton>(this, kMdlStepAdd, "Add step", 92, 78, 60));
  AddLabel(this, "Value:", 8, 96, 30);
  PlaceControl(this, new QLabel(this), kMdlStepValue, 40, 98, 110, 10);
  AddCommandButtons(
      this,
      {{kIdOk, 160, 8, 52, "OK"}, {kIdCancel, 160, 26, 52, "Cancel"}, {kMdlStepButton, 160, 56, 52, "Step"}});
  const MdlStepMemory& memory = RememberedMdlStep();
  SetChecked(this, memory.multiply ? kMdlStepMultiply : kMdlStepAdd, true);
  SetEditText(this, kMdlStepFrom, memory.from);
  SetEditText(this, kMdlStepTo, memory.to);
  SetEditText(this, kMdlStepStep, memory.step);
  CMDLDoc& doc = view_->Model();
  // With no current part the loop below adds nothing, the combo stays empty and its index becomes
  // -1. Parameter() then returns null, and the range keeps the remembered texts.
  MdlPart* part = doc.currentPart;
  const int graph = part ? doc.currentGraph[part->type] : 0;
  for (int j = 0; part && j < doc.fieldCount; ++j) combo->addItem(Q(part->GetParameterName(graph, j)));
  // The parameter is remembered by name, not by index, since another part type or graph can list
  // its parameters differently. A name that is not in this list falls back to the first entry.
  const int found = combo->findText(Q(memory.parameter), Qt::MatchExactly);
  combo->setCurrentIndex(found >= 0 ? found : (combo->count() > 0 ? 0 : -1));
  // The selection is recorded before the signal is connected, so choosing the starting entry does
  // not count as a change and cannot clear the remembered range.
  selection_ = combo->currentIndex();
  connect(combo, &QComboBox::currentIndexChanged, this, [this] { OnParameterChange(); });
  combo->setFocus();
  FillRangeDefaults();
  return true;
}

// Finds the number being stepped. The combo index is turned into a slot position of the current
// graph, and the result points straight into the document's workValues, so a write through it
// changes the model itself. The position is checked against 0 and kMdlMaxSlots. Null means there
// is no graph, no choice or no slot for it. The pointer is looked up again on each use and not
// stored.
double* CMDLStepDlg::Parameter() {
  CMDLDoc& doc = view_->Model();
  MdlPart* part = doc.currentPart;
  auto* combo = Item<QComboBox>(kMdlStepParameter);
  const int j = combo ? combo->currentIndex() : -1;
  MdlGraph* graph = part ? part->GetGraph(doc.currentGraph[part->type]) : nullptr;
  if (!graph || j < 0) return nullptr;
  const int position = MdlActiveSlotPosition(*graph, part->type, j);
  return position >= 0 && position < kMdlMaxSlots ? &doc.workValues[position] : nullptr;
}

void CMDLStepDlg::ClearRangeFields() {
  for (int id : {kMdlStepFrom, kMdlStepTo, kMdlStepStep}) SetEditText(this, id, "");
}

// Completes the range from the parameter's present value. It does nothing for an op-amp or when
// Parameter() finds no value.
void CMDLStepDlg::FillRangeDefaults() {
  MdlPart* part = view_->Model().currentPart;
  if (!part || part->type == kMdlOpamp) return;
  double* p = Parameter();
  if (!p) return;
  std::string from = EditText(this, kMdlStepFrom), to = EditText(this, kMdlStepTo),
              step = EditText(this, kMdlStepStep);
  // A complete range is left alone, so switching between multiply and add keeps three filled
  // fields. A change of parameter clears the fields first, since otherwise the old parameter's
  // range would stay.
  if (!from.empty() && !to.empty() && !step.empty()) return;
  FillSteppingDefaults(Checked(this, kMdlStepAdd) ? kStepLinear : kStepLog, *p, from, to, step);
  SetEditText(this, kMdlStepFrom, from);
  SetEditText(this, kMdlStepTo, to);
  SetEditText(this, kMdlStepStep, step);
}

// Comparing with selection_ ignores signals that bring no new choice. The new index is recorded
// even when automatic defaults are off, so that the next comparison is right.
void CMDLStepDlg::OnParameterChange() {
  auto* combo = Item<QComboBox>(kMdlStepParameter);
  if (!combo || combo->currentIndex() == selection_) return;
  if (AutoStepDefaults()) {
    ClearRangeFields();
    FillRangeDefaults();
  }
  selection_ = combo->currentIndex();
}

void CMDLStepDlg::OnModeChange() {
  if (AutoStepDefaults()) FillRangeDefaults();
}

// The step button and the two mode radios are handled here. OK, Cancel and other ids go to the
// base class.
bool CMDLStepDlg::OnCommand(int id) {
  if (id == kMdlStepButton) {
    OnStepButton();
    return true;
  }
  if (id == kMdlStepMultiply || id == kMdlStepAdd) {
    OnModeChange();
    return true;
  }
  return CDialog2::OnCommand(id);
}

// One button serves both to start and to advance. The first press reads the range, starts run_ and
// changes the caption to "Next". Later presses call run_.Next until it returns false, which brings
// back the saved caption. The value is changed through p, so the view is evaluated again after
// each successful press.
void CMDLStepDlg::OnStepButton() {
  MdlPart* part = view_->Model().currentPart;
  if (!part || part->type == kMdlOpamp) return;
  auto* button = Item<QPushButton>(kMdlStepButton);
  double* p = Parameter();
  if (!run_.stepping) {
    auto* combo = Item<QComboBox>(kMdlStepParameter);
    if (!p) {
      ReportMessage(nullptr, 0, "SF", 48, "Illegal parameter %s",
                    combo ? S(combo->currentText()).c_str() : "");
      return;
    }
    const double from = EvaluateTextValue(EditText(this, kMdlStepFrom).c_str(), nullptr);
    const double to = EvaluateTextValue(EditText(this, kMdlStepTo).c_str(), nullptr);
    const double step = EvaluateTextValue(EditText(this, kMdlStepStep).c_str(), nullptr);
    // Multiply is taken as the absence of Add, so the mode is defined even if neither radio is
    // checked.
    const bool multiply = !Checked(this, kMdlStepAdd);
    const MdlStepRun::StartResult started = run_.Start(*p, from, to, step, multiply);
    // A zero step ends quietly, before the caption, the remembered mode or the enabling is
    // touched.
    if (started == MdlStepRun::kZeroStep) return;
    if (started == MdlStepRun::kNeverEnds) {
      // Multiplying by 1 or less does not climb, and a start of 0 stays 0 whatever the factor: 0
      // times 10 is still 0. Such a run would not reach its end, so it is refused with the step
      // text shown as typed.
      ReportMessage(nullptr, 0, "SF", 48,
                    "Illegal step %s: multiplying needs a step above 1 and a From above 0",
                    EditText(this, kMdlStepStep).c_str());
      return;
    }
    // The mode is remembered as soon as a run starts, while the range texts and the parameter name
    // wait for OK.
    RememberedMdlStep().multiply = multiply;
    // The caption is saved before it is replaced, so the end of the run can restore it without
    // knowing its text here.
    savedCaption_ = S(button->text());
    button->setText("Next");
  } else if (p && !run_.Next(*p)) {
    button->setText(Q(savedCaption_));
  }
  if (p) ShowValueAndRedraw(*p);
  // Runs after Start or Next, because the enabling is read from run_.stepping as they left it.
  UpdateEnabling();
}

// The label is set before the view is evaluated and redrawn, so it shows the value the new curves
// are computed from.
void CMDLStepDlg::ShowValueAndRedraw(double value) {
  if (auto* label = Item<QLabel>(kMdlStepValue))
    label->setText(Q(FormatNumber(value, 10, 0, kNumTrim | kNumNoBlankSuffix)));
  view_->EvaluateAndRedraw();
}

// The range, mode and parameter are locked during a run. Changing the parameter would make
// Parameter() return another slot, and the run would then go on writing into the wrong value. OK
// is locked too, which leaves Next and Cancel as the ways on.
void CMDLStepDlg::UpdateEnabling() {
  for (int id :
       {kIdOk, kMdlStepMultiply, kMdlStepAdd, kMdlStepParameter, kMdlStepFrom, kMdlStepTo, kMdlStepStep})
    SetEnabled(this, id, !run_.stepping);
}

// The texts are stored as typed, not as evaluated numbers, so a suffix or expression comes back
// unchanged the next time.
void CMDLStepDlg::OnOK() {
  MdlStepMemory& memory = RememberedMdlStep();
  memory.from = EditText(this, kMdlStepFrom);
  memory.to = EditText(this, kMdlStepTo);
  memory.step = EditText(this, kMdlStepStep);
  if (auto* combo = Item<QComboBox>(kMdlStepParameter)) memory.parameter = S(combo->currentText());
  CDialog2::OnOK();
}

void CMDLStepDlg::OnCancel() {
  // A run still in progress must be ended before the dialog closes. Stop gets the live value by
  // reference, and the redraw after it brings the window in line with what Stop left there. The
  // flag is cleared even when the parameter can no longer be found.
  if (run_.stepping) {
    if (double* p = Parameter()) {
      run_.Stop(*p);
      view_->EvaluateAndRedraw();
    }
    run_.stepping = false;
  }
  CDialog2::OnCancel();
}

// ================================================================ find

CMDLFindDlg::CMDLFindDlg(CMDLView* view) : CDialog2(kMdlFindDialog, &g_findPosition, view), view_(view) {}

bool CMDLFindDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Find Part");
  setFixedSize(UnitsToPixelsX(270), UnitsToPixelsY(160));
  AddLabel(this, "Find:", 8, 8, 30);
  auto* text = AddEdit(this, kMdlFindText, 40, 8, 160);
  // The order of these captions is the order of the search field numbers. Search() takes the radio
  // id minus kMdlFindFirstField as the field, so Memo, the third, gives 2.
  const char* fields[5] = {"Name", "Source", "Memo", "Author", "All"};
  const int at[5] = {8, 48, 92, 132, 174};
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < 5; ++i)
    group->addButton(AddChoice<QRadioButton>(this, kMdlFindFirstField + i, fields[i], at[i], 26, 40));
  AddChoice<QCheckBox>(this, kMdlFindWildcard, "Wildcards", 8, 40, 80);
  auto* list = new QListWidget(this);
  // The list is the parent of the delegate and so deletes it. The view itself does not take
  // ownership in setItemDelegate.
  list->setItemDelegate(new TabStopDelegate(list));
  PlaceControl(this, list, kMdlFindList, 8, 54, 192, 98);
  AddOkCancel(this, 210, 8);
  SetChecked(this, g_findField, true);
  // OK stays disabled until a search has found a part, since an empty list has nothing to return.
  SetEnabled(this, kIdOk, false);
  // The textEdited signal reports typing but not setText, so the search runs on each edit by the
  // user. The focus is put back on the text so that typing can go on.
  connect(text, &QLineEdit::textEdited, this, [this, text] {
    Search();
    text->setFocus();
  });
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  text->setFocus();
  text->selectAll();
  return true;
}

bool CMDLFindDlg::OnCommand(int id) {
  if ((id >= kMdlFindFirstField && id < kMdlFindFirstField + 5) || id == kMdlFindWildcard) {
    // The wildcard box is not a search field. Storing its id here would make the next dialog check
    // that box instead of a radio.
    if (id != kMdlFindWildcard) g_findField = id;
    Search();
    return true;
  }
  return CDialog2::OnCommand(id);
}

// Rebuilds the whole list for the present text, field and wildcard setting. The rows hold raw
// pointers to the model's parts, so they are valid only while those parts exist.
void CMDLFindDlg::Search() {
  const int field = GetCheckedButtonInRange(this, kMdlFindFirstField, kMdlFindFirstField + 4);
  // If no field radio is found checked, the search falls back to the name field.
  const std::vector<MdlFoundPart> found = FindMdlParts(
      view_->Model(), EditText(this, kMdlFindText),
      field >= kMdlFindFirstField ? field - kMdlFindFirstField : kFindName, Checked(this, kMdlFindWildcard));
  auto* list = Item<QListWidget>(kMdlFindList);
  list->clear();
  // The names end at a tab stop past the widest of them.
  int widest = 0;
  for (const MdlFoundPart& f : found) {
    auto* item = new QListWidgetItem(Q(f.entry), list);
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(f.part)));
    widest = std::max(widest, list->fontMetrics().horizontalAdvance(Q(f.part->name)));
  }
  if (auto* delegate = dynamic_cast<TabStopDelegate*>(list->itemDelegate()))
    delegate->stop = widest + UnitsToPixelsX(4);
  list->viewport()->update();
  // This row carries no part pointer, so reading it in OnOK gives null, the same as no choice.
  if (found.empty()) list->addItem("No items found.");
  list->setCurrentRow(0);
  SetEnabled(this, kIdOk, !found.empty());
}

void CMDLFindDlg::OnOK() {
  auto* list = Item<QListWidget>(kMdlFindList);
  QListWidgetItem* item = list ? list->currentItem() : nullptr;
  result_ = item ? static_cast<MdlPart*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
  CDialog2::OnOK();
}

// ================================================================ parts list

CMDLPartsListDlg::CMDLPartsListDlg(CMDLView* view) : CDialog2(kMdlPartsListDialog, view), view_(view) {}

bool CMDLPartsListDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Parts List");
  setFixedSize(UnitsToPixelsX(330), UnitsToPixelsY(190));
  AddLabel(this, "To:", 8, 4, 100);
  AddLabel(this, "From:", 170, 4, 100);
  auto* docA = new QComboBox(this);
  PlaceControl(this, docA, kMdlPartsDocA, 8, 16, 150, 14);
  auto* docB = new QComboBox(this);
  PlaceControl(this, docB, kMdlPartsDocB, 170, 16, 150, 14);
  auto* partsA = new QListWidget(this);
  // Both lists are sorted by name, so a row number says nothing about a part's place in the
  // document. That is why rows carry the part pointer and are matched by it.
  partsA->setSortingEnabled(true);
  PlaceControl(this, partsA, kMdlPartsA, 8, 34, 150, 130);
  auto* partsB = new QListWidget(this);
  partsB->setSortingEnabled(true);
  // Several parts can be selected on the From side for copying and deleting. The To side keeps
  // single selection.
  partsB->setSelectionMode(QAbstractItemView::ExtendedSelection);
  PlaceControl(this, partsB, kMdlPartsB, 170, 34, 150, 130);
  AddCommandButtons(this, {{kMdlPartsCopy, 8, 170, 50, "<< Copy"},
                           {kMdlPartsMove, 62, 170, 50, "<< Move"},
                           {kMdlPartsDelete, 116, 170, 50, "Delete"},
                           {kMdlPartsShow, 170, 170, 50, "Show"},
                           {kIdCancel, 270, 170, 50, "Close"}});
  // Every open model program document, in the program's list order.
  CDoc* active = GetActiveDoc();
  int activeIndex = 0;
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
    auto* model = dynamic_cast<CMDLFileDoc*>(doc);
    auto* view = model ? dynamic_cast<CMDLView*>(model->view) : nullptr;
    if (!view) continue;
    // The index is taken before the view is added, so it is the position this view is about to
    // get.
    if (doc == active) activeIndex = static_cast<int>(views_.size());
    std::string name = doc->pathName;
    // Drops the folder from the path: "/lib/a.mdl" becomes "a.mdl". Two documents of the same name
    // in different folders look alike here but keep separate indexes.
    if (const std::size_t slash = name.find_last_of('/'); slash != std::string::npos)
      name.erase(0, slash + 1);
    // The view and the two combo entries must be added together, since SideView() uses a combo
    // index directly as an index into views_.
    views_.push_back(view);
    docA->addItem(Q(name));
    docB->addItem(Q(name));
  }
  if (views_.empty()) {
    // With no usable document in the open list, the dialog's own view serves both sides, so
    // SideView() still has something to return.
    views_.push_back(view_);
    docA->addItem(Q(view_->FileDocument()->pathName));
    docB->addItem(Q(view_->FileDocument()->pathName));
  }
  // The indexes are set before the signals are connected. The lists are therefore filled once, by
  // the calls below, and changed_ is not set by the opening choice.
  docA->setCurrentIndex(activeIndex);
  docB->setCurrentIndex(activeIndex);
  FillParts(true);
  FillParts(false);
  UpdateButtons();
  connect(docA, &QComboBox::currentIndexChanged, this, [this] {
    FillParts(true);
    changed_[0] = true;
    UpdateButtons();
  });
  connect(docB, &QComboBox::currentIndexChanged, this, [this] {
    FillParts(false);
    changed_[1] = true;
    UpdateButtons();
  });
  connect(partsB, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(partsA, &QListWidget::itemDoubleClicked, this, [this] {
    ShowSelectedPart(true);
    changed_[0] = false;
  });
  connect(partsB, &QListWidget::itemDoubleClicked, this, [this] {
    ShowSelectedPart(false);
    changed_[1] = false;
  });
  return true;
}

// True means the To side, on the left, and false the From side, on the right. An index out of
// range gives null, which callers must test.
CMDLView* CMDLPartsListDlg::SideView(bool sideA) const {
  auto* combo = Item<QComboBox>(sideA ? kMdlPartsDocA : kMdlPartsDocB);
  const int i = combo ? combo->currentIndex() : -1;
  return i >= 0 && i < static_cast<int>(views_.size()) ? views_[static_cast<std::size_t>(i)] : nullptr;
}

// The pointers stored in the rows belong to the model. After parts are added to or deleted from a
// document, each side showing it must be filled again, or its rows go stale. Filling also drops
// the selection.
void CMDLPartsListDlg::FillParts(bool sideA) {
  auto* list = Item<QListWidget>(sideA ? kMdlPartsA : kMdlPartsB);
  list->clear();
  CMDLView* view = SideView(sideA);
  if (!view) return;
  for (const auto& part : view->Model().parts) {
    auto* item = new QListWidgetItem(Q(part->name), list);
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(part.get())));
  }
  list->clearSelection();
}

std::vector<MdlPart*> CMDLPartsListDlg::SelectedB() const {
  std::vector<MdlPart*> parts;
  CMDLView* view = SideView(false);
  if (!view) return parts;
  // In document order, so that copies keep it.
  auto* list = Item<QListWidget>(kMdlPartsB);
  // The outer loop runs over the document and the inner one over the selection, because
  // selectedItems() follows the view and not the document. Parts stored as C, A, B with A and C
  // selected come back as C, A.
  for (const auto& part : view->Model().parts)
    for (QListWidgetItem* item : list->selectedItems())
      if (item->data(Qt::UserRole).value<void*>() == part.get()) parts.push_back(part.get());
  return parts;
}

void CMDLPartsListDlg::UpdateButtons() {
  const bool selected = !Item<QListWidget>(kMdlPartsB)->selectedItems().isEmpty();
  SetEnabled(this, kMdlPartsCopy, selected);
  SetEnabled(this, kMdlPartsDelete, selected);
  // Moving within one document would copy parts and then delete the originals, so it needs two
  // different documents. Copying within one document is allowed.
  SetEnabled(this, kMdlPartsMove, selected && SideView(true) != SideView(false));
}

// The selection is read before the lists are refilled, since refilling destroys the rows it comes
// from. When both sides show the same document the From list must be refilled too, and the
// originals are then found again by pointer. A move relies on this, because Delete() reads the
// selection once more.
void CMDLPartsListDlg::Copy() {
  CMDLView* a = SideView(true);
  if (!a) return;
  const std::vector<MdlPart*> selected = SelectedB();
  CopyMdlPartsInto(a->Model(), std::vector<const MdlPart*>(selected.begin(), selected.end()));
  a->PartsChanged(false);
  FillParts(true);
  if (a == SideView(false)) FillParts(false);
  // The copied parts stay selected.
  auto* list = Item<QListWidget>(kMdlPartsB);
  for (int i = 0; i < list->count(); ++i)
    if (std::find(selected.begin(), selected.end(), list->item(i)->data(Qt::UserRole).value<void*>()) !=
        selected.end())
      list->item(i)->setSelected(true);
}

// Both lists are refilled if they show the same document, as otherwise the To side would keep rows
// pointing to deleted parts.
void CMDLPartsListDlg::Delete() {
  CMDLView* b = SideView(false);
  if (!b) return;
  DeleteMdlParts(b->Model(), SelectedB());
  b->PartsChanged(true);
  FillParts(false);
  if (b == SideView(true)) FillParts(true);
  UpdateButtons();
}

// Brings the side's window to the front and then selects the list's current part in it, which can
// differ from the highlighted selection on the From side.
void CMDLPartsListDlg::ShowSelectedPart(bool sideA) {
  CMDLView* view = SideView(sideA);
  if (!view) return;
  view->ActivateFrame();
  auto* list = Item<QListWidget>(sideA ? kMdlPartsA : kMdlPartsB);
  QListWidgetItem* item = list->currentItem();
  auto* part = item ? static_cast<MdlPart*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
  CMDLDoc& doc = view->Model();
  // The pointer comes from a list row, so it is checked against the document before anything is
  // read through it.
  if (!part || doc.IndexOfPart(part) < 0) return;
  // Selecting the part already shown is skipped, unless this side's document was changed in its
  // combo. The double-click handlers clear that mark after the part has been shown.
  if (part == doc.currentPart && !changed_[sideA ? 0 : 1]) return;
  // Manual scaling is switched off first, so the newly shown part is not drawn in a range set
  // earlier for its graph.
  if (MdlGraph* graph = part->GetGraph(doc.currentGraph[part->type])) graph->manualScale = 0;
  view->SelectPart(part);
}

bool CMDLPartsListDlg::OnCommand(int id) {
  switch (id) {
    case kMdlPartsCopy:
      Copy();
      return true;
    case kMdlPartsDelete:
      Delete();
      return true;
    case kMdlPartsMove:
      // Copying must come first, since deleting destroys the parts to be copied.
      Copy();
      Delete();
      return true;
    case kMdlPartsShow:
      // Closed first, then the part is shown in its window.
      EndDialog(8);
      ShowSelectedPart(false);
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

// ================================================================ manual scale

CMDLManualScaleDlg::CMDLManualScaleDlg(QWidget* parent, MdlGraph& graph)
    : CDialog2(kMdlManualScaleDialog, parent), graph_(graph) {}

bool CMDLManualScaleDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Manual Scale");
  setFixedSize(UnitsToPixelsX(180), UnitsToPixelsY(80));
  // The order X Min, X Max, Y Min, Y Max is the order of graph_.rangeTexts, for loading here and
  // for storing in OnOK.
  const char* labels[4] = {"X Min:", "X Max:", "Y Min:", "Y Max:"};
  for (int i = 0; i < 4; ++i) {
    AddLabel(this, labels[i], 8, 8 + 16 * i, 40);
    QLineEdit* edit = AddEdit(this, kMdlScaleFirstEdit + i, 50, 8 + 16 * i, 60);
    edit->setMaxLength(12);
    edit->setText(Q(graph_.rangeTexts[i]));
  }
  AddOkCancel(this, 122, 8);
  if (QWidget* first = GetDlgItem(kMdlScaleFirstEdit)) first->setFocus();
  return true;
}

void CMDLManualScaleDlg::OnOK() {
  // The edit limits the text to 12 characters, while this cut counts bytes. ASCII input passes
  // whole. The texts are stored without being parsed, and graph_ is not touched before OK.
  for (int i = 0; i < 4; ++i) graph_.rangeTexts[i] = EditText(this, kMdlScaleFirstEdit + i).substr(0, 19);
  CDialog2::OnOK();
}

// ================================================================ graph order

CMDLChangeGraphOrderDlg::CMDLChangeGraphOrderDlg(QWidget* parent, MdlPart& part)
    : CDialog2(kMdlGraphOrderDialog, parent), part_(part) {
  // The map starts as the identity, so OK without a move applies the existing order.
  for (int g = 0; g < part.graphCount; ++g) map_.push_back(g);
}

bool CMDLChangeGraphOrderDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Graph Order");
  setFixedSize(UnitsToPixelsX(200), UnitsToPixelsY(110));
  auto* list = new QListWidget(this);
  list->setDragDropMode(QAbstractItemView::InternalMove);
  PlaceControl(this, list, kMdlGraphOrderList, 8, 8, 130, 94);
  for (int g = 0; g < part_.graphCount; ++g) {
    const std::string& name = part_.graphs[static_cast<std::size_t>(g)].name;
    auto* item = new QListWidgetItem(Q(name.empty() ? std::string("<empty>") : name), list);
    // The row keeps the graph's original index while it moves. Names could not serve for this,
    // since they can be equal or empty.
    item->setData(Qt::UserRole, g);
  }
  list->setCurrentRow(0);
  // Covers dragging. The Up and Down buttons take a row out and insert it again, which is not
  // reported as a move, so they call RebuildMap() themselves.
  connect(list->model(), &QAbstractItemModel::rowsMoved, this, [this] { RebuildMap(); });
  AddOkCancel(this, 144, 8);
  AddCommandButtons(this, {{kMdlGraphOrderUp, 144, 52, 50, "Up"}, {kMdlGraphOrderDown, 144, 70, 50, "Down"}});
  return true;
}

// Here order[i] is the original index of the graph now in row i. With three graphs and the last
// moved to the top, order is 2, 0, 1. MdlGraphOrderMap turns that into the form ApplyMdlGraphOrder
// takes.
void CMDLChangeGraphOrderDlg::RebuildMap() {
  auto* list = Item<QListWidget>(kMdlGraphOrderList);
  std::vector<int> order;
  for (int i = 0; i < list->count(); ++i) order.push_back(list->item(i)->data(Qt::UserRole).toInt());
  map_ = MdlGraphOrderMap(order);
}

bool CMDLChangeGraphOrderDlg::OnCommand(int id) {
  if (id != kMdlGraphOrderUp && id != kMdlGraphOrderDown) return CDialog2::OnCommand(id);
  auto* list = Item<QListWidget>(kMdlGraphOrderList);
  const int row = list->currentRow();
  const int to = id == kMdlGraphOrderUp ? row - 1 : row + 1;
  // Up on the first row gives -1 and Down on the last gives the row count. Both count as handled
  // and change nothing, as does a list with no current row.
  if (row < 0 || to < 0 || to >= list->count()) return true;
  QListWidgetItem* item = list->takeItem(row);
  // The list gives up ownership in takeItem, so the item has to be inserted again or it would
  // leak.
  list->insertItem(to, item);
  list->setCurrentRow(to);
  RebuildMap();
  return true;
}

void CMDLChangeGraphOrderDlg::OnOK() {
  // The part is reordered only here, so cancelling leaves its graphs as they were.
  ApplyMdlGraphOrder(part_, map_);
  CDialog2::OnOK();
}

// ================================================================ fill

CMDLFillDlg::CMDLFillDlg(CMDLView* view, MdlGraph& graph)
    : CDialog2(kMdlFillDialog, view), view_(view), graph_(graph) {}

bool CMDLFillDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Fill Data");
  setFixedSize(UnitsToPixelsX(290), UnitsToPixelsY(150));
  const char* captions[2] = {"First column", "Third column"};
  for (int k = 0; k < 2; ++k) {
    // Both columns use the same layout of ids from their base: 0 to 2 for Log, Linear and List, 3
    // to 5 for From, To and Step, and 6 for the list text. ReadGroup() and UpdateEnabling() depend
    // on it.
    const int base = k == 0 ? kMdlFillFirst : kMdlFillThird;
    const int x = 8 + 114 * k;
    auto* box = new QGroupBox(captions[k], this);
    // The box is a sibling of the controls drawn inside it, not their parent. It is created first
    // so that they lie above it and receive the clicks.
    PlaceControl(this, box, base + 100, x, 4, 110, 140);
    // All six radios have the dialog as parent, so without a group for each column Qt would treat
    // them as one exclusive set, and a choice in one column would clear the other.
    auto* group = new QButtonGroup(this);
    group->addButton(AddChoice<QRadioButton>(this, base, "Log", x + 4, 16, 30));
    group->addButton(AddChoice<QRadioButton>(this, base + 1, "Linear", x + 36, 16, 36));
    group->addButton(AddChoice<QRadioButton>(this, base + 2, "List", x + 74, 16, 30));
    const char* names[3] = {"From:", "To:", "Step:"};
    for (int v = 0; v < 3; ++v) {
      AddLabel(this, names[v], x + 4, 32 + 16 * v, 28);
      AddEdit(this, base + 3 + v, x + 34, 32 + 16 * v, 70);
    }
    AddLabel(this, "List:", x + 4, 82, 28);
    AddEdit(this, base + 6, x + 34, 82, 70);
    SetChecked(this, base + 1, true);
  }
  AddOkCancel(this, 232, 8);
  // The third column's group only for graphs of three columns.
  if (graph_.columnKind != 3)
    for (int id = kMdlFillThird; id <= kMdlFillThird + 6; ++id) SetEnabled(this, id, false);
  UpdateEnabling();
  return true;
}

void CMDLFillDlg::UpdateEnabling() {
  for (int k = 0; k < 2; ++k) {
    const int base = k == 0 ? kMdlFillFirst : kMdlFillThird;
    // Skipped for graphs without a third column, since setting the enabling here would turn on
    // edits that OnInitDialog has just turned off.
    if (k == 1 && graph_.columnKind != 3) continue;
    const bool list = Checked(this, base + 2);
    for (int v = 3; v < 6; ++v) SetEnabled(this, base + v, !list);
    SetEnabled(this, base + 6, list);
  }
}

bool CMDLFillDlg::OnCommand(int id) {
  if ((id >= kMdlFillFirst && id <= kMdlFillFirst + 2) || (id >= kMdlFillThird && id <= kMdlFillThird + 2)) {
    UpdateEnabling();
    return true;
  }
  return CDialog2::OnCommand(id);
}

MdlFillGroup CMDLFillDlg::ReadGroup(int base) const {
  MdlFillGroup group;
  // The kinds are 0 for Log, 1 for Linear and 2 for List, the same as the radio offsets. Linear is
  // also the result if no radio is checked.
  group.kind = Checked(this, base) ? 0 : Checked(this, base + 2) ? 2 : 1;
  group.from = EditText(this, base + 3);
  group.to = EditText(this, base + 4);
  group.step = EditText(this, base + 5);
  group.list = EditText(this, base + 6);
  return group;
}

void CMDLFillDlg::OnOK() {
  // A graph without a third column still needs a group to pass on, so it gets a list with the
  // single value 0. The disabled edits are not read.
  MdlFillGroup third;
  third.kind = 2;
  third.list = "0";
  if (graph_.columnKind == 3) third = ReadGroup(kMdlFillThird);
  const int code = FillMdlGraphData(view_->Model(), graph_, ReadGroup(kMdlFillFirst), third);
  if (code != 0) {
    // The error is said and the dialog stays for another try.
    ReportMessage(nullptr, 0, "E", code);
    return;
  }
  // Reached only after a successful fill, so the view is not told of a change when the input was
  // refused.
  view_->DataChanged();
  CDialog2::OnOK();
}

// ================================================================ templates

CMDLTemplateDlg::CMDLTemplateDlg(CMDLView* view, int mode)
    : CDialog2(kMdlTemplateDialog, view), view_(view), mode_(mode) {}

bool CMDLTemplateDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle(mode_ == 0 ? "Template Library" : "Edit Template Library");
  setFixedSize(UnitsToPixelsX(300), UnitsToPixelsY(130));
  auto* table = new QTableWidget(this);
  table->setColumnCount(2);
  table->setHorizontalHeaderLabels({"Name", "File"});
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  PlaceControl(this, table, kMdlTemplateList, 8, 8, 230, 114);
  table->setColumnWidth(0, UnitsToPixelsX(230) / 3);
  table->horizontalHeader()->setStretchLastSection(true);
  AddOkCancel(this, 244, 8);
  AddCommandButtons(this, {{kMdlTemplateDelete, 244, 52, 50, "Delete"}});
  Fill();
  connect(table, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
  return true;
}

void CMDLTemplateDlg::Fill() {
  auto* table = Item<QTableWidget>(kMdlTemplateList);
  // Table rows and template indexes are the same, and the code for deleting and loading relies on
  // that. Sorting the table would break it.
  const std::vector<MdlTemplate>& templates = MdlTemplateList();
  table->setRowCount(static_cast<int>(templates.size()));
  for (std::size_t i = 0; i < templates.size(); ++i) {
    table->setItem(static_cast<int>(i), 0, new QTableWidgetItem(Q(templates[i].name)));
    table->setItem(static_cast<int>(i), 1, new QTableWidgetItem(Q(templates[i].file)));
  }
  if (!templates.empty()) table->selectRow(0);
}

bool CMDLTemplateDlg::OnCommand(int id) {
  if (id != kMdlTemplateDelete) return CDialog2::OnCommand(id);
  auto* table = Item<QTableWidget>(kMdlTemplateList);
  const int row = table->currentRow();
  // The row leaves the table only if edit_ accepted the deletion, so both stay in step. The
  // selection then moves to the row that took its place, or to the new last one: deleting row 2 of
  // 0 to 2 selects min(2, 1), which is 1.
  if (edit_.Delete(row)) {
    table->removeRow(row);
    if (table->rowCount() > 0) table->selectRow(std::min(row, table->rowCount() - 1));
  }
  return true;
}

void CMDLTemplateDlg::OnOK() {
  auto* table = Item<QTableWidget>(kMdlTemplateList);
  // A table can have a current row with nothing selected, so the selection is tested first and -1
  // stands for no template.
  const int row = table->selectedItems().isEmpty() ? -1 : table->currentRow();
  loadResult_ = edit_.Ok(mode_, row, view_->Model());
  CDialog2::OnOK();
}

void CMDLTemplateDlg::OnCancel() {
  // Deletions go through edit_ as they are made, so it has to be told of the cancel before the
  // dialog closes.
  edit_.Cancel();
  CDialog2::OnCancel();
}

// ================================================================ export

CMDLExportDlg::CMDLExportDlg(QWidget* parent, CMDLDoc& doc, const std::string& documentPath)
    : CDialog2(kMdlExportDialog, parent), doc_(doc), documentPath_(documentPath) {}

bool CMDLExportDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Export Data");
  setFixedSize(UnitsToPixelsX(260), UnitsToPixelsY(110));
  // The target radios and the separator radios share the dialog as parent. Separate groups keep a
  // choice of separator from clearing the target.
  auto* targets = new QButtonGroup(this);
  targets->addButton(AddChoice<QRadioButton>(this, kMdlExportExcel, "Excel", 8, 8, 60));
  targets->addButton(AddChoice<QRadioButton>(this, kMdlExportText, "Text file", 70, 8, 60));
  AddLabel(this, "File:", 8, 24, 24);
  AddEdit(this, kMdlExportFile, 34, 24, 150);
  AddCommandButtons(this, {{kMdlExportBrowse, 188, 24, 14, "..."}});
  const char* names[5] = {"Tab", ";", ",", "Blank", "Other:"};
  auto* separators = new QButtonGroup(this);
  for (int i = 0; i < 5; ++i)
    separators->addButton(
        AddChoice<QRadioButton>(this, kMdlSeparatorFirst + i, names[i], 8 + 36 * i, 44, 34));
  QLineEdit* other = AddEdit(this, kMdlSeparatorOther, 190, 43, 14);
  other->setMaxLength(1);
  AddOkCancel(this, 204, 70);
  if (doc_.exportFile.empty()) doc_.exportFile = MdlDefaultExportFile(documentPath_);
  SetEditText(this, kMdlExportFile, doc_.exportFile);
  // The separator character is turned into a radio offset from 0 to 4. Offset 4 is "Other:", and
  // then the character itself is shown in the edit.
  const int radio = MdlSeparatorRadio(doc_.exportSeparator);
  SetChecked(this, kMdlSeparatorFirst + radio, true);
  if (radio == 4) other->setText(QString(QChar(doc_.exportSeparator)));
  // Target 2 is Excel and other values show as a text file. OnOK stores 2 or 1 to match.
  SetChecked(this, doc_.exportTarget == 2 ? kMdlExportExcel : kMdlExportText, true);
  // The other character chooses its radio as it is typed.
  connect(other, &QLineEdit::textEdited, this, [this] {
    // The edit's id follows directly after the five radios, so the id before it is that of
    // "Other:". SetChecked does not run the command, hence the direct call to SeparatorChosen().
    SetChecked(this, kMdlSeparatorOther - 1, true);
    SeparatorChosen();
  });
  UpdateEnabling();
  return true;
}

// The text of the edit is passed along for the "Other:" radio, where the offset alone does not
// give the character.
char CMDLExportDlg::Separator() const {
  const int radio = GetCheckedButtonInRange(this, kMdlSeparatorFirst, kMdlSeparatorFirst + 4);
  return MdlSeparatorOfRadio(radio - kMdlSeparatorFirst, EditText(this, kMdlSeparatorOther));
}

// The file name is worked out again from the name in the edit, so it follows the separator without
// losing what the user typed before.
void CMDLExportDlg::SeparatorChosen() {
  SetEditText(this, kMdlExportFile, MdlExportFileName(EditText(this, kMdlExportFile), Separator()));
}

void CMDLExportDlg::UpdateEnabling() {
  const bool text = Checked(this, kMdlExportText);
  // The range includes the edit for the other character, as its id comes straight after the
  // radios. An Excel export uses none of these controls.
  for (int id = kMdlSeparatorFirst; id <= kMdlSeparatorOther; ++id) SetEnabled(this, id, text);
  SetEnabled(this, kMdlExportFile, text);
  SetEnabled(this, kMdlExportBrowse, text);
}

bool CMDLExportDlg::OnCommand(int id) {
  if (id == kMdlExportExcel || id == kMdlExportText) {
    UpdateEnabling();
    return true;
  }
  if (id >= kMdlSeparatorFirst && id < kMdlSeparatorOther) {
    SeparatorChosen();
    return true;
  }
  if (id == kMdlExportBrowse) {
    std::string file = EditText(this, kMdlExportFile);
    if (BrowseForFileOfType(this, 0, file, 10125, "Export Data", nullptr) == 1 && !file.empty())
      SetEditText(this, kMdlExportFile, file);
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CMDLExportDlg::OnOK() {
  doc_.exportSeparator = Separator();
  doc_.exportFile = EditText(this, kMdlExportFile);
  doc_.exportTarget = Checked(this, kMdlExportExcel) ? 2 : 1;
  CDialog2::OnOK();
}

void WriteMdlExportWorkbook(const std::string& sheetName, const std::vector<MdlExportRow>& rows,
                            int columns) {
  CTableOutput table(kTableOutputWorkbook, nullptr, '\t');
  // A result already set by the constructor means the output could not be started, so nothing is
  // written.
  if (table.result) return;
  table.SetSheetName(sheetName.c_str());
  for (const MdlExportRow& row : rows) {
    for (const MdlExportCell& cell : row) {
      // Set to 1 so that a text counts as a number only when ParseNumber clears the error.
      int error = 1;
      const double value = cell.number ? cell.value : ParseNumber(cell.text.c_str(), &error);
      // A text cell goes out as a number if it parses without error to a nonzero value, so "2.5"
      // is right aligned and usable in formulas. Text that parses to 0 is written as text, while a
      // cell marked as a number is written as one even when it is 0.
      if (cell.number || (error == 0 && value != 0)) {
        table.workbook.SetText(table.column, table.row, kXlRight, nullptr, value);
        // SetText writes to a given cell and is called past the table object, so the column is
        // advanced by hand here.
        ++table.column;
      } else {
        table.WriteCell(cell.text.c_str(), kXlLeft);
      }
    }
    table.NewLine();
  }
  // Workbook columns count from 1, so the loop includes the last one. Fitting comes after the
  // rows, since the width depends on their contents.
  for (int c = 1; c <= columns; ++c) table.AutoFitColumn(c);
  table.workbook.MakeVisible();
  table.ReportErrors();
}

// ================================================================ text import

DelimitedTextSettings& RememberedTextImport() {
  // One set of settings lasts as long as the program runs, and callers get a reference to it. The
  // import dialog writes into it at each preview, not just on OK.
  static DelimitedTextSettings settings;
  return settings;
}

CTextImportDlg::CTextImportDlg(QWidget* parent, const std::string& text)
    : CDialog2(kTextImportDialog, parent), text_(text) {}

QTableWidget* CTextImportDlg::PreviewList() const { return Item<QTableWidget>(kTextImportPreview); }

bool CTextImportDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Text Import");
  setFixedSize(UnitsToPixelsX(300), UnitsToPixelsY(190));
  const char* names[5] = {"Tab", ";", ",", "Blank", "Other:"};
  for (int i = 0; i < 5; ++i) AddChoice<QCheckBox>(this, kMdlSeparatorFirst + i, names[i], 8 + 36 * i, 8, 34);
  QLineEdit* other = AddEdit(this, kMdlSeparatorOther, 190, 7, 14);
  other->setMaxLength(1);
  AddChoice<QCheckBox>(this, kTextImportMerge, "Merge separators", 8, 24, 80);
  AddChoice<QCheckBox>(this, kTextImportSkip, "Skip leading separators", 92, 24, 100);
  AddLabel(this, "Start row:", 8, 40, 40);
  auto* start = new QSpinBox(this);
  start->setRange(1, INT_MAX);
  PlaceControl(this, start, kTextImportStartRow, 50, 40, 50, 12);
  auto* table = new QTableWidget(this);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  PlaceControl(this, table, kTextImportPreview, 8, 58, 284, 124);
  AddOkCancel(this, 242, 8);
  // A separator can be chosen only when the text has it.
  const char kinds[4] = {'\t', ';', ',', ' '};
  // Disabling does not clear a box. A remembered separator that this text lacks stays checked and
  // is still remembered for the next text.
  for (int i = 0; i < 4; ++i)
    SetEnabled(this, kMdlSeparatorFirst + i, text_.find(kinds[i]) != std::string::npos);
  const DelimitedTextSettings& s = RememberedTextImport();
  filling_ = true;
  SetChecked(this, kMdlSeparatorFirst, s.tab);
  SetChecked(this, kMdlSeparatorFirst + 1, s.semicolon);
  SetChecked(this, kMdlSeparatorFirst + 2, s.comma);
  SetChecked(this, kMdlSeparatorFirst + 3, s.blank);
  SetChecked(this, kMdlSeparatorFirst + 4, s.other != 0);
  if (s.other) other->setText(QString(QChar(s.other)));
  SetChecked(this, kTextImportMerge, s.merge);
  SetChecked(this, kTextImportSkip, s.skip);
  // Start rows count from 1, so a smaller remembered value is raised to 1.
  start->setValue(std::max(1, s.startRow));
  filling_ = false;
  connect(start, &QSpinBox::valueChanged, this, [this] { Preview(); });
  connect(other, &QLineEdit::textEdited, this, [this] { Preview(); });
  Preview();
  return true;
}

void CTextImportDlg::ReadSettings() {
  DelimitedTextSettings& s = RememberedTextImport();
  s.tab = Checked(this, kMdlSeparatorFirst);
  s.semicolon = Checked(this, kMdlSeparatorFirst + 1);
  s.comma = Checked(this, kMdlSeparatorFirst + 2);
  s.blank = Checked(this, kMdlSeparatorFirst + 3);
  const std::string other = EditText(this, kMdlSeparatorOther);
  // The other separator needs both its box checked and a character typed. Otherwise it is 0, which
  // OnInitDialog reads as not chosen.
  s.other = Checked(this, kMdlSeparatorFirst + 4) && !other.empty() ? other[0] : 0;
  s.merge = Checked(this, kTextImportMerge);
  s.skip = Checked(this, kTextImportSkip);
  if (auto* start = Item<QSpinBox>(kTextImportStartRow)) s.startRow = start->value();
}

void CTextImportDlg::Preview() {
  // While the controls are being filled nothing may be read back, because ReadSettings() writes to
  // the same settings the controls are being filled from.
  if (filling_) return;
  ReadSettings();
  QTableWidget* table = PreviewList();
  table->clear();
  table->setRowCount(0);
  table->setColumnCount(1);
  QStringList headers{"Row"};
  ParseDelimitedText(text_, RememberedTextImport(), [&](int column, int, const std::string& cell) {
    // Column 0 starts a new row. The table's first column holds a row number, so text column c
    // goes into table column c + 1.
    if (column == 0) {
      const int row = table->rowCount();
      table->insertRow(row);
      table->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
    }
    // The table grows to the widest row met so far. A cell in text column 2 needs four table
    // columns: "Row" and three of data. The headers list grows with it, so the labels fit at the
    // end.
    while (table->columnCount() < column + 2) {
      table->insertColumn(table->columnCount());
      headers << "Data";
    }
    // Guards against a cell arriving before any row was started.
    if (table->rowCount() > 0)
      table->setItem(table->rowCount() - 1, column + 1, new QTableWidgetItem(Q(cell)));
  });
  table->setHorizontalHeaderLabels(headers);
  table->resizeColumnsToContents();
  // The row number column is not part of the data, so it is left out of the count.
  columns_ = table->columnCount() - 1;
}

bool CTextImportDlg::OnCommand(int id) {
  if ((id >= kMdlSeparatorFirst && id < kMdlSeparatorOther) || id == kTextImportMerge ||
      id == kTextImportSkip) {
    Preview();
    return true;
  }
  return CDialog2::OnCommand(id);
}

// ================================================================ import

CMDLImportDlg::CMDLImportDlg(QWidget* parent) : COptimizeImportDlg(parent, problem, nullptr, nullptr) {}

// Calls CDialog2::OnOK directly and so bypasses the OnOK of COptimizeImportDlg. This dialog just
// collects the file name and the append choice. An empty or blank name keeps it open.
void CMDLImportDlg::OnOK() {
  auto* file = Item<QLineEdit>(kImportFileEdit);
  file_ = file ? S(file->text().trimmed()) : std::string();
  if (file_.empty()) return;
  auto* append = Item<QCheckBox>(kImportAppendBox);
  append_ = append && append->isChecked();
  CDialog2::OnOK();
}

// ================================================================ measured curve

CMDLGetMeasureTextDlg::CMDLGetMeasureTextDlg(QWidget* parent, const std::vector<std::string>& entries,
                                             const std::string& current)
    : CDialog2(kMdlMeasureDialog, parent), entries_(entries), current_(current) {}

bool CMDLGetMeasureTextDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Measured Curve");
  setFixedSize(UnitsToPixelsX(220), UnitsToPixelsY(100));
  auto* list = new QListWidget(this);
  PlaceControl(this, list, kMdlMeasureList, 8, 8, 150, 84);
  AddOkCancel(this, 164, 8);
  int selected = -1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    list->addItem(Q(entries_[i]));
    // The search goes on after an exact match, so among equal entries the last one is selected.
    if (entries_[i] == current_) selected = static_cast<int>(i);
  }
  // Without an exact match, the first entry that begins with the current text is taken: "Ic" finds
  // "Ic 25". An empty current text matches the first entry. If this fails too, row 0 is used.
  for (std::size_t i = 0; i < entries_.size() && selected < 0; ++i)
    if (entries_[i].rfind(current_, 0) == 0) selected = static_cast<int>(i);
  list->setCurrentRow(selected >= 0 ? selected : 0);
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  return true;
}

void CMDLGetMeasureTextDlg::OnOK() {
  auto* list = Item<QListWidget>(kMdlMeasureList);
  // An empty list has no current item, so the result is -1.
  chosen_ = list && list->currentItem() ? list->currentRow() : -1;
  CDialog2::OnOK();
}

// ================================================================ new part

namespace {

struct PartTypeEntry {
  const char* text;
  int command;
};
// The list shows these in this order, but the command beside each text identifies the type, so
// reordering rows does not change what a choice means.
constexpr PartTypeEntry kPartTypes[] = {
    {"DIODE", kCmdMdlDiode}, {"NPN", kCmdMdlNpn},     {"PNP", kCmdMdlPnp},     {"NMOS", kCmdMdlNmos},
    {"PMOS", kCmdMdlPmos},   {"NJFET", kCmdMdlNjfet}, {"PJFET", kCmdMdlPjfet}, {"OPAMP", kCmdMdlOpamp},
    {"CORE", kCmdMdlCore},   {"User", kCmdMdlUser}};

}  // namespace

CMDLNewPartDlg::CMDLNewPartDlg(QWidget* parent, NewPartRequest& request, MdlCurveLister curves)
    : CDialog2(request.addGraph ? kMdlAddGraphDialog : kMdlNewPartDialog, parent),
      request_(request),
      curves_(std::move(curves)) {}

bool CMDLNewPartDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const bool graphMode = request_.addGraph != 0;
  setWindowTitle(graphMode ? "Graph" : "New Part");
  setFixedSize(UnitsToPixelsX(graphMode ? 240 : 320), UnitsToPixelsY(170));
  // In new part mode the type list takes units 8 to 80, so the other controls start at 88, after a
  // gap of 8. In graph mode there is no type list and they start at the left.
  const int x = graphMode ? 8 : 88;
  if (!graphMode) {
    auto* types = new QListWidget(this);
    PlaceControl(this, types, kMdlNewPartTypes, 8, 8, 72, 154);
    for (const PartTypeEntry& t : kPartTypes) {
      auto* item = new QListWidgetItem(t.text, types);
      item->setData(Qt::UserRole, t.command);
    }
    const std::vector<MdlTemplate>& templates = MdlTemplateList();
    for (std::size_t i = 0; i < templates.size(); ++i) {
      auto* item = new QListWidgetItem(Q(templates[i].name), types);
      // Templates follow the built-in types and are coded as kCmdMdlTemplateEntry plus their
      // index, so the index can be recovered from the command.
      item->setData(Qt::UserRole, kCmdMdlTemplateEntry + static_cast<int>(i));
    }
    for (int i = 0; i < types->count(); ++i)
      if (types->item(i)->data(Qt::UserRole).toInt() == request_.command) types->setCurrentRow(i);
    connect(types, &QListWidget::currentRowChanged, this, [this] { UpdateEnabling(); });
    connect(types, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  }
  AddLabel(this, "Analysis:", x, 8, 40);
  auto* analysis = new QComboBox(this);
  PlaceControl(this, analysis, kMdlNewPartAnalysis, x + 42, 8, 100, 14);
  for (int a = 0; a < 3; ++a) {
    char name[64];
    analysis->addItem(Q(LoadResString(name, sizeof name, 13980 + a)));
  }
  // An index of -1 leaves the combo without a choice. Values outside the three entries are brought
  // into range.
  analysis->setCurrentIndex(std::clamp(request_.analysis, -1, 2));
  AddLabel(this, "Circuit:", x, 26, 40);
  QLineEdit* circuit = AddEdit(this, kMdlNewPartCircuit, x + 42, 26, 100);
  circuit->setText(Q(request_.circuitFile));
  AddCommandButtons(this, {{kMdlNewPartBrowse, x + 146, 26, 14, "..."}});
  auto* list = new QListWidget(this);
  PlaceControl(this, list, kMdlNewPartCurves, x, 44, 160, 96);
  AddLabel(this, "Graph name:", x, 146, 46);
  AddEdit(this, kMdlNewPartGraphName, x + 48, 146, 112)->setText(Q(request_.graphName));
  AddOkCancel(this, x + 166, 8);
  // FillCurves() calls Read(), which overwrites the request from the controls. The circuit,
  // analysis, type and graph name controls must therefore be filled before this point, or their
  // values in the request would be lost. The curve texts are not touched by Read() and can still
  // be looked up.
  if (!request_.circuitFile.empty() && request_.analysis >= 0) {
    FillCurves();
    const QList<QListWidgetItem*> found =
        list->findItems(Q(request_.xText + " vs. " + request_.yText), Qt::MatchExactly);
    if (!found.isEmpty()) list->setCurrentItem(found.first());
  }
  connect(analysis, &QComboBox::currentIndexChanged, this, [this] { FillCurves(); });
  connect(circuit, &QLineEdit::editingFinished, this, [this] { FillCurves(); });
  UpdateEnabling();
  return true;
}

void CMDLNewPartDlg::Read() {
  // In graph mode there is no type list, so the request's command stays as the caller set it. In
  // new part mode -1 means that no type is chosen.
  if (auto* types = Item<QListWidget>(kMdlNewPartTypes)) {
    QListWidgetItem* item = types->currentItem();
    request_.command = item ? item->data(Qt::UserRole).toInt() : -1;
  }
  if (auto* analysis = Item<QComboBox>(kMdlNewPartAnalysis)) request_.analysis = analysis->currentIndex();
  request_.circuitFile = EditText(this, kMdlNewPartCircuit);
  request_.graphName = EditText(this, kMdlNewPartGraphName);
}

// A graph is described by the user in both cases covered here: when adding a graph, and when the
// new part is of type "User". Built-in types and templates leave these controls disabled.
void CMDLNewPartDlg::UpdateEnabling() {
  bool on = request_.addGraph != 0;
  if (auto* types = Item<QListWidget>(kMdlNewPartTypes))
    on = types->currentItem() && types->currentItem()->data(Qt::UserRole).toInt() == kCmdMdlUser;
  for (int id :
       {kMdlNewPartAnalysis, kMdlNewPartCircuit, kMdlNewPartBrowse, kMdlNewPartCurves, kMdlNewPartGraphName})
    SetEnabled(this, id, on);
}

void CMDLNewPartDlg::FillCurves() {
  Read();
  // The curves are listed again only if the circuit or the analysis changed. Leaving the circuit
  // edit can bring a call without a change, and refilling then would lose the chosen curve. The
  // names are compared without regard to case.
  if (strcasecmp(request_.circuitFile.c_str(), filledCircuit_.c_str()) == 0 &&
      request_.analysis == filledAnalysis_)
    return;
  auto* list = Item<QListWidget>(kMdlNewPartCurves);
  list->clear();
  // Without an analysis or a lister the list stays empty, but the pair is still recorded below as
  // done.
  if (request_.analysis >= 0 && curves_) {
    for (const std::string& entry : curves_(request_.circuitFile, request_.analysis)) list->addItem(Q(entry));
    if (list->count() > 0) list->setCurrentRow(0);
  }
  filledCircuit_ = request_.circuitFile;
  filledAnalysis_ = request_.analysis;
}

bool CMDLNewPartDlg::OnCommand(int id) {
  if (id == kMdlNewPartBrowse) {
    const std::string typed = EditText(this, kMdlNewPartCircuit);
    std::string file = CompleteCircuitFile(typed);
    if (BrowseForFileOfType(this, 0, file, 10121, "Load Test Circuit", nullptr) == 1 && !file.empty()) {
      // The chosen file is put in relation to what was typed before it is shown. Setting the text
      // from code does not emit editingFinished, so the curves are filled directly.
      SetEditText(this, kMdlNewPartCircuit, RelativeCircuitFile(file, typed));
      FillCurves();
    }
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CMDLNewPartDlg::OnOK() {
  Read();
  auto* list = Item<QListWidget>(kMdlNewPartCurves);
  // The chosen entry is split back into its X and Y texts. With no current entry the request keeps
  // the texts it came with.
  if (QListWidgetItem* item = list ? list->currentItem() : nullptr)
    SplitMdlCurveEntry(S(item->text()), &request_.xText, &request_.yText);
  CDialog2::OnOK();
}

}  // namespace orvx
