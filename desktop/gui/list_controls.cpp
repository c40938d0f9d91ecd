/*
 * Fills, searches, selects in and paints the list and combo boxes. A deferred fill runs from
 * BeginFill through AddStringData to Flush: while mirror is set, adds collect in items, and
 * AddMirror sorts them and rebuilds the control from them. Painting goes from the delegate to the
 * list's virtual DrawItem, which takes its colours from the palette. The find and select helpers
 * work on the control itself and return -1 for a null control or no match. ItemListTarget passes
 * each call to the control that is set, preferring the sorted ones so that their mirror stays in
 * step.
 */
#include "desktop/gui/list_controls.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <algorithm>

#include "core/str/str.h"
#include "desktop/gui/list_helpers.h"
#include "desktop/gui/painter_dc.h"

namespace orvx {
namespace {

// The system's thin border, as the width fits count it.
constexpr int kBorderWidth = 1;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Hands the painting of every row to the list.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  explicit OwnerDrawDelegate(CListBox2* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // DrawItem changes the pen, font and clipping of the view's painter, so they are put back
    // before the next row.
    painter->save();
    list_->DrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected,
                    option.state & QStyle::State_HasFocus);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {std::max(option.rect.width(), list_->horizontalExtent), list_->ItemHeight()};
  }

 private:
  // Not owned: the list is the delegate's QObject parent and deletes it.
  CListBox2* list_;
};

void DrawFocus(QWidget* widget, QPainter& painter, const QRect& rect) {
  QStyleOptionFocusRect focus;
  focus.initFrom(widget);
  focus.rect = rect;
  widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, widget);
}

bool SameText(const QString& a, const std::string& b) { return a.compare(Q(b), Qt::CaseInsensitive) == 0; }

// Whole-text search after start, wrapping round to start itself.
template <typename TextOf>
int FindWrapping(int count, int start, const std::string& text, TextOf textOf) {
  // Also keeps the modulo below from dividing by zero.
  if (count <= 0) return -1;
  // With 4 items and start 2 the order is 3, 0, 1, 2, so start itself is tried last. A start out
  // of range, such as -1, gives 0, 1, 2, 3.
  const int first = start < 0 || start >= count ? 0 : start + 1;
  for (int n = 0; n < count; ++n) {
    const int i = (first + n) % count;
    if (SameText(textOf(i), text)) return i;
  }
  return -1;
}

void SortNatural(std::vector<SortItem>& items) {
  // The stable sort keeps entries that compare equal in the order they were added.
  std::stable_sort(items.begin(), items.end(), [](const SortItem& a, const SortItem& b) {
    return CompareNatural(a.text.c_str(), b.text.c_str()) < 0;
  });
}

}  // namespace

// Red goes into the lowest byte and blue into the third: red 255, green 128, blue 0 gives
// 0x0080FF. Alpha is dropped.
ColorValue ToColorValue(const QColor& colour) {
  return static_cast<ColorValue>(colour.red()) | static_cast<ColorValue>(colour.green()) << 8 |
         static_cast<ColorValue>(colour.blue()) << 16;
}

// setItemDelegate does not take ownership; passing the list as the delegate's parent does.
CListBox2::CListBox2(QWidget* parent) : QListWidget(parent) { setItemDelegate(new OwnerDrawDelegate(this)); }

void CListBox2::SetItemColors(int, bool, ItemColours&) {}

void CListBox2::changeEvent(QEvent* event) {
  QListWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange)
    viewport()->setBackgroundRole(isEnabled() ? QPalette::Base : QPalette::Button);
}

ItemColours CListBox2::BaseColours(bool selected) const {
  const QPalette& p = palette();
  // Tested before selected, so a selected row of a disabled list shows no highlight.
  if (!isEnabled())
    return {ToColorValue(p.color(QPalette::Disabled, QPalette::Text)),
            ToColorValue(p.color(QPalette::Button))};
  if (selected)
    return {ToColorValue(p.color(QPalette::HighlightedText)), ToColorValue(p.color(QPalette::Highlight))};
  return {ToColorValue(p.color(QPalette::Text)), ToColorValue(p.color(QPalette::Base))};
}

void CListBox2::SetTabStops(const std::vector<int>& dialogUnits, int baseUnitX) {
  tabStops.clear();
  // Multiplying first keeps the precision: 10 units at a base of 7 give 70 / 4 = 17 pixels, where
  // dividing first would give 14.
  for (int units : dialogUnits) tabStops.push_back(units * baseUnitX / 4);
  viewport()->update();
}

