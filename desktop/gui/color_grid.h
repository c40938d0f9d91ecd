// The colour grid every colour choice of the program goes through: 64
// owner-drawn buttons with the palette in 8 columns and up to four text
// buttons (None, More Colors..., Default, Effects...). The grid edits a
// colour in place: one value of its owner, or the colour of the item
// selected in a list of named items. The modal colour dialog is built on it
// here; the colour popup in color_popup.h.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/profile/palette.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/draw_context.h"

class QGridLayout;
class QIcon;
class QListWidget;

namespace orvx {

class ColorButtonState;

// Control ids: base + palette index, then the text buttons.
inline constexpr int kColorGridFirstBase = 19800;
inline constexpr int kColorGridSecondBase = 19866;
inline constexpr int kColorGridThirdBase = 19932;
inline constexpr int kColorButtonNone = 64;
inline constexpr int kColorButtonMore = 65;
inline constexpr int kColorButtonDefault = 66;
inline constexpr int kColorButtonEffects = 67;
inline constexpr int kColorGridButtons = 68;
// The dialog's label that names the colour (respelled where British spelling
// is in force).
inline constexpr int kColorGridLabel = 19799;
// Captions of the None button.
inline constexpr int kNoneCaptionNone = 19798;
inline constexpr int kNoneCaptionAutomatic = 19797;

// Where the buttons of a grid go. Pure arithmetic, so that tests pin it.
struct ColorGridLayoutInput {
  RectI reference;  // the template's cell of the first colour button
  int firstIndex = 0;
  int textHeight = 0;  // line height of the owner's font
  bool paletteGap = false;
  bool popupMode = false;
  bool none = false, moreColors = false, defaultButton = false, effects = false;
  bool onePerRow = false;
};
struct ColorGridLayout {
  std::array<RectI, kColorGridButtons> rects{};  // empty: the button is absent
  int right = 0, bottom = 0;                     // largest edges of all buttons
  int textRows = 0;
};
ColorGridLayout LayoutColorGrid(const ColorGridLayoutInput& in);

// An owner-drawn button of the grid; k = control id - base id.
class ColorGridButton : public QPushButton {
 public:
  ColorGridButton(ColorButtonState* state, int k, QWidget* parent);
  int Index() const { return k_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ColorButtonState* state_;
  int k_;
};

class ColorButtonState {
 public:
  ColorButtonState();
  ~ColorButtonState();
  ColorButtonState(const ColorButtonState&) = delete;
  ColorButtonState& operator=(const ColorButtonState&) = delete;

  // Item colours from elsewhere than an array (records of a page): count,
  // read and write by index.
  struct ItemSource {
    std::function<int()> count;
    std::function<ColorValue(int)> get;
    std::function<void(int, ColorValue)> set;
  };

  // One value of the owner: no list, More Colors on.
  void Attach(QWidget* owner, ColorValue* colour, int baseId, bool none);
  // The colours of named items listed in itemList (null: none; the first
  // sortedCount names sorted, the rest in order).
  struct Binding {
    QWidget* owner = nullptr;
    QListWidget* itemList = nullptr;
    const std::vector<std::string>* names = nullptr;
    ColorValue* colours = nullptr;
    ItemSource records;  // used when colours is null
    int itemCount = 0, sortedCount = 0;
    int baseId = kColorGridFirstBase;
    int initialSelection = 0;
    bool none = false, moreColors = true, defaultButton = false, effects = false;
    bool popupMode = false, onePerRow = false;
    std::string noneText;  // empty: string 19798
  };
  void Bind(const Binding& binding);
  void Free();

  // Where a command of a button goes (queued, as a posted message would);
  // by default the owner's OnCommand when it is a CDialog2.
  std::function<void(int id)> commandSink;
  // The selected item when there is no list (a page's current element).
  std::function<int()> ownerSelection;

  // 0, or 15002 when a button could not be made.
  int CreateButtons();
  void FillList();
  void Redraw();
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }

  // Item colours; an index outside the records is a checked no-op (black).
  ColorValue GetItemColor(int index) const;
  void SetItemColor(int index, ColorValue colour);

  // What pressing button k does: stores its value into the selected item
  // (the More Colors and Effects buttons first run their dialogs).
  void Press(int k);
  // How button k is shown now.
  struct Look {
    ColorValue value = 0;  // the button's value
    ColorValue face = 0;   // colour it is filled with
    bool chosen = false;
    bool validItem = false;
  };
  Look LookOf(int k);

  ColorGridButton* Button(int k) const { return buttons_[static_cast<std::size_t>(k)].data(); }
  QWidget* Owner() const { return owner_; }
  int BaseId() const { return baseId_; }
  bool PopupMode() const { return popupMode_; }
  bool Busy() const { return busy_; }
  // Selected item index, or -1 when none (no list selection or below the
  // item offset).
  int SelectedIndex() const;
  ColorGridLayout Layout() const { return layout_; }
  bool paletteGap = false;

 private:
  void Notify(int k);
  void RepaintValueButton(ColorValue paletteIndex);
  bool Has(int k) const;

  QWidget* owner_ = nullptr;
  QListWidget* itemList_ = nullptr;
  ColorValue highlighted_ = ColorNotSet;
  int itemCount_ = 0, sortedCount_ = 0;
  ColorValue* colours_ = nullptr;
  ItemSource records_;
  const std::vector<std::string>* names_ = nullptr;
  int baseId_ = kColorGridFirstBase;
  int firstIndex_ = 0;
  bool none_ = false, onePerRow_ = false, moreColors_ = false, defaultButton_ = false, effects_ = false;
  int itemOffset_ = 0;
  bool enabled_ = true;
  std::string noneText_;
  bool busy_ = false;
  bool popupMode_ = false;
  // Guarded: an owner destroyed first takes its buttons with it.
  std::array<QPointer<ColorGridButton>, kColorGridButtons> buttons_{};
  ColorGridLayout layout_;
};

// The standard colour dialog with the 16 custom colours every chooser
// shares; true with the new value on OK.
bool ChooseCustomColor(QWidget* window, ColorValue* colour);
// Tests replace the platform dialog (null: the platform's again).
void SetCustomColorChooser(std::function<bool(QWidget*, ColorValue*)> chooser);

// The modal dialog of one colour value (template 10101).
class CColorDlg : public CDialog2 {
 public:
  CColorDlg(QWidget* parent, ColorValue* colour, bool none, bool defaultButton);
  ColorButtonState& Grid() { return grid_; }
  ColorValue Working() const { return working_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  ColorButtonState grid_;
  ColorValue* colour_;
  ColorValue working_;
  bool none_, default_;
};

// 1 on OK with *colour changed, else 0 and *colour as it was.
int ShowColorDialog(QWidget* parent, ColorValue* colour, bool none, bool defaultButton);

// A 14-pixel swatch of a colour, for colour lists and palette buttons.
QIcon PaletteSwatch(ColorValue colour);
// The program palette as 18-pixel buttons, eight a row, named firstId + i;
// a click on button i calls picked(i). The caller places the layout.
QGridLayout* MakePaletteButtons(QWidget* parent, int firstId, const std::function<void(int)>& picked);

}  // namespace orvx
