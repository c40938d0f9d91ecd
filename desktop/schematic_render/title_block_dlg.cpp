/*
 * Edits one title block through a set of controls: Load copies the block into them, Apply writes
 * them back, and FillFields rebuilds the field rows for the chosen shape. Colours picked in the
 * popups wait in colour_ and fill_ until Apply. The library is reached through the callbacks in
 * shapes_, and names, fields and size are each tested before use. Commands arrive in OnCommand,
 * where Defaults changes stored settings first and then reloads the controls, while Make Default
 * applies the controls first and then copies the block.
 */
#include "desktop/schematic_render/title_block_dlg.h"

#include <strings.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <algorithm>

#include "circuit/attributes.h"
#include "circuit/title_block_defaults.h"
#include "core/str/str.h"
#include "desktop/gui/color_popup.h"

namespace orvx {

namespace {

constexpr int kShapeCombo = 12810, kFieldList = 12812, kPlacementCombo = 12813, kKeepAspect = 12814,
              kOneTitle = 12801, kMacroHelp = 12809, kLineColour = 17878, kFillColour = 17877, kApply = 12321,
              kApplyResize = 12815, kDefaults = 1348, kMakeDefault = 1349;
constexpr int kHelpButton = 9;
// FillFields builds its rows in this column order, and Apply reads the variable column back as the
// attribute name, so the two must change together.
constexpr int kColumnLabel = 0, kColumnVariable = 1, kColumnValue = 2;

// A tab parts each macro from its description. OnInitDialog sets the tab stop from the longest
// name, $SECTIONNAME, so a longer macro here needs a wider stop there.
constexpr const char* kMacroHelpLines[] = {
    "$DATE\ttoday's date",
    "$TIME\tthe time now",
    "$DATESAVED\tdate the file was saved",
    "$TIMESAVED\ttime the file was saved",
    "$PATH\tthe file's folder",
    "$NAMEEXT\tfile name with extension",
    "$NAME\tfile name",
    "$USER\tuser name",
    "$COMPANY\tcompany name",
    "$OV\tthe program",
    "$PAGE\tpage number",
    "$MAXPAGE\tnumber of pages",
    "$PAGENAME\tname of the page",
    "$SECTION\tsection number",
    "$MAXSECTION\tnumber of sections",
    "$SECTIONNAME\tname of the section",
    "$SHEET\tprinted sheet",
    "$MAXSHEET\tnumber of printed sheets",
};

// A missing control reads as unchecked, so Apply would store 0 for its flag.
bool Checked(const CDialog2* dialog, int id) {
  auto* button = dialog->Item<QAbstractButton>(id);
  return button && button->isChecked();
}
void SetChecked(CDialog2* dialog, int id, bool on) {
  if (auto* button = dialog->Item<QAbstractButton>(id)) button->setChecked(on);
}

// Null marks a name outside the standard table; FillFields relies on that to list it as "Custom".
const char* StandardLabel(const std::string& name) {
  for (const TitleBlockField& f : kStandardTitleBlockFields)
    if (str_equal_nocase(name, f.name)) return f.label;
  return nullptr;
}

}  // namespace

// Keeps the block's pointer, not a copy, so the block must outlive the dialog.
CTitleBlockPropDlg::CTitleBlockPropDlg(GraphicObjectItem* block, TitleBlockShapes shapes, QWidget* parent,
                                       bool defaultsPage)
    : CDialog2(kTitleBlockTemplate, parent),
      block_(block),
      shapes_(std::move(shapes)),
      colour_(block->style.borderColour),
      fill_(block->style.fillColour),
      defaultsPage_(defaultsPage) {}

bool CTitleBlockPropDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // The sheet holding the page confirms and cancels it.
  if (defaultsPage_)
    for (int id : {kMakeDefault, kApplyResize, kIdOk, kIdCancel, kApply, kHelpButton})
      if (QWidget* control = GetDlgItem(id)) control->hide();
  if (auto* help = Item<QPlainTextEdit>(kMacroHelp)) {
    QString text;
    for (const char* line : kMacroHelpLines) text += QString::fromLatin1(line) + "\n";
    help->setPlainText(text);
    // One stop just past the longest macro name puts all the descriptions in a single column.
    help->setTabStopDistance(help->fontMetrics().horizontalAdvance("$SECTIONNAME "));
  }
  if (auto* combo = Item<QComboBox>(kShapeCombo)) {
    std::vector<std::string> names = shapes_.names ? shapes_.names() : std::vector<std::string>{};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    for (const std::string& n : names) combo->addItem(QString::fromStdString(n));
    // Connected only after the names are added, because the first item added to an empty combo
    // changes its current text and would fill the rows too early.
    connect(combo, &QComboBox::currentTextChanged, this, [this](const QString&) { FillFields(); });
  }
  if (auto* list = Item<QTreeWidget>(kFieldList)) {
    list->setColumnCount(3);
    list->setHeaderLabels({"Description", "Variable", "Value"});
    // The client width from the list's own size: the viewport is not laid
    // out yet when the dialog sits inside a page.
    const int w = list->width() - 2 * list->frameWidth();
    // Two fifths of the width go to the label and the variable, leaving the rest for the value: of
    // 500 pixels, 100 each and 300.
    list->setColumnWidth(kColumnLabel, w / 5);
    list->setColumnWidth(kColumnVariable, w / 5);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With the built-in triggers off, editing starts only through the handler below, which opens
    // the value cell whichever column was clicked.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only the values are edited in place.
    auto edit = [list](QTreeWidgetItem* row, int) {
      if (row) list->editItem(row, kColumnValue);
    };
    connect(list, &QTreeWidget::itemDoubleClicked, this, edit);
    connect(list, &QTreeWidget::itemActivated, this, edit);
  }
  if (auto* combo = Item<QComboBox>(kPlacementCombo)) {
    combo->setEditable(false);
    int data = 0;
    // The item data run from 0 for Top Left to 4 for Floating, equal to the list index. Apply
    // stores the index itself as the placement, so the order of these names is part of the stored
    // value.
    for (const char* name : {"Top Left", "Top Right", "Bottom Left", "Bottom Right", "Floating"})
      combo->addItem(QString::fromLatin1(name), data++);
  }
  Load();
  return false;
}

