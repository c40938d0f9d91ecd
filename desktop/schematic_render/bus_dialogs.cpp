/*
 * Shows and applies the properties of a wire or a bus. The wire dialog lets the names of the
 * wire's node be retyped in a list; on OK it first gathers what changed, then saves an undo step
 * of matching scope, and only then restyles wires and writes grid texts. The bus dialog writes its
 * fields into the bus and leaves the verdict on the label to ParseBusLabel, staying open if it is
 * refused. Both hold raw pointers into the live circuit, so the undo step has to come before the
 * first write.
 */
#include "desktop/schematic_render/bus_dialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <string>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "core/str/str.h"
#include "desktop/gui/color_popup.h"
#include "schematic/bus_label.h"

namespace orvx {

namespace {

constexpr int kWidthCombo = 3301, kNameList = 3302, kNameEdit = 3303, kWireColour = 3304, kApplyToAll = 3305;
constexpr int kEnabled = 1780;
constexpr int kLabelEdit = 5253, kPartEdit = 5254, kSpacingEdit = 5255, kAlignmentCombo = 5256,
              kPlacementCombo = 5257, kBusColour = 1377, kPinMarkers = 3058, kPinNames = 3009,
              kShowPart = 3005;
constexpr int kColourFlags = kColorPopupDefault | kColorPopupTextColour;
// List entries carry the grid text they show; the node number entry none.
constexpr int kNoText = 0, kNewEntry = -1;
constexpr int kEntryRole = Qt::UserRole;

// The dialog's base class is given the address of this point, so it is static and shared by all
// bus dialogs.
PointI& BusPlace() {
  static PointI place{-1, -1};
  return place;
}

// A control that the template lacks reads as unchecked.
bool Checked(const CDialog2* dialog, int id) {
  auto* button = dialog->Item<QAbstractButton>(id);
  return button && button->isChecked();
}
void SetChecked(CDialog2* dialog, int id, bool on) {
  if (auto* button = dialog->Item<QAbstractButton>(id)) button->setChecked(on);
}

// The words get the values 1, 2, 3 in order, so 2 selects "Middle" in the placement list. A value
// that is not in the list, such as 0, selects the first word.
void FillChoices(QComboBox* combo, std::initializer_list<const char*> words, int selected) {
  if (!combo) return;
  combo->setEditable(false);
  int value = 1;
  for (const char* word : words) combo->addItem(QString::fromLatin1(word), value++);
  const int at = combo->findData(selected);
  combo->setCurrentIndex(at >= 0 ? at : 0);
}

int ChosenValue(const QComboBox* combo, int fallback) {
  return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : fallback;
}

// The grid text an entry shows (null for the node number and a new entry).
GridTextItem* EntryText(const QListWidgetItem* entry) {
  // The role holds 0 for the node number, -1 for a new entry, or else the address of a grid text.
  // Read as unsigned, -1 has all bits set, so both markers are ruled out before the value is
  // turned into a pointer.
  const qulonglong data = entry->data(kEntryRole).toULongLong();
  if (data == static_cast<qulonglong>(kNoText) || data == static_cast<qulonglong>(kNewEntry)) return nullptr;
  return reinterpret_cast<GridTextItem*>(static_cast<std::uintptr_t>(data));
}
bool IsNewEntry(const QListWidgetItem* entry) { return entry->data(kEntryRole).toLongLong() == kNewEntry; }

// The node-name texts of the circuit's node that count: not switched off,
// and at the top level only on enabled schematic pages of enabled sections.
bool NamesNode(CCirThread& c, const GridTextItem* text, int node) {
  if (!(text->flags & kGridTextNodeLabel) || text->labelNode != node) return false;
  if (text->style.flags & kStyleExcluded) return false;
  // This return comes before the page look-up, so a text with an instance above 1 counts whatever
  // its page or section says.
  if (text->place.macroInstance > 1) return true;
  const CircuitPage* page = c.GetPage(text->place.section, text->place.page);
  return page && page->Type == kPageSchematic && page->Enable && c.IsSectionEnabled(text->place.section);
}

}  // namespace

// ---------------------------------------------------------------- Define Wire

CDefineWireDlg::CDefineWireDlg(CCirDoc* document, WireItem* wire, GridPoint click, QWidget* parent)
    : CDialog2(wire->extra > 0 ? kDefineBusWireTemplate : kDefineWireTemplate, parent),
      document_(document),
      wire_(wire),
      click_(click),
      width_(std::clamp<int>(wire->style.weight, 1, 10)),
      colour_(wire->style.borderColour) {}

bool CDefineWireDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* combo = Item<QComboBox>(kWidthCombo)) {
    combo->setEditable(false);
    for (int w = 1; w <= 10; ++w) combo->addItem(QString::number(w), w);
    // The constructor holds the width within 1 to 10, so width minus one is a valid row.
    combo->setCurrentIndex(width_ - 1);
    // The activated signal comes from the user's choice alone, so setting the row above does not
    // count as a change. A wire of weight 0 shows 1 but keeps its 0 unless a width is picked.
    connect(combo, &QComboBox::activated, this, [this, combo](int) {
      width_ = combo->currentData().toInt();
      widthChanged_ = true;
    });
  }
  SetChecked(this, kApplyToAll, true);
  SetChecked(this, kEnabled, !wire_->style.disabled);
  if (!BusWire()) FillNames();
  return false;
}

