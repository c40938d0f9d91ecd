// The dock layout of the main window's bars in "tool.dat" (data root): one
// record per control bar, dock bars included, with the screen size it was
// saved at. Read at start-up once the bars exist, written at exit; the
// window layer takes and applies the state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

class CProfileFile;

inline constexpr const char* kToolDatFileName = "tool.dat";
inline constexpr std::uint32_t kNoBarWidth = 0x7FFF;

struct BarRecord {
  std::uint32_t barId = 0;
  bool visible = true;
  bool floating = false;
  bool horizontal = true;
  bool dockBar = false;            // the record of a dock bar (its list holds bars)
  std::int32_t pos[2] = {-1, -1};  // -1,-1: none
  std::uint32_t mruWidth = kNoBarWidth;
  bool docking = false;
  std::uint32_t mruDockId = 0;
  std::int32_t mruDock[4] = {0, 0, 0, 0};
  std::uint32_t mruFloatStyle = 0;
  std::int32_t floatPos[2] = {0, 0};
  std::vector<std::uint32_t> bars;  // contained bar ids, 0 a row break
  bool operator==(const BarRecord&) const = default;
};

struct DockState {
  std::vector<BarRecord> bars;
  std::int32_t screen[2] = {0, 0};  // screen size the state was saved at
  int expectedBars = 0;             // "Bars" of the summary as read
};

// Frame figures used to keep a floating bar on the desktop.
struct DesktopFrameMetrics {
  int frameWidth = 4, frameHeight = 4, smallCaption = 17;
};

// Whether a record is left out of the file: a visible, docked dock bar
// without position holding at most one bar (nothing to restore).
bool SkipsBarRecord(const BarRecord& bar);
// "BarState-Summary" and "BarState" in the file's direction, then the file
// is closed. Positions read are scaled from the saved screen size to the
// current one and floating bars kept on the desktop.
int ToolDatSections(CProfileFile& file, DockState& state, const DesktopFrameMetrics& metrics = {});
// Keeps a floating bar's position on the desktop (the monitors of the
// display service; nothing when they are unknown).
void KeepFloatingBarOnDesktop(BarRecord& bar, const DesktopFrameMetrics& metrics);

// The main frame's side of the file.
class IToolDatFrame {
 public:
  virtual ~IToolDatFrame() = default;
  virtual DockState GetDockState() = 0;
  virtual void SetDockState(const DockState& state) = 0;
  // After the state is applied: bars' shown flags, hidden main bars, the
  // status bar, side panel, error bar and document tabs follow.
  virtual void DockStateApplied() {}
  virtual DesktopFrameMetrics FrameMetrics() { return {}; }
};

std::string ToolDatPath();
// A missing or unreadable file leaves the frame's default docking.
int ReadToolDat(IToolDatFrame& frame);
// Skipped in a second instance; written through a temporary file.
int WriteToolDat(IToolDatFrame& frame);

}  // namespace orvx
