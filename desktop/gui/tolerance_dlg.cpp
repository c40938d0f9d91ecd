/*
 * Connects the tolerance dialogs' controls to state kept outside them. In the main dialog each
 * command or selection change makes a round trip: ReadState copies the controls into the logic,
 * the logic acts, and ShowState writes its answer back. Filling the controls raises the same
 * signals as the user does, so `showing_` holds off further round trips meanwhile. The two name
 * dialogs are simpler: they fill their controls from a request and write the result into it on OK.
 */
#include "desktop/gui/tolerance_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/list_controls.h"
#include "desktop/gui/dialog_placement.h"

namespace orvx {

namespace {

inline constexpr const char* kTolerancePositionName = "Tolerance";

void FillList(QListWidget* list, const std::vector<ToleranceListItem>& items) {
  if (!list) return;
  list->clear();
  for (const ToleranceListItem& item : items) {
    // The row is created inside the list because setSelected works only on an item that already
    // belongs to one.
    auto* row = new QListWidgetItem(QString::fromStdString(item.text), list);
    row->setData(Qt::UserRole, item.data);
    row->setSelected(item.selected);
  }
}

// Row i stands for item i, so these lists must keep the order in which FillList wrote them and
// must not be sorted. The smaller of the two counts ends the loop.
void ReadList(const QListWidget* list, std::vector<ToleranceListItem>& items) {
  if (!list) return;
  for (int i = 0; i < list->count() && i < static_cast<int>(items.size()); ++i)
    items[static_cast<std::size_t>(i)].selected = list->item(i)->isSelected();
}

void FillCombo(QComboBox* combo, const std::vector<std::string>& choices) {
  if (!combo) return;
  combo->setEditable(false);
  combo->clear();
  for (const std::string& choice : choices) combo->addItem(QString::fromStdString(choice));
}

}  // namespace

CToleranceDlg::CToleranceDlg(IToleranceDialogLogic* logic, QWidget* owner)
    : CDialog2(kToleranceDialogTemplate, DialogPositionRecord(kTolerancePositionName), owner), logic_(logic) {}

bool CToleranceDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (DialogHost().StatusBarShown()) CreateHintBar();
  // The choices have to be in place before ShowState, which looks up the current ones by their
  // text.
  FillCombo(Item<QComboBox>(kTolLotTracking), ToleranceTrackingChoices());
  FillCombo(Item<QComboBox>(kTolDevTracking), ToleranceTrackingChoices());
  FillCombo(Item<QComboBox>(kTolLotDistribution), ToleranceDistributionChoices());
  FillCombo(Item<QComboBox>(kTolDevDistribution), ToleranceDistributionChoices());
  for (int id : {kTolTypeList, kTolModelList, kTolParameterList, kTolTemplateList}) Watch(id);
  if (auto* list = Item<QListWidget>(kTolTemplateList)) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click renames the template. It makes the same round trip as Notify, so the logic
    // sees the selection the click has just made.
    connect(list, &QListWidget::itemDoubleClicked, this, [this] {
      if (showing_) return;
      ReadState();
      logic_->RenameTemplate();
      ShowState();
    });
  }
  // Open comes first, since ShowState copies the lists and groups from the logic.
  logic_->Open();
  ShowState();
  return true;
}

void CToleranceDlg::Watch(int listId) {
  auto* list = Item<QListWidget>(listId);
  if (!list) return;
  connect(list, &QListWidget::itemSelectionChanged, this, [this, listId] { Notify(listId); });
}

void CToleranceDlg::Notify(int id) {
  // Without this test, selecting rows in FillList would come back here and ReadState would
  // overwrite the logic's state from half-filled lists.
  if (showing_) return;
  // Everything is read and not just the control that changed, so the logic decides on all that is
  // on screen, including a value typed since the last command.
  ReadState();
  logic_->Command(id);
  ShowState();
}

void CToleranceDlg::ShowState() {
  showing_ = true;
  FillList(Item<QListWidget>(kTolTypeList), logic_->types);
  FillList(Item<QListWidget>(kTolModelList), logic_->models);
  FillList(Item<QListWidget>(kTolParameterList), logic_->parameters);
  FillList(Item<QListWidget>(kTolTemplateList), logic_->templates);
  // A long template name scrolls rather than being cut off.
  ListBoxFitHorizontalExtent(Item<QListWidget>(kTolTemplateList));
  const ToleranceControls& c = logic_->controls;
  // A group's six control ids follow one another from `first`: three mode buttons, then tracking,
  // distribution and value. Mode 1 of the second group, for example, is kTolDevSet + 1.
  // Renumbering one of them breaks this function, readGroup and OnCommand alike.
  auto showGroup = [&](const ToleranceGroup& g, int first, bool fields) {
    for (int k = 0; k < 3; ++k)
      if (auto* radio = Item<QRadioButton>(first + k)) {
        radio->setChecked(g.mode == k);
        radio->setEnabled(c.radios);
      }
    if (auto* combo = Item<QComboBox>(first + 3)) {
      // findText gives -1 for a text that is not among the choices; max turns that into the first
      // entry, so the box is not left blank.
      combo->setCurrentIndex(std::max(0, combo->findText(QString::fromStdString(g.tracking))));
      combo->setEnabled(fields);
    }
    if (auto* combo = Item<QComboBox>(first + 4)) {
      combo->setCurrentIndex(std::max(0, combo->findText(QString::fromStdString(g.distribution))));
      combo->setEnabled(fields);
    }
    if (auto* edit = Item<QLineEdit>(first + 5)) {
      // Writing the text moves the cursor to the end, so an unchanged value is left alone while
      // the user types. Since ReadState trims, a value with blanks around it does differ and is
      // rewritten.
      if (edit->text().toStdString() != g.value) edit->setText(QString::fromStdString(g.value));
      edit->setEnabled(fields);
    }
  };
  showGroup(logic_->lot, kTolLotSet, c.lotFields);
  showGroup(logic_->dev, kTolDevSet, c.devFields);
  auto enable = [this](int id, bool on) {
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
  };
  enable(kTolApply, c.apply);
  enable(kTolSelectAllModels, c.selectModels);
  enable(kTolSelectNoModels, c.selectModels);
  enable(kTolSelectAllParameters, c.selectParameters);
  enable(kTolSelectNoParameters, c.selectParameters);
  enable(kTolSaveTemplate, c.saveTemplate);
  enable(kTolApplyTemplate, c.applyTemplate);
  enable(kTolDeleteTemplate, c.deleteTemplate);
  showing_ = false;
}

