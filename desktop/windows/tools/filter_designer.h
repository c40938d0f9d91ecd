// The filter designer's windows: the active and passive designer sheets
// (the Specifications page, the implementation page of the kind, the
// options page), the stage table, the Bode plot window, and the main
// window's two commands that open them. The sheet is the design record
// (CFilter): the pages edit it, every change runs the design again, and OK
// saves the design file and places the circuit in a new window.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "desktop/gui/draw_context.h"
#include "desktop/gui/edit_list_ctrl.h"
#include "desktop/gui/property_sheet2.h"
#include "desktop/plot_view/plot_dialog.h"
#include "tools/filters/design_file.h"
#include "tools/filters/designer_rules.h"
#include "tools/filters/filter_design.h"
#include "desktop/windows/tools/filter_plot_doc.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvx {

// The sheet's own buttons.
inline constexpr int kFilterDefaultsButton = 16132;
inline constexpr int kFilterBodeButton = 16130;
inline constexpr int kFilterStepButton = 16133;
inline constexpr int kFilterImpulseButton = 16134;
// Pages.
inline constexpr int kFilterSpecPageTemplate = 16101;
inline constexpr int kActiveCircuitPageTemplate = 16450;
inline constexpr int kPassiveCircuitPageTemplate = 16451;
inline constexpr int kFilterOptionsPageTemplate = 16452;
inline constexpr int kFilterPlotTemplate = 16453;
// The stage tables.
inline constexpr int kSpecStageTable = 16180;
inline constexpr int kActiveStageTable = 16455;
// Commands of the stage tables' menus.
inline constexpr int kTopologyMenuFirst = 1000;
inline constexpr int kSwapMenuFirst = 200;

class CFilterSheet;
class CFilterSpecPage;
class CActiveCircuitPage;
class CFilterOptionsPage;
class CFltBodePlotDlg;
class CFltTransientPlotDlg;
class CG2DDoc;
class CPlotViewWnd;

// The Specifications page's sketch of the tolerance template of a filter
// type: the allowed region a yellow polygon inside a white frame, with the
// band labels; blank (face colour only) for delay designs and designs by
// order.
void DrawFilterTemplate(CDC& dc, int type, bool blank, int width, int height, ColorValue face);

// The button width of the sheet's row of seven: (W - 2m - 6g + 6) / 7.
int FilterSheetButtonWidth(int sheetWidth, int margin, int gap);

// The stage table of the Specifications page (F0, Q0, FN) and of the active
// implementation page (topology, gain, F0, Q0, FN): edits go straight into
// the design's per-stage arrays and run the design again; the right button
// offers swaps of a value with another stage.
class CStageListCtrl : public CEditListCtrl {
 public:
  CStageListCtrl(CFilterSheet* sheet, QWidget* parent);
  CFilterSheet* sheet;
  int topologyColumn = -1, gainColumn = -1, f0Column = -1, q0Column = -1, fnColumn = -1;
  // Fills F0, Q0 and FN of a row ("." where the stage has none).
  void FillStageRow(int row);
  StageColumn ColumnMeaning(int column) const;
  bool IsCellEditable(int column, int row) const override;
  void EndLabelEdit() override;
  void OnCellAction(QPoint point) override;
  // A swap command 200 + row with the remembered cell.
  void OnSwapCommand(int id);

 protected:
  void OnRightButtonDown(QPoint point) override;

 private:
  int swapColumn_ = -1, swapRow_ = -1;
};

class CFilterSpecPage : public CPropertyPage2 {
 public:
  explicit CFilterSpecPage(CFilterSheet* sheet);
  CFilterSheet* sheet;
  CStageListCtrl* stages = nullptr;

  void ReadSpecification();
  void ShowSpecification();
  void SelectTypeAndResponse();
  void UpdateControlStates();
  void ShowOrders();
  // Runs the design; a refused specification falls back to the accepted one.
  void ValidateDesign();
  void Redesign(bool withPlots);
  void BuildAutoMacroName();
  void DrawTemplate();
  QLineEdit* Edit(int id) const;
  QRadioButton* Radio(int id) const;
  QLabel* OrderText(int response) const;
  int CheckedResponse() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void showEvent(QShowEvent* event) override;

