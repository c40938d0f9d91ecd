/*
 * Edits the colours, fonts and grid-text settings of a circuit's pages, or, without a circuit, of
 * the program defaults. Opening the dialog builds one flat list of elements for the pages, each
 * holding a pointer into the live display settings, a working copy and a saved copy. The controls
 * show one element at a time, and its font edits are pulled back into the working copy before
 * another element, page or bulk action takes over. Working values reach the live settings in OnOK,
 * while OnCancel writes the saved ones back; the default records can also be changed at once by
 * the Defaults and Save as Default buttons. The grid-text page reuses all this for a single
 * element per page and adds controls for angle, justification, snap and pinning.
 */
#include "desktop/schematic_render/cir_color_font_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>

#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/str/str.h"
#include "desktop/schematic_render/cir_draw_view.h"
#include "desktop/schematic_render/pane_painter.h"
#include "core/profile/palette.h"
#include "core/resources/resource_texts.h"
#include "desktop/gui/color_effects_dlg.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/painter_dc.h"
#include "shell/prefs/default_records.h"

namespace orvx {

namespace {

// The list selections the pages come back to, schematic and text.
int g_schematicSelection = 0;
// Without a document the schematic defaults have page key 0 and the text
// defaults this one.
constexpr int kDefaultsTextKey = 0x10000;
// Both selections are row numbers in the sorted list, not element ids. OnOK writes the one for the
// kind of page shown, and FillList falls back to row 0 when the number no longer fits the list.
int g_textSelection = 0;

// One editable element, with its name on each kind of page. The id is what the pages match
// elements by, so it must stay unique in the table.
struct TableRow {
  int id;
  const char* schematicName;  // null: not on schematic pages
  const char* textName;       // null: not on Text and Info pages
  // Bit 2 marks an element with a whole font rather than just a colour, 0x40 limits the face list
  // to fixed pitch, and 0x80 allows a fill effect. The text element's 0x43 therefore means a font
  // of fixed pitch.
  int flags;
  // The number DisplaySlot turns into a settings field; it must agree with the cases there, or the
  // row edits another element's field.
  int slot;
};

// Slot 17 is unused; slot 3 belongs to text documents alone.
constexpr TableRow kRows[] = {
    {19113, "Select", nullptr, 1, 0},
    {19116, "Anchor", nullptr, 1, 1},
    {19122, "Select Box", nullptr, 1, 2},
    {19135, nullptr, nullptr, 1, 3},
    {19157, nullptr, "Text", 0x43, 4},
    {19155, nullptr, "Comment", 1, 5},
    {19130, nullptr, "Error", 1, 6},
    {19129, nullptr, "Keyword", 1, 7},
    {19156, "Window Background", "Background", 1, 8},
    {19131, "Search", "Search", 1, 9},
    {19119, "Disabled", "Disabled", 1, 10},
    {19114, "Block Select", nullptr, 1, 11},
    {19112, "Bus", nullptr, 1, 12},
    {19108, "Component", nullptr, 1, 13},
    {19183, "Current", nullptr, 3, 14},
    {19109, "Attribute Text", nullptr, 3, 15},
    {19103, "Grid Text", nullptr, 3, 16},
    {19148, "Digital 0", nullptr, 1, 18},
    {19149, "Digital R", nullptr, 1, 19},
    {19150, "Digital F", nullptr, 1, 20},
    {19151, "Digital 1", nullptr, 1, 21},
    {19152, "Digital X", nullptr, 1, 22},
    {19153, "Digital Z", nullptr, 1, 23},
    {19123, "Digital Path", nullptr, 1, 24},
    {19118, "Dynamic AC Voltage", nullptr, 1, 25},
    {19174, "Grid", nullptr, 1, 26},
    {19176, "Graph Paper", nullptr, 1, 27},
    {19124, "Highlight", nullptr, 1, 28},
    {19115, "Node Number", nullptr, 3, 29},
    {19117, "Node Voltage", nullptr, 3, 30},
    {19120, "Pin Connection", nullptr, 3, 31},
    {19121, "Pin Marker", nullptr, 1, 32},
    {19184, "Power/Condition", nullptr, 3, 33},
    {19172, "Text Banner Text", nullptr, 3, 34},
    {19173, "Title Block Background", nullptr, 1, 35},
    {19175, "Title Block Border", nullptr, 1, 36},
    {19111, "Wire", nullptr, 1, 37},
};

// The display settings hold no rich-text switch, so richText keeps the record's initial value here
// and callers that need it set it afterwards.
GridTextRecord GridOf(const CircuitDisplaySettings& d) {
  GridTextRecord r;
  r.angle = d.gridTextAngle;
  r.gridSnap = d.gridTextSnap;
  r.pinIt = d.gridTextPinIt;
  r.justifyH = d.gridTextJustifyH;
  r.justifyV = d.gridTextJustifyV;
  return r;
}

// Counterpart of GridOf: richText is not written, because the settings have no field for it.
// KeepDefaults carries it to the preferences instead.
void PutGrid(CircuitDisplaySettings& d, const GridTextRecord& r) {
  d.gridTextAngle = r.angle;
  d.gridTextSnap = r.gridSnap;
  d.gridTextPinIt = r.pinIt;
  d.gridTextJustifyH = r.justifyH;
  d.gridTextJustifyV = r.justifyV;
}

}  // namespace

// Returns pointers into d, so the result is good only while d lives. At most one of the two is
// set: font for an element with a whole font, colour for a plain colour. Both stay null for a slot
// without a field, such as 17, and callers test font first, then colour.
CirElementSlot DisplaySlot(CircuitDisplaySettings& d, int slot) {
  // Indexed directly by slots 0 to 13, so the order matters. The two null entries hold the places
  // of slots 3 and 4, which are resolved outside the table.
  static constexpr std::uint32_t CircuitDisplaySettings::*kColours[] = {
      &CircuitDisplaySettings::selectColor,
      &CircuitDisplaySettings::anchorColor,
      &CircuitDisplaySettings::selectBoxColor,
      nullptr,
      nullptr,
      &CircuitDisplaySettings::commentColor,
      &CircuitDisplaySettings::errorColor,
      &CircuitDisplaySettings::keywordColor,
      &CircuitDisplaySettings::background,
      &CircuitDisplaySettings::searchColor,
      &CircuitDisplaySettings::disabledText,
      &CircuitDisplaySettings::blockSelectColor,
      &CircuitDisplaySettings::busColor,
      &CircuitDisplaySettings::componentColor};
  CirElementSlot s;
  if (slot == 3) {
    s.colour = &d.encryptedColor;
    return s;
  }
  // The null test lets slot 4 fall through to the switch, where it gets its font.
  if (slot >= 0 && slot < 14 && kColours[slot]) {
    s.colour = &(d.*kColours[slot]);
    return s;
  }
  // Six consecutive slots map onto the array: slot 18 gives index 0, and slot 21, Digital 1, gives
  // index 3.
  if (slot >= 18 && slot <= 23) {
    s.colour = &d.digitalColors[slot - 18];
    return s;
  }
  switch (slot) {
    case 4:
      s.font = &d.textFont;
      break;
    case 14:
      s.font = &d.currentFont;
      break;
    case 15:
      s.font = &d.attributeFont;
      break;
    case 16:
      s.font = &d.gridTextFont;
      break;
    case 24:
      s.colour = &d.digitalPathColor;
      break;
    case 25:
      s.colour = &d.dynamicACVoltageColor;
      break;
    case 26:
      s.colour = &d.gridColor;
      break;
    case 27:
      s.colour = &d.graphPaper;
      break;
    case 28:
      s.colour = &d.highlightColor;
      break;
    case 29:
      s.font = &d.nodeNumberFont;
      break;
    case 30:
      s.font = &d.nodeVoltageFont;
      break;
    case 31:
      s.font = &d.pinConnectionFont;
      break;
    case 32:
      s.colour = &d.pinMarkerColor;
      break;
    case 33:
      s.font = &d.powerConditionFont;
      break;
    case 34:
      s.font = &d.textBannerFont;
      break;
    case 35:
      s.colour = &d.titleBlockBackground;
      break;
    case 36:
      s.colour = &d.titleBlockBorder;
      break;
    case 37:
      s.colour = &d.wireColor;
      break;
    default:
      break;
  }
  return s;
}

// Picks the table rows that a page of this type offers, with the name used on that kind of page.
// The order is the table's; the list widget sorts by name later.
std::vector<CirElementRow> PageElementRows(std::int32_t pageType, bool gridText, bool textDocument) {
  std::vector<CirElementRow> rows;
  const bool text = IsTextPageType(pageType);
  for (const TableRow& r : kRows) {
    // Enciphered blocks are coloured only in a text document's text.
    if (r.id == 19135) {
      if (textDocument && text && !gridText) rows.push_back({r.id, "Encrypted Text", r.flags, r.slot});
      continue;
    }
    // The grid-text page gets exactly one row for a schematic page and none for a text page, so
    // text pages add no elements to it.
    if (gridText) {
      if (!text && r.id == kGridTextElement) rows.push_back({r.id, r.schematicName, r.flags, r.slot});
      continue;
    }
    // The colour page leaves this element out, as the grid-text page edits it; with both pages
    // open on one circuit, two working copies of the same font would otherwise compete on OK.
    if (r.id == kGridTextElement) continue;
    const char* name = text ? r.textName : r.schematicName;
    // A null name means the element does not exist on this kind of page.
    if (!name) continue;
    // The background of a schematic page may be a picture or a pattern.
    const int flags = !text && r.id == 19156 ? 0x81 : r.flags;
    rows.push_back({r.id, name, flags, r.slot});
  }
  return rows;
}

CCirColorFontPage::CCirColorFontPage(CCirDoc* document, bool gridText)
    : CCirColorFontPage(&document->circuit, gridText) {}

// The circuit may be null, which means the program defaults are edited. Any document kind other
// than a text document is treated as 1, a circuit.
CCirColorFontPage::CCirColorFontPage(CCirThread* circuit, bool gridText)
    : CFontPage(gridText ? kCirGridTextTemplate : kCirColorFontTemplate, true),
      circuit_(circuit),
      documentKind_(circuit && circuit->documentKind == kDocSpiceText ? kDocSpiceText : 1),
      gridText_(gridText) {
  SetCaption(gridText ? "Grid Text" : "Color/Font");
  // Only the colour page installs this painter; the grid-text page sets its own in its
  // constructors.
  if (!gridText) paintSample = [this](QPainter& painter, const QRect& area) { PaintSample(painter, area); };
}

// The cast picks the circuit constructor, since a bare nullptr would fit the document overload
// equally well. That constructor settles on kind 1 for a null circuit, so the kind wanted is set
// again in the body.
CCirColorFontPage::CCirColorFontPage(DefaultsOf defaults, bool gridText) : CCirColorFontPage(static_cast<CCirThread*>(nullptr), gridText) {
  documentKind_ = defaults.documentKind == kDocSpiceText ? kDocSpiceText : 1;
  // Defaults names what it restores here: the built-in values.
  SetAltPrompt(true);
}

// Tells whether a page key stands for a text page. A key holds the section in its low 16 bits and
// the page in the rest: 0x20001 is page 2 of section 1.
bool CCirColorFontPage::IsTextKey(int key) const {
  // Without a circuit the keys are not positions, so this test comes first; kDefaultsTextKey would
  // otherwise be read as page 1 of section 0.
  if (!circuit_) return documentKind_ == kDocSpiceText || key == kDefaultsTextKey;
  if (circuit_->documentKind == kDocSpiceText) return true;
  const CircuitPage* p = circuit_->GetPage(key & 0xFFFF, key >> 16);
  return p && IsTextPageType(p->Type);
}

// Looks only among the elements of the page shown, because the same id occurs once for each page
// that has the element. Returns an index into elements_, or -1.
int CCirColorFontPage::FindElement(int id) const {
  for (std::size_t i = 0; i < elements_.size(); ++i)
    if (elements_[i].pageKey == pageKey_ && elements_[i].id == id) return static_cast<int>(i);
  return -1;
}

// Returns an index into elements_, or -1 when nothing is selected. The list is sorted by name, so
// its row number is no such index; each item carries the index as its user data.
int CCirColorFontPage::SelectedElement() const {
  if (gridText_) return FindElement(kGridTextElement);
  if (!list_ || !list_->currentItem()) return -1;
  return list_->currentItem()->data(Qt::UserRole).toInt();
}

namespace {

// The display settings must outlive the dialog, as the element keeps pointers into them. For a
// colour-only element just the colour of the working font means anything; the rest stays at its
// initial value, which lets one record type serve both kinds.
CirColorElement MakeElement(const CirElementRow& row, CircuitDisplaySettings* display, int pageKey) {
  CirColorElement e;
  e.name = row.name;
  e.id = row.id;
  e.flags = row.flags;
  e.page = display;
  e.value = DisplaySlot(*display, row.slot);
  if (e.value.font)
    e.font = *e.value.font;
  else if (e.value.colour)
    e.font.colour = *e.value.colour;
  // What OnCancel restores and Changed compares with. It has to be taken after the live value is
  // loaded.
  e.savedFont = e.font;
  e.grid = e.savedGrid = GridOf(*display);
  e.pageKey = pageKey;
  e.slot = row.slot;
  return e;
}

}  // namespace

// Gathers the elements of all pages up front, so switching pages in the dialog only changes the
// key and edits made to several pages are kept until OK.
void CCirColorFontPage::BuildAllElements() {
  CCirThread& c = *circuit_;
  for (int s = 0; s < c.GetSectionCount(); ++s)
    for (int p = 0; p < c.GetPageCount(s); ++p) {
      CircuitPage* page = c.GetPage(s, p);
      if (!page) continue;
      // The text-document flag is passed for the first page of the first section only, so the row
      // for enciphered blocks can appear on that page alone.
      for (const CirElementRow& row :
           PageElementRows(page->Type, gridText_, c.documentKind == kDocSpiceText && s == 0 && p == 0))
        elements_.push_back(MakeElement(row, &page->display, (p << 16) | s));
    }
  // The page shown in the current pane; the grid-text page falls back to
  // the first schematic page of the section.
  const int section = c.GetCurrentSection(), pageIndex = c.GetCurrentPageIndex();
  pageKey_ = (pageIndex << 16) | section;
  // The lookup fails when the current page is a text page, which has no grid-text element. If the
  // section has no schematic page either, the key stays unmatched and OnInitDialog moves to the
  // chooser's first entry.
  if (gridText_ && FindElement(kGridTextElement) < 0)
    for (const CirColorElement& e : elements_)
      if ((e.pageKey & 0xFFFF) == section) {
        pageKey_ = e.pageKey;
        break;
      }
}

// Stands in for BuildAllElements when there is no circuit. A circuit's colour page gets the
// schematic and text defaults under two keys, its grid-text page only the schematic ones, and a
// text document only its own record.
void CCirColorFontPage::BuildDefaultElements() {
  CircuitEnvironment& env = CircuitServices::Environment();
  if (documentKind_ != kDocSpiceText)
    for (const CirElementRow& row : PageElementRows(kPageSchematic, gridText_))
      elements_.push_back(MakeElement(row, &env.schematicPageDefaults, 0));
  if (!gridText_) {
    CircuitDisplaySettings& text =
        documentKind_ == kDocSpiceText ? env.textDocumentDefaults : env.circuitTextPageDefaults;
    for (const CirElementRow& row : PageElementRows(kPageText, false, documentKind_ == kDocSpiceText))
      elements_.push_back(MakeElement(row, &text, kDefaultsTextKey));
  }
  // The rich-text switch of new grid texts is the preferences' own.
  if (gridText_)
    for (CirColorElement& e : elements_) e.grid.richText = e.savedGrid.richText = Defaults().gridText.rtf;
  pageKey_ = documentKind_ == kDocSpiceText ? kDefaultsTextKey : 0;
}

// Builds the elements first, then the controls, and fills the list last. The signals are connected
// only after the chooser has its starting entry, so setting it up does not run SelectPage.
bool CCirColorFontPage::OnInitDialog() {
  elements_.clear();
  if (circuit_)
    BuildAllElements();
  else
    BuildDefaultElements();
  CFontPage::OnInitDialog();
  // Null if the layout is not a grid. Each placement below tests it, and code that uses the
  // fill-effects button tests that pointer too, since the button is made only with a grid.
  auto* grid = qobject_cast<QGridLayout*>(layout());
  pages_ = new QComboBox(this);
  pages_->setObjectName(QString::number(kCirPageChooser));
  if (circuit_) {
    CCirThread& c = *circuit_;
    for (int s = 0; s < c.GetSectionCount(); ++s)
      for (int p = 0; p < c.GetPageCount(s); ++p) {
        CircuitPage* page = c.GetPage(s, p);
        if (!page || (gridText_ && IsTextPageType(page->Type))) continue;
        QString name = QString::fromUtf8(page->Name ? page->Name : "");
        // Section names are put in front only when there are several sections, as in
        // "section:page"; with one section the page name is enough.
        if (c.GetSectionCount() > 1) {
          const CircuitSection* sec = c.GetSection(s);
          name = QStringLiteral("%1:%2").arg(QString::fromUtf8(sec && sec->Name ? sec->Name : ""), name);
        }
        pages_->addItem(name, (p << 16) | s);
      }
  } else {
    if (documentKind_ != kDocSpiceText) pages_->addItem(QStringLiteral("Schematic"), 0);
    if (!gridText_) pages_->addItem(QStringLiteral("Text"), kDefaultsTextKey);
  }
  // When the page wanted is not in the chooser, the first entry is taken and the key follows it,
  // so that chooser and list show the same page.
  const int at = pages_->findData(pageKey_);
  pages_->setCurrentIndex(at >= 0 ? at : 0);
  if (at < 0 && pages_->count() > 0) pageKey_ = pages_->currentData().toInt();
  auto* colour = new QPushButton(QStringLiteral("Color..."), this);
  colour->setObjectName(QString::number(kCirColourButton));
  auto* all = new QPushButton(QStringLiteral("Apply to All Pages"), this);
  all->setObjectName(QString::number(kCirApplyAllPages));
  auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
  defaults->setObjectName(QString::number(kCirDefaultsButton));
  auto* save = new QPushButton(QStringLiteral("Save as Default"), this);
  save->setObjectName(QString::number(kCirSaveDefaultButton));
  if (grid) {
    grid->addWidget(pages_, grid->rowCount(), 0, 1, 2);
    // Adding at rowCount() opens a new row and raises the count by one, so rowCount() - 1 in the
    // next call is that same row. Reordering these calls moves buttons to other rows.
    grid->addWidget(colour, grid->rowCount(), 0);
    grid->addWidget(all, grid->rowCount() - 1, 1);
    grid->addWidget(defaults, grid->rowCount(), 0);
    grid->addWidget(save, grid->rowCount() - 1, 1);
  }
  if (saveOptions_ && !gridText_) {
    // Kept so OnCancel can put the caller's value back and Changed can compare with it.
    savedOptions_ = *saveOptions_;
    saveOptionsBox_ = new QCheckBox(QStringLiteral("Save Options to File"), this);
    saveOptionsBox_->setObjectName(QString::number(kCirSaveOptionsBox));
    saveOptionsBox_->setChecked(*saveOptions_ != 0);
    if (grid) grid->addWidget(saveOptionsBox_, grid->rowCount() - 1, 2);
  }
  connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSaveAsDefault(); });
  if (!gridText_) {
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kCirElementList));
    // Sorting makes the row order differ from the order of elements_; always go through an item's
    // user data to reach its element.
    list_->setSortingEnabled(true);
    list_->setMinimumWidth(170);
    // columnCount() is one past the last column, so the list stands to the right of everything
    // placed so far, four rows high.
    if (grid) grid->addWidget(list_, 0, grid->columnCount(), 4, 1);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int) { ShowElement(); });
  }
  connect(pages_, &QComboBox::currentIndexChanged, this, [this](int) {
    if (pages_->currentIndex() >= 0) SelectPage(pages_->currentData().toInt());
  });
  connect(colour, &QPushButton::clicked, this, [this] {
    const int i = SelectedElement();
    if (i < 0) return;
    ColorValue value = elements_[static_cast<std::size_t>(i)].font.colour;
    if (ChooseCustomColor(this, &value)) SetColour(value);
  });
  connect(all, &QPushButton::clicked, this, [this] { OnApplyAllPages(); });
  if (grid) {
    // The palette buttons are laid out eight to a row, so row kPaletteSize / 8 is the first free
    // one and takes the fill-effects button across the full width.
    auto* palette = MakePaletteButtons(this, kCirPaletteFirst, [this](int i) { OnPaletteButton(i); });
    fillEffects_ = new QPushButton(QStringLiteral("Fill Effects..."), this);
    fillEffects_->setObjectName(QString::number(kCirFillEffectsButton));
    palette->addWidget(fillEffects_, kPaletteSize / 8, 0, 1, 8);
    connect(fillEffects_, &QPushButton::clicked, this, [this] { OnFillEffects(); });
    grid->addLayout(palette, grid->rowCount(), 0, 1, 3);
  }
  if (!circuit_) {
    // The defaults are the program's own: nothing to save them into, and
    // the grid-text defaults are one record, not one per page.
    save->hide();
    if (gridText_) {
      all->setEnabled(false);
      pages_->setEnabled(false);
    }
  }
  // Starts from the row last confirmed on this kind of page; an id of -1 tells FillList to go by
  // row.
  FillList(-1, IsTextKey(pageKey_) ? g_textSelection : g_schematicSelection);
  return true;
}

