// Controls that follow a resizable dialog: each registered control has
// anchor flags saying how it moves or stretches with the new client size,
// and a bottom row of buttons stays centred. The size grip sits in the
// bottom-right corner.
#pragma once

#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSizeGrip>
#include <QWidget>
#include <vector>

#include "desktop/gui/draw_context.h"

namespace orvx {

enum AnchorFlag : int {
  kAnchorMoveDown = 0x1,
  kAnchorMoveRight = 0x2,
  kAnchorStretchRight = 0x4,
  kAnchorStretchDown = 0x8,
  kAnchorBelowRef = 0x10,
  kAnchorRightOfRef = 0x20,
  kAnchorRightAtRatio = 0x40,
  kAnchorButtonRow = 0x100,
  kAnchorWidthRatio = 0x200,
  kAnchorLeftScaled = 0x400,
  kAnchorFollowRefRight = 0x800,
  kAnchorFollowRefLeft = 0x1000,
  kAnchorRightFollowsRef2 = 0x2000,
  kAnchorFixed = 0x4000,  // only kept out of the background erase
  kAnchorPage0 = 0x8000,
  kAnchorPage1 = 0x10000,
  kAnchorPage2 = 0x20000,
  kAnchorPage3 = 0x40000,
  kAnchorPageMask = 0x78000,
};

struct AnchorEntry {
  RectI rect;  // when registered, in the owner's client coordinates
  int id = 0;
  int flags = 0;
  QPointer<QWidget> ref;  // reference control, or the tab control of the page flags
  double ratio = 0;
  QPointer<QWidget> ref2;
  RectI placed;  // given by the latest Arrange
  QPointer<QWidget> control;

  // For the page flags: whether the tab control shows the entry's page.
  int IsOnVisiblePage() const;
};

class AnchorLayout {
 public:
  AnchorLayout() = default;

  // Takes the owner's client and window size as the initial (and minimum) ones.
  void SetOwner(QWidget* owner);
  QWidget* Owner() const { return owner_; }
  QSize InitialWindowSize() const { return initialWindow_.size(); }
  QSize InitialClientSize() const { return initialClient_.size(); }

  void AddControl(QWidget* control, int flags, QWidget* ref = nullptr, double ratio = 0,
                  QWidget* ref2 = nullptr);
  void Arrange(int cx, int cy);
  void Resize();
  AnchorEntry* FindEntry(const QWidget* control);
  const std::vector<AnchorEntry>& Entries() const { return entries_; }
  bool Suspended() const { return suspended_; }
  // What the background erase leaves out: the visible registered controls
  // (not group boxes or tab controls) and extra.
  QRegion ClipRegion(const QWidget* extra = nullptr) const;
  void SetNoEraseClip(bool on) { noEraseClip_ = on; }

 private:
  QWidget* ControlOf(const AnchorEntry& entry) const;
  RectI RectOfRef(const QWidget* ref) const;

  std::vector<AnchorEntry> entries_;
  QPointer<QWidget> owner_;
  QRect initialClient_, initialWindow_;
  int rowWidth_ = 0, rowCount_ = 0, rowGap_ = 0, rowBottom_ = 0;
  bool suspended_ = true;
  bool noEraseClip_ = false;
};

// The size grip: 11 x 11 pixels in the bottom-right corner of its dialog.
class CGripper : public QSizeGrip {
 public:
  static constexpr int kSize = 11;
  explicit CGripper(QWidget* dialog);
  void Reposition();
};

}  // namespace orvx
