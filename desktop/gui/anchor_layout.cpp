/*
 * Moves and sizes the registered controls of a resizable widget. SetOwner records the starting
 * client size and has to come before AddControl, which measures against it. Arrange computes every
 * new rectangle from the stored starting one, so rounding does not build up over repeated resizes.
 * It works in registration order and keeps each result in placed, where later entries look up the
 * control they follow; a reference therefore has to be registered before its dependents. The
 * button row is laid out last, as one centred group.
 */
#include "desktop/gui/anchor_layout.h"

#include <QGroupBox>
#include <QTabWidget>

namespace orvx {
namespace {

// Right and bottom lie just outside the rectangle, unlike QRect::right() and QRect::bottom(), so
// right - left is the full width.
RectI FromQRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

}  // namespace

// An entry without page flags, or whose reference is gone or is no tab widget, counts as visible.
// With several page flags set, the lowest page wins.
int AnchorEntry::IsOnVisiblePage() const {
  if (!(flags & kAnchorPageMask)) return 1;
  const auto* tabs = qobject_cast<const QTabWidget*>(ref.data());
  if (!tabs) return 1;
  int page = 0;
  if (flags & kAnchorPage0)
    page = 0;
  else if (flags & kAnchorPage1)
    page = 1;
  else if (flags & kAnchorPage2)
    page = 2;
  else
    page = 3;
  return tabs->currentIndex() == page;
}

void AnchorLayout::SetOwner(QWidget* owner) {
  owner_ = owner;
  if (!owner) return;
  initialClient_ = owner->rect();
  initialWindow_ = owner->frameGeometry();
}

// The control pointer turns null when the widget is destroyed. The owner's direct children are
// then searched for one whose object name is the stored id, so a recreated control is found again.
QWidget* AnchorLayout::ControlOf(const AnchorEntry& entry) const {
  if (entry.control) return entry.control;
  if (entry.id && owner_)
    return owner_->findChild<QWidget*>(QString::number(entry.id), Qt::FindDirectChildrenOnly);
  return nullptr;
}

void AnchorLayout::AddControl(QWidget* control, int flags, QWidget* ref, double ratio, QWidget* ref2) {
  if (!control) return;
  AnchorEntry entry;
  entry.rect = FromQRect(control->geometry());
  // toInt gives 0 for a name that is not a number, and ControlOf takes 0 as having no id.
  entry.id = control->objectName().toInt();
  entry.flags = flags;
  entry.ref = ref;
  entry.ref2 = ref2;
  entry.control = control;
  const int width = entry.rect.right - entry.rect.left;
  // Without an initial width the ratio is unknown: the control then keeps
  // its width rather than dividing by zero.
  if ((flags & kAnchorWidthRatio) && ratio == 0 && initialClient_.width() > 0)
    ratio = static_cast<double>(width) / initialClient_.width();
  entry.ratio = ratio;
  // Arrange does nothing until an entry has some flag besides kAnchorFixed.
  if (flags & ~kAnchorFixed) suspended_ = false;
  if (flags & kAnchorButtonRow) {
    ++rowCount_;
    rowWidth_ += width;
    if (rowCount_ == 1) {
      // The distance from the client's bottom edge up to the first button's top; the whole row
      // keeps it, whatever tops the other buttons had.
      rowBottom_ = initialClient_.y() + initialClient_.height() - entry.rect.top;
    } else if (rowCount_ == 2) {
      for (const AnchorEntry& first : entries_)
        if (first.flags & kAnchorButtonRow) {
          // The gap between the first two buttons serves the whole row. The new entry is not in
          // the list yet, so the one found here is the first button.
          rowGap_ = entry.rect.left - first.rect.right;
          break;
        }
    }
  }
  entries_.push_back(entry);
}

AnchorEntry* AnchorLayout::FindEntry(const QWidget* control) {
  for (AnchorEntry& entry : entries_)
    if (control && entry.control == control) return &entry;
  return nullptr;
}

// A registered reference answers with its latest placed rectangle, any other with its current
// geometry mapped to the owner, which has to be its ancestor.
RectI AnchorLayout::RectOfRef(const QWidget* ref) const {
  for (const AnchorEntry& entry : entries_)
    if (ref && entry.control == ref) return entry.placed;
  if (!ref || !owner_) return {};
  return FromQRect(QRect(ref->mapTo(owner_, QPoint(0, 0)), ref->size()));
}

void AnchorLayout::Arrange(int cx, int cy) {
  if (suspended_ || !owner_ || entries_.empty()) return;
  const int W = initialClient_.width(), H = initialClient_.height();
  // Both differences are negative when the client is smaller than at the start.
  const int dw = cx - W, dh = cy - H;
  const bool wasEnabled = owner_->updatesEnabled();
  // Holds back repainting until all controls are in place; the earlier setting is restored at the
  // end.
  owner_->setUpdatesEnabled(false);
  bool moved = false;
  auto registered = [&](const QWidget* ref) -> const AnchorEntry* {
    for (const AnchorEntry& entry : entries_)
      if (ref && entry.control == ref) return &entry;
    return nullptr;
  };
  for (AnchorEntry& e : entries_) {
    if (!e.IsOnVisiblePage()) continue;
    if (e.flags & (kAnchorButtonRow | kAnchorFixed)) continue;
    QWidget* control = ControlOf(e);
    if (!control) continue;
    const int f = e.flags;
    RectI r = e.rect;
    const int width = r.right - r.left, height = r.bottom - r.top;
    // The flags add up: for a client 100 wider, moving right shifts both edges by 100, and
    // stretching right as well moves the right edge by 200 in all.
    if (f & kAnchorMoveDown) r.top += dh, r.bottom += dh;
    if (f & kAnchorMoveRight) r.left += dw, r.right += dw;
    if (f & kAnchorStretchRight) r.right += dw;
    if (f & kAnchorStretchDown) r.bottom += dh;
    if ((f & kAnchorLeftScaled) && W > 0) {
      const int w = r.right - r.left;
      // A left edge at 100 in a client 400 wide goes to 150 at width 600; the width reached so far
      // is kept.
      r.left = static_cast<int>(static_cast<double>(e.rect.left) / W * cx);
      r.right = r.left + w;
    }
    if (f & (kAnchorFollowRefRight | kAnchorFollowRefLeft)) {
      if (const AnchorEntry* ref = registered(e.ref)) {
        const int w = r.right - r.left;
        // The control shifts by as much as the chosen edge of its reference has moved since
        // registration.
        r.left = (f & kAnchorFollowRefRight) ? ref->placed.right - ref->rect.right + e.rect.left
                                             : ref->placed.left - ref->rect.left + e.rect.left;
        r.right = r.left + w;
      }
      e.placed = r;
    }
    if (f & kAnchorRightFollowsRef2) {
      if (e.ref2 == owner_)
        r.right = e.rect.right - W + cx;
      else if (const AnchorEntry* ref2 = registered(e.ref2))
        r.right = e.rect.right - ref2->rect.right + ref2->placed.right;
    }
    if (f & kAnchorRightAtRatio) r.right = static_cast<int>(cx * e.ratio);
    if ((f & kAnchorWidthRatio) && e.ratio != 0) r.right = r.left + static_cast<int>(cx * e.ratio);
    if ((f & kAnchorBelowRef) && e.ref) {
      const int h = r.bottom - r.top;
      // For this flag and kAnchorRightOfRef, ratio is a gap in pixels, not a share of the width.
      r.top = RectOfRef(e.ref).bottom + static_cast<int>(e.ratio);
      // A control that also stretches keeps the bottom edge computed above, so only its top
      // follows the reference.
      if (!(f & kAnchorStretchDown)) r.bottom = r.top + h;
    }
    if ((f & kAnchorRightOfRef) && e.ref) {
      const int w = r.right - r.left;
      r.left = RectOfRef(e.ref).right + static_cast<int>(e.ratio);
      if (!(f & kAnchorStretchRight)) r.right = r.left + w;
    }
    e.placed = r;
    // The right edge that follows ref2 is a size change too: moving alone
    // would leave that flag without effect.
    const bool sized = f & (kAnchorStretchRight | kAnchorStretchDown | kAnchorRightAtRatio |
                            kAnchorWidthRatio | kAnchorRightFollowsRef2);
    control->setGeometry(r.left, r.top, sized ? r.right - r.left : width, sized ? r.bottom - r.top : height);
    moved = true;
  }
  if (rowCount_ != 0) {
    // Two buttons 80 wide with a gap of 10 in a client 400 wide start at (400 - 10 - 160) / 2 =
    // 115, the second at 205.
    int x = (cx - (rowCount_ - 1) * rowGap_ - rowWidth_) / 2;
    for (AnchorEntry& e : entries_) {
      if (!(e.flags & kAnchorButtonRow)) continue;
      const int width = e.rect.right - e.rect.left, height = e.rect.bottom - e.rect.top;
      if (QWidget* control = ControlOf(e)) {
        control->move(x, cy - rowBottom_);
        e.placed = {x, cy - rowBottom_, x + width, cy - rowBottom_ + height};
        moved = true;
      }
      // Advances even when the control is gone, so the other buttons keep their places.
      x += width + rowGap_;
    }
  }
  owner_->setUpdatesEnabled(wasEnabled);
  if (moved) owner_->update();
}

void AnchorLayout::Resize() {
  if (owner_) Arrange(owner_->width(), owner_->height());
}

// Fixed entries count here although Arrange skips them. With the clip switched off the region is
// empty, and extra is left out too.
QRegion AnchorLayout::ClipRegion(const QWidget* extra) const {
  QRegion region;
  if (noEraseClip_) return region;
  for (const AnchorEntry& e : entries_) {
    const QWidget* control = ControlOf(e);
    if (!control || !e.IsOnVisiblePage() || control->isHidden()) continue;
    if (qobject_cast<const QGroupBox*>(control) || qobject_cast<const QTabWidget*>(control)) continue;
    region += control->geometry();
  }
  if (extra) region += extra->geometry();
  return region;
}

CGripper::CGripper(QWidget* dialog) : QSizeGrip(dialog) {
  setFixedSize(kSize, kSize);
  setCursor(Qt::SizeFDiagCursor);
  Reposition();
  show();
}

void CGripper::Reposition() {
  // Only the constructor calls this here, so it has to be called again after the dialog changes
  // size. In a dialog of 300 x 200 the grip goes to (289, 189).
  if (QWidget* dialog = parentWidget()) move(dialog->width() - kSize, dialog->height() - kSize);
}

}  // namespace orvx