void CToleranceDlg::ReadState() {
  ReadList(Item<QListWidget>(kTolTypeList), logic_->types);
  ReadList(Item<QListWidget>(kTolModelList), logic_->models);
  ReadList(Item<QListWidget>(kTolParameterList), logic_->parameters);
  ReadList(Item<QListWidget>(kTolTemplateList), logic_->templates);
  auto readGroup = [this](ToleranceGroup& g, int first) {
    // If no button of the group is checked, the mode keeps its old value.
    for (int k = 0; k < 3; ++k)
      if (auto* radio = Item<QRadioButton>(first + k); radio && radio->isChecked()) g.mode = k;
    if (auto* combo = Item<QComboBox>(first + 3)) g.tracking = combo->currentText().toStdString();
    if (auto* combo = Item<QComboBox>(first + 4)) g.distribution = combo->currentText().toStdString();
    if (auto* edit = Item<QLineEdit>(first + 5)) g.value = edit->text().trimmed().toStdString();
  };
  readGroup(logic_->lot, kTolLotSet);
  readGroup(logic_->dev, kTolDevSet);
}

bool CToleranceDlg::OnCommand(int id) {
  // Ids outside the dialog's own range, such as those of OK and Cancel if they lie there, go to
  // the base class.
  if (id < kTolSelectAllTypes || id > kTolFormat) return CDialog2::OnCommand(id);
  // The radio buttons of a group exclude each other.
  for (int first : {kTolLotSet, kTolDevSet})
    if (id >= first && id < first + 3)
      for (int k = 0; k < 3; ++k)
        if (auto* radio = Item<QRadioButton>(first + k)) radio->setChecked(first + k == id);
  // Comes after the buttons are set, because ReadState takes the mode from them; with two still
  // checked, the higher one would win.
  Notify(id);
  return true;
}

void CToleranceDlg::OnOK() {
  // Picks up what was typed or chosen since the last command before the logic commits it.
  ReadState();
  logic_->Ok();
  CDialog2::OnOK();
}

// The controls are not read here, so edits made since the last command never reach the logic.
void CToleranceDlg::OnCancel() {
  logic_->Cancel();
  CDialog2::OnCancel();
}

// ---------------------------------------------------------------- names

CToleranceTemplateDlg::CToleranceTemplateDlg(ToleranceNameRequest* request, QWidget* owner)
    : CDialog2(kToleranceNameTemplate, owner), request_(request) {}

bool CToleranceTemplateDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* edit = Item<QLineEdit>(kTolNameEdit)) {
    edit->setText(QString::fromStdString(request_->name));
    edit->selectAll();
    edit->setFocus();
  }
  return true;
}

void CToleranceTemplateDlg::OnOK() {
  auto* edit = Item<QLineEdit>(kTolNameEdit);
  const std::string name = edit ? edit->text().trimmed().toStdString() : std::string();
  // The check is optional. If it refuses the name, the dialog stays open with the text selected
  // for retyping, and the request keeps its old name. Blanks around the name are gone before the
  // check.
  if (request_->accept && !request_->accept(name)) {
    if (edit) {
      edit->setFocus();
      edit->selectAll();
    }
    return;
  }
  request_->name = name;
  CDialog2::OnOK();
}

CToleranceModelNameDlg::CToleranceModelNameDlg(ToleranceModelNameRequest* request, QWidget* owner)
    : CDialog2(kToleranceModelNameTemplate, owner), request_(request) {}

bool CToleranceModelNameDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* edit = Item<QLineEdit>(kTolNameEdit)) edit->setText(QString::fromStdString(request_->name));
  if (auto* list = Item<QListWidget>(kTolNamePartList)) {
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const std::string& part : request_->parts) new QListWidgetItem(QString::fromStdString(part), list);
    // Sorting means that a row's number no longer matches its index in `parts`, so OnOK finds the
    // parts by their text. All of them start out selected.
    list->sortItems();
    list->selectAll();
  }
  return true;
}

void CToleranceModelNameDlg::OnOK() {
  if (auto* edit = Item<QLineEdit>(kTolNameEdit)) request_->name = edit->text().trimmed().toStdString();
  // One flag for each part, in the order of `parts`. With parts Q2, Q1 the list shows Q1, Q2;
  // deselecting Q2 there gives false, true. A part without a row stays false.
  request_->selected.assign(request_->parts.size(), false);
  if (auto* list = Item<QListWidget>(kTolNamePartList))
    for (int i = 0; i < list->count(); ++i) {
      const std::string text = list->item(i)->text().toStdString();
      for (std::size_t k = 0; k < request_->parts.size(); ++k)
        if (request_->parts[k] == text) request_->selected[k] = list->item(i)->isSelected();
    }
  CDialog2::OnOK();
}

}  // namespace orvx
