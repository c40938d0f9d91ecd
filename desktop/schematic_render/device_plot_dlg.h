// The device plot of the attribute dialog: a modeless frame beside the
// attribute dialog that hosts the program's plot view over the plot
// document of the part's test-circuit run, and the plot's limits dialog.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "desktop/gui/dialog2.h"
#include "plots/device_plot/device_plot_setup.h"
#include "desktop/plot_view/plot_dialog.h"

namespace orvx {

inline constexpr int kDevicePlotView = kPlotDialogView;
// The plot's limits command (also F9 in the plot) and the limits dialog's
// apply and default-limits buttons and its edits.
inline constexpr int kCmdClosePlot = kCmdClosePlotDialog;
inline constexpr int kLimitsApply = 1071, kLimitsDefaults = 1073, kLimitsFirstEdit = 17131;

// The limits dialog of the device plot: modal over the plot, it edits the
// shown plot's analysis limits (range, step or points, temperature, maximum
// change: the fields of its analysis kind). Apply reads the edits into the
// plot's limit strings and refreshes the plot; Default Limits refreshes it
// with the set-up's own limits; both show the limits the run used.
class CAttLimitsDlg : public CDialog2 {
 public:
  // `limitStrings`: the plot document's ten limit texts, kept by the owner.
  CAttLimitsDlg(int analysisKind, std::string* limitStrings, QWidget* parent);
  std::function<void()> apply, defaults;
  std::function<bool()> running;
  // While set, the first two edits are disabled.
  bool lockRanges = false;
  int AnalysisKind() const { return kind_; }
  // Apply enabled with the flag; the first two edits unless locked.
  void UpdateLimitsDialog(bool enable);
  void FillFields();
  void ReadLimitEdits();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id) override;

 private:
  int kind_;
  std::string* strings_;
};

class CDevicePlotDlg;

// What the frame shows over a kept run's plot document: the program's 2D
// plot view (window kind 10) and the document's tool bar. The desktop
// registers its maker; without one the frame shows its title only.
class DevicePlotContent {
 public:
  virtual ~DevicePlotContent() = default;
  // The bar above the view and the view; either may be null.
  virtual QWidget* Bar() = 0;
  virtual QWidget* View() = 0;
  // The widget the plot is drawn on (null while no document shows).
  virtual QWidget* Surface() = 0;
  // Shows the document (null: none). The view lets go of the document it
  // showed before this returns, so the caller may then close it.
  virtual void Show(CAPDoc* document) = 0;
  // A point of the surface on the drawn curve `curve` (false when none).
  virtual bool PointOnCurve(int curve, QPoint* at) = 0;
};
using DevicePlotContentMaker = std::function<std::unique_ptr<DevicePlotContent>(CDevicePlotDlg& frame)>;
void SetDevicePlotContentMaker(DevicePlotContentMaker maker);

// The device plot frame beside the attribute dialog: a plot dialog (a
// square as tall as the dialog on the side with more room), titled
// "Plot:%s Analysis", that hosts the plot view over the run's own plot
// document and keeps the run's test circuit open while it shows it.
class CDevicePlotDlg : public CPlotDlg {
 public:
  explicit CDevicePlotDlg(QWidget* parent);
  ~CDevicePlotDlg() override;
  // Shows the kept run's document (none without a run) under the plot
  // title, for the analysis kind the title names; the test circuit shown
  // before closes.
  void ShowPlot(int analysisKind, const std::string& plotTitle, std::shared_ptr<DevicePlotKept> run);
  // Lets go of the shown run: the view shows nothing and its test circuit
  // closes (before the next run opens its own); the frame's documents
  // leave it first and stay.
  void DropPlot();
  // The frame's plot documents, one per analysis kind (transient, AC, DC),
  // kept from the kind's first run to the frame's closing.
  DevicePlotDocuments& Documents() { return documents_; }
  // Before a run of the analysis kind: the shown plot's first curves give
  // their styles to the shared ones (a colour chosen on the plot stays),
  // the shown run is dropped, and the kind's document (null before its
  // first run) is returned for the run to plot into.
  CAPDoc* SelectPlotDocument(int analysisKind);
  const std::string& PlotTitle() const { return plotTitle_; }
  // The shown run (null: none); its plot document is Document().
  const DevicePlotKept* Run() const { return run_.get(); }
  // The widget the plot is drawn on (null while none shows) and the bar.
  QWidget* PlotArea() const { return content_ ? content_->Surface() : nullptr; }
  QWidget* PlotBar() const { return content_ ? content_->Bar() : nullptr; }
  bool PointOnCurve(int curve, QPoint* at) const { return content_ && content_->PointOnCurve(curve, at); }
  // Places the dialog beside its parent inside the parent's screen.
  void PlaceBesideParent() { PlaceDialog(); }
  // The shared curve styles a new frame starts from (before its first run).
  static void ResetCurveStyles();
  // Opens the limits dialog of the shown plot (command 16071, F9).
  std::function<void()> openLimits;
  // Closing while the plot runs only asks the run to stop (true then).
  std::function<bool()> stopsOnly;
  bool OnCommand(int id) override;
  // Every way of closing the frame comes here; while the plot runs it only
  // asks the run to stop.
  void CloseDialog() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string plotTitle_;
  // Destroyed after the run (whose circuit the shown document leaves
  // first) and after the view.
  DevicePlotDocuments documents_;
  std::shared_ptr<DevicePlotKept> run_;
  std::unique_ptr<DevicePlotContent> content_;
};

}  // namespace orvx
