// Waveform buffers made from the curves of a plot document: one curve's run
// branch read out of the document's point store, the save of a curve into a
// buffer, and the automatic save of every curve at the end of a run.
#pragma once

#include <functional>
#include <string>

#include "plots/plot2d/waveform_buffers.h"

namespace orvx {

class CG2DDoc;

// Curve c's branch b as a buffer is made from it; false when there is no
// such curve or branch.
bool ReadBufferCurveBranch(CG2DDoc& document, int curve, int branch, BufferCurveBranch& out);
// Appends a buffer made from curve c's branch b: 0, 15002 (reported), or
// 15055 when nothing was saved (a demonstration or batch runs, no branch).
int SaveCurveToBuffer(CG2DDoc& document, int curve, int branch);
// The end-of-run save of every eligible curve (the store's switch on).
void AutoSaveCurvesToBuffers(CG2DDoc& document, bool worstCase);
// Registers the automatic save with the end of runs.
void InstallWaveformBuffers();


// The add dialog's state (template 14300): the buffer made for the branch
// now chosen (-1 none), replaced on every change of the branch.
class WaveformBufferAddState {
 public:
  WaveformBufferAddState(CG2DDoc& document, int curve, int initialIndex);
  // The branch selection changed: the buffer of the old branch goes, one of
  // the new branch (when the document has it) takes its place.
  void OnBranchSelectionChanged(int branch);
  // OK: the buffer takes the edited name (made unique), which becomes the
  // current buffer name.
  void OnOK(const std::string& name);
  // Cancel: the buffer made here goes; the store is as before the command.
  void OnCancel();
  int CurrentIndex() const { return current_; }
  // Bytes of the current buffer (248 when none), total and limit, each as text,
  // filled into format's three "%s".
  std::string MemoryText(const std::string& format) const;

 private:
  CG2DDoc& document_;
  int curve_;
  int current_;
};

// The save-curve commands (14303 to 14399, and 14403 to 14499 which also
// put the buffer on the plot).
struct SaveCurveCommandHost {
  std::function<void()> openManager;                // the room question's Yes
  std::function<int(WaveformBufferAddState&)> runAddDialog;  // 1 OK, 2 Cancel, -1 not made
  std::function<void(int buffer, int curve)> addToPlot;  // the rows and their curves
  std::function<void()> writeFile = [] { WriteWaveformBuffers(); };
};
// 0 when a buffer was kept, else 15055 (declined, cancelled, nothing saved).
int SaveCurveToBufferCommand(CG2DDoc& document, int commandId, int base, SaveCurveCommandHost& host);

}  // namespace orvx
