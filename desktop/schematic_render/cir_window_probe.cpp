// The circuit window's side of probe mode: a click of the probe tool is
// handed to the probe plot with the item under it, and the plot window
// comes to the top afterwards.
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "plots/limits/limits_doc.h"
#include "plots/probe/probe_mode.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx {

bool CCirWindowView::ProbeSetUp() { return ProbeDocument() != nullptr; }

bool CCirWindowView::ProbeRunActive() { return ProbeDocument() != nullptr && !RunInProgress(); }

bool CCirWindowView::ProbeDisplayBusy() { return RunInProgress(); }

void CCirWindowView::ForwardProbeClick(const MouseKeys& keys, GridPoint drawing, int pane, const ViewHit& hit) {
  CAnalysisLimitsDoc* probe = ProbeDocument();
  if (!probe || !document_ || RunInProgress()) return;
  ProbeClick click;
  click.point = drawing;
  click.shift = keys.shift;
  click.ctrl = keys.control;
  click.place.level = model_.level;
  click.place.section = document_->circuit.GetCurrentSectionOfView(pane);
  click.place.page = document_->circuit.GetCurrentPageIndexOfView(pane);
  if (hit.kind == 1) click.hit = static_cast<DrawingItem*>(hit.object);
  if (hit.kind == 2) click.text = static_cast<GridTextItem*>(hit.object);
  ProbeSchematicClick(*probe, click);
  ProbeHost().RaisePlotWindow(*probe);
}

}  // namespace orvx
