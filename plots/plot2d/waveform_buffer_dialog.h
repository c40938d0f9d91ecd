// The waveform buffer dialogs without their windows: the manager's list
// lines, selection, buttons, renaming, deleting, memory limit and texts; the
// save-curve command's room check; the save-curve menu items; and the points
// a buffer preview draws.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "plots/plot2d/waveform_buffers.h"

namespace orvx {

// Manager dialog (template 347) and its controls.
inline constexpr int kBufferDialog = 347;
inline constexpr int kBufferAddToPlot = 1859;
inline constexpr int kBufferLimitEdit = 1860;
inline constexpr int kBufferAutoSaveCheck = 1861;
inline constexpr int kBufferNameEdit = 1862;
inline constexpr int kBufferAddToLimits = 1863;
inline constexpr int kBufferMemoryText = 1864;
inline constexpr int kBufferList = 1865;
inline constexpr int kBufferDelete = 1866;
inline constexpr int kBufferDeleteAll = 1867;
inline constexpr int kBufferChoose = 8;
inline constexpr int kBufferPlotControl = 1006;
inline constexpr int kBufferAddDialog = 14300;  // the add dialog's template
// Messages.
inline constexpr int kMsgBufferNoRoom = 1868;      // Yes/No: make room for the curve?
inline constexpr int kMsgBufferLimitInUse = 1869;  // the limit is below the memory in use
inline constexpr int kMsgBufferDeleteAll = 1870;   // Yes/No: delete every unprotected buffer?
inline constexpr unsigned kStyleYesNo = 4;
inline constexpr unsigned kStyleYesNoQuestion = 36;
inline constexpr int kMessageAnswerYes = 6;  // the message routine's Yes button
// Commands.
inline constexpr int kCmdSaveCurveFirst = 14303;        // to 14399
inline constexpr int kCmdSaveCurveAndPlotFirst = 14403;  // to 14499
inline constexpr int kBufferMenuColumn = 10;
// Option bits of the manager.
inline constexpr int kBufferNoAddToPlot = 0x01;
inline constexpr int kBufferNoAddToLimits = 0x02;
inline constexpr int kBufferExactlyOne = 0x04;
inline constexpr int kBufferActInPlace = 0x08;
inline constexpr int kBufferChooseIsOk = 0x10;
// Dialog results besides the button ids.
inline constexpr int kDialogOk = 1;

// "%s\t%s\t<%s>\t<%s>": name, circuit, saved time ("%b %d %Y %X", local),
// "%d points".
std::string BufferListLine(const WaveformBuffer& buffer);

// The manager's state over the store. The window shows `lines`, hands the
// user's selection and ticks back, and runs the commands.
class WaveformBufferDialogState {
 public:
  struct Line {
    std::string text;
    bool checked = false;   // the buffer's protected flag
    bool selected = false;
  };
  // What the buttons 1859 and 1863 do to the plot under option 0x08.
  struct PlotActions {
    std::function<void(const std::vector<int>& buffers)> addRows;  // to the analysis limits
    std::function<void()> realizeCurves;                            // rows into curves
  };

  WaveformBufferDialogState(WaveformBufferStore& store, bool hasDocument, int addingAllowed, int options);

  // Fills the list, selects the buffer of the current name (scrolled to the
  // middle of visibleLines) and sets the buttons and texts.
  void Init(int visibleLines);
  void FillBufferList();
  // The lines the user has selected, in list order.
  void SetSelection(const std::vector<int>& selectedLines);
  void SetChecks(const std::vector<bool>& checks);
  // The name edit changed: true when the list was refilled.
  bool OnNameChanged(const std::string& text);
  // The limit edit lost the focus: false (after message 1869) when the new
  // limit is below the memory in use; the old limit is kept then.
  bool OnLimitChanged(std::uint64_t limitMB);
  void OnAutoSaveChanged(bool on) { store_.autoSave = on ? 1 : 0; }
  // 1866: true when any was deleted.
  bool Delete();
  // 1867: asks first; true when any was deleted (the file is then written).
  bool DeleteAll();
  // 1859, 1863, 8: the code the dialog ends with, 0 when it stays open.
  int OnCommand(int id);
  // The list's two tab stops in pixels: widest name + 8, widest name +
  // widest circuit name + 16; width measures a text in the list's font.
  std::pair<int, int> TabStops(const std::function<int(const std::string&)>& width) const;