// Rebuilds the list for the page shown. A selectId of 0 or more selects that element, or row 0 if
// the page lacks it; otherwise selectRow is used, and a row out of range also becomes 0.
void CCirColorFontPage::FillList(int selectId, int selectRow) {
  // The controls still hold the previous element's font. With nothing marked as shown, ShowElement
  // cannot store it; callers that want to keep it must have run StoreShown before.
  shown_ = -1;
  if (!list_) {
    ShowElement();
    return;
  }
  {
    // Clearing the list and selecting a row would each emit currentRowChanged and run ShowElement
    // on a half-filled list. It is called once after the block instead.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      if (elements_[i].pageKey != pageKey_) continue;
      auto* item = new QListWidgetItem(QString::fromStdString(elements_[i].name));
      item->setData(Qt::UserRole, static_cast<int>(i));
      list_->addItem(item);
    }
    int row = selectRow;
    if (selectId >= 0) {
      row = 0;
      for (int r = 0; r < list_->count(); ++r)
        if (elements_[static_cast<std::size_t>(list_->item(r)->data(Qt::UserRole).toInt())].id == selectId)
          row = r;
    }
    if (row < 0 || row >= list_->count()) row = 0;
    if (list_->count() > 0) list_->setCurrentRow(row);
  }
  ShowElement();
}