// Discards whatever the controls and the pending colours held and takes the block's state again.
// It runs at start-up and after Defaults.
void CTitleBlockPropDlg::Load() {
  colour_ = block_->style.borderColour;
  fill_ = block_->style.fillColour;
  SetChecked(this, kKeepAspect, block_->keepAspectRatio != 0);
  SetChecked(this, kOneTitle, block_->oneTitle != 0);
  if (auto* combo = Item<QComboBox>(kPlacementCombo)) {
    const int at = combo->findData(block_->placement);
    // A placement that matches no entry is shown as bottom right, and the next Apply then stores
    // that.
    combo->setCurrentIndex(at >= 0 ? at : kTitleBottomRight);
  }
  const char* name = GetAttributeText(block_, LookupAttributeIndex("NAME"));
  if (auto* combo = Item<QComboBox>(kShapeCombo)) {
    // Setting the text would otherwise run FillFields through the connected signal; the explicit
    // call below fills the rows once, even when the text did not change.
    const QSignalBlocker quiet(combo);
    combo->setCurrentText(QString::fromUtf8(name ? name : ""));
  }
  FillFields();
}

// Values come from the block's attributes, not from the rows being replaced. On the defaults page
// the shape is not consulted at all.
void CTitleBlockPropDlg::FillFields() {
  auto* list = Item<QTreeWidget>(kFieldList);
  auto* combo = Item<QComboBox>(kShapeCombo);
  if (!list || !combo) return;
  if (defaultsPage_) {
    // Whatever the shape uses: every standard field, no custom ones.
    list->clear();
    for (const TitleBlockField& f : kStandardTitleBlockFields) {
      const char* value = GetAttributeText(block_, LookupAttributeIndex(f.name));
      auto* row = new QTreeWidgetItem(list, {QString::fromLatin1(f.label), QString::fromLatin1(f.name),
                                             QString::fromUtf8(value ? value : "")});
      // Tree items are not editable by default, and editItem opens no editor without this flag.
      row->setFlags(row->flags() | Qt::ItemIsEditable);
    }
    return;
  }
  if (!shapes_.fields) return;
  const std::optional<std::vector<std::string>> used = shapes_.fields(combo->currentText().toStdString());
  // A shape the library does not hold keeps the rows shown.
  if (!used) return;
  list->clear();
  auto addRow = [&](const char* label, const std::string& field) {
    const char* value = GetAttributeText(block_, LookupAttributeIndex(field.c_str()));
    auto* row = new QTreeWidgetItem(list, {QString::fromLatin1(label), QString::fromStdString(field),
                                           QString::fromUtf8(value ? value : "")});
    row->setFlags(row->flags() | Qt::ItemIsEditable);
  };
  auto usesField = [&](const char* name) {
    return std::any_of(used->begin(), used->end(),
                       [name](const std::string& n) { return str_equal_nocase(n, name); });
  };
  // Standard fields appear in the table's order whatever order the shape uses them in; the custom
  // ones follow in the shape's own order.
  for (const TitleBlockField& f : kStandardTitleBlockFields)
    if (usesField(f.name)) addRow(f.label, f.name);
  for (const std::string& n : *used)
    if (!StandardLabel(n)) addRow("Custom", n);
}

