// The watch window (one at most): the current analysis's watch expressions
// beside their present values, edited in place; the breakpoint dialog of the
// current analysis; and the periodic-steady-state options dialog.
#pragma once

#include <QTableWidget>
#include <memory>
#include <string>

#include "circuit/file/analysis_settings.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "shell/documents/ct_view_rules.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QMdiSubWindow;

namespace orvx {

class CG2DDoc;
struct WatchBreakpointState;

inline constexpr int kWatchListId = 35656;
inline constexpr int kBreakpointTemplate = 1080;
inline constexpr int kBreakpointList = 1081;
inline constexpr int kBreakpointDelete = 1085;
inline constexpr int kBreakpointDeleteAll = 1086;
inline constexpr int kBreakpointEditor = 1087;
inline constexpr int kPSSTemplate = 2651;
inline constexpr int kPSSIterations = 2652;
inline constexpr int kPSSTolerance = 2653;
inline constexpr int kPSSPeriods = 2654;
inline constexpr int kPSSPlot = 2656;
inline constexpr int kPSSDefaults = 1348;

class CWatchDoc : public CDoc {
 public:
  CWatchDoc();
};

// The list control of the watch view: the last row is the entry row, where
// typing starts a new expression.
class CWatchListCtrl : public QTableWidget {
 public:
  explicit CWatchListCtrl(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class CWatchView : public CMDIView {
 public:
  explicit CWatchView(CWatchDoc* document);
  ~CWatchView() override;

  // Shows one row's value again, or every row's (first -1). While a run is
  // under way without live values nothing changes.
  void RefreshList(int first);
  // Shows the values a running analysis computed on its own thread.
  void ShowLiveValues();
  void DeleteExpression(int row);
  void FitColumns();
  CWatchListCtrl* List() const { return list_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  friend class CWatchListCtrl;
  // The live-values switch, Exit Analysis and the value format, each
  // registered once.
  void InstallCommands();
  void EditFinished(int row, const std::string& text);
  void StartEdit(int row, const QString& seed);
  void SetRow(int row, const std::string& expression, const std::string& value);
  CWatchListCtrl* list_;
  bool filling_ = false;
  std::weak_ptr<WatchBreakpointState> state_;  // of the plot document it opened on
};

class CWatchFrame : public CMDIFrame {
 public:
  explicit CWatchFrame(QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// The watch list of the current analysis document (null without one), and
// the circuit it belongs to marked as changed.
WatchSettings* CurrentWatchSettings();
void MarkAnalysedCircuitModified(CG2DDoc& plot);
// The open watch window's view, or null.
CWatchView* OpenWatchView();
// Where the schematics keep their lists, the run's watch refresh and the
// breakpoint pause: installed with the plot windows.
void InstallWatchWindows();
void UninstallWatchWindows();
// The end of the analysis: the analysis keeps that its watch window was
// open, and where, and the window closes.
void CloseWatchWindowWithPlot(CG2DDoc& plot);
// Opens the watch window when the plot document's analysis had it open
// as its plot window last closed (in its mode: normal or probe).
void ReopenWatchWindow(CG2DDoc& plot);
// Makes the watch window for the current analysis (its frame), or null.
QMdiSubWindow* CreateWatchWindow();

class CBreakpointDlg : public CDialog2 {
 public:
  CBreakpointDlg(QWidget* parent, CG2DDoc& plot);
  const BreakpointTexts& WorkingCopy() const { return copy_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id) override;

 private:
  void FillList(int select);
  void RowSelected(int row);
  void EditorChanged();
  CG2DDoc& plot_;
  BreakpointTexts copy_;
  QListWidget* list_ = nullptr;
  QPlainTextEdit* editor_ = nullptr;
  bool filling_ = false;
};

class CPSSDlg : public CDialog2 {
 public:
  CPSSDlg(QWidget* parent, CG2DDoc& plot);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id) override;

 private:
  void ShowValues();
  CG2DDoc& plot_;
  QLineEdit* fields_[3] = {};
  QCheckBox* plot_check_ = nullptr;
};

// The breakpoint dialog on the current analysis document (command 17182).
void RunBreakpointDialog(QWidget* parent);

}  // namespace orvx