// Copies the font controls into the working copy of the element they show. Colour-only elements
// are skipped, since SetFontRecord was given null for them and the controls hold no font of
// theirs.
void CCirColorFontPage::StoreShown() {
  if (shown_ < 0 || shown_ >= static_cast<int>(elements_.size())) return;
  CirColorElement& e = elements_[static_cast<std::size_t>(shown_)];
  if (e.flags & 2) StoreFont(e.font);
}

// The order is the point: store the controls into the old element, find the new selection, then
// load it. shown_ names the element the controls hold, which differs from the selected one until
// this has run.
void CCirColorFontPage::ShowElement() {
  StoreShown();
  shown_ = SelectedElement();
  if (shown_ < 0) {
    SetFontRecord(nullptr, kFaceFilterAll);
    if (fillEffects_) fillEffects_->setEnabled(false);
    RepaintSample();
    return;
  }
  CirColorElement& e = elements_[static_cast<std::size_t>(shown_)];
  // A colour-only element passes null, as it has no font to edit.
  SetFontRecord(e.flags & 2 ? &e.font : nullptr, (e.flags & 0x40) ? kFaceFilterFixedPitch : kFaceFilterAll);
  // Only a schematic page's background may be a picture or a pattern.
  if (fillEffects_) fillEffects_->setEnabled((e.flags & 0x80) != 0);
  RepaintSample();
}