// Writes only the fields that have a row, so attributes the current shape does not show keep their
// values. The box changes only when resize is set and the library knows the shape's size.
void CTitleBlockPropDlg::Apply(bool resize) {
  const std::string name = Item<QComboBox>(kShapeCombo)
                               ? Item<QComboBox>(kShapeCombo)->currentText().trimmed().toStdString()
                               : std::string();
  // A blank name leaves the block's present shape name in place.
  if (!name.empty()) SetAttribute(block_, LookupAttributeIndex("NAME"), name.c_str());
  block_->style.borderColour = colour_;
  block_->style.fillColour = fill_;
  block_->keepAspectRatio = Checked(this, kKeepAspect) ? 1 : 0;
  block_->oneTitle = Checked(this, kOneTitle) ? 1 : 0;
  if (auto* combo = Item<QComboBox>(kPlacementCombo)) block_->placement = combo->currentIndex();
  if (auto* list = Item<QTreeWidget>(kFieldList))
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = list->topLevelItem(i);
      const std::string field = row->text(kColumnVariable).toStdString();
      SetAttribute(block_, LookupAttributeIndex(field.c_str()),
                   row->text(kColumnValue).toStdString().c_str());
    }
  block_->attributesDirty = 1;
  if (resize && shapes_.size) {
    int w = 0, h = 0;
    if (shapes_.size(name, &w, &h)) {
      // If either side is zero both become 8, so a size of 0 by 30 gives an 8 by 8 box rather than
      // 8 by 30.
      if (w == 0 || h == 0) w = h = 8;
      // The top left corner stays put and the opposite corner moves to fit the size.
      block_->endX = block_->x + w;
      block_->endY = block_->y + h;
      block_->boundsDirty = 1;
    }
  }
}

bool CTitleBlockPropDlg::OnCommand(int id) {
  switch (id) {
    case kApply:
    case kApplyResize:
      // Applied() reports this to the dialog's owner after it closes.
      applied_ = true;
      Apply(id == kApplyResize);
      if (refresh) refresh();
      return true;
    case kDefaults:
      if (defaultsPage_)
        ResetTitleBlockDefaults();
      else
        CopyTitleBlockSettings(block_, TitleBlockDefaultsRecord().item);
      // The settings were replaced behind the controls, which would otherwise still show the old
      // values and write them back on OK.
      Load();
      return true;
    case kMakeDefault:
      // The controls go into the block first, so that the defaults copied from it include edits
      // not yet applied.
      Apply(false);
      CopyTitleBlockSettings(&TitleBlockDefaultsRecord().item, *block_);
      return true;
    case kLineColour:
    case kFillColour: {
      // Refers to the pending colour, not the block's. The popup works on a copy, which is taken
      // over only when it returns true.
      ColorValue& c = id == kLineColour ? colour_ : fill_;
      ColorValue chosen = c;
      if (ShowColorPopupUnder(
              this, &chosen, Item<QWidget>(id),
              id == kLineColour ? kColorPopupDefault | kColorPopupTextColour : kColorPopupFillColour))
        c = chosen;
      return true;
    }
    default:
      return CDialog2::OnCommand(id);
  }
}

void CTitleBlockPropDlg::OnOK() {
  // OK never resizes: a newly chosen shape is stored but the block keeps its box.
  Apply(false);
  CDialog2::OnOK();
}

}  // namespace orvx
