/*
 * Builds two modal dialogs in code: a list over the shared table that AnalogLedTypes() returns,
 * and an editor for one record. Add, Edit and Delete change the table at once and then refill the
 * list, so that row n of the list stays entry n of the table; the handlers rely on this when they
 * use the current row as an index. The editor gets a record from EditType and writes to it only in
 * its OnOK. OK in the list dialog leaves the table alone and writes the selected entry into the
 * part's attributes.
 */
#include "desktop/schematic_render/led_color_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "circuit/attributes.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/schematic_render/attribute_dlg.h"

namespace orvx {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Deletes commas rather than replacing them: "1,000" is stored as "1000".
std::string WithoutCommas(const QString& text) {
  std::string s = text.toStdString();
  s.erase(std::remove(s.begin(), s.end(), ','), s.end());
  return s;
}

}  // namespace

// The record stays the caller's and must outlive the dialog. Null is accepted: the fields start
// empty, the colour is 0 and OK stores nothing.
CLEDColorItemDlg::CLEDColorItemDlg(QWidget* parent, AnalogLedType* record)
    : CDialog2(kLedItemDialog, parent), record_(record) {}

bool CLEDColorItemDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("LED Type");
  // The colour is edited in a working copy, so that Cancel leaves the record's own colour as it
  // was.
  colour_ = record_ ? record_->colour : 0;
  struct Field {
    int id;
    const char* label;
    const std::string* text;
  };
  const Field fields[] = {{kLedItemName, "Name:", record_ ? &record_->name : nullptr},
                          {kLedItemVoltage, "Voltage:", record_ ? &record_->voltage : nullptr},
                          {kLedItemCurrent, "Current:", record_ ? &record_->current : nullptr},
                          {kLedItemResistance, "Resistance:", record_ ? &record_->resistance : nullptr},
                          {kLedItemCapacitance, "Capacitance:", record_ ? &record_->capacitance : nullptr}};
  int y = 7;
  for (const Field& f : fields) {
    PlaceControl(this, new QLabel(f.label, this), 0, 7, y + 2, 45, 9);
    auto* edit = new QLineEdit(this);
    PlaceControl(this, edit, f.id, 55, y, 90, 12);
    if (f.text) edit->setText(Q(*f.text));
    y += 16;
  }
  colourButton_ = new CColorButton("Color...", this);
  // The button points at the working colour itself, so after a choice it only has to be repainted,
  // not told the new value. colour_ therefore has to live as long as the button does.
  colourButton_->colour = &colour_;
  // In a Qt dialog an auto-default button takes Enter while it has the focus; switched off here so
  // that Enter keeps meaning OK.
  colourButton_->setAutoDefault(false);
  PlaceControl(this, colourButton_, kLedItemColour, 155, 7, 55, 14);
  connect(colourButton_, &QPushButton::clicked, this, [this] { OnColour(); });
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  PlaceControl(this, ok, kIdOk, 155, 70, 55, 14);
  PlaceControl(this, cancel, kIdCancel, 155, 87, 55, 14);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  setFixedSize(UnitsToPixelsX(218), UnitsToPixelsY(y + 4));
  return true;
}

void CLEDColorItemDlg::OnColour() {
  colourButton_->update();
  // A chooseColour callback, when set, takes the place of the colour dialog. Both write the choice
  // through the pointer to colour_.
  if (chooseColour ? chooseColour(&colour_) : ShowColorDialog(this, &colour_, false, false) != 0)
    colourButton_->update();
}

void CLEDColorItemDlg::OnOK() {
  if (record_) {
    // Empty texts stay empty here: the type's defaults apply when a part
    // reads it.
    const auto text = [this](int id) {
      // A missing field reads as an empty text instead of stopping the save.
      auto* edit = Item<QLineEdit>(id);
      return edit ? WithoutCommas(edit->text()) : std::string();
    };
    record_->name = text(kLedItemName);
    record_->voltage = text(kLedItemVoltage);
    record_->current = text(kLedItemCurrent);
    record_->resistance = text(kLedItemResistance);
    record_->capacitance = text(kLedItemCapacitance);
    record_->colour = colour_;
  }
  CDialog2::OnOK();
}

CLEDColorDlg::CLEDColorDlg(QWidget* parent, ComponentItem* item) : CDialog2(kLedColorDialog, parent), item_(item) {}