// Called for a choice in the page box, or directly with a key. The edits are stored and the old
// selection is read before the key changes, because the grid-text page finds its element through
// the key.
void CCirColorFontPage::SelectPage(int key) {
  StoreShown();
  const int old = SelectedElement();
  const int oldId = old >= 0 ? elements_[static_cast<std::size_t>(old)].id : -1;
  const int oldRow = list_ ? list_->currentRow() : 0;
  const bool sameType = IsTextKey(key) == IsTextKey(pageKey_);
  pageKey_ = key;
  shown_ = -1;
  // Needed when the key did not come from the chooser; the blocker keeps the change from calling
  // SelectPage again.
  if (pages_ && pages_->currentData().toInt() != key) {
    const QSignalBlocker quiet(pages_);
    pages_->setCurrentIndex(pages_->findData(key));
  }
  // Between pages of one kind the row is kept. Between a schematic and a text page the rows
  // differ, so the element is sought by id: Background stays selected, while Wire has no match and
  // row 0 is taken.
  if (sameType)
    FillList(-1, oldRow);
  else
    FillList(oldId, 0);
}

// Changing the row runs ShowElement through the list's signal. Nothing happens when the page shown
// lacks the element or there is no list.
void CCirColorFontPage::SelectElementById(int id) {
  if (!list_) return;
  for (int r = 0; r < list_->count(); ++r)
    if (elements_[static_cast<std::size_t>(list_->item(r)->data(Qt::UserRole).toInt())].id == id) {
      list_->setCurrentRow(r);
      return;
    }
}

// All colour changes from the buttons and palette end here. The font controls are stored first, so
// pending edits of face or size survive, and only then is the colour replaced.
void CCirColorFontPage::SetColour(std::uint32_t colour) {
  const int i = SelectedElement();
  if (i < 0) return;
  StoreShown();
  elements_[static_cast<std::size_t>(i)].font.colour = colour;
  // The controls still show the old colour. Without this, ShowElement would store them and undo
  // the assignment above.
  shown_ = -1;
  ShowElement();
  setWindowModified(true);
}

