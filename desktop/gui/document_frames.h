// The shell's services over document frames and the screen: the top
// circuit or text window and what hangs off it, the main window's full
// redraw, monitor work areas, the menu alignment and Alt-key facts (the
// demonstration player's own Alt state while it plays), and the coupling of
// the analysed circuit's frame with the plot frame while probing.
#pragma once

#include <QWidget>

#include "core/services/services.h"

namespace orvx {

class CDoc;
class CMDIFrame;
class CMDIView;
class CThread;

// The first document frame in z-order (top first) whose kind is circuit or
// text; null when none or when there is no main window.
CMDIFrame* GetTopDocFrame();
CMDIView* GetTopDocView();
// The simulation context of the top document's view.
CThread* GetTopDocThread();
// The top document when its view is a circuit view, else null.
CDoc* GetTopCircuitDoc();

// Erases and updates the MDI client area, then redraws the whole main
// window with its frame and children at once.
void RedrawMainWindow();

// The work area of the monitor nearest the window, or of the primary
// monitor without one; false without any screen.
bool GetWorkArea(const QWidget* window, ScreenRect* out);
// The monitors of the desktop with their work areas.
class QtMonitorQuery : public IMonitorQuery {
 public:
  std::vector<MonitorArea> Monitors() override;
};

// 1 when drop-down menus open aligned to the right (right-to-left layout).
int MenusDropRightAligned();
// The Alt key's state; while a demonstration plays, its own Alt state.
int IsAltDown();

// The system's move and maximise of a frame, as the probe coupling sees them.
struct FrameMove {
  CMDIFrame* window = nullptr;
  CMDIFrame* insertAfter = nullptr;  // the frame it is placed directly behind
};
inline constexpr int kScMaximize = 0xF030;
// While probing, the frame of the pair that does not lead stays directly
// behind the one that does: true when the move record was changed (and the
// frame placed behind its partner).
bool ProbeZOrderPartner(FrameMove* move);
// A maximise command of the plot frame while probing maximises both frames
// of the pair; 1 when the command was consumed.
int ProbeMaximise(CMDIFrame* window, int command);

}  // namespace orvx
