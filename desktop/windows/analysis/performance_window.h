// The performance plot window on the desktop (also the window of the
// harmonic and intermodulation distortion plots): its view, the plot view
// of the performance document with the properties it opens on a double
// click and the numeric output it writes; its frame; the main window's
// commands that add such a plot to the current analysis, show one of them
// and list them.
#pragma once

#include <vector>

#include "core/commands/command_ids.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "plots/performance/performance_doc.h"

namespace orvx {

class CCTDoc;
class CCirDoc;
class CPlotViewWnd;

// The select tool the view starts with; the properties command it counts;
// the numeric output.
// The main window's commands: a new plot (by analysis type), the list.

class CPMView : public CMDIView {
 public:
  explicit CPMView(CPMDoc* document, QWidget* parent = nullptr);
  ~CPMView() override;
  CPMDoc* PerformanceDocument() const { return doc_; }
  // The document is kept by its circuit while the window goes.
  void ReleaseDocument() {
    doc_ = nullptr;
    SetDocument(nullptr);
  }
  CPlotViewWnd* Window() const { return window_; }
  // The sheet: nothing while a run goes on or waits; a plot without curves
  // builds them first. 1 when the sheet ended with OK.
  void OnProperties() override;
  int RunPropertySheet(int mode, int startPage = -1);
  // The window title from the document, the plot drawn again.
  void RefreshView(std::uint32_t hints) override;
  // 17291 can act: the window's analysis is shown, no run goes on or
  // waits, and the plot has curves.
  bool NumericOutputEnabled() const;
  // Commands other than the window's own registered ones go to its plot.
  bool OnCommand(int id) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Print, the properties and the numeric output, each registered once.
  void InstallCommands();
  CPMDoc* doc_;
  CPlotViewWnd* window_;
};

class CPMFrame : public CMDIFrame {
 public:
  CPMFrame();
};

// Commands 14570, 14930 and 14960: a new plot of the kind the analysis
// type asks for (3 harmonic, 4 intermodulation, else performance) over the
// analysis plot, its sheet opened; Cancel closes the new plot again. The
// new document, or null.
CPMDoc* NewPerformancePlot(CG2DDoc& analysis);
// The add command of a list (2 performance, 3 harmonic, 4 intermodulation)
// can act: the analysis is of the list's kind and no run goes on.
bool NewPerformancePlotEnabled(CG2DDoc* analysis, int list);
// The performance and distortion plots of the circuit for an analysis.
std::vector<CPMDoc*> PerformanceWindowsOf(CCTDoc* circuit, int analysisType);
void ShowPerformanceWindow(CCTDoc* circuit, int analysisType, int n);
void OpenPerformanceWindowList(CCTDoc* circuit, int analysisType, QWidget* owner);
// The analysis the plot belongs to is left: its window closes, the circuit
// keeps the document (saved with it) and the analysis's next set-up opens
// the window again.
void ClosePerformanceWindowWithAnalysis(CPMDoc& doc);
void ReopenPerformanceWindow(CPMDoc& doc);
// After the document's data are built: its window puts the cursors at their
// start positions and re-links its tags to the curves.
void PerformanceViewSteps(CPMDoc& doc);

// The performance and distortion plots the schematic's file keeps for the
// plot's analysis, made windows again once (outside probe mode); the
// first of them, or null. A distortion plot made again is the one its
// runs show.
CPMDoc* OpenSavedPerformanceWindows(CG2DDoc& plot);
// Before a save: the records of each analysis whose saved plots were made
// windows again become those of its open plots. A distortion analysis
// without an open plot keeps its records (they hold its numeric output).
void StorePerformanceWindows(CCirDoc& schematic);

}  // namespace orvx
