// The desktop's answers to the netlist hold of a modal tool (the Optimize
// command's BeginNetlistHold/EndNetlistHold): which document is on top, when
// an analysis already holds its circuit, how a dynamic mode's live analysis
// is prepared and given back, and how a changed schematic recomputes it.
#pragma once

namespace orvx {

class CMainFrame;

void InstallNetlistHold(CMainFrame& frame);
void UninstallNetlistHold();

}  // namespace orvx
