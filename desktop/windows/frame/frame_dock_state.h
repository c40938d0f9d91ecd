// The main window's side of tool.dat: the dock layout of its tool bars (the
// eight main bars and the nine component palettes) as dock-bar records, one
// per dock side listing its bars row by row (0 a row break), and one record
// per bar with its visibility and place.
#pragma once

#include "shell/bars/sizing_bar_layout.h"
#include "shell/bars/tool_dat.h"

namespace orvx {

class CMainFrame;

class FrameDockState : public IToolDatFrame {
 public:
  explicit FrameDockState(CMainFrame& frame) : frame_(frame) {}
  DockState GetDockState() override;
  // Bars go to their recorded sides and rows in the recorded order; a bar
  // recorded hidden stays hidden, a palette recorded visible is shown. A
  // bar recorded floating is docked on its
  // last side (its floating place is not restored).
  void SetDockState(const DockState& state) override;
  void DockStateApplied() override;

 private:
  CMainFrame& frame_;
};

}  // namespace orvx