// Lists the texts that name the node, then the node number, then the entry for a new name, which
// has to come last because NameTyped goes by its position. The rows hold the addresses of the grid
// texts, so those texts must live as long as the dialog.
void CDefineWireDlg::FillNames() {
  auto* list = Item<QListWidget>(kNameList);
  auto* edit = Item<QLineEdit>(kNameEdit);
  if (!list || !edit) return;
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  CCirThread& c = document_->circuit;
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (!NamesNode(c, text, wire_->node)) continue;
    auto* entry = new QListWidgetItem(QString::fromUtf8(text->block.text ? text->block.text : ""), list);
    entry->setData(kEntryRole, static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(text)));
  }
  // A wire without a node number has a negative one and gets no such row.
  if (wire_->node >= 0) {
    auto* entry = new QListWidgetItem(QString::number(wire_->node), list);
    entry->setData(kEntryRole, static_cast<qulonglong>(kNoText));
  }
  auto* add = new QListWidgetItem(QString::fromLatin1(kAddNewName), list);
  add->setData(kEntryRole, static_cast<qlonglong>(kNewEntry));
  connect(list, &QListWidget::currentRowChanged, this, [this](int) { NameSelected(); });
  // textEdited reports typing only. With textChanged, the setText in NameSelected would come back
  // into NameTyped and alter the row just selected.
  connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { NameTyped(text); });
  list->setCurrentRow(0);
  // Called directly too, so that the edit is filled even if setting the row raised no signal.
  NameSelected();
  edit->setFocus();
}

void CDefineWireDlg::NameSelected() {
  auto* list = Item<QListWidget>(kNameList);
  auto* edit = Item<QLineEdit>(kNameEdit);
  QListWidgetItem* entry = list ? list->currentItem() : nullptr;
  if (!entry || !edit) return;
  edit->setEnabled(true);
  // The node number and " <add new>" as they stand leave the edit empty.
  const bool plain =
      EntryText(entry) != nullptr ||
      (IsNewEntry(entry) ? entry->text() != kAddNewName : entry->text() != QString::number(wire_->node));
  edit->setText(plain ? entry->text() : QString());
}