int CListBox2::ItemHeight() const { return fontMetrics().height(); }

void CListBox2::DrawItem(QPainter& painter, const QRect& rect, int item, bool selected, bool focus) {
  if (item >= 0 && item < count()) {
    ItemColours colours = BaseColours(selected);
    // An override changes the colours here, before the fill and the pen use them.
    SetItemColors(item, selected, colours);
    painter.fillRect(rect, ToQColor(colours.background));
    painter.setPen(ToQColor(colours.text));
    painter.setFont(font());
    // Long texts are drawn whole, clipped to the item.
    painter.setClipRect(rect);
    const QStringList parts = this->item(item)->text().split('\t');
    const QFontMetrics metrics(font());
    // With stops at 40 and 90, the text "a, tab, b, tab, c, tab, d" puts a at 0, b at 40, c at 90
    // and d at 90 plus the width of "c" and a blank. Every part is then shifted by the 2 pixel
    // margin.
    int x = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
      // Past the last stop a tab is as wide as a blank.
      if (i > 0)
        x = static_cast<std::size_t>(i) <= tabStops.size()
                ? tabStops[static_cast<std::size_t>(i - 1)]
                : x + metrics.horizontalAdvance(parts[i - 1] + ' ');
      painter.drawText(rect.adjusted(2 + x, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       parts[i]);
    }
    painter.setClipping(false);
  }
  // Drawn last, so that the background fill does not cover the frame.
  if (focus) DrawFocus(this, painter, rect);
}

namespace {

// What the mirror asks of its two kinds of control.
int AddDirect(QListWidget* list, const std::string& text, std::int64_t data) {
  return ListBoxAddStringData(list, text, data);
}
int AddDirect(QComboBox* combo, const std::string& text, std::int64_t data) {
  return ComboAddStringData(combo, text, data);
}
QString TextAt(const QListWidget* list, int i) { return list->item(i)->text(); }
QString TextAt(const QComboBox* combo, int i) { return combo->itemText(i); }

}  // namespace

template <typename Control>
void SortMirror<Control>::BeginFill(int n) {
  // Must be set before InitStorage, which empties items only while the mirror is on.
  mirror = 1;
  // Stays off until AddMirror turns it on again, so each BeginFill needs a Flush before the
  // control repaints.
  this->setUpdatesEnabled(false);
  this->clear();
  InitStorage(n, kSortItemBytes);
}

template <typename Control>
int SortMirror<Control>::AddStringData(const std::string& text, std::int64_t data) {
  if (!mirror) return AddDirect(this, text, data);
  items.push_back({text, data});
  // The place in adding order. Flush sorts the entries, so this index may not be the item's row
  // afterwards.
  return static_cast<int>(items.size()) - 1;
}

template <typename Control>
int SortMirror<Control>::FindStringExact(int start, const std::string& text) const {
  // During a fill the control is still empty, so the search must look at items. After a Flush both
  // have the same order and the index is also the row, until something more is added.
  if (mirror)
    return FindWrapping(static_cast<int>(items.size()), start, text, [&](int i) { return Q(items[i].text); });
  return FindWrapping(this->count(), start, text, [&](int i) { return TextAt(this, i); });
}

template <typename Control>
void SortMirror<Control>::ResetContent() {
  this->clear();
  if (mirror) items.clear();
}

// Rebuilds the control from items and leaves the mirror on, even if it was off before. Clearing
// the control loses its selection, so callers select after the flush, not before it.
template <typename Control>
int SortMirror<Control>::AddMirror(int* widest) {
  mirror = 0;
  SortNatural(items);
  this->setUpdatesEnabled(false);
  // The control shows the mirror, and only the mirror: items added before
  // an earlier flush are in it already.
  this->clear();
  int last = -1;
  for (const SortItem& it : items) {
    last = AddDirect(this, it.text, it.data);
    if (last < 0) break;
    // Only ever raises the value, so the caller has to start it at 0.
    if (widest) *widest = std::max(*widest, this->fontMetrics().horizontalAdvance(Q(it.text)));
  }
  this->setUpdatesEnabled(true);
  this->update();
  mirror = 1;
  return last;
}

