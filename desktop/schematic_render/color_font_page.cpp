/*
 * Edits the fonts and colours of a list of texts in place. Entries point at descriptors owned
 * elsewhere and keep a copy taken when they were added. List rows and entries_ share their
 * indices. SelectEntry stores the controls into the descriptor being left, then loads the next
 * one; OnOK stores the one still shown, and OnCancel writes the copies back. Entries have to be in
 * place before the base OnInitDialog builds the list, or be followed by ReloadEntries.
 */
#include "desktop/schematic_render/color_font_page.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "core/profile/palette.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/painter_dc.h"

namespace orvx {

namespace {

// Shared by all sheets of this kind: each hands its address to CPropertySheet2, so the value has
// to outlive a single sheet.
PointI g_colorFontSheetPosition{-1, -1};

}  // namespace

CColorFontPage::CColorFontPage(int templateId) : CFontPage(templateId, true) {
  // Default chooser; as a public member it can be replaced. An empty result makes the colour
  // button leave the entry alone.
  chooseColour = [this](ColorValue old) -> std::optional<ColorValue> {
    ColorValue colour = old;
    if (!ChooseCustomColor(this, &colour)) return std::nullopt;
    return colour;
  };
}

void CColorFontPage::AddEntry(const std::string& name, FontDesc* font) {
  if (!font) return;
  // The pointer receives the edits, while the copy beside it is what OnCancel restores, so the
  // descriptor has to live as long as the page.
  entries_.push_back(Entry{name, font, *font, false});
}

bool CColorFontPage::OnInitDialog() {
  CFontPage::OnInitDialog();
  auto* grid = qobject_cast<QGridLayout*>(layout());
  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(kColorFontEntryList));
  for (const Entry& e : entries_) {
    auto* item = new QListWidgetItem(QString::fromStdString(e.name), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  auto* colour = new QPushButton(QStringLiteral("Color..."), this);
  colour->setObjectName(QString::number(kColorFontColourButton));
  auto* pageDefault = new QPushButton(QStringLiteral("Page Default"), this);
  pageDefault->setObjectName(QString::number(kColorFontPageDefault));
  if (grid) {
    grid->addWidget(list_, 0, 3, 4, 1);
    grid->addWidget(colour, 4, 0);
    grid->addWidget(pageDefault, 4, 3);
    // The program palette colours the entry shown at once.
    grid->addLayout(MakePaletteButtons(this, kColorFontPaletteFirst,
                                       [this](int i) {
                                         if (i >= 0 && i < kPaletteSize)
                                           SetColour(ProgramPalette()[static_cast<std::size_t>(i)]);
                                       }),
                    5, 0, 1, 4);
  }
  // Connected after the rows are filled, so setting the check boxes above does not reach the
  // handlers.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { SelectEntry(row); });
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = list_->row(item);
    if (row >= 0 && row < static_cast<int>(entries_.size()))
      entries_[static_cast<std::size_t>(row)].marked = item->checkState() == Qt::Checked;
  });
  connect(colour, &QPushButton::clicked, this, [this] {
    if (current_ < 0 || !chooseColour) return;
    if (const std::optional<ColorValue> c =
            chooseColour(entries_[static_cast<std::size_t>(current_)].font->colour))
      SetColour(*c);
  });
  connect(pageDefault, &QPushButton::clicked, this, [this] { OnPageDefault(); });
  // Emits currentRowChanged, which loads the entry through SelectEntry. With 3 entries a select_
  // of 5 becomes row 2; the empty case is kept out because std::clamp needs a lower bound not
  // above the upper.
  if (!entries_.empty()) list_->setCurrentRow(std::clamp(select_, 0, static_cast<int>(entries_.size()) - 1));
  return true;
}

void CColorFontPage::ReloadEntries(int select) {
  // Forgetting the shown entry first keeps SelectEntry below from storing the old controls into a
  // descriptor.
  current_ = -1;
  if (!list_) return;
  {
    // Clearing and refilling would otherwise emit row and item changes that alter current_ and the
    // marks while the rows are incomplete.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const Entry& e : entries_) {
      auto* item = new QListWidgetItem(QString::fromStdString(e.name), list_);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(e.marked ? Qt::Checked : Qt::Unchecked);
    }
  }
  if (entries_.empty()) {
    SetFontRecord(nullptr, kFaceFilterAll);
    return;
  }
  SelectEntry(std::clamp(select, 0, static_cast<int>(entries_.size()) - 1));
}