// Copies the working values of the page shown to every element with the same id on other pages.
// Ids that schematic and text pages share, such as 19156 for the background, pass between the two
// kinds; elements the page shown lacks stay as they are. The circuit is not touched until OnOK.
void CCirColorFontPage::OnApplyAllPages() {
  StoreShown();
  for (const CirColorElement& from : elements_) {
    if (from.pageKey != pageKey_) continue;
    for (CirColorElement& to : elements_)
      if (to.id == from.id) {
        to.font = from.font;
        if (gridText_) to.grid = from.grid;
      }
  }
  setWindowModified(true);
}

namespace {

// The program defaults new pages of the element's kind copy.
CircuitDisplaySettings& PageDefaultsOf(int documentKind, bool textPage) {
  // The reference leads to the live defaults, so writing through it changes what later pages copy.
  // A text document has a single record, whatever the page.
  CircuitEnvironment& env = CircuitServices::Environment();
  if (documentKind == kDocSpiceText) return env.textDocumentDefaults;
  return textPage ? env.circuitTextPageDefaults : env.schematicPageDefaults;
}

}  // namespace

// With a circuit, only the working copies of the page shown take the program defaults, and OK is
// still needed. Without one, the program defaults are themselves reset at once; OnCancel then
// brings back the saved values.
void CCirColorFontPage::OnDefaults() {
  StoreShown();
  if (!circuit_) {
    // The program defaults themselves go back to the built-in values.
    if (gridText_)
      SetDefaultGridTextStyle();
    else if (documentKind_ == kDocSpiceText)
      ResetTextWindowColors();
    else
      SetDefaultCircuitColors();
    PublishPageColourDefaults();
  }
  // Read after the reset above, so without a circuit the loop loads the values just restored.
  // Elements of the other page keep their working values, and OnOK writes those back.
  CircuitDisplaySettings& d = PageDefaultsOf(documentKind_, IsTextKey(pageKey_));
  for (CirColorElement& e : elements_) {
    if (e.pageKey != pageKey_) continue;
    const CirElementSlot from = DisplaySlot(d, e.slot);
    if (from.font)
      e.font = *from.font;
    else if (from.colour)
      e.font.colour = *from.colour;
    // GridOf cannot supply the rich-text switch, so for the defaults it is fetched from the
    // preferences.
    if (gridText_) {
      e.grid = GridOf(d);
      if (!circuit_) e.grid.richText = Defaults().gridText.rtf;
    }
  }
  // As in SetColour, this keeps the font still in the controls from overwriting the values just
  // loaded.
  shown_ = -1;
  ShowElement();
  setWindowModified(true);
}

// Writes the page shown into the defaults for its kind at once, including edits not yet confirmed.
// OnCancel restores the circuit's own pages and leaves these defaults as saved here.
void CCirColorFontPage::OnSaveAsDefault() {
  StoreShown();
  CircuitDisplaySettings& d = PageDefaultsOf(documentKind_, IsTextKey(pageKey_));
  for (const CirColorElement& e : elements_) {
    if (e.pageKey != pageKey_) continue;
    const CirElementSlot to = DisplaySlot(d, e.slot);
    if (to.font)
      *to.font = e.font;
    else if (to.colour)
      *to.colour = e.font.colour;
    if (gridText_) PutGrid(d, e.grid);
  }
}

// Compares working copies with saved ones, field by field. It stores nothing itself, so font edits
// still in the controls count only once StoreShown has run. For colour-only elements the other
// fields are equal on both sides, leaving the colour to decide.
bool CCirColorFontPage::Changed() const {
  auto same = [](const FontDesc& a, const FontDesc& b) {
    return a.colour == b.colour && a.height == b.height && a.face == b.face && a.style == b.style;
  };
  auto sameGrid = [](const GridTextRecord& a, const GridTextRecord& b) {
    return a.richText == b.richText && a.angle == b.angle && a.gridSnap == b.gridSnap && a.pinIt == b.pinIt &&
           a.justifyH == b.justifyH && a.justifyV == b.justifyV;
  };
  for (const CirColorElement& e : elements_)
    if (!same(e.font, e.savedFont) || (gridText_ && !sameGrid(e.grid, e.savedGrid))) return true;
  return saveOptionsBox_ && saveOptionsBox_->isChecked() != (savedOptions_ != 0);
}

// Writes every element of every page, not just the page shown, since edits may be spread over
// several. Unedited elements write back the value they were loaded with.
void CCirColorFontPage::OnOK() {
  StoreShown();
  for (CirColorElement& e : elements_) {
    if (e.value.font)
      *e.value.font = e.font;
    else if (e.value.colour)
      *e.value.colour = e.font.colour;
    if (gridText_ && e.page) PutGrid(*e.page, e.grid);
  }
  // The row goes to the selection of the page kind shown now; the other kind's remembered row is
  // left alone.
  if (!gridText_ && list_) (IsTextKey(pageKey_) ? g_textSelection : g_schematicSelection) = list_->currentRow();
  if (saveOptions_ && saveOptionsBox_) *saveOptions_ = saveOptionsBox_->isChecked() ? 1 : 0;
  if (!circuit_) KeepDefaults();
}

// Must run after the elements are written to the environment, because the page colours are
// gathered from there. The rich-text switch is taken straight from the working copy, as the
// display settings do not hold it.
void CCirColorFontPage::KeepDefaults() {
  // The preferences keep what new pages copy, and save it with the settings.
  if (gridText_)
    for (const CirColorElement& e : elements_) Defaults().gridText.rtf = e.grid.richText;
  GatherPageColourDefaults();
}

// Writes the saved values back even if nothing reached the live settings, which covers values
// already changed by OnDefaults on the program defaults.
void CCirColorFontPage::OnCancel() {
  for (CirColorElement& e : elements_) {
    if (e.value.font)
      *e.value.font = e.savedFont;
    else if (e.value.colour)
      *e.value.colour = e.savedFont.colour;
    if (gridText_ && e.page) PutGrid(*e.page, e.savedGrid);
  }
  if (saveOptions_ && saveOptionsBox_) *saveOptions_ = savedOptions_;
  if (!circuit_) {
    // KeepDefaults reads the working switch, so it must be put back first or the cancelled value
    // would go into the preferences.
    if (gridText_)
      for (CirColorElement& e : elements_) e.grid.richText = e.savedGrid.richText;
    KeepDefaults();
  }
}

void CCirColorFontPage::OnPaletteButton(int index) {
  if (index < 0 || index >= kPaletteSize) return;
  SetColour(ProgramPalette()[static_cast<std::size_t>(index)]);
}