template <typename Control>
void SortMirror<Control>::InitStorage(int n, int /*bytesPerItem*/) {
  if (mirror) {
    // Clearing alone keeps the capacity of an earlier, larger fill; the next call asks for it to
    // be released.
    items.clear();
    items.shrink_to_fit();
  }
  // A negative n converted to size_t would be huge and make reserve throw. The number is only a
  // hint, and more items than n may be added.
  items.reserve(static_cast<std::size_t>(std::max(n, 0)));
}

// The member templates are defined in this source file, so other files can link only to the
// instantiations named here. Another control type needs its own line.
template class SortMirror<CListBox2>;
template class SortMirror<CComboBox2>;

int CListBoxSort::Flush(WidthMeasure* measure) {
  int widest = 0;
  const int last = AddMirror(&widest);
  // A widest text of 120 pixels gives 123, and an empty list gives 3.
  if (measure) measure->maximum = widest + 3 * kBorderWidth;
  return last;
}

int CListBoxSort::DeleteString(int i) {
  if (i < 0 || i >= count()) return -1;
  // takeItem hands the item over to the caller, who has to delete it.
  delete takeItem(i);
  // Erasing by row relies on items having the order of the rows, as it does after a Flush. Without
  // this the next Flush would bring the deleted item back.
  if (mirror && i < static_cast<int>(items.size())) items.erase(items.begin() + i);
  return count();
}

// Flushes the list alone when both pointers are set. Clearing them afterwards makes a second call
// do nothing, so a caller may end the fill early and still let the destructor run.
void DeferredFillGuard::End() {
  if (list)
    list->Flush(nullptr);
  else if (combo)
    combo->Flush();
  list = nullptr;
  combo = nullptr;
}

// Appends to what the combo already holds, so a caller who wants a fresh set of numbers clears it
// first.
void ComboFillNumbers(CNumberCombo* combo, int n, int select) {
  if (!combo) return;
  // Adding to an empty combo selects its first entry; without a number to
  // select the selection stays as it was.
  const int before = combo->currentIndex();
  if (combo->hasDefault) combo->addItem(QStringLiteral("Default"));
  for (int i = 1; i <= n; ++i) combo->addItem(QString::number(i));
  if (select < 0) {
    combo->setCurrentIndex(before);
    return;
  }
  // Number 2 is entry 2 when "Default" takes entry 0, and entry 1 when it does not. Number 0
  // without "Default" gives -1 and falls back to the first entry.
  int entry = combo->hasDefault ? select : select - 1;
  if (entry < 0 || entry >= combo->count()) entry = 0;
  combo->setCurrentIndex(entry);
}

int ComboGetSelIndex1(const CNumberCombo* combo) {
  if (!combo || combo->currentIndex() < 0) return -1;
  return combo->hasDefault ? combo->currentIndex() : combo->currentIndex() + 1;
}

void ComboSelectNumber(CNumberCombo* combo, int n) {
  if (!combo) return;
  // Has to come before the range check, which would turn -1 into the first entry. Other negative
  // numbers do end up there.
  if (n == -1) {
    combo->setCurrentIndex(-1);
    return;
  }
  int entry = combo->hasDefault ? n : n - 1;
  if (entry < 0 || entry >= combo->count()) entry = 0;
  combo->setCurrentIndex(entry);
}

int ListBoxAddStringData(QListWidget* list, const std::string& text, std::int64_t data) {
  if (!list) return -1;
  // Constructing the item with the list as parent appends it and gives the list ownership.
  auto* item = new QListWidgetItem(Q(text), list);
  item->setData(Qt::UserRole, QVariant::fromValue<qint64>(data));
  return list->row(item);
}

int ComboAddStringData(QComboBox* combo, const std::string& text, std::int64_t data) {
  if (!combo) return -1;
  combo->addItem(Q(text), QVariant::fromValue<qint64>(data));
  return combo->count() - 1;
}

int ListBoxFindData(const QListWidget* list, std::int64_t data) {
  if (!list) return -1;
  for (int i = 0; i < list->count(); ++i) {
    const QVariant v = list->item(i)->data(Qt::UserRole);
    // An item without data yields an invalid QVariant that converts to 0, so without isValid a
    // search for 0 would match it. With duplicate data the first row wins.
    if (v.isValid() && v.toLongLong() == data) return i;
  }
  return -1;
}

int ComboFindData(const QComboBox* combo, std::int64_t data) {
  if (!combo) return -1;
  for (int i = 0; i < combo->count(); ++i) {
    const QVariant v = combo->itemData(i, Qt::UserRole);
    if (v.isValid() && v.toLongLong() == data) return i;
  }
  return -1;
}