  std::vector<Line> lines;
  std::vector<int> selection;  // buffer indices of the selected lines
  int topIndex = 0;
  int shownIndex = -1;  // the buffer in the preview
  std::string nameText;
  std::string memoryText;
  // The template's text of control 1864: selected bytes, total bytes.
  std::string memoryFormat = "Selected: %s   Total: %s";
  std::string chosenName;
  std::string chooseButtonText;  // string 1 under option 0x10, else empty
  bool deleteEnabled = false, deleteAllEnabled = false, addToPlotEnabled = false, addToLimitsEnabled = false,
       nameEnabled = false;
  PlotActions actions;
  std::function<void()> writeFile = [] { WriteWaveformBuffers(); };

 private:
  void UpdateButtons();
  void UpdateMemoryText();
  void ShowPreview();
  WaveformBufferStore& store_;
  bool hasDocument_;
  int addingAllowed_;
  int options_;
};

// The room check of the save-curve commands: while the curve of n points
// does not fit, asks (message 1868, Yes/No) and on Yes lets makeRoom open
// the manager; false when the user declines.
bool MakeRoomForCurve(WaveformBufferStore& store, std::int64_t points, bool complexRun,
                      const std::function<void()>& makeRoom);

// One entry of a save-curve submenu.
struct CurveMenuItem {
  int id = 0;
  std::string text;  // "%s vs. %s..." of Y and X; empty for the lone empty item
  bool newColumn = false;
  bool enabled = true;
  bool separator = false;
};
struct CurveMenuCurve {
  std::string xExpression, yExpression;
  bool importedData = false;
  bool performanceName = false;
};
// The items for the curves (base + j for curve j); a single empty, disabled
// item with id base when no curve is eligible.
std::vector<CurveMenuItem> AppendCurveMenuItems(const std::vector<CurveMenuCurve>& curves, int baseId,
                                                bool performancePlot);

// What the buffer commands' enable rules read of the program.
struct BufferCommandState {
  bool firstInstance = true;  // a second instance saves no curve
  bool analysisOpen = false;  // an analysis is open with its plot window
  bool dynamicMode = false;   // the main frame is in dynamic mode
  bool runActive = false;     // a run is in progress or held
};
// 14302, the manager.
bool BufferDialogCommandEnabled(const BufferCommandState& state);
// The save-curve ranges (base 14303 or 14403): the manager's rule, in the
// first instance only, with a curve on the plot; id base + j also needs
// curve j not to draw imported data. With a submenu (the range's entry in
// the buffer menu, id = base) its items after the last separator become
// the curve items, enabled by the rule, and the entry is enabled only when
// the rule holds and a curve item was appended. Returns the enable state.
bool UpdateCurveMenuCommand(const BufferCommandState& state, const std::vector<CurveMenuCurve>& curves,
                            bool performancePlot, int id, int base, std::vector<CurveMenuItem>* submenu);

// What a buffer preview draws in a rectangle of the given pixel size: the
// ranges, and the points in pixels (y down), at most 16 per pixel column for
// a monotonic analog buffer; a point on the pixel of the one before is left
// out.
struct BufferPreview {
  double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  bool square = false;  // polar or Smith data: drawn in the largest centred square
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::pair<int, int>> pixels;
};
BufferPreview ComputeBufferPreview(const WaveformBuffer& buffer, int width, int height, bool complexRun);

}  // namespace orvx
