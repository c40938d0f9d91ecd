// A page, a recording device and a view that writes down which layers ran.
#pragma once

#include <string>
#include <vector>

#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/schematic_render/cir_draw_view.h"

namespace orvx::test {

// Replaces the drawing layers of the real view with recorders, so a test can compare the order in
// which PaintPane reaches them. The digit in a name is the pass argument. The recorders put
// nothing on the device, so calls found there come from PaintPane's own work, such as the
// background fill.
class LayerView : public CCirDrawView {
 public:
  std::vector<std::string> layers;
  void DrawGrid(PanePainter&) override { layers.push_back("grid"); }
  void DrawWires(PanePainter&, int pass) override { layers.push_back("wires" + std::to_string(pass)); }
  void DrawBuses(PanePainter&, int pass) override { layers.push_back("buses" + std::to_string(pass)); }
  void DrawComponents(PanePainter&, int pass) override { layers.push_back("parts" + std::to_string(pass)); }
  void DrawGraphicObjects(PanePainter&) override { layers.push_back("objects"); }
  void DrawGridTexts(PanePainter&) override { layers.push_back("texts"); }
  void DrawNodeOverlays(PanePainter&) override { layers.push_back("nodes"); }
  void DrawPinMarkers(PanePainter&) override { layers.push_back("pins"); }
  void DrawNodeTexts(PanePainter&) override { layers.push_back("nodetexts"); }
  void DrawRunValueLabels(PanePainter&) override { layers.push_back("values"); }
};

struct PaintFixture {
  CRecordingDC dc;
  CDrawContext ctx{&dc};
  CircuitPage page;
  LayerView view;
  DrawingItem item{};  // stands for a non-empty item range

  // Construct here is paired with Free in the destructor.
  explicit PaintFixture(int technology = kDeviceRasterDisplay) : dc(technology), ctx(&dc) {
    page.Construct();
    page.display = FactoryPageSettings();
    page.display.background = 0xFFFFFF;
    page.extentRect = {0, 0, 2000, 1000};
    // Leaves a pane of 384 by 284 once the 16-unit scroll bars are taken off.
    view.geometry.client = {0, 0, 400, 300};
    view.geometry.canSplit = false;
  }
  ~PaintFixture() { page.Free(); }

  // The painter points into the fixture, which must outlive it. Init reads the view's options, so
  // set those before calling this.
  PanePainter Painter(int pane = 0) {
    PanePainter p;
    p.Init(&ctx, &view, pane);
    p.page = &page;
    p.paneRect = view.GetPaneRect(pane);
    p.updateRect = p.paneRect;
    p.firstItem = p.lastItem = &item;
    return p;
  }
};

// Whether a call that starts with the text was recorded.
inline int CountCalls(const std::vector<std::string>& calls, const std::string& start) {
  int n = 0;
  // rfind with position 0 matches at the start alone; each match adds one.
  for (const std::string& c : calls) n += c.rfind(start, 0) == 0;
  return n;
}

}  // namespace orvx::test
