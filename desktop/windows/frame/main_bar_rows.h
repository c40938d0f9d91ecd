// The rows of the main window's docked bars. A row of bars along the top or
// bottom that no longer fits the window's width wraps: the bar that would
// overflow starts a new row below, so every bar keeps all its buttons in
// sight (no bar is cut short behind a "»" menu while another row could
// take it). On the left or right a column too tall for the window wraps
// into the next column the same way. Widening the window takes the rows
// back. The rows the user made stay as made; only the wrap rows come and
// go, and the saved dock layout records the user's rows.
#pragma once

class QToolBar;

namespace orvx {

class CMainFrame;

// Makes the frame's docked bars wrap from now on (on every change of the
// window's size and of a bar's size or visibility).
void InstallMainBarRows(CMainFrame& frame);
// Wraps the rows now for the frame's width; true when a row changed.
bool WrapMainBarRows(CMainFrame& frame);
// Whether a row of the frame starts at bar only because the row before it
// did not fit.
bool IsWrapRowStart(const QToolBar* bar);
// Forgets the wrap rows (before the bars are docked again in their saved
// or default places).
void ClearWrapRows(CMainFrame& frame);

}  // namespace orvx
