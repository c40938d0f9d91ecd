// The attribute dialog's device plot frame shows the program's 2D plot view
// over its run's plot document, with the tool bar of the attribute plot
// windows (window kind 10) built in the frame: the tools, cursors, zoom and
// scale commands act on the hosted view.
#pragma once

namespace orvx {

// Registers the frame's content maker (at desktop start-up).
void InstallDevicePlotView();

}  // namespace orvx