void CColorFontPage::SelectEntry(int index) {
  // The test against current_ also ends the recursion: setCurrentRow below emits
  // currentRowChanged, which calls back here with the same index.
  if (index < 0 || index >= static_cast<int>(entries_.size()) || index == current_) return;
  // Has to run before current_ moves, as the controls still hold the edits of the entry being
  // left.
  if (current_ >= 0) StoreFont(*entries_[static_cast<std::size_t>(current_)].font);
  current_ = index;
  SetFontRecord(entries_[static_cast<std::size_t>(index)].font, kFaceFilterAll);
  if (list_ && list_->currentRow() != index) list_->setCurrentRow(index);
}

// Once the list exists the check box is the way in and the itemChanged handler copies its state to
// the entry; before that the entry is set directly.
void CColorFontPage::MarkEntry(int index, bool marked) {
  if (list_ && index >= 0 && index < list_->count())
    list_->item(index)->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
  else if (index >= 0 && index < static_cast<int>(entries_.size()))
    entries_[static_cast<std::size_t>(index)].marked = marked;
}

void CColorFontPage::SetColour(ColorValue colour) {
  if (current_ < 0) return;
  entries_[static_cast<std::size_t>(current_)].font->colour = colour;
  setWindowModified(true);
}

void CColorFontPage::RefreshEntry(int index) {
  if (index == current_ && current_ >= 0) {
    // Show the descriptor as it is now, keeping what Cancel restores.
    UpdateControls();
  }
  setWindowModified(true);
}

void CColorFontPage::OnOK() {
  // The other entries were stored when SelectEntry left them, so the one shown is the last with
  // edits still in the controls.
  if (current_ >= 0) StoreFont(*entries_[static_cast<std::size_t>(current_)].font);
}

void CColorFontPage::OnCancel() {
  for (Entry& e : entries_) *e.font = e.found;
}

// ---------------------------------------------------------------- attributes

CColorFontPageAtt::CColorFontPageAtt(CCirView* view, DrawingItem* item, AttributeId attribute,
                                     FontDesc* singleText)
    : CColorFontPage(kColorFontAttTemplate),
      view_(view),
      item_(item),
      attribute_(attribute),
      singleText_(singleText) {
  // The page default is the attribute font of the circuit page the view
  // shows now.
  if (view)
    pageAttributeFont = [view]() -> std::optional<FontDesc> {
      // Looked up when the button is pressed, not when the page is made, so a change of page or
      // section in between counts.
      CCirThread* circuit = view->circuit;
      if (!circuit) return std::nullopt;
      const CircuitPage* page = circuit->GetPage(circuit->GetCurrentSection(), circuit->GetCurrentPageIndex());
      if (!page) return std::nullopt;
      return page->display.attributeFont;
    };
}

bool CColorFontPageAtt::OnInitDialog() {
  // Filled before the base call, which builds the rows from entries_ and picks the row from
  // select_. Clearing first keeps a repeated call from listing the texts twice.
  entries_.clear();
  if (item_) {
    int index = 0;
    for (CNode* n = item_->attributes.head; n; n = n->next, ++index) {
      auto* a = static_cast<AttributeNode*>(n);
      const char* name = GetAttributeName(a->identity);
      AddEntry(name ? name : "", &a->font);
      // Without a match select_ keeps its value; with several matches the last one wins.
      if (a->identity == attribute_) select_ = index;
    }
  } else if (singleText_) {
    AddEntry("Text", singleText_);
  }
  CColorFontPage::OnInitDialog();
  if (QWidget* setDefault = findChild<QWidget*>(QStringLiteral("1349"))) setDefault->hide();
  return true;
}

void CColorFontPageAtt::OnPageDefault() {
  if (!pageAttributeFont) return;
  const std::optional<FontDesc> font = pageAttributeFont();
  if (!font) return;
  // The entry shown keeps nothing of its unstored edits.
  const int shown = CurrentEntry();
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].marked) {
      entries_[i].font->Copy(*font);
      // The line height is not taken from the page font but reset to 0.
      entries_[i].font->lineHeight = 0;
    }
  // Without this the controls would keep the old font, and the next StoreFont, from SelectEntry or
  // OnOK, would write it over the default just copied.
  if (shown >= 0 && entries_[static_cast<std::size_t>(shown)].marked) RefreshEntry(shown);
  setWindowModified(true);
}

CColorFontSheet::CColorFontSheet(const std::string& caption, QWidget* parentView, CCirView* view,
                                 DrawingItem* item, AttributeId attribute, FontDesc* singleText)
    : CPropertySheet2(caption, &g_colorFontSheetPosition, parentView, nullptr) {
  page_ = new CColorFontPageAtt(view, item, attribute, singleText);
  AddPage(page_);
  if (QPushButton* apply = Button(kSheetApplyId)) apply->hide();
}

}  // namespace orvx