 private:
  void OnTypeClicked(int type);
  void OnModeClicked(int mode);
  void OnResponseClicked();
  void OnFieldFinished(int id);
  // The handlers' common step: set-arrays, the control states, the redesign.
  void ChangeAndRedesign();
  void FillStages();
  std::map<int, QLineEdit*> edits_;
  std::map<int, QRadioButton*> radios_;
  std::map<int, QLabel*> orders_;
  std::map<int, std::vector<QWidget*>> groups_;  // by the group's first box id
  QLabel* sketch_ = nullptr;
};

class CFilterCircuitPage : public CPropertyPage2 {
 public:
  CFilterCircuitPage(CFilterSheet* sheet, int templateId, const std::string& caption);
  CFilterSheet* sheet;
  virtual void ReadCircuitPage();
  virtual void FillCircuitPage();
  QLineEdit* Edit(int id) const;
  QRadioButton* Radio(int id) const;

 protected:
  // The page's controls common to both kinds, placed from top.
  void CreateCommonControls(int top);
  // A change that the preview follows: read, then the redesign when
  // "ViewCir" is on.
  void ChangeAndRedesign();
  std::map<int, QLineEdit*> edits_;
  std::map<int, QRadioButton*> radios_;
};

class CActiveCircuitPage : public CFilterCircuitPage {
 public:
  explicit CActiveCircuitPage(CFilterSheet* sheet);
  CStageListCtrl* stages = nullptr;
  void ReadCircuitPage() override;
  void FillCircuitPage() override;
  void FillStageTable();
  // Marks available topologies; the first one, or Fleischer-Tow.
  int GetAvailableTopologies(bool available[8]) const;
  void ShowTopologyMenu(QPoint point);
  void OnTopologyCommand(int id);
  void FixUnavailableTopologies();
  void UpdateGainAdjustState();
  // What showing the page does: the stage table filled, the cell lists
  // enabled by type, unavailable topologies replaced.
  void OnSetActive();
  QComboBox* Combo(int id) const;
  QCheckBox* sameCircuit = nullptr;

 protected:
  bool OnInitDialog() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void OnOK() override;

 private:
  void SetStageTopology(int stage, int code);
  std::map<int, QComboBox*> combos_;
  QLabel* typeLabel_ = nullptr;
};

class CPassiveCircuitPage : public CFilterCircuitPage {
 public:
  explicit CPassiveCircuitPage(CFilterSheet* sheet);
  void ReadCircuitPage() override;
  void FillCircuitPage() override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

class CFilterOptionsPage : public CPropertyPage2 {
 public:
  explicit CFilterOptionsPage(CFilterSheet* sheet);
  CFilterSheet* sheet;
  void FillOptions();
  void ReadOptions();
  void UpdateEnables();
  QLineEdit* Edit(int id) const;
  QCheckBox* Check(int id) const;
  QRadioButton* Radio(int id) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void showEvent(QShowEvent* event) override;

 private:
  void OnPlotOption();
  void OnAutoName();
  std::map<int, QLineEdit*> edits_;
  std::map<int, QCheckBox*> checks_;
  std::map<int, QRadioButton*> radios_;
};

// The Bode plot beside the sheet: the design's ideal response (gain, phase
// and group delay over the plot range, the requirement mask of a design by
// specification over the gain) in a plot view of its own document, drawn
// again on every redesign.
class CFltBodePlotDlg : public CPlotDlg {
 public:
  explicit CFltBodePlotDlg(CFilterSheet* sheet);
  ~CFltBodePlotDlg() override;
  // Computes the curves again from the current design; redraws.
  void PreparePlotData();
  CFltDoc& Document() { return doc_; }
  CPlotViewWnd* View() const { return view_; }