bool CLEDColorDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("LED Colors");
  list_ = new QListWidget(this);
  PlaceControl(this, list_, kLedColorList, 7, 7, 170, 100);
  struct Button {
    int id;
    const char* text;
    void (CLEDColorDlg::*act)();
  };
  const Button buttons[] = {{kLedColorAdd, "Add...", &CLEDColorDlg::OnAdd},
                            {kLedColorEdit, "Edit...", &CLEDColorDlg::OnEdit},
                            {kLedColorDelete, "Delete", &CLEDColorDlg::OnDelete},
                            {kLedColorDefaults, "Defaults", &CLEDColorDlg::OnDefaults}};
  int y = 7;
  for (const Button& b : buttons) {
    auto* button = new QPushButton(b.text, this);
    button->setAutoDefault(false);
    PlaceControl(this, button, b.id, 184, y, 55, 14);
    // The member pointer is captured by value: b refers to an array that ends with this method,
    // while the connection lives on.
    connect(button, &QPushButton::clicked, this, [this, act = b.act] { (this->*act)(); });
    y += 17;
  }
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  PlaceControl(this, ok, kIdOk, 184, 76, 55, 14);
  PlaceControl(this, cancel, kIdCancel, 184, 93, 55, 14);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
  // The lowest controls, the list and Cancel, end at 7 + 100 = 93 + 14 = 107, so 114 leaves the
  // same margin of 7 below as above.
  setFixedSize(UnitsToPixelsX(246), UnitsToPixelsY(114));
  // The part's own type joins the table when the table lacks it.
  std::vector<AnalogLedType>& table = AnalogLedTypes();
  const AnalogLedType own = AnalogLedType::FromPart(item_);
  int index = FindLedType(table, own);
  // FindLedType gives a negative index when no entry matches; the new entry is then the last one.
  if (index < 0) {
    table.push_back(own);
    index = static_cast<int>(table.size()) - 1;
  }
  FillList();
  // Must follow FillList, which falls back to row 0 when nothing was selected before.
  list_->setCurrentRow(index);
  return true;
}

void CLEDColorDlg::FillList() {
  if (!list_) return;
  // Read before clear(), which drops the selection. The row number is kept, not the type: after
  // deleting row 2 of 5 the selection stays on row 2, now the next type, but after deleting row 4
  // it goes back to row 0.
  const int selected = list_->currentRow();
  list_->clear();
  for (const AnalogLedType& type : AnalogLedTypes()) list_->addItem(Q(type.ToText()));
  list_->setCurrentRow(selected >= 0 && selected < list_->count() ? selected : 0);
}

// Returns the dialog's result; callers take over the edited record only on kIdOk.
int CLEDColorDlg::EditType(AnalogLedType* type) {
  CLEDColorItemDlg dialog(this, type);
  return runItemDialog ? runItemDialog(dialog) : dialog.DoModal();
}

void CLEDColorDlg::OnAdd() {
  AnalogLedType type;
  if (EditType(&type) != kIdOk) return;
  // The new type goes to the end, so existing rows keep their numbers and the selection does not
  // move to it.
  AnalogLedTypes().push_back(type);
  FillList();
}

void CLEDColorDlg::OnEdit() {
  const int row = list_ ? list_->currentRow() : -1;
  std::vector<AnalogLedType>& table = AnalogLedTypes();
  if (row < 0 || row >= static_cast<int>(table.size())) return;
  // Edited as a copy, and put back only after OK, so the table entry stays whole while the editor
  // is open.
  AnalogLedType copy = table[static_cast<std::size_t>(row)];
  if (EditType(&copy) != kIdOk) return;
  table[static_cast<std::size_t>(row)] = copy;
  FillList();
}

void CLEDColorDlg::OnDelete() {
  const int row = list_ ? list_->currentRow() : -1;
  std::vector<AnalogLedType>& table = AnalogLedTypes();
  // The row is -1 when nothing is selected, as with an empty table.
  if (row < 0 || row >= static_cast<int>(table.size())) return;
  table.erase(table.begin() + row);
  FillList();
}

void CLEDColorDlg::OnDefaults() {
  SetDefaultLedTypes(AnalogLedTypes());
  FillList();
}

void CLEDColorDlg::OnOK() {
  const int row = list_ ? list_->currentRow() : -1;
  const std::vector<AnalogLedType>& table = AnalogLedTypes();
  // Without a part or a valid row the dialog still closes, with no attribute changed.
  if (item_ && row >= 0 && row < static_cast<int>(table.size())) {
    const AnalogLedType& type = table[static_cast<std::size_t>(row)];
    // The colour reference is derived from the same type and is written only when the part also
    // has the colour attribute, so the two stay in step.
    if (AttributeNode* colour = FindAttribute(item_, static_cast<AttributeId>(kAttrIdColor))) {
      SetValue(colour, type.ToText().c_str());
      if (AttributeNode* reference = FindAttribute(item_, static_cast<AttributeId>(kAttrIdColorRef)))
        SetValue(reference, LedColourRefText(type.colour).c_str());
    }
  }
  CDialog2::OnOK();
}

}  // namespace orvx