void CDefineWireDlg::NameTyped(const QString& text) {
  auto* list = Item<QListWidget>(kNameList);
  QListWidgetItem* entry = list ? list->currentItem() : nullptr;
  if (!entry) return;
  if (!text.isEmpty()) {
    entry->setText(text);
    // A new name keeps an entry to add further names after it.
    if (IsNewEntry(entry) && list->row(entry) == list->count() - 1) {
      // Only the last row gets a successor. The first letter typed adds one, and at the second
      // letter the row is no longer last, so typing "clk" adds a single row and not three.
      auto* add = new QListWidgetItem(QString::fromLatin1(kAddNewName), list);
      add->setData(kEntryRole, static_cast<qlonglong>(kNewEntry));
    }
    return;
  }
  // An emptied edit puts the row's starting label back, so clearing a name does not delete it:
  // OnOK then finds the row as it was.
  if (GridTextItem* t = EntryText(entry))
    entry->setText(QString::fromUtf8(t->block.text ? t->block.text : ""));
  else if (IsNewEntry(entry))
    entry->setText(QString::fromLatin1(kAddNewName));
  else
    entry->setText(QString::number(wire_->node));
}

bool CDefineWireDlg::OnCommand(int id) {
  if (id == kWireColour) {
    // The popup works on a copy, and the colour counts as changed only when the popup is accepted.
    ColorValue chosen = colour_;
    if (ShowColorPopupUnder(this, &chosen, Item<QWidget>(kWireColour), kColourFlags)) {
      colour_ = chosen;
      colourChanged_ = true;
    }
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CDefineWireDlg::OnOK() {
  CCirThread& c = document_->circuit;
  // Names that differ from their texts, and new names.
  struct Change {
    GridTextItem* text;
    std::string name;
  };
  // Collected before anything is written, because the choice of undo step depends on whether there
  // are any.
  std::vector<Change> changes;
  if (auto* list = Item<QListWidget>(kNameList); list && !BusWire())
    for (int row = 0; row < list->count(); ++row) {
      QListWidgetItem* entry = list->item(row);
      const std::string name = entry->text().trimmed().toStdString();
      if (GridTextItem* t = EntryText(entry)) {
        if (name != (t->block.text ? t->block.text : "")) changes.push_back({t, name});
      } else if (IsNewEntry(entry) ? entry->text() != kAddNewName : name != std::to_string(wire_->node)) {
        // A name typed over the node number or " <add new>" is a new name.
        if (!name.empty()) changes.push_back({nullptr, name});
      }
    }
  const bool enabled = Checked(this, kEnabled);
  const bool all = Checked(this, kApplyToAll);
  const bool styleChanged = widthChanged_ || colourChanged_ || enabled != !wire_->style.disabled;
  const char* label = BusWire() ? "Define Bus" : "Define Wire";
  // New names or a change to all alike wires touch several objects and need a full step. A restyle
  // of this one wire needs only the object's step, and with nothing changed the dialog closes
  // without marking the document.
  if (!changes.empty() || all) {
    document_->SaveUndo(label);
  } else if (!styleChanged) {
    CDialog2::OnOK();
    return;
  } else {
    document_->SaveObjectUndo(wire_, label);
  }
  // Width and colour are written only if the user set them, so alike wires keep their own
  // otherwise. The disabled state is always written and becomes the same for all of them.
  auto restyle = [&](WireItem* w) {
    if (widthChanged_ && w->style.weight != width_) {
      // The width affects the area the wire covers, so its bounds are marked for recalculation.
      w->style.weight = static_cast<std::uint8_t>(width_);
      w->boundsDirty = 1;
    }
    if (colourChanged_) w->style.borderColour = colour_;
    w->style.disabled = enabled ? 0 : 1;
  };
  if (all) {
    for (CNode* n = c.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      // Pages are not compared, so alike wires on other pages of the same section change too.
      if (item->kind != kItemWire || item->place.macroInstance > 1 ||
          item->place.section != wire_->place.section)
        continue;
      auto* w = static_cast<WireItem*>(item);
      // Bus wires are alike when their extra values match. Plain wires are alike when they share a
      // node number; a wire with a negative number matches only itself, since that number does not
      // mean a common node.
      const bool alike = BusWire()
                             ? w->extra == wire_->extra
                             : w->extra <= 0 && (w == wire_ || (wire_->node >= 0 && w->node == wire_->node));
      if (alike) restyle(w);
    }
  } else {
    restyle(wire_);
  }
  for (const Change& change : changes) {
    if (change.text) {
      // The copy is made before the old text is freed, so a failed allocation leaves the old name
      // in place.
      if (char* copy = str_dup(change.name.c_str())) {
        str_free(&change.text->block.text);
        change.text->block.text = copy;
        change.text->UpdateFlags();
      }
      continue;
    }
    GridTextItem* text = c.NewGridText();
    // Stops at the first text that cannot be made; the names already written stay, and the steps
    // below still run for them.
    if (!text) break;
    text->block.text = str_dup(change.name.c_str());
    text->block.justifyH = 2;
    // A grid step is 8 drawing units: a click at (10, 5) puts the text at (80, 40).
    text->x = click_.x * 8;
    text->y = click_.y * 8;
    text->place.section = wire_->place.section;
    text->place.page = wire_->place.page;
    text->UpdateFlags();
  }
  // A restyle alone does not ask for renumbering; only added or altered names do.
  if (!changes.empty()) c.renumberFlag = 1;
  document_->DocumentChanged();
  CDialog2::OnOK();
}

// ---------------------------------------------------------------- Bus

CBusDlg::CBusDlg(CCirDoc* document, BusItem* bus, bool undo, QWidget* parent)
    : CDialog2(kBusTemplate, &BusPlace(), parent),
      document_(document),
      bus_(bus),
      undo_(undo),
      colour_(bus->style.borderColour) {}

bool CBusDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  FillChoices(Item<QComboBox>(kPlacementCombo), {"Top", "Middle", "Bottom"}, bus_->nodePlacement);
  FillChoices(Item<QComboBox>(kAlignmentCombo), {"Up", "Straight", "Down"}, bus_->wireNodeAlignment);
  Load();
  if (auto* edit = Item<QLineEdit>(kLabelEdit)) {
    edit->setFocus();
    edit->selectAll();
  }
  return false;
}

void CBusDlg::Load() {
  static const AttributeId kLabel = LookupAttributeIndex("LABEL");
  const char* label = GetAttributeText(bus_, kLabel);
  const char* part = GetAttributeText(bus_, kAttrIdPart);
  if (auto* edit = Item<QLineEdit>(kLabelEdit)) edit->setText(QString::fromUtf8(label ? label : ""));
  if (auto* edit = Item<QLineEdit>(kPartEdit)) edit->setText(QString::fromUtf8(part ? part : ""));
  const AttributeNode* partNode = FindAttribute(bus_, kAttrIdPart);
  // A bus without a PART attribute shows the box checked, and OnOK then sets the flag on the
  // attribute it writes.
  SetChecked(this, kShowPart, !partNode || (partNode->displayFlags & kAttrShowValue));
  SetChecked(this, kPinMarkers, bus_->showPinMarkers != 0);
  SetChecked(this, kPinNames, (bus_->displayFlags & 0x8000) != 0);
  SetChecked(this, kEnabled, !bus_->style.disabled);
  if (auto* edit = Item<QLineEdit>(kSpacingEdit)) edit->setText(QString::number(bus_->spacing));
  colour_ = bus_->style.borderColour;
}

bool CBusDlg::OnCommand(int id) {
  if (id == kBusColour) {
    ColorValue chosen = colour_;
    // The choice waits in colour_ and reaches the bus only in OnOK.
    if (ShowColorPopupUnder(this, &chosen, Item<QWidget>(kBusColour), kColourFlags)) colour_ = chosen;
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CBusDlg::OnOK() {
  static const AttributeId kLabel = LookupAttributeIndex("LABEL");
  auto text = [this](int id) {
    auto* edit = Item<QLineEdit>(id);
    return edit ? edit->text().trimmed().toStdString() : std::string();
  };
  const std::string label = text(kLabelEdit), part = text(kPartEdit);
  bool ok = false;
  const int typedSpacing =
      Item<QLineEdit>(kSpacingEdit) ? Item<QLineEdit>(kSpacingEdit)->text().toInt(&ok) : 1;
  CCirThread& c = document_->circuit;
  // The current record is compared before and after saving, to learn whether a step was really
  // made. Without this a refused label could drop an older step that belongs to another edit.
  const void* before = document_->CurrentUndoRecord();
  if (undo_) document_->SaveUndo("Bus label");
  const bool stepMade = undo_ && document_->CurrentUndoRecord() != before;
  bus_->boundsDirty = 1;
  bus_->attributesDirty = 1;
  if (AttributeNode* node = c.SetAttribute(bus_, kAttrIdPart, part.c_str(), true)) {
    if (Checked(this, kShowPart))
      node->displayFlags |= kAttrShowValue;
    else
      node->displayFlags &= static_cast<std::uint16_t>(~kAttrShowValue);
  }
  c.SetAttribute(bus_, kLabel, label.c_str(), true);
  // Text that is no number gives 1, as does one too large for an int. A typed 0 is raised to 1,
  // and a number above the limit is lowered to it.
  bus_->spacing = std::clamp(ok ? typedSpacing : 1, 1, kMaxBusSpacing);
  // The old value is the fallback, so a missing list leaves the bus as it was.
  bus_->nodePlacement = ChosenValue(Item<QComboBox>(kPlacementCombo), bus_->nodePlacement);
  bus_->wireNodeAlignment = ChosenValue(Item<QComboBox>(kAlignmentCombo), bus_->wireNodeAlignment);
  bus_->style.borderColour = colour_;
  bus_->showPinMarkers = Checked(this, kPinMarkers) ? 1 : 0;
  if (Checked(this, kPinNames))
    bus_->displayFlags |= 0x8000;
  else
    bus_->displayFlags &= static_cast<std::uint16_t>(~0x8000);
  bus_->style.disabled = Checked(this, kEnabled) ? 0 : 1;
  // Zero means that the label was accepted. The parse comes after the fields are written, so it
  // works on the bus with its new label and spacing.
  if (ParseBusLabel(bus_, true) == 0) {
    CDialog2::OnOK();
    return;
  }
  // The label is refused: the step goes back at once, and the dialog
  // follows the bus it restored (the same place in the item list).
  if (stepMade) {
    // The position is counted before the step is dropped, since bus_ may not point to a live item
    // afterwards. If the bus is the third item, the index is 2, and two moves from the new head
    // reach it again.
    int index = 0;
    for (CNode* n = c.items.head; n && n != bus_; n = n->next) ++index;
    document_->DropLastUndo(1);
    CNode* n = c.items.head;
    for (int i = 0; n && i < index; ++i) n = n->next;
    // If the position is past the end or holds something other than a bus, there is nothing left
    // to edit and the dialog closes as cancelled.
    if (!n || static_cast<DrawingItem*>(n)->kind != kItemBus) {
      CDialog2::OnCancel();
      return;
    }
    bus_ = static_cast<BusItem*>(n);
  }
  if (auto* edit = Item<QLineEdit>(kLabelEdit)) {
    // Only the label is put back, ready to be corrected; Load is not called, so the other controls
    // keep what the user entered.
    edit->setText(QString::fromStdString(label));
    edit->setFocus();
    edit->selectAll();
  }
}

// Only a change to or from the top placement moves the bus; middle to bottom gives (0, 0). With a
// spacing of 2 the offset is (0, 16) before rotation. Leaving the top returns the rotated offset
// and going back returns its negative, so the two cancel out.
GridPoint BusPlacementShift(const BusItem& bus, int placementBefore) {
  const bool wasTop = placementBefore == kBusPlacementTop, isTop = bus.nodePlacement == kBusPlacementTop;
  if (wasTop == isTop) return {0, 0};
  std::int32_t x = 0, y = 0;
  RotateOffset(bus.rotation, &x, &y, 0, bus.spacing * 8);
  return wasTop ? GridPoint{x, y} : GridPoint{-x, -y};
}

}  // namespace orvx
