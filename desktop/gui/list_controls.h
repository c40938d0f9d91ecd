// The program's list and combo boxes: owner-drawn lists, lists and combos
// that fill through a sorted mirror (natural order, one pass of adds), the
// number combos, the list of a colour page with its swatches, and the item
// helpers every dialog uses. Item data lives in Qt::UserRole as a 64-bit
// value.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QTabBar>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/profile/palette.h"
#include "desktop/gui/draw_context.h"

namespace orvx {

// Bytes per item a mirrored fill reserves.
inline constexpr int kSortItemBytes = 50;

struct SortItem {
  std::string text;
  std::int64_t data = 0;
};

// Colours an owner-drawn item is painted with.
struct ItemColours {
  ColorValue text = 0;
  ColorValue background = 0xFFFFFF;
};

ColorValue ToColorValue(const QColor& colour);

// For Flush of a list: the widest item text plus three border widths.
struct WidthMeasure {
  int maximum = 0;
};

// A list box whose items the list paints itself.
class CListBox2 : public QListWidget {
 public:
  explicit CListBox2(QWidget* parent = nullptr);
  // Lets a list colour single items; the base leaves them as they are.
  virtual void SetItemColors(int item, bool selected, ItemColours& colours);
  // Paints one item into its rectangle (called by the list's delegate).
  virtual void DrawItem(QPainter& painter, const QRect& rect, int item, bool selected, bool focus);
  // The colours of a disabled list: grey text on the button face.
  ItemColours BaseColours(bool selected) const;
  virtual int ItemHeight() const;
  // How wide the items are drawn, so that the list scrolls sideways to
  // their end (0: as wide as the list).
  int horizontalExtent = 0;
  // Tab stops in dialog units (baseUnitX: the pixel width of 4 of them): the
  // text after the n-th tab of an item starts at stop n.
  void SetTabStops(const std::vector<int>& dialogUnits, int baseUnitX);
  std::vector<int> tabStops;  // pixels from the text's start

 protected:
  // A disabled list shows the button face behind its items too.
  void changeEvent(QEvent* event) override;
};

class CComboBox2 : public QComboBox {
 public:
  explicit CComboBox2(QWidget* parent = nullptr) : QComboBox(parent) {}
};

// A list or combo filled through a sorted mirror: with `mirror` set, the
// adds collect into `items`, and Flush sorts them in natural order and adds
// them in one pass with redrawing off. Afterwards the control mirrors
// `items`.
template <typename Control>
class SortMirror : public Control {
 public:
  using Control::Control;
  int mirror = 0;
  std::vector<SortItem> items;

  // Starts a fill of about n items: mirror on, redrawing off, both emptied.
  void BeginFill(int n);
  // With the mirror on, empties it; reserves its entries for n items. The
  // texts hold their own storage, so the bytes per item are not needed.
  void InitStorage(int n, int bytesPerItem);
  int AddString(const std::string& text) { return AddStringData(text, 0); }
  int AddStringData(const std::string& text, std::int64_t data);
  // Case-insensitive whole-text search after start, wrapping round.
  int FindStringExact(int start, const std::string& text) const;
  void ResetContent();

