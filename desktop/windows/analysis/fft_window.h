// The FFT window on the desktop: its view (the plot view of the FFT
// document, with the update's messages shown over the plot), its frame,
// the property sheet with the plot page (each curve's waveform, function,
// data window and reference frequency) and the FFT parameters page, the
// Add FFT Window command on a transient plot and the list of a circuit's
// FFT windows.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/property_sheet2.h"
#include "plots/fourier/fft_doc.h"
#include "desktop/plot_view/fft_page.h"
#include "desktop/plot_view/plot_sheet.h"

namespace orvx {

class CPlotViewWnd;

// Controls of the plot page.
inline constexpr int kFFTWaveformCombo = 1626;
inline constexpr int kFFTWindowCombo = 1627;
inline constexpr int kFFTReferenceEdit = 1665;
inline constexpr int kFFTReferenceLabel = 1666;
inline constexpr int kFFTAddCurve = 1667;
inline constexpr int kFFTDeleteCurve = 1668;
// The select tool the view starts with; the properties command it counts.
// The main window's commands: a new FFT window, the list of them.

class CFFTView : public CMDIView {
 public:
  explicit CFFTView(CFFTDoc* document, QWidget* parent = nullptr);
  ~CFFTView() override;
  CFFTDoc* FFTDocument() const { return doc_; }
  CPlotViewWnd* Window() const { return window_; }
  // The sheet from a page (1 the plot page, 2 for a new window); 1 when it
  // ended with OK.
  int ShowProperties(int startPage);
  // The open-properties hook: nothing while a run goes on or waits.
  void OpenProperties();
  // The window title from the document; the plot draws the message object.
  void RefreshFromDocument();
  // Command 17291: the window's curves, run by run, to a text file.
  bool NumericOutputEnabled() const;
  // Commands other than the window's own registered ones go to its plot.
  bool OnCommand(int id) override;
  // The view lets its document go (its window closes, the document stays).
  void ReleaseDocument();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  // Print, the properties and the numeric output, each registered once.
  void InstallCommands();
  CFFTDoc* doc_;
  CPlotViewWnd* window_;
};

class CFFTFrame : public CMDIFrame {
 public:
  CFFTFrame();
  ~CFFTFrame() override;
};

// The plot page: edits the sheet's working copy of the rows.
class CFFTPlotPage : public CPropertyPage2 {
 public:
  CFFTPlotPage(CFFTDoc& document, std::vector<PerformanceRow>& rows);
  QWidget* Control(int id) const;
  template <class T>
  T* Item(int id) const {
    return dynamic_cast<T*>(Control(id));
  }
  QListWidget* CurveList() const { return curves_; }
  bool Initialize() { return OnInitDialog(); }
  // The handlers (tests call them).
  void ShowSelectedWaveform();
  void UpdateControls();
  void OnWaveformChange();
  void OnWindowChange();
  void OnReferenceChange();
  void OnFunctionClicked(int id);
  void OnAddCurve();
  void OnDeleteCurve();
  bool Modified() const { return modified_; }
  // What the sheet's other pages hear of the rows: a row added after row
  // `from` (-1 none), row i deleted, a row's label or axis kinds changed.
  std::function<void(int from)> rowAdded;
  std::function<void(int row)> rowDeleted;
  std::function<void()> rowsChanged;

 protected:
  bool OnInitDialog() override;

 private:
  PerformanceRow* Selected();
  void RefreshLabels();
  CFFTDoc& doc_;
  std::vector<PerformanceRow>& rows_;
  std::map<int, QWidget*> controls_;
  QListWidget* curves_ = nullptr;
  QButtonGroup* functions_ = nullptr;
  bool filling_ = false;
  bool modified_ = false;
};

// The FFT window's sheet: the FFT plot page, the shared format and colour
// pages over the window's curves, the FFT parameters page and the shared
// scope page. Apply and OK hand the rows to the document, whose curves are
// made again (Cancel after an Apply makes them again from the rows the
// sheet found); what the format and colour pages changed goes into the rows
// first, so the rebuilt curves keep it.
class CFFTPropSheet : public CG2DPropSheet {
 public:
  CFFTPropSheet(QWidget* parent, CFFTDoc& document, int startPage);
  CFFTPlotPage* PlotPage() const { return plot_; }
  CFFTPage* ParametersPage() const { return parametersPage_; }
  // The working copies into the document, the curves made again.
  void ApplyToDocument();
  void OnOK() override;
  void OnApplyNow() override;
  // Cancel, also after an Apply: the rows and curves the sheet found.
  void OnCancel() override;

 protected:
  // The working curves follow the rows: one per row, in row order.
  void CopiesMade() override;

 private:
  // The plot page's row changes into the working curves and the pages.
  void RowAdded(int from);
  void RowDeleted(int row);
  void RowsChanged();
  // The format and colour pages' edits of the working curves into the rows.
  void StoreEditsIntoRows();
  CFFTDoc& fftDoc_;
  std::vector<PerformanceRow> rows_;
  // The rows at opening, made into curves again by a Cancel after an Apply.
  std::vector<PerformanceRow> openedRows_;
  CFFTPlotPage* plot_;
  // The FFT page edits the document's parameters: its OK writes them
  // before the curves are made again.
  CFFTPage* parametersPage_;
  // Each working curve's scale as made (range low and high, grid and bold
  // step, X then Y): a scale that differs at OK was edited.
  std::vector<std::array<double, 8>> madeScales_;
  // Each row's Y axis kind as the working curves last took it: a function
  // click that changes it reaches the curve, an edit on the format page is
  // not undone by other rows' changes.
  std::vector<std::int32_t> rowAxes_;
};

// Command 14650: a new FFT window on the current transient plot, its sheet
// opened; Cancel on that first sheet closes the window again. The new
// document, or null.
CFFTDoc* OnNewFFTWindow(CG2DDoc& source);
// Enabled on a transient plot window that is shown, with no run going on.
bool NewFFTWindowEnabled(CG2DDoc* source);
// The FFT windows of the circuit's transient list.
std::vector<CFFTDoc*> FFTWindowsOf(CCTDoc* circuit);
// Command 14662: the list of the FFT windows; 14652 + n activates one.
void OpenFFTWindowList(CCTDoc* circuit, QWidget* owner);
void ShowFFTWindow(CCTDoc* circuit, int n);
// The FFT windows a schematic's file saved, opened again over its
// transient plot (once per schematic; before its first run).
void OpenSavedFFTWindows(CG2DDoc& transientPlot);
// The open FFT windows into the schematic's records, for a save (the
// records stay as read while their windows were never opened).
void StoreFFTWindows(CCirDoc& schematic);
// The analysis the window was opened from is left: its window closes, the
// circuit keeps the document (saved with it) and the analysis's next set-up
// opens the window again.
void CloseFFTWindowWithAnalysis(CFFTDoc& doc);
void ReopenFFTWindow(CFFTDoc& doc);
// The document template of the FFT window kind.
void InstallFFTWindows();

}  // namespace orvx
