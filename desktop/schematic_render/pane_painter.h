// The per-pane painting context of circuit windows: which page a pane shows,
// where, at what zoom, and the mapping and clip that put drawing units on the
// device. Screen painting, printing, previews and page bitmaps fill one and
// hand it to `CCirDrawView::PaintPane`.
#pragma once

#include <cstdint>
#include <vector>

#include "circuit/sections.h"
#include "desktop/gui/draw_context.h"
#include "desktop/gui/offscreen_dc.h"

namespace orvx {

class CCirDrawView;
class CCirThread;
struct DrawingItem;
struct GridTextItem;

// Logical units of one side of the mapping at zoom 1.
inline constexpr int kBaseExtent = 24;

// Flags of SetMapping and SetClip.
inline constexpr int kMapClip = 0x2;
inline constexpr int kMapSet = 0x4;

// Border modes of the document's page-outline option.
inline constexpr int kBorderNone = 0;
inline constexpr int kBorderEach = 1;  // BORDER: every printed sheet
inline constexpr int kBorderOne = 2;   // BORDERONE: one outline around all

// A real brought to an int by truncation, held to the int range (NaN: 0),
// so that no stored zoom or extent can overflow a coordinate.
int SaturateToInt(double value);
// A zoom as painting uses it: 0, NaN and infinities are 1; others are held
// to 1e-6..1e6, where every extent and coordinate stays representable.
double UsableZoom(double zoom);

// round(24 * z) for z > 1, else 24; round(24 / z) for z < 1, else 24.
void ZoomExtents(double zoom, int* windowExtent, int* viewportExtent);

// A page's zoom in a pane; 0 (never zoomed) is stored back as 1.
double TakePaneZoom(CircuitPage& page, int pane);

struct PanePainter {
  int originX = 0, originY = 0;
  RectI paneRect;
  double zoom = 1.0;
  RectI updateRect;
  int sectionIndex = 0;
  CircuitSection* sections = nullptr;
  int sectionCount = 0;
  int pageIndex = 0;
  CircuitPage* page = nullptr;
  int paneIndex = 0;
  int deviceKind = kDeviceRasterDisplay;
  CDrawContext* ctx = nullptr;
  DrawingItem* firstItem = nullptr;
  DrawingItem* lastItem = nullptr;
  GridTextItem* firstText = nullptr;
  GridTextItem* lastText = nullptr;
  int printScaling = 0, printWindowExt = 0, printViewportExt = 0;
  int clipToBox = 0;
  CCirDrawView* view = nullptr;
  int borderMode = kBorderNone;
  int title = 0;
  int onePage = 0;
  COffscreenDC* buffer = nullptr;
  int wholePage = 0;
  // Set by SetMapping when the clip it asked for was empty.
  int clipEmpty = 0;

  // Zeroes the record and fills it for the pane of the view.
  void Init(CDrawContext* drawContext, CCirDrawView* paintView, int pane);
  // Another section and page (printing).
  void SetPage(CCirThread* circuit, int section, int page);
  // The view's cull rectangle: the pane in drawing units grown by 2.
  void UpdateVisibleRect();
  // Sets (kMapSet) or resets the mapping, with kMapClip also the clip.
  // 1 when the pane is offset in the device (display, metafile, a print
  // layout rectangle), 0 for a printer.
  int SetMapping(int flags);
  // Selects (kMapSet) or removes the clip; 1 when the clip is empty.
  int SetClip(int flags);
};

// Where the title blocks of a page were drawn, for the editor's hit test.
// Emptied at the start of every paint of the page.
struct TitleBlockPlacement {
  RectI rect;
  DrawingItem* item = nullptr;
};

class TitleBlockPlacementList {
 public:
  // Grows to the larger of the request and capacity plus the grow step
  // (when 0: an eighth of the size, clamped to 4..1024); new entries are
  // zeroed. False for a negative size.
  bool SetSize(int size, int growBy = -1);
  int Size() const { return size_; }
  int Capacity() const { return static_cast<int>(entries_.size()); }
  TitleBlockPlacement& operator[](int i) { return entries_[i]; }
  void Add(const TitleBlockPlacement& entry);
  void RemoveAll() { size_ = 0; }
  // The count, then the entries' rectangles (four 32-bit values each).
  std::vector<std::int32_t> Serialize() const;

 private:
  std::vector<TitleBlockPlacement> entries_;
  int size_ = 0;
  int growBy_ = 0;
};

}  // namespace orvx
