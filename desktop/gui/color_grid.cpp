/*
 * Lays out, paints and serves a grid of palette colour buttons with optional text buttons, bound
 * to one colour, an array or a set of records. Bind stores the data source, and CreateButtons
 * places the grid from one template cell. A click goes through ColorGridButton to Press, which
 * changes the selected item's colour, repaints the buttons and notifies the owner through the
 * event queue; painting asks LookOf, so no button stores a colour. In popup mode More Colors and
 * Effects just notify. CColorDlg wraps the grid around a working copy that reaches the caller on
 * OK.
 */
#include "desktop/gui/color_grid.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <algorithm>

#include "core/profile/fill_table.h"
#include "desktop/gui/color_effects_dlg.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/list_controls.h"
#include "desktop/gui/painter_dc.h"

namespace orvx {
namespace {

bool IsFillEffect(ColorValue colour) { return (colour & FillEffectFlag) != 0; }

std::function<bool(QWidget*, ColorValue*)>& CustomChooser() {
  static std::function<bool(QWidget*, ColorValue*)> chooser;
  return chooser;
}

bool PlatformChooseColor(QWidget* window, ColorValue* colour) {
  // QColorDialog keeps its custom colours for the whole application, so the program's own are
  // loaded before the dialog opens and read back after it closes.
  const std::array<ColorValue, kCustomColorCount> custom = CustomColors();
  for (int i = 0; i < kCustomColorCount; ++i)
    QColorDialog::setCustomColor(i, ToQColor(custom[static_cast<std::size_t>(i)]));
  QColorDialog dialog(window);
  // The marks have no colour of their own: the dialog starts on the button
  // face then, as the grid's More Colors button shows them.
  const ColorValue start = (*colour & 0xFF000000) ? ProgramColor(kColorSlotButtonFace) : (*colour & 0xFFFFFF);
  dialog.setCurrentColor(ToQColor(start));
  const bool ok = dialog.exec() == QDialog::Accepted;
  // Read back before the result is checked, so custom colours are stored on cancel as well.
  std::array<ColorValue, kCustomColorCount> kept{};
  for (int i = 0; i < kCustomColorCount; ++i)
    kept[static_cast<std::size_t>(i)] = FromQColor(QColorDialog::customColor(i));
  SetCustomColors(kept);
  if (!ok) return false;
  *colour = FromQColor(dialog.selectedColor());
  return true;
}

}  // namespace

bool ChooseCustomColor(QWidget* window, ColorValue* colour) {
  if (!colour) return false;
  if (CustomChooser()) return CustomChooser()(window, colour);
  return PlatformChooseColor(window, colour);
}

void SetCustomColorChooser(std::function<bool(QWidget*, ColorValue*)> chooser) {
  CustomChooser() = std::move(chooser);
}

ColorGridLayout LayoutColorGrid(const ColorGridLayoutInput& in) {
  ColorGridLayout out;
  const int x0 = in.reference.left, y0 = in.reference.top;
  const int cw = in.reference.right - in.reference.left, ch = in.reference.bottom - in.reference.top;
  const int height = in.textHeight + 7, pitch = in.textHeight + 8;
  const bool pairs = !in.onePerRow;
  // At most one of these four flags is true: the first two need None, with and without Default,
  // the third needs Default without None, the last needs neither. With all four buttons, None and
  // Default share a row while More and Effects take one each, so rows is 4 - 1 = 3.
  const bool noneDefault = pairs && in.none && in.defaultButton;
  const bool noneMore = pairs && in.none && in.moreColors && !in.defaultButton;
  const bool defaultMore = pairs && in.defaultButton && in.moreColors && !in.none;
  const bool moreEffects = pairs && in.moreColors && in.effects && !in.none && !in.defaultButton;
  // One row per text button, less one per pair sharing a row.
  int rows = (in.none ? 1 : 0) + (in.defaultButton ? 1 : 0) + (in.moreColors ? 1 : 0) + (in.effects ? 1 : 0);
  rows -= (noneDefault ? 1 : 0) + (noneMore ? 1 : 0) + (defaultMore ? 1 : 0) + (moreEffects ? 1 : 0);
  out.textRows = rows;
  // A popup grid starts below its text rows. A dialog grid stays at the template cell and the text
  // rows go above it: with the cell at 60, two rows of pitch 21 start at 18.
  const int gridTop = in.popupMode ? 2 + rows * pitch : y0;
  for (int i = in.firstIndex; i < kPaletteSize; ++i) {
    const int column = (i - in.firstIndex) % 8, row = (i - in.firstIndex) / 8;
    const int x = x0 + column * cw;
    int y = gridTop + row * ch;
    // Entries after the fixed colours move down by one and two thirds of a cell: a height of 18
    // gives 18 + 12 = 30 pixels.
    if (in.paletteGap && i >= kFixedPaletteColors) y += ch + (2 * ch) / 3;
    out.rects[static_cast<std::size_t>(i)] = {x, y, x + cw, y + ch};
    out.right = std::max(out.right, x + cw);
    out.bottom = std::max(out.bottom, y + ch);
  }
  // The text rows sit above the grid in a dialog (all of them, so that a
  // second row never covers the first colours), at the top in a popup.
  int y = in.popupMode ? 2 : gridTop - rows * pitch;
  const int xm = x0 + (8 * cw) / 2;
  // A popup's text rows end where the grid ends, which is why the loop over the colours must run
  // first.
  const int right = in.popupMode ? out.right : x0 + 8 * cw;
  // place does not move y; the code below does so once a row is full, so that the second button of
  // a pair lands beside the first.
  const auto place = [&](int k, int left, int rightEdge) {
    out.rects[static_cast<std::size_t>(k)] = {left, y, rightEdge, y + height};
    out.right = std::max(out.right, rightEdge);
    out.bottom = std::max(out.bottom, y + height);
  };
  if (in.none) {
    place(kColorButtonNone, x0, noneDefault || noneMore ? xm : right);
    if (!noneDefault && !noneMore) y += pitch;
  }
  if (in.defaultButton) {
    if (noneDefault)
      place(kColorButtonDefault, xm, right);
    else
      place(kColorButtonDefault, x0, defaultMore ? xm : right);
    if (!defaultMore) y += pitch;
  }
  if (in.moreColors) {
    if (noneMore || defaultMore)
      place(kColorButtonMore, xm, right);
    else
      place(kColorButtonMore, x0, moreEffects ? xm : right);
    if (!moreEffects) y += pitch;
  }
  if (in.effects) place(kColorButtonEffects, moreEffects ? xm : x0, right);
  return out;
}

ColorGridButton::ColorGridButton(ColorButtonState* state, int k, QWidget* parent)
    : QPushButton(parent), state_(state), k_(k) {
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QPushButton::clicked, this, [this] { state_->Press(k_); });
}

void ColorGridButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ColorButtonState::Look look = state_->LookOf(k_);
  const QRect r = rect();
  const RectI item{0, 0, r.width(), r.height()};
  CPainterDC dc(&painter);
  CDrawContext ctx(&dc);
  // The owner's dialog background frames every button.
  const QColor frame = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::white);
  painter.setPen(frame);
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  painter.drawRect(r.adjusted(1, 1, -2, -2));
  const bool textButton = k_ >= kColorButtonNone;
  if (state_->PopupMode()) {
    if (look.chosen) {
      ctx.dc->Draw3dRect(item, ProgramColor(kColorSlotButtonShadow), ProgramColor(kColorSlotButtonHighlight));
    } else {
      painter.setPen(ToQColor(ProgramColor(kColorSlotButtonShadow)));
      painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const RectI inner{1, 1, item.right - 1, item.bottom - 1};
    ctx.FillColor(inner, look.face == ColorNone ? ProgramColor(kColorSlotButtonFace) : look.face);
    // For a plain colour the popup's More button carries a square swatch at its right end: on a
    // 100 x 20 button it spans x 84 to 96 and y 4 to 16. A value with any of the top eight bits
    // set shows none.
    if (k_ == kColorButtonMore && !(look.value & 0xFF000000) && look.validItem) {
      RectI swatch{4, 4, item.right - 4, item.bottom - 4};
      swatch.left = swatch.right - (swatch.bottom - swatch.top);
      painter.setPen(ToQColor(ProgramColor(kColorSlotButtonShadow)));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(
          QRect(swatch.left, swatch.top, swatch.right - swatch.left - 1, swatch.bottom - swatch.top - 1));
      painter.fillRect(QRect(swatch.left + 1, swatch.top + 1, swatch.right - swatch.left - 2,
                             swatch.bottom - swatch.top - 2),
                       ToQColor(look.value));
    }
  } else {
    ctx.DrawColorButton(item, look.chosen, look.face);
  }
  // Outside a popup the More button is painted in the current colour, so its caption is left out
  // unless the face is the button face.
  if (textButton &&
      (k_ != kColorButtonMore || state_->PopupMode() || look.face == ProgramColor(kColorSlotButtonFace))) {
    painter.setPen(isEnabled() && state_->Enabled() ? palette().color(QPalette::ButtonText)
                                                    : palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(r.adjusted(2, 2, -2, -2), Qt::AlignCenter, text());
  }
  if (hasFocus() && state_->Enabled()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = r.adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

ColorButtonState::ColorButtonState() = default;
ColorButtonState::~ColorButtonState() { Free(); }

void ColorButtonState::Attach(QWidget* owner, ColorValue* colour, int baseId, bool none) {
  Binding b;
  b.owner = owner;
  b.colours = colour;
  b.baseId = baseId;
  b.none = none;
  Bind(b);
}

// Binding again swaps the data behind the grid but not the buttons: CreateButtons returns early
// once they exist, so their number and places stay as first built.
void ColorButtonState::Bind(const Binding& b) {
  owner_ = b.owner;
  itemList_ = b.itemList;
  names_ = b.names;
  colours_ = b.colours;
  records_ = b.records;
  itemCount_ = b.itemCount;
  sortedCount_ = b.sortedCount;
  baseId_ = b.baseId;
  none_ = b.none;
  moreColors_ = b.moreColors;
  defaultButton_ = b.defaultButton;
  effects_ = b.effects;
  popupMode_ = b.popupMode;
  onePerRow_ = b.onePerRow;
  noneText_ = b.noneText.empty() ? std::string("None") : b.noneText;
  firstIndex_ = 0;
  itemOffset_ = 0;
  highlighted_ = ColorNotSet;
  CreateButtons();
  if (itemList_ && (names_ || records_.count)) {
    FillList();
    if (ListBoxSetCurSelByData(itemList_, b.initialSelection) < 0 && itemList_->count() > 0)
      itemList_->setCurrentRow(0);
  }
}

void ColorButtonState::Free() {
  // The QPointers turn null when the owner has already destroyed its child buttons, so nothing is
  // deleted twice.
  for (QPointer<ColorGridButton>& button : buttons_) {
    delete button.data();
    button = nullptr;
  }
}

bool ColorButtonState::Has(int k) const {
  if (k < kPaletteSize) return k >= firstIndex_;
  if (k == kColorButtonNone) return none_;
  if (k == kColorButtonMore) return moreColors_;
  if (k == kColorButtonDefault) return defaultButton_;
  return effects_;
}

int ColorButtonState::CreateButtons() {
  // Cell 1 stands for the whole grid, since it is present for a firstIndex_ of 0 or 1. The result
  // 15002 means that the owner has no template cell to measure.
  if (!owner_ || buttons_[1]) return 0;  // the grid exists
  QWidget* reference = owner_->findChild<QWidget*>(QString::number(baseId_ + firstIndex_));
  if (!reference) return 15002;
  const QRect g = reference->geometry();
  ColorGridLayoutInput in;
  in.reference = {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
  in.firstIndex = firstIndex_;
  in.textHeight = QFontMetrics(owner_->font()).lineSpacing();
  in.paletteGap = paletteGap;
  in.popupMode = popupMode_;
  in.none = none_;
  in.moreColors = moreColors_;
  in.defaultButton = defaultButton_;
  in.effects = effects_;
  in.onePerRow = onePerRow_;
  layout_ = LayoutColorGrid(in);
  // The template's cell becomes the first colour button.
  reference->setObjectName(QString());
  // deleteLater leaves the cell alive until the event loop runs; with its name cleared above, a
  // search by id finds the new button of the same number instead.
  reference->hide();
  reference->deleteLater();
  QWidget* previous = nullptr;
  for (int k = 0; k < kColorGridButtons; ++k) {
    if (!Has(k)) continue;
    auto* button = new ColorGridButton(this, k, owner_);
    button->setObjectName(QString::number(baseId_ + k));
    const RectI& r = layout_.rects[static_cast<std::size_t>(k)];
    button->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (k == kColorButtonNone) button->setText(QString::fromStdString(noneText_));
    if (k == kColorButtonMore) button->setText("More Colors...");
    if (k == kColorButtonDefault) button->setText("Default");
    if (k == kColorButtonEffects) button->setText("Effects...");
    button->show();
    buttons_[static_cast<std::size_t>(k)] = button;
  }
  // "Color" in the label and the captions follows the spelling in force.
  DialogHost().ApplyColourSpelling(owner_);
  // In the tab order the text buttons come before the colours.
  for (int k : {kColorButtonNone, kColorButtonDefault, kColorButtonMore, kColorButtonEffects}) {
    // A button left out does not break the chain: previous stays at the last one present, and the
    // palette loop goes on from it.
    if (!buttons_[static_cast<std::size_t>(k)]) continue;
    if (previous) QWidget::setTabOrder(previous, buttons_[static_cast<std::size_t>(k)]);
    previous = buttons_[static_cast<std::size_t>(k)];
  }
  for (int k = firstIndex_; k < kPaletteSize; ++k) {
    if (previous) QWidget::setTabOrder(previous, buttons_[static_cast<std::size_t>(k)]);
    previous = buttons_[static_cast<std::size_t>(k)];
  }
  return 0;
}

void ColorButtonState::FillList() {
  if (!itemList_ || (!names_ && !records_.count)) return;
  itemList_->clear();
  const int count = colours_ || !records_.count ? itemCount_ : records_.count();
  const auto name = [&](int i) -> std::string {
    return names_ && i < static_cast<int>(names_->size()) ? (*names_)[static_cast<std::size_t>(i)]
                                                          : std::string();
  };
  // The first sortedCount_ items are ordered by name and the rest keep their index order: names C,
  // A, B with sortedCount_ 2 give A, C, B. Each row stores its original index as data, so sorting
  // does not upset the link to the colours; items without a name get no row.
  std::vector<int> order;
  for (int i = 0; i < std::min(sortedCount_, count); ++i) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return name(a) < name(b); });
  for (int i = std::max(sortedCount_, 0); i < count; ++i) order.push_back(i);
  for (int i : order)
    if (!name(i).empty()) ListBoxAddStringData(itemList_, name(i), i);
}

int ColorButtonState::SelectedIndex() const {
  // Without a list or callback the answer starts from item 0, the single colour case. An item
  // before itemOffset_ counts as no selection: item 1 with offset 2 gives -1.
  int item = 0;
  if (itemList_) {
    if (itemList_->selectedItems().isEmpty()) return -1;
    item = static_cast<int>(ListBoxGetSelData(itemList_));
  } else if (ownerSelection) {
    item = ownerSelection();
  }
  const int index = item - itemOffset_;
  return index >= 0 ? index : -1;
}

ColorValue ColorButtonState::GetItemColor(int index) const {
  if (index < 0) return 0;
  // A count of 0 still allows index 0, so a single colour can be bound without a count. The array
  // wins when records are bound too.
  if (colours_) return index < std::max(itemCount_, 1) ? colours_[index] : 0;
  // An index outside the records is refused, never read.
  if (records_.count && records_.get && index < records_.count()) return records_.get(index);
  return 0;
}

void ColorButtonState::SetItemColor(int index, ColorValue colour) {
  if (index < 0) return;
  if (colours_) {
    if (index < std::max(itemCount_, 1)) colours_[index] = colour;
    return;
  }
  if (records_.count && records_.set && index < records_.count()) records_.set(index, colour);
}

ColorButtonState::Look ColorButtonState::LookOf(int k) {
  Look look;
  const int index = SelectedIndex();
  look.validItem = index >= 0;
  const ColorValue cur = look.validItem ? GetItemColor(index) : ColorNotSet;
  const bool noSelection = itemList_ && itemList_->selectedItems().isEmpty();
  if (k == kColorButtonNone)
    look.value = ColorNone;
  else if (noSelection)
    look.value = 0xC0C0C0;
  else if (k == kColorButtonDefault)
    look.value = ColorDefault;
  else if (k == kColorButtonEffects)
    look.value = ColorEffectsIndex;
  else if (k == kColorButtonMore)
    look.value = cur;
  else
    look.value = PaletteColor(k);
  // While the grid is enabled, any plain colour counts for More, so a palette colour marks both
  // its own cell and More. A chosen button also stores the palette position in highlighted_, so
  // painting has a side effect and LookOf is not const.
  if (look.validItem) {
    if (k == kColorButtonEffects)
      look.chosen = IsFillEffect(cur);
    else if (k == kColorButtonNone)
      look.chosen = cur == ColorNone && enabled_;
    else if (k == kColorButtonDefault)
      look.chosen = cur == ColorDefault && enabled_;
    else if (k == kColorButtonMore)
      look.chosen = enabled_ && cur != ColorNone && cur != ColorDefault && !IsFillEffect(cur);
    else
      look.chosen = enabled_ && cur == look.value;
    if (look.chosen) highlighted_ = PaletteIndexOf(cur, kPaletteSize);
  }
  const ColorValue face = ProgramColor(kColorSlotButtonFace);
  if (k == kColorButtonNone || k == kColorButtonDefault || k == kColorButtonEffects)
    look.face = face;
  else if (k < kPaletteSize)
    look.face = enabled_ ? PaletteEntryColor(k, true) : face;
  else
    look.face =
        enabled_ && !popupMode_ && look.validItem && cur != ColorNone && cur != ColorDefault ? cur : face;
  return look;
}

void ColorButtonState::Notify(int k) {
  const int id = baseId_ + k;
  if (commandSink) {
    // The call is queued so that the click handler has returned before the receiver runs, which
    // may then close the dialog and destroy the button. The sink is copied, so a later change of
    // commandSink does not affect a pending call; Qt drops the call if owner_ dies first.
    std::function<void(int)> sink = commandSink;
    QMetaObject::invokeMethod(
        owner_, [sink, id] { sink(id); }, Qt::QueuedConnection);
    return;
  }
  QPointer<CDialog2> dialog = dynamic_cast<CDialog2*>(owner_);
  if (!dialog) return;
  QMetaObject::invokeMethod(
      dialog,
      [dialog, id] {
        if (dialog) dialog->OnCommand(id);
      },
      Qt::QueuedConnection);
}

void ColorButtonState::Press(int k) {
  const int index = SelectedIndex();
  // With a list but no selection, or while choosing is off, nothing changes.
  if (index < 0 || !enabled_) return;
  const ColorValue cur = GetItemColor(index);
  ColorValue v = 0;
  if (k == kColorButtonMore) {
    // In a popup the colour is left alone; opening a chooser is up to the receiver.
    if (popupMode_) return Notify(k);
    busy_ = true;
    ColorValue chosen = cur;
    const bool ok = ChooseCustomColor(Button(k), &chosen);
    busy_ = false;
    if (ok) SetItemColor(index, chosen);
    // Reading the colour back lets the common write below serve a cancel too: it stores the same
    // value, and the owner is still notified.
    v = GetItemColor(index);
  } else if (k == kColorButtonEffects) {
    if (popupMode_) return Notify(k);
    busy_ = true;
    ColorValue chosen = cur;
    if (RunFillEffects(owner_, &chosen, kFillEffectsPatterns, nullptr)) SetItemColor(index, chosen);
    busy_ = false;
    v = GetItemColor(index);
  } else if (k == kColorButtonNone) {
    v = ColorNone;
  } else if (k == kColorButtonDefault) {
    v = ColorDefault;
  } else {
    v = PaletteColor(k);
  }
  SetItemColor(index, v);
  Redraw();
  Notify(k);
}

void ColorButtonState::Redraw() {
  for (const QPointer<ColorGridButton>& button : buttons_)
    if (button) button->update();
}

void ColorButtonState::SetEnabled(bool on) {
  if (enabled_ == on) return;
  // The Qt buttons themselves stay enabled and take clicks, which Press ignores; the repaint gives
  // them the off look.
  enabled_ = on;
  Redraw();
}

CColorDlg::CColorDlg(QWidget* parent, ColorValue* colour, bool none, bool defaultButton)
    : CDialog2(
          10101,
          []() -> PointI* {
            // One static point serves every CColorDlg and outlives them, so its address can go to
            // the base class and its value carries over to the next dialog.
            static PointI position{-1, -1};
            return &position;
          }(),
          parent),
      colour_(colour),
      working_(colour ? *colour : 0),
      none_(none),
      default_(defaultButton) {}

bool CColorDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  ColorButtonState::Binding b;
  b.owner = this;
  // The grid writes to working_, so the caller's colour is untouched until OnOK.
  b.colours = &working_;
  b.none = none_;
  b.defaultButton = default_;
  grid_.Bind(b);
  return true;
}

void CColorDlg::OnOK() {
  if (colour_) *colour_ = working_;
  CDialog2::OnOK();
}

int ShowColorDialog(QWidget* parent, ColorValue* colour, bool none, bool defaultButton) {
  if (!colour) return 0;
  CColorDlg dialog(parent, colour, none, defaultButton);
  return dialog.DoModal() == kIdOk ? 1 : 0;
}

QIcon PaletteSwatch(ColorValue colour) {
  QPixmap pixmap(14, 14);
  pixmap.fill(ToQColor(colour));
  return QIcon(pixmap);
}

QGridLayout* MakePaletteButtons(QWidget* parent, int firstId, const std::function<void(int)>& picked) {
  auto* palette = new QGridLayout;
  palette->setSpacing(1);
  // The swatches are icons drawn from the palette as it is now; a later palette change does not
  // reach them.
  const Palette colours = ProgramPalette();
  for (int i = 0; i < kPaletteSize; ++i) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::number(firstId + i));
    button->setIcon(PaletteSwatch(colours[static_cast<std::size_t>(i)]));
    button->setFixedSize(18, 18);
    palette->addWidget(button, i / 8, i % 8);
    // Each button keeps its own copy of picked, so the caller's function object may go away, but
    // whatever it refers to must live as long as the buttons.
    QObject::connect(button, &QToolButton::clicked, parent, [picked, i] { picked(i); });
  }
  // The layout is returned without a parent, so the caller has to install it; the buttons already
  // belong to parent.
  return palette;
}

}  // namespace orvx