int ListBoxSetCurSelByData(QListWidget* list, std::int64_t data) {
  const int i = ListBoxFindData(list, data);
  // ClearAndSelect makes this the only selected item, even in a multi-selection list.
  if (i >= 0) list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
  return i;
}

int ComboSelectByData(QComboBox* combo, std::int64_t data) {
  const int i = ComboFindData(combo, data);
  if (i >= 0) combo->setCurrentIndex(i);
  return i;
}

int ListBoxSetCurSelByDataOrNone(QListWidget* list, std::int64_t data) {
  const int i = ListBoxSetCurSelByData(list, data);
  if (i < 0 && list) {
    // Qt keeps the current row apart from the selection, so both are reset.
    list->clearSelection();
    list->setCurrentRow(-1);
  }
  return i;
}

int ComboSelectByDataOrNone(QComboBox* combo, std::int64_t data) {
  const int i = ComboSelectByData(combo, data);
  if (i < 0 && combo) combo->setCurrentIndex(-1);
  return i;
}

// Reads the selection, not the current row. An item whose data is -1 cannot be told from no
// selection, and a selected item without data gives 0.
std::int64_t ListBoxGetSelData(const QListWidget* list) {
  if (!list) return -1;
  const QList<QListWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return -1;
  return selected.front()->data(Qt::UserRole).toLongLong();
}

std::int64_t ComboGetSelData(const QComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return -1;
  return combo->itemData(combo->currentIndex(), Qt::UserRole).toLongLong();
}

int ComboSelectString(QComboBox* combo, const std::string& text) {
  if (!combo) return -1;
  // MatchFixedString compares the whole text and ignores case. When nothing matches, the selection
  // stays.
  const int i = combo->findText(Q(text), Qt::MatchFixedString);
  if (i >= 0) combo->setCurrentIndex(i);
  return i;
}

namespace {

bool MultiSelection(const QListWidget* list) {
  const auto mode = list->selectionMode();
  return mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection;
}

// Multi-selection lists add the item to the selection, others select it.
void SelectItem(QListWidget* list, int i) {
  if (MultiSelection(list))
    list->item(i)->setSelected(true);
  else
    list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
}

}  // namespace

int ListBoxSelectByData(QListWidget* list, std::int64_t data) {
  if (!list) return -1;
  const int i = ListBoxFindData(list, data);
  if (i >= 0)
    SelectItem(list, i);
  else
    list->clearSelection();
  return i;
}

std::int32_t ListBoxGetSelDataInt(const QListWidget* list) {
  // Keeps the low 32 bits: -1 stays -1, but 4294967297 becomes 1.
  return static_cast<std::int32_t>(ListBoxGetSelData(list));
}

int ListBoxGetCurText(const QListWidget* list, std::string* out) {
  // Cleared before any early return, so the caller never sees an old text next to -1.
  if (out) out->clear();
  if (!list) return -1;
  int i = -1;
  if (MultiSelection(list)) {
    // The caret may rest on an item that is not selected.
    i = list->currentRow();
  } else {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (!selected.isEmpty()) i = list->row(selected.front());
  }
  if (i < 0 || i >= list->count()) return -1;
  if (out) *out = list->item(i)->text().toStdString();
  return i;
}

int ListBoxItemFromCursor(const QListWidget* list) {
  if (!list) return -1;
  const QPoint at = list->viewport()->mapFromGlobal(QCursor::pos());
  // A cursor outside the visible part of the list counts as no item.
  if (!list->viewport()->rect().contains(at)) return -1;
  const QListWidgetItem* item = list->itemAt(at);
  return item ? list->row(item) : -1;
}

void ListBoxMoveItem(QListWidget* list, int target, int source) { MoveListItem(list, target, source, false); }

int ListBoxReplaceString(QListWidget* list, int i, const std::string& text) {
  if (!list || i < 0 || i >= list->count()) return -1;
  // The item is replaced, not edited, so its selection state goes with it. A caller that needs the
  // data reads it before the call and sets it again.
  delete list->takeItem(i);
  list->insertItem(i, Q(text));
  return i;
}

int ListBoxSelectString(QListWidget* list, int start, const std::string& text) {
  if (!list) return -1;
  const int i = FindWrapping(list->count(), start, text, [&](int n) { return TextAt(list, n); });
  if (i >= 0) SelectItem(list, i);
  return i;
}