// The flag is tested as well as the button's state, so only a schematic page's background can take
// the result, which may be more than a plain colour.
void CCirColorFontPage::OnFillEffects() {
  const int i = SelectedElement();
  if (i < 0 || !(elements_[static_cast<std::size_t>(i)].flags & 0x80)) return;
  ColorValue value = elements_[static_cast<std::size_t>(i)].font.colour;
  if (RunFillEffects(this, &value, 0, nullptr)) SetColour(value);
}

namespace {

// What the sample needs of one element of the page shown.
struct SampleInk {
  // Stays an invalid QColor, with the default font, when the page shown has no such element.
  QColor colour;
  QFont font;
};

}  // namespace

// Draws a small scene suited to the selected element, in the working colours of the page shown, so
// that the element is seen against its neighbours. Elements without a scene of their own get a
// line or a text sample in the last branch.
void CCirColorFontPage::PaintSample(QPainter& painter, const QRect& area) const {
  const int selected = SelectedElement();
  if (gridText_ || selected < 0) return;
  // The element of the page shown, the one being edited as the controls
  // now say.
  auto ink = [&](int id) {
    SampleInk k;
    const int i = FindElement(id);
    if (i < 0) return k;
    FontDesc f = elements_[static_cast<std::size_t>(i)].font;
    // Overlays what the controls say now onto a local copy. The sample follows each edit, yet
    // painting changes no element.
    if (i == selected && i == shown_ && (elements_[static_cast<std::size_t>(i)].flags & 2)) StoreFont(f);
    k.colour = ToQColor(f.colour);
    LogFont log;
    f.ToLogFont(&log);
    k.font = ToQFont(log, PixelsPerInch());
    return k;
  };
  painter.save();
  painter.setClipRect(area);
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.fillRect(area, ink(19156).colour);
  const CirColorElement& chosen = elements_[static_cast<std::size_t>(selected)];
  const int id = chosen.id;
  const bool textDocument = documentKind_ == kDocSpiceText;
  const bool textPage = IsTextKey(pageKey_);
  const bool circuit = !textDocument;
  // The height is split into three text lines by whole division: 50 pixels give bands of 16 at 0,
  // 16 and 32, and the last two pixels stay empty.
  const int h = area.height(), third = h / 3;
  auto band = [&](int n) { return QRect(area.left(), area.top() + n * third, area.width(), third); };
  auto is = [id](std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  if (circuit && id == 19175) {
    painter.setPen(ink(19175).colour);
    painter.setBrush(Qt::NoBrush);
    const int top = area.top() + third;
    painter.drawRect(QRect(QPoint(area.left() + (area.bottom() - top) / 3, top), QPoint(area.right() - 1, area.bottom())));
  } else if (circuit && (id == 19172 || id == 19173)) {
    const QRect box = area.adjusted(6, 4, -5, -4);
    painter.setPen(QColor(0, 0, 0));
    painter.setBrush(ink(19173).colour);
    painter.drawRect(box);
    const SampleInk text = ink(19172);
    painter.setFont(text.font);
    painter.setPen(text.colour);
    char name[64] = "";
    LoadResString(name, sizeof name, 13966);
    painter.drawText(box.adjusted(2, 2, -2, -2), Qt::TextWordWrap,
                     QString::fromLatin1(name) + QStringLiteral("\nTemperature=27"));
  } else if (textPage && is({19157, 19155, 19156, 19129, 19130, 19131})) {
    const SampleInk text = ink(19157);
    painter.setFont(text.font);
    painter.setPen(ink(19155).colour);
    painter.drawText(band(0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral(";Text Comment"));
    const QString keyword = QStringLiteral(".MODEL ");
    painter.setPen(ink(19129).colour);
    painter.drawText(band(1), Qt::AlignVCenter | Qt::AlignLeft, keyword);
    painter.setPen(text.colour);
    // The rest of the line starts where the keyword ends, measured in the same font, so the two
    // colours read as one line.
    painter.drawText(band(1).adjusted(painter.fontMetrics().horizontalAdvance(keyword), 0, 0, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("N1 NPN (BF=250 CJC=0)"));
    painter.setPen(ink(19130).colour);
    painter.drawText(band(2), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Error"));
    const QString search = QStringLiteral("Search");
    // Measured with the same band and alignment as the text drawn below, so the search colour lies
    // exactly behind the word.
    const QRect at = painter.fontMetrics().boundingRect(band(2), Qt::AlignVCenter | Qt::AlignRight, search);
    painter.fillRect(at, ink(19131).colour);
    painter.setPen(text.colour);
    painter.drawText(band(2), Qt::AlignVCenter | Qt::AlignRight, search);
  } else if (textDocument && id == 19135) {
    painter.setFont(ink(19157).font);
    painter.setPen(ink(19129).colour);
    painter.drawText(band(0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral(".SUBCKT"));
    painter.setPen(ink(19135).colour);
    painter.drawText(band(1), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("$ENCRYPTED_START"));
    painter.drawText(band(2), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("nxloksajcxv"));
  } else if (textPage && id == 19119) {
    painter.setFont(ink(19157).font);
    painter.setPen(ink(19119).colour);
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Disabled"));
  } else if (circuit && !textPage && is({19156, 19108, 19111, 19120, 19121, 19115, 19117, 19118, 19114})) {
    PaintSchematicSample(painter, area);
  } else if (circuit && !textPage && (id == 19183 || id == 19184)) {
    const SampleInk e = ink(id);
    const QString text = id == 19183 ? QStringLiteral("125") : QStringLiteral("pd=327u");
    painter.setFont(e.font);
    const QRect at = painter.fontMetrics().boundingRect(area, Qt::AlignCenter, text);
    painter.setPen(e.colour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(at.adjusted(-3, -1, 2, 1));
    painter.drawText(area, Qt::AlignCenter, text);
  } else if (circuit && !textPage && id == 19176) {
    // Dashed and solid lines alternate: each step of 24 pixels draws a dashed line and, 12 further
    // on, a solid one. The dash pattern counts in pen widths, so at width 1 it is 3 pixels on and
    // 3 off.
    const QColor c = ink(19176).colour;
    QPen dashed(c, 1);
    dashed.setDashPattern({3, 3});
    const QPen solid(c, 1);
    for (int y = area.top(); y <= area.bottom(); y += 24) {
      painter.setPen(dashed);
      painter.drawLine(area.left(), y, area.right(), y);
      painter.setPen(solid);
      painter.drawLine(area.left(), y + 12, area.right(), y + 12);
    }
    for (int x = area.left(); x <= area.right(); x += 24) {
      painter.setPen(dashed);
      painter.drawLine(x, area.top(), x, area.bottom());
      painter.setPen(solid);
      painter.drawLine(x + 12, area.top(), x + 12, area.bottom());
    }
  } else if (circuit && !textPage && id == 19174) {
    painter.setPen(ink(19174).colour);
    for (int y = area.top(); y <= area.bottom(); y += 8)
      for (int x = area.left(); x <= area.right(); x += 8) painter.drawPoint(x, y);
  } else {
    // Font elements show the sample control's own text, or a fixed string if that control is no
    // label. Colour-only ones, such as the digital states, show a horizontal line.
    const SampleInk e = ink(id);
    auto* label = qobject_cast<QLabel*>(SampleControl());
    if (chosen.flags & 2) {
      painter.setFont(e.font);
      painter.setPen(e.colour);
      painter.drawText(area, Qt::AlignCenter, label ? label->text() : QStringLiteral("AaBbYyZz"));
    } else {
      painter.setPen(e.colour);
      const int m = area.center().y();
      painter.drawLine(area.left() + 2, m, area.right() - 2, m);
    }
  }
  painter.restore();
}

// Draws a wire, a zigzag component, a node label and two dots, so that one scene serves several
// elements. The caller has checked that something is selected; the index is used here without a
// test.
void CCirColorFontPage::PaintSchematicSample(QPainter& painter, const QRect& outer) const {
  const int selected = SelectedElement();
  const int id = elements_[static_cast<std::size_t>(selected)].id;
  auto colour = [&](int element) {
    const int i = FindElement(element);
    return i < 0 ? QColor(0, 0, 0) : ToQColor(elements_[static_cast<std::size_t>(i)].font.colour);
  };
  auto font = [&](int element) {
    const int i = FindElement(element);
    FontDesc f = i < 0 ? FontDesc{} : elements_[static_cast<std::size_t>(i)].font;
    if (i == selected && i == shown_ && (elements_[static_cast<std::size_t>(i)].flags & 2)) StoreFont(f);
    LogFont log;
    f.ToLogFont(&log);
    return ToQFont(log, PixelsPerInch());
  };
  const QRect r = outer.adjusted(3, 3, -3, -3);
  const int m = r.top() + r.height() / 2;
  // The component starts a quarter of the way in and is laid out in tenths (u) and twentieths (w)
  // of what remains. With r running from 0 to 200, x0 is 50, u is 15 and w is 7.5, so 10 * u ends
  // exactly at the right edge.
  const int x0 = r.left() + r.width() / 4;
  const double u = (r.right() - x0) / 10.0, w = (r.right() - x0) / 20.0;
  auto X = [&](double k) { return static_cast<int>(x0 + k); };
  // Painted first, so that the block lies behind the component.
  if (id == 19114)
    painter.fillRect(QRect(QPoint(x0, static_cast<int>(m - u - 1)), QPoint(X(10 * u), static_cast<int>(m + u + 1))),
                     colour(19114));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(colour(19111));
  painter.drawPolyline(QPolygon({QPoint(r.left(), r.bottom()), QPoint(r.left(), m), QPoint(x0, m)}));
  painter.setPen(colour(19108));
  const int iu = static_cast<int>(u);
  QPolygon zigzag;
  // A straight lead, six points swinging u above and below the middle line, and a straight lead
  // out. The 2 * u + w and 8 * u + w points are where the swing starts and ends.
  zigzag << QPoint(x0, m) << QPoint(X(2 * u + w), m) << QPoint(X(3 * u), m - iu) << QPoint(X(4 * u), m + iu)
         << QPoint(X(5 * u), m - iu) << QPoint(X(6 * u), m + iu) << QPoint(X(7 * u), m - iu)
         << QPoint(X(8 * u), m + iu) << QPoint(X(8 * u + w), m) << QPoint(X(10 * u), m);
  painter.drawPolyline(zigzag);
  // The node label: its number and voltage centred about x0.
  const QFont numberFont = font(19115), voltageFont = font(19117);
  const QString number = QStringLiteral("1"), voltage = QStringLiteral(":5.3");
  const QFontMetrics nm(numberFont), vm(voltageFont);
  // Number and voltage have separate fonts, so the label is as wide as both together and as high
  // as the taller one, then centred on x0.
  const int tw = nm.horizontalAdvance(number) + vm.horizontalAdvance(voltage);
  const int th = std::max(nm.height(), vm.height());
  const QRect label(x0 - tw / 2, m - th / 2, tw, th);
  painter.setPen(colour(19115));
  // The fill hides the wire and component behind the label. It is the page background unless the
  // dynamic voltage colour is the element being edited.
  painter.setBrush(id == 19118 ? colour(19118) : colour(19156));
  painter.drawRoundedRect(label.adjusted(-4, -1, 4, 1), 4, 4);
  painter.setFont(numberFont);
  painter.drawText(QRect(label.left(), label.top(), nm.horizontalAdvance(number), th), Qt::AlignVCenter, number);
  painter.setFont(voltageFont);
  painter.setPen(colour(19117));
  painter.drawText(QRect(label.left() + nm.horizontalAdvance(number), label.top(), vm.horizontalAdvance(voltage), th),
                   Qt::AlignVCenter, voltage);
  // The dots come last so that nothing covers the ends of the wire and the component.
  auto dot = [&](int element, QPoint at) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(element));
    painter.drawEllipse(at, 2, 2);
  };
  dot(19120, QPoint(r.left(), m));
  dot(19121, QPoint(X(10 * u), m));
}

// ---------------------------------------------------------------- grid text

CCirGridTextPage::CCirGridTextPage(CCirDoc* document) : CCirGridTextPage(&document->circuit) {}
// The base sets no painter when told it is a grid-text page, so it is installed here, and again in
// the constructor for the defaults.
CCirGridTextPage::CCirGridTextPage(CCirThread* circuit) : CCirColorFontPage(circuit, true) {
  paintSample = [this](QPainter& painter, const QRect& area) { PaintGridTextSample(painter, area); };
}
CCirGridTextPage::CCirGridTextPage(DefaultsOf defaults) : CCirColorFontPage(defaults, true) {
  paintSample = [this](QPainter& painter, const QRect& area) { PaintGridTextSample(painter, area); };
}

// Builds a temporary page and text item and draws them with the drawing view's own routine, so
// justification, angle and pinning look as they do in a schematic. Neither the circuit nor the
// element is changed.
void CCirGridTextPage::PaintGridTextSample(QPainter& painter, const QRect& area) const {
  const int i = SelectedElement();
  if (i < 0) return;
  const CirColorElement& e = elements_[static_cast<std::size_t>(i)];
  FontDesc font = e.font;
  if (i == shown_) StoreFont(font);
  // Constructed and freed by hand: each way out after this point must reach both FreeStorage and
  // Free below.
  CircuitPage page;
  page.Construct();
  page.display = e.page ? *e.page : FactoryPageSettings();
  painter.save();
  painter.setClipRect(area);
  painter.fillRect(area, ToQColor(page.display.background));
  const QRect inner = area.adjusted(2, 2, -2, -2);
  // The view's client area starts at 0,0, so the origin is moved to the inner corner and all
  // positions below count from there.
  painter.translate(inner.topLeft());
  GridTextItem text;
  text.InitStandAlone();
  text.block.text = str_dup("Text");
  text.font = font;
  text.block.angle = e.grid.angle;
  text.block.justifyH = e.grid.justifyH;
  text.block.justifyV = e.grid.justifyV;
  text.gridSnap = e.grid.gridSnap;
  text.pinIt = e.grid.pinIt;
  // Pinned text is placed near the top left corner and free text in the middle, which leaves room
  // to see the justification act around the point.
  text.x = e.grid.pinIt ? 34 : inner.width() / 2;
  text.y = e.grid.pinIt ? 34 : inner.height() / 2;
  {
    // The inner block ends the device and drawing contexts before the painter they use is
    // restored.
    CPainterDC dc(&painter);
    CDrawContext ctx(&dc);
    CCirDrawView view;
    view.geometry.client = {0, 0, inner.width(), inner.height()};
    view.geometry.canSplit = false;
    PanePainter p;
    p.Init(&ctx, &view, 0);
    p.page = &page;
    p.paneRect = view.GetPaneRect(0);
    p.updateRect = p.paneRect;
    view.DrawGridText(p, ctx, text, 0);
  }
  text.FreeStorage();
  page.Free();
  painter.restore();
}

// The controls are made before the base runs, because the base ends by calling ShowElement, which
// is overridden here. filling_ keeps that early call from touching them.
bool CCirGridTextPage::OnInitDialog() {
  filling_ = true;
  rich_ = new QCheckBox(QStringLiteral("Rich Text"), this);
  rich_->setObjectName(QStringLiteral("18234"));
  angle_ = new QLineEdit(this);
  angle_->setObjectName(QStringLiteral("18221"));
  vertical_ = new QComboBox(this);
  vertical_->setObjectName(QStringLiteral("18237"));
  // The item data is the justification code kept in the record, not the item's position;
  // ShowElement and ReadControls translate through it.
  vertical_->addItem(QStringLiteral("Top"), 1);
  vertical_->addItem(QStringLiteral("Bottom"), 2);
  horizontal_ = new QComboBox(this);
  horizontal_->setObjectName(QStringLiteral("18238"));
  horizontal_->addItem(QStringLiteral("Right"), 1);
  horizontal_->addItem(QStringLiteral("Left"), 2);
  horizontal_->addItem(QStringLiteral("Center"), 4);
  snap_ = new QCheckBox(QStringLiteral("Grid Snap"), this);
  snap_->setObjectName(QStringLiteral("18239"));
  pinIt_ = new QCheckBox(QStringLiteral("Pin It"), this);
  pinIt_->setObjectName(QStringLiteral("18230"));
  CCirColorFontPage::OnInitDialog();
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    // Taken once after the base has placed its own controls; the rows below are offsets from it,
    // so it must not be read again between the calls.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Angle"), this), row, 0);
    grid->addWidget(angle_, row, 1);
    grid->addWidget(vertical_, row + 1, 0);
    grid->addWidget(horizontal_, row + 1, 1);
    grid->addWidget(rich_, row + 2, 0);
    grid->addWidget(snap_, row + 2, 1);
    grid->addWidget(pinIt_, row + 3, 0);
  }
  // Now the controls can be filled, which the guarded call inside the base left undone. The
  // signals are connected after that, so this first fill does not mark the page as modified.
  filling_ = false;
  ShowElement();
  for (QCheckBox* box : {rich_, snap_, pinIt_})
    connect(box, &QCheckBox::toggled, this, [this] { ReadControls(); });
  for (QComboBox* combo : {vertical_, horizontal_})
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { ReadControls(); });
  connect(angle_, &QLineEdit::editingFinished, this, [this] { ReadControls(); });
  RepaintSample();
  return true;
}

// The base moves the font controls; this adds the grid-text ones. The pointer test covers a call
// made before the controls exist.
void CCirGridTextPage::ShowElement() {
  CCirColorFontPage::ShowElement();
  if (filling_ || !angle_) return;
  const int i = SelectedElement();
  if (i < 0) return;
  const GridTextRecord& g = elements_[static_cast<std::size_t>(i)].grid;
  // Each setter below may emit a signal that runs ReadControls. Unguarded, the first one would
  // read the remaining controls, still holding the old element's values, into g while it is being
  // shown.
  filling_ = true;
  rich_->setChecked(g.richText != 0);
  angle_->setText(QString::number(g.angle));
  // A code not in the box gives -1 and leaves it without a selection; ReadControls then keeps the
  // stored code.
  vertical_->setCurrentIndex(vertical_->findData(g.justifyV));
  horizontal_->setCurrentIndex(horizontal_->findData(g.justifyH));
  snap_->setChecked(g.gridSnap != 0);
  pinIt_->setChecked(g.pinIt != 0);
  filling_ = false;
}

// Copies all the grid-text controls into the working record, whichever of them changed. Like other
// edits, this reaches the page settings in OnOK.
void CCirGridTextPage::ReadControls() {
  if (filling_) return;
  const int i = SelectedElement();
  if (i < 0) return;
  GridTextRecord& g = elements_[static_cast<std::size_t>(i)].grid;
  g.richText = rich_->isChecked() ? 1 : 0;
  // The angle kept is the typed one's size modulo a turn.
  const long typed = angle_->text().trimmed().toLong();
  // The sign is dropped, not wrapped: -90 becomes 90, not 270, and -450 becomes 450 and then 90.
  // Text that is not a number reads as 0.
  g.angle = static_cast<std::int32_t>(std::labs(typed) % 360);
  // The box is rewritten so that it shows the value kept, for instance 90 after typing 450.
  if (angle_->text().trimmed() != QString::number(g.angle)) {
    filling_ = true;
    angle_->setText(QString::number(g.angle));
    filling_ = false;
  }
  // Index -1 means nothing is chosen, so the stored code stays as it is.
  if (vertical_->currentIndex() >= 0)
    g.justifyV = static_cast<std::uint8_t>(vertical_->currentData().toInt());
  if (horizontal_->currentIndex() >= 0)
    g.justifyH = static_cast<std::uint8_t>(horizontal_->currentData().toInt());
  g.gridSnap = snap_->isChecked() ? 1 : 0;
  g.pinIt = pinIt_->isChecked() ? 1 : 0;
  setWindowModified(true);
  RepaintSample();
}

}  // namespace orvx
