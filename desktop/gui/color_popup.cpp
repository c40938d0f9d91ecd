/*
 * Shows the colour grid in a popup window, waits until it closes and then carries out what the
 * closing button asks for. The popup edits a working copy; a button's command copies it to the
 * caller's colour, while Escape or hiding the window puts the entry value back. The flag ended_
 * lets only the first of these endings count. The dialogs for more colours and effects run after
 * the popup is destroyed, on the value it left behind.
 */
#include "desktop/gui/color_popup.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHideEvent>
#include <QPointer>
#include <QScreen>
#include <algorithm>

namespace orvx {
namespace {

// Set by the constructor and cleared by the destructor only if it still names that popup, so a
// newer popup's entry survives the end of an older one.
CColorPopup* g_current = nullptr;

// A frame of one pixel around the grid.
constexpr int kPopupFrame = 1;

}  // namespace

CColorPopup* CurrentColorPopup() { return g_current; }

CColorPopup::CColorPopup(QWidget* owner, ColorValue* colour, int flags, const QPoint& globalPoint)
    : CDialog2(kColorPopupTemplate, owner),
      colour_(colour),
      flags_(flags),
      point_(globalPoint),
      working_(*colour),
      entry_(*colour) {
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose, false);
  g_current = this;
}

CColorPopup::~CColorPopup() {
  if (g_current == this) g_current = nullptr;
}

bool CColorPopup::OnInitDialog() {
  CDialog2::OnInitDialog();
  ColorButtonState::Binding b;
  b.owner = this;
  b.colours = &working_;
  b.none = flags_ & kColorPopupNone;
  b.effects = flags_ & kColorPopupEffects;
  b.defaultButton = flags_ & kColorPopupDefault;
  b.moreColors = flags_ & kColorPopupMoreColors;
  b.onePerRow = flags_ & kColorPopupOnePerRow;
  b.popupMode = true;
  b.noneText = flags_ & kColorPopupAutomaticCaption ? "Automatic" : "None";
  grid_.Bind(b);
  // As large as the buttons, kept inside the work area of its screen.
  const ColorGridLayout layout = grid_.Layout();
  const int x0 = layout.rects[0].left;
  // The gap left of the first swatch is repeated at the right and bottom: left 4 and right 150
  // give a width of 150 + 4 + 2 = 156.
  const int width = layout.right + x0 + 2 * kPopupFrame, height = layout.bottom + x0 + 2 * kPopupFrame;
  setFixedSize(width, height);
  QRect area;
  if (QScreen* screen = QGuiApplication::screenAt(point_))
    area = screen->availableGeometry();
  else if (QScreen* primary = QGuiApplication::primaryScreen())
    area = primary->availableGeometry();
  QPoint at = point_;
  if (!area.isEmpty()) {
    at.setX(std::max(at.x(), area.left()));
    at.setY(std::max(at.y(), area.top()));
    // QRect::right() is the last column inside, hence the + 1. In an area of columns 0 to 1919, a
    // popup 200 wide asked for at 1800 moves to 1720. The inner max keeps the left edge visible
    // when the popup is wider than the area.
    if (at.x() + width > area.right() + 1) at.setX(std::max(area.left(), area.right() + 1 - width));
    if (at.y() + height > area.bottom() + 1) at.setY(std::max(area.top(), area.bottom() + 1 - height));
  }
  move(at);
  return true;
}

bool CColorPopup::OnCommand(int id) {
  if (id >= kColorGridFirstBase && id <= kColorPopupEffectsId) {
    if (ended_) return true;
    // Set before done(), which hides the window: hideEvent would otherwise take the hiding for a
    // cancel and restore the entry colour.
    ended_ = true;
    *colour_ = working_;
    done(id);
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CColorPopup::OnCancel() {
  if (ended_) return;
  ended_ = true;
  *colour_ = entry_;
  done(kIdCancel);
}

void CColorPopup::hideEvent(QHideEvent* event) {
  // A click elsewhere closes a popup window: that cancels, unless a dialog
  // of the grid is open.
  if (!ended_ && !grid_.Busy()) {
    ended_ = true;
    *colour_ = entry_;
    done(kIdCancel);
  }
  CDialog2::hideEvent(event);
}

int ShowColorPopup(QWidget* owner, ColorValue* colour, LineEffects* line, QWidget* anchor, int flags,
                   const QPoint& point) {
  if (!colour) return 0;
  const QPoint global = owner ? owner->mapToGlobal(point) : point;
  // The anchor may be destroyed while the loops below run; the guarded pointer is then null and
  // the repaint is skipped.
  QPointer<QWidget> anchorKept = anchor;
  int id = kIdCancel;
  {
    // The popup is modeless (it closes like a menu); the caller waits in a
    // loop of its own until it reports the button that closed it.
    CColorPopup popup(owner, colour, flags, global);
    QEventLoop wait;
    QObject::connect(&popup, &QDialog::finished, &wait, &QEventLoop::quit);
    popup.show();
    // A popup already closed has sent finished before the loop started, and waiting for it would
    // never end.
    if (popup.isVisible()) wait.exec();
    id = popup.result();
    if (id == 0) id = kIdCancel;
  }
  const bool lineMode = (flags & kColorPopupLineMode) && line;
  int result = 1;
  if (id == kColorPopupEffectsId) {
    if (lineMode) {
      // The effects dialog works on the caller's record itself, so these three fields are put back
      // unless it ends with OK.
      const LineEffects kept = *line;
      CColorLineEffectsDlg dialog(owner, line);
      if (dialog.DoModal() == kIdOk) {
        result = 1;
      } else {
        line->width = kept.width;
        line->style = kept.style;
        line->lineEnds = kept.lineEnds;
        result = 0;
      }
    } else {
      result = RunFillEffects(owner, colour, kFillEffectsPatterns, nullptr);
    }
  } else if (id == kColorPopupMoreId) {
    result = ChooseCustomColor(owner, colour) ? 1 : 0;
  } else if (id == kIdCancel) {
    result = 0;
  } else if (lineMode && (id == kColorPopupNoneId || id == kColorPopupDefaultId)) {
    line->width = 255;
    line->style = 255;
    line->lineEnds = 0;
  }
  if (anchorKept) anchorKept->update();
  return result;
}

int ShowColorPopupUnder(QWidget* owner, ColorValue* colour, QWidget* control, int flags) {
  if (!control) return ShowColorPopup(owner, colour, nullptr, nullptr, flags, QPoint());
  const QPoint corner = control->mapToGlobal(QPoint(0, control->height()));
  // ShowColorPopup maps the point from the owner to the screen again, so the corner is first
  // turned into the owner's coordinates.
  const QPoint point = owner ? owner->mapFromGlobal(corner) : corner;
  return ShowColorPopup(owner, colour, nullptr, control, flags, point);
}

bool ShowLineEffectsPopup(QWidget* owner, ColorValue* colour, int flags, const QPoint& globalPosition) {
  if (!colour) return false;
  const QPoint point = owner ? owner->mapFromGlobal(globalPosition) : globalPosition;
  return ShowColorPopup(owner, colour, nullptr, nullptr, flags, point) == 1;
}

}  // namespace orvx