int ListBoxSelectExactString(QListWidget* list, const std::string& text) {
  // A start of -1 makes the search begin at row 0, so the topmost match is taken.
  return ListBoxSelectString(list, -1, text);
}

void ComboFitDroppedWidth(QComboBox* combo) {
  if (!combo) return;
  const QFontMetrics metrics(combo->font());
  int widest = 0;
  for (int i = 0; i < combo->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
  QAbstractItemView* view = combo->view();
  const int edge = view->frameWidth();
  // A widest text of 100, a scroll bar of 16 and a frame of 1 give 100 + 16 + 2 + 2 = 120 pixels.
  const int width = widest + view->verticalScrollBar()->sizeHint().width() + 2 * edge + 2;
  if (width > view->minimumWidth()) view->setMinimumWidth(width);
}

int ListBoxFitHorizontalExtent(QListWidget* list) {
  if (!list) return 0;
  const QFontMetrics metrics(list->font());
  int widest = 0;
  for (int i = 0; i < list->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(list->item(i)->text()));
  const int extent = widest + 3 * kBorderWidth;
  if (auto* owned = dynamic_cast<CListBox2*>(list)) {
    owned->horizontalExtent = extent;
    // The delegate's sizeHint reads horizontalExtent, so the rows must be laid out again for the
    // new width to count.
    owned->doItemsLayout();
  }
  return extent;
}

int CheckListBoxFitHorizontalExtent(QListWidget* list) {
  if (!list) return 0;
  // The check box is given the width of one text height: an extent of 123 with a 15 pixel font
  // becomes 138.
  const int extent = ListBoxFitHorizontalExtent(list) + QFontMetrics(list->font()).height();
  if (auto* owned = dynamic_cast<CListBox2*>(list)) owned->horizontalExtent = extent;
  return extent;
}

void TabCtrlSelectPage(QTabBar* tab, QObject* parent, int id, int page) {
  if (!tab) return;
  // A null parent, or one without this interface, gives null here; the page then changes without
  // notices.
  auto* notices = dynamic_cast<ITabNotifications*>(parent);
  // Asked before the page changes, so that a refusal leaves the current page in place and sends no
  // second notice.
  if (notices && notices->OnTabSelChanging(id) < 0) return;
  tab->setCurrentIndex(page);
  if (notices) notices->OnTabSelChange(id);
}

// With rows 1 and 4 selected, holding data 10 and 40, indices becomes {1, 4}, or {10, 40} when
// asData is set. The old result is dropped first, so a failed load leaves nothing behind.
bool ListBoxSelection::Load(bool asData) {
  indices.clear();
  count = 0;
  if (!list) return false;
  std::vector<std::int64_t> rows;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) rows.push_back(i);
  // A single-selection list has one item at most.
  if (!MultiSelection(list) && rows.size() > 1) rows.resize(1);
  if (rows.empty()) return false;
  if (asData)
    for (auto& row : rows) row = list->item(static_cast<int>(row))->data(Qt::UserRole).toLongLong();
  indices = std::move(rows);
  count = static_cast<int>(indices.size());
  return true;
}

void ListBoxSelection::Clear() {
  indices.clear();
  count = 0;
  // The list is forgotten too, so Load returns false until list is set again.
  list = nullptr;
}

int ItemListTarget::AddString(const std::string& text) { return AddStringData(text, 0); }

// The sorted controls come first because their own AddStringData knows the mirror. Adding to such
// a control through list or combo would bypass items, and the next Flush would drop the entry.
int ItemListTarget::AddStringData(const std::string& text, std::int64_t data) {
  if (sortList) return sortList->AddStringData(text, data);
  if (sortCombo) return sortCombo->AddStringData(text, data);
  if (list) return ListBoxAddStringData(list, text, data);
  if (combo) return ComboAddStringData(combo, text, data);
  return 0;
}

int ItemListTarget::FindStringExact(int start, const std::string& text) const {
  if (sortList) return sortList->FindStringExact(start, text);
  if (sortCombo) return sortCombo->FindStringExact(start, text);
  if (list) return FindWrapping(list->count(), start, text, [&](int i) { return TextAt(list, i); });
  if (combo) return FindWrapping(combo->count(), start, text, [&](int i) { return TextAt(combo, i); });
  return 0;
}