 protected:
  // Shows the mirror, sorted; the index of the last item added, -1 when none
  // or when adding failed. widest: the widest text in pixels.
  int AddMirror(int* widest);
};

class CListBoxSort : public SortMirror<CListBox2> {
 public:
  using SortMirror<CListBox2>::SortMirror;
  int Flush(WidthMeasure* measure = nullptr);
  // Items left, -1 when i is out of range.
  int DeleteString(int i);
};

class CComboBoxSort : public SortMirror<CComboBox2> {
 public:
  using SortMirror<CComboBox2>::SortMirror;
  int Flush() { return AddMirror(nullptr); }
};

// Held by a caller for the duration of a fill; End (or leaving the scope)
// flushes the list (without measuring) or the combo.
struct DeferredFillGuard {
  CComboBoxSort* combo = nullptr;
  CListBoxSort* list = nullptr;
  ~DeferredFillGuard() { End(); }
  void End();
};

// A combo of numbers 1..n, optionally led by "Default".
class CNumberCombo : public CComboBox2 {
 public:
  using CComboBox2::CComboBox2;
  int hasDefault = 0;
};

void ComboFillNumbers(CNumberCombo* combo, int n, int select);
// The chosen number; 0 for "Default", -1 for none.
int ComboGetSelIndex1(const CNumberCombo* combo);
// -1 clears the selection; a number out of range selects the first entry.
void ComboSelectNumber(CNumberCombo* combo, int n);

// Item helpers ("data" is the item data; -1 means none).
int ListBoxAddStringData(QListWidget* list, const std::string& text, std::int64_t data);
int ComboAddStringData(QComboBox* combo, const std::string& text, std::int64_t data);
int ListBoxFindData(const QListWidget* list, std::int64_t data);
int ComboFindData(const QComboBox* combo, std::int64_t data);
// Select when found; the selection stays when not.
int ListBoxSetCurSelByData(QListWidget* list, std::int64_t data);
int ComboSelectByData(QComboBox* combo, std::int64_t data);
// Select when found, else clear the selection.
int ListBoxSetCurSelByDataOrNone(QListWidget* list, std::int64_t data);
int ComboSelectByDataOrNone(QComboBox* combo, std::int64_t data);
std::int64_t ListBoxGetSelData(const QListWidget* list);
std::int64_t ComboGetSelData(const QComboBox* combo);
int ComboSelectString(QComboBox* combo, const std::string& text);
// Multi-selection lists add the item to the selection, others select it;
// not found clears the selection.
int ListBoxSelectByData(QListWidget* list, std::int64_t data);
std::int32_t ListBoxGetSelDataInt(const QListWidget* list);
// The caret item's text (multi-selection) or the selected one's; empty and
// -1 when there is none.
int ListBoxGetCurText(const QListWidget* list, std::string* out);
// The item under the mouse cursor, without scrolling.
int ListBoxItemFromCursor(const QListWidget* list);
// Moves text and data to the target place and selects the item; nothing
// for indexes that are negative, equal or past the end.
void ListBoxMoveItem(QListWidget* list, int target, int source);
// The item data is not kept.
int ListBoxReplaceString(QListWidget* list, int i, const std::string& text);
// Exact (case-insensitive) search after start; multi-selection lists add
// the item, others select it.
int ListBoxSelectString(QListWidget* list, int start, const std::string& text);
int ListBoxSelectExactString(QListWidget* list, const std::string& text);
// Widens the drop-down list to the widest item text, never narrows it.
void ComboFitDroppedWidth(QComboBox* combo);
// The widest item text plus three border widths (check lists: plus room
// for the check box); an owner-drawn list scrolls that far. Plain lists
// measure their items themselves.
int ListBoxFitHorizontalExtent(QListWidget* list);
int CheckListBoxFitHorizontalExtent(QListWidget* list);

// What a tab control's parent hears when a page is picked in code: the
// changing notice may refuse the change with a negative reply.
class ITabNotifications {
 public:
  virtual ~ITabNotifications() = default;
  virtual int OnTabSelChanging(int /*id*/) { return 0; }
  virtual void OnTabSelChange(int /*id*/) {}
};
void TabCtrlSelectPage(QTabBar* tab, QObject* parent, int id, int page);

// The selected items of a list, as indexes or as their item data.
struct ListBoxSelection {
  int count = 0;
  std::vector<std::int64_t> indices;
  const QListWidget* list = nullptr;

  // False, with nothing loaded, when nothing is selected.
  bool Load(bool asData);
  void Clear();
};

class CListBoxSortEx : public CListBoxSort {
 public:
  explicit CListBoxSortEx(QWidget* parent = nullptr) : CListBoxSort(parent) { selection.list = this; }
  ListBoxSelection selection;
};

// Whichever list or combo a dialog has: every operation goes to the first
// of sortList, sortCombo, list, combo that is set, and does nothing (0)
// when none is.
struct ItemListTarget {
  void* owner = nullptr;  // kept by the code that sets the target up
  QListWidget* list = nullptr;
  QComboBox* combo = nullptr;
  CListBoxSort* sortList = nullptr;
  CComboBoxSort* sortCombo = nullptr;

  int AddString(const std::string& text);
  int AddStringData(const std::string& text, std::int64_t data);
  int FindStringExact(int start, const std::string& text) const;
  std::int64_t GetSelData() const;
  void ResetContent();
};

// The list of a colour page: every element with its colour swatch (two
// half swatches when a second colour table has a colour for it).
class CListBoxColorPage : public CListBoxSort {
 public:
  using ColourSource = std::function<ColorValue(int element)>;
  explicit CListBoxColorPage(QWidget* parent = nullptr) : CListBoxSort(parent) {}
  ColourSource colors;
  ColourSource colors2;
  int textHeight = 0;

  void DrawItem(QPainter& painter, const QRect& rect, int item, bool selected, bool focus) override;
};

// What a colour-page item looks like, without a widget.
struct ColorPageItemLook {
  ItemColours colours;
  RectI swatch1, swatch2;  // swatch2 empty for one colour
  int textX = 0, textY = 0;
  int backgroundLeft = 0;  // the opaque text background starts here
};
struct ColorPageSystemColours {
  ColorValue windowText = 0, window = 0xFFFFFF, highlightText = 0xFFFFFF, highlight = 0xD77800;
};
ColorPageItemLook ColorPageItem(const RectI& item, bool enabled, bool selected, bool twoColours,
                                int textHeight, const ColorPageSystemColours& system);

}  // namespace orvx