 private:
  CFilterSheet* sheet_;
  CFltDoc doc_;
  CPlotViewWnd* view_;
};

// The step or impulse response beside the sheet: the generated circuit,
// drawn into the window's own circuit, runs its transient with the test
// switch on the impulse or the step source, and the window shows the run's
// V(IN) and V(OUT) in a plot view (cursors, scales, the plot sheet), run
// again on each redesign.
class CFltTransientPlotDlg : public CPlotDlg {
 public:
  // kind 1 impulse, 2 step.
  CFltTransientPlotDlg(CFilterSheet* sheet, int kind);
  ~CFltTransientPlotDlg() override;
  void PreparePlotData();
  int Kind() const { return kind_; }
  // The run's result: 0, or the code the design or the run gave.
  int RunResult() const { return runResult_; }
  // The window's circuit (made by the first preparation) and its
  // transient document, which the run filled.
  CCTDoc* Circuit() const { return circuit_; }
  CG2DDoc* PlotDocument() const;
  CPlotViewWnd* View() const { return view_; }
  // The points of a curve of the run (0: V(IN), 1: V(OUT)); false without.
  bool CurvePoints(int curve, std::vector<double>* x, std::vector<double>* y) const;
  // Closing lets the run's circuit go with the view.
  void CloseDialog() override;

 private:
  void DropView();
  CFilterSheet* sheet_;
  int kind_;
  int runResult_ = 0;
  CCTDoc* circuit_ = nullptr;  // owned
  CPlotViewWnd* view_ = nullptr;
  QWidget* bar_ = nullptr;  // made with the first view, kept with the dialog
};

class CFilterSheet : public CPropertySheet2, public CFilter {
 public:
  explicit CFilterSheet(bool activeSheet, QWidget* parent);
  ~CFilterSheet() override;

  bool IsActiveSheet() const { return active != 0; }
  std::string GetStageCellName(bool hasZeros, int topology, int filterType) const override;
  void Reset() override;
  void RestoreDefaults();
  // The generated circuit opens in a new circuit window, shown maximised.
  void ShowGeneratedCircuit(CCTDoc* document) override;
  // Save To Current: the active schematic window's run document, holding
  // the schematic's drawing and pages as they are now, after an undo step
  // "Filter Add" of the schematic; null without a schematic window (a new
  // circuit is made) or while its circuit runs.
  CCTDoc* ActiveCircuitDocument() override;
  // What the generation added goes into the schematic; its window shows it.
  void CurrentCircuitDone(CCTDoc& document) override;
  // Runs the design (with the circuit when asked); the design's result.
  int RunDesign(bool makeCircuit);
  void OpenBodePlot();
  // kind 1 the impulse response, 2 the step response.
  void OpenTransientPlot(int kind);
  void ClosePlotDialogs();
  bool PlotsOpen() const;
  void RefreshPlots();
  int SaveDesignFile() { return designFile.SaveDesignFile(*this); }

  CFilterSpecPage* specPage = nullptr;
  CFilterCircuitPage* circuitPage = nullptr;
  CActiveCircuitPage* activePage = nullptr;  // the active sheet's
  CFilterOptionsPage* optionsPage = nullptr;
  CFilterDesignFile designFile;
  QPointer<CFltBodePlotDlg> bodePlot;
  QPointer<CFltTransientPlotDlg> impulsePlot, stepPlot;
  char typeLabel[100] = {};
  int lastTypeId, lastResponseId, responseCount;
  int stageEdited = 0;
  bool busy = false;
  // The Y ranges the Bode plot's groups showed last (Auto Scale off keeps them).
  double bodeYRanges[4][2] = {};

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOutButtons();
  std::map<int, QPushButton*> buttons_;
  QPointer<QWidget> currentHost_;  // the window Save To Current adds to
  CCTDoc* currentRun_ = nullptr;
  // The schematic's page editors its run document writes through meanwhile,
  // and the dialect the run document stated before.
  std::set<const CTxtEdit*> lentEditors_;
  int runDialect_ = 0;
};

// The designer open now (null when none).
CFilterSheet* OpenFilterDesigner();
// Commands 16100 and 16470: the sheet of the kind, modal; with OK the
// design file is saved and the circuit made.
void OnFilterDesignerCommand(QWidget* parent, int id);

}  // namespace orvx