// The selection belongs to the control, not to the mirror, so nothing is found between BeginFill
// and Flush. No selection gives -1, while no control at all gives 0.
std::int64_t ItemListTarget::GetSelData() const {
  if (sortList) return ListBoxGetSelData(sortList);
  if (sortCombo) return ComboGetSelData(sortCombo);
  if (list) return ListBoxGetSelData(list);
  if (combo) return ComboGetSelData(combo);
  return 0;
}

void ItemListTarget::ResetContent() {
  if (sortList)
    sortList->ResetContent();
  else if (sortCombo)
    sortCombo->ResetContent();
  else if (list)
    list->clear();
  else if (combo)
    combo->clear();
}

// An item from (10,20) to (110,40) with a text height of 14 has its swatch from x 10 to 26, its
// background from 26 and its text at (32,23). With two colours the swatches meet at x 18.
ColorPageItemLook ColorPageItem(const RectI& item, bool enabled, bool selected, bool twoColours,
                                int textHeight, const ColorPageSystemColours& system) {
  ColorPageItemLook look;
  look.colours.text = enabled ? system.windowText : 0x808080;
  // Grey on a grey window would vanish.
  if (look.colours.text == system.window) look.colours.text = 0xC0C0C0;
  look.colours.background = system.window;
  // A disabled item keeps its grey text even when it is selected.
  if (enabled && selected) look.colours = {system.highlightText, system.highlight};
  if (twoColours) {
    look.swatch1 = {item.left, item.top, item.left + 8, item.bottom};
    look.swatch2 = {item.left + 8, item.top, item.left + 16, item.bottom};
  } else {
    look.swatch1 = {item.left, item.top, item.left + 16, item.bottom};
  }
  look.textX = item.left + 22;
  // Text taller than the item starts at the top edge instead of above it.
  look.textY = std::max(item.top, item.top + (item.bottom - item.top - textHeight) / 2);
  look.backgroundLeft = item.left + 16;
  return look;
}

void CListBoxColorPage::DrawItem(QPainter& painter, const QRect& rect, int item, bool selected, bool focus) {
  if (item >= 0 && item < count()) {
    const QPalette& p = palette();
    // The Active group is used even for a disabled list, since ColorPageItem does the greying
    // itself.
    const ColorPageSystemColours system{ToColorValue(p.color(QPalette::Active, QPalette::Text)),
                                        ToColorValue(p.color(QPalette::Active, QPalette::Base)),
                                        ToColorValue(p.color(QPalette::Active, QPalette::HighlightedText)),
                                        ToColorValue(p.color(QPalette::Active, QPalette::Highlight))};
    // Measured once and then kept, so after a font change it must be set back to 0.
    if (textHeight == 0) textHeight = fontMetrics().height();
    // The item data is the element number handed to the colour sources, so each item has to be
    // added with it.
    const int element = static_cast<int>(this->item(item)->data(Qt::UserRole).toLongLong());
    // Calling an empty std::function throws, hence the test. ColorNone as the second colour means
    // one full swatch.
    const ColorValue second = colors2 ? colors2(element) : ColorNone;
    // QRect's right and bottom are the last pixels inside, while RectI ends one past them: a row
    // 100 wide from 0 has right() 99 and needs 100 here.
    const RectI area{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    const ColorPageItemLook look =
        ColorPageItem(area, isEnabled(), selected, second != ColorNone, textHeight, system);

    // Picture fills have no painter yet: they show as their brush does.
    CPainterDC dc(&painter);
    auto swatch = [&](const RectI& r, ColorValue colour) {
      const BrushSpec brush = CreateColorBrush(colour);
      if (brush.kind == BrushSpec::Pattern)
        dc.FillPatternRect(r, brush.fillIndex, r.left, r.top);
      else
        dc.FillRect(r, brush.colour);
    };
    swatch(look.swatch1, colors ? colors(element) : ColorNone);
    if (!look.swatch2.Empty()) swatch(look.swatch2, second);
    // Starts to the right of the swatches, so the highlight of a selected row does not hide its
    // colours.
    dc.FillRect({look.backgroundLeft, area.top, area.right, area.bottom}, look.colours.background);
    painter.setPen(ToQColor(look.colours.text));
    painter.setFont(font());
    painter.setClipRect(rect);
    painter.drawText(QRect(look.textX, look.textY, area.right - look.textX, area.bottom - look.textY),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, this->item(item)->text());
    painter.setClipping(false);
  }
  if (focus) DrawFocus(this, painter, rect);
}

}  // namespace orvx
