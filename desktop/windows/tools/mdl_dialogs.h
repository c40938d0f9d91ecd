// The model program window's dialogs: the parameter step, the part search,
// the parts list between open documents, the manual scale of a graph, the
// graph order, the fill of a graph's columns, the template list, the data
// export, the text import of the special paste and the new-part dialog
// (also adding and editing a user graph). Their decisions are headless
// (tools/model: mdl_dialog_rules.h, mdl_operations.h); these are the
// windows over them, each run modally by a command of CMDLView.
#pragma once

// The model program's headers come before any of Qt's.
// clang-format off
#include "tools/model/mdl_dialog_rules.h"
#include "tools/model/mdl_operations.h"
#include "tools/optimizer/optimization_problem.h"
#include "desktop/gui/dialog2.h"
#include "desktop/windows/tools/optimize_import_dlg.h"
// clang-format on

#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QTableWidget;

namespace orvx {

class CMDLView;

// Dialog templates and controls.
inline constexpr int kMdlStepDialog = 15400;
inline constexpr int kMdlStepParameter = 15401, kMdlStepFrom = 15402, kMdlStepTo = 15403,
                     kMdlStepStep = 15404, kMdlStepMultiply = 15405, kMdlStepAdd = 15406,
                     kMdlStepValue = 15407, kMdlStepButton = 15408;
inline constexpr int kMdlFindDialog = 15450;
inline constexpr int kMdlFindFirstField = 15451;  // 15451 to 15455
inline constexpr int kMdlFindText = 15456, kMdlFindWildcard = 15457, kMdlFindList = 15459;
inline constexpr int kMdlPartsListDialog = 15375;
inline constexpr int kMdlPartsDocB = 15417, kMdlPartsB = 15418, kMdlPartsA = 15419, kMdlPartsDocA = 15420,
                     kMdlPartsMove = 1364, kMdlPartsCopy = 1365, kMdlPartsDelete = 1366, kMdlPartsShow = 23;
inline constexpr int kMdlManualScaleDialog = 15339;
inline constexpr int kMdlScaleFirstEdit = 15379;  // 15379 to 15382
inline constexpr int kMdlGraphOrderDialog = 15486;
inline constexpr int kMdlGraphOrderList = 15487, kMdlGraphOrderUp = 15488, kMdlGraphOrderDown = 15489;
inline constexpr int kMdlFillDialog = 2600;
inline constexpr int kMdlFillFirst = 2601,
                     kMdlFillThird = 2611;  // radios +0..2, from +3, to +4, step +5, list +6
inline constexpr int kMdlTemplateDialog = 15821;
inline constexpr int kMdlTemplateList = 15823, kMdlTemplateDelete = 15824;
inline constexpr int kMdlExportDialog = 7601;
inline constexpr int kMdlExportExcel = 7602, kMdlExportText = 7603, kMdlExportFile = 7604,
                     kMdlSeparatorFirst = 15505, kMdlSeparatorOther = 15510, kMdlExportBrowse = 1363;
inline constexpr int kTextImportDialog = 15520;
inline constexpr int kTextImportMerge = 15521, kTextImportPreview = 15522, kTextImportSkip = 15523,
                     kTextImportStartRow = 15524;
inline constexpr int kMdlNewPartDialog = 15494, kMdlAddGraphDialog = 15493;
inline constexpr int kMdlNewPartTypes = 15495, kMdlNewPartAnalysis = 7303, kMdlNewPartCircuit = 7304,
                     kMdlNewPartBrowse = 7305, kMdlNewPartCurves = 15496, kMdlNewPartGraphName = 15497;

// The parameter step dialog over the current graph of a view.
class CMDLStepDlg : public CDialog2 {
 public:
  explicit CMDLStepDlg(CMDLView* view);
  bool OnCommand(int id) override;
  void OnStepButton();
  void OnParameterChange();
  void OnModeChange();
  bool Stepping() const { return run_.stepping; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ClearRangeFields();
  void FillRangeDefaults();
  void ShowValueAndRedraw(double value);
  void UpdateEnabling();
  // The work vector's entry of the chosen parameter; null when none.
  double* Parameter();
  CMDLView* view_;
  MdlStepRun run_;
  std::string savedCaption_;
  int selection_ = -1;
};

// The part search: the chosen part after OK, none after Cancel.
class CMDLFindDlg : public CDialog2 {
 public:
  explicit CMDLFindDlg(CMDLView* view);
  bool OnCommand(int id) override;
  void Search();
  MdlPart* Result() const { return result_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CMDLView* view_;
  MdlPart* result_ = nullptr;
};

// The parts of the open model program documents: copy, move and delete
// from side B into side A, and showing a part.
class CMDLPartsListDlg : public CDialog2 {
 public:
  explicit CMDLPartsListDlg(CMDLView* view);
  bool OnCommand(int id) override;
  CMDLView* SideView(bool sideA) const;
  // Double-click in a part list, or button 23 for side B after closing.
  void ShowSelectedPart(bool sideA);

 protected:
  bool OnInitDialog() override;

 private:
  void FillParts(bool sideA);
  void UpdateButtons();
  void Copy();
  void Delete();
  std::vector<MdlPart*> SelectedB() const;
  CMDLView* view_;
  bool changed_[2] = {};  // side A, side B
  std::vector<CMDLView*> views_;
};

// The four range texts of a graph; OK stores them into the graph.
class CMDLManualScaleDlg : public CDialog2 {
 public:
  CMDLManualScaleDlg(QWidget* parent, MdlGraph& graph);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  MdlGraph& graph_;
};

class CMDLChangeGraphOrderDlg : public CDialog2 {
 public:
  CMDLChangeGraphOrderDlg(QWidget* parent, MdlPart& part);
  bool OnCommand(int id) override;
  const std::vector<int>& Map() const { return map_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void RebuildMap();
  MdlPart& part_;
  std::vector<int> map_;
};

class CMDLFillDlg : public CDialog2 {
 public:
  CMDLFillDlg(CMDLView* view, MdlGraph& graph);
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void UpdateEnabling();
  MdlFillGroup ReadGroup(int first) const;
  CMDLView* view_;
  MdlGraph& graph_;
};

// mode 0 picks a template for a new part, 1 edits the list.
class CMDLTemplateDlg : public CDialog2 {
 public:
  CMDLTemplateDlg(CMDLView* view, int mode);
  bool OnCommand(int id) override;
  // After OK in pick mode: the code of the template load (0 none).
  int LoadResult() const { return loadResult_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void Fill();
  CMDLView* view_;
  int mode_;
  MdlTemplateListEdit edit_;
  int loadResult_ = 0;
};

class CMDLExportDlg : public CDialog2 {
 public:
  CMDLExportDlg(QWidget* parent, CMDLDoc& doc, const std::string& documentPath);
  bool OnCommand(int id) override;
  char Separator() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void UpdateEnabling();
  void SeparatorChosen();
  CMDLDoc& doc_;
  std::string documentPath_;
};

// The export into a new workbook: a sheet named after the part, one item
// per cell, labels left and data values right; a parameter value that is
// a non-zero number goes in as a number. The data columns are fitted to
// their contents and the workbook shown. Nothing is written when no
// workbook can be started (that is reported).
void WriteMdlExportWorkbook(const std::string& sheetName, const std::vector<MdlExportRow>& rows, int columns);

// The import settings kept while the program runs.
DelimitedTextSettings& RememberedTextImport();

class CTextImportDlg : public CDialog2 {
 public:
  CTextImportDlg(QWidget* parent, const std::string& text);
  bool OnCommand(int id) override;
  void Preview();
  int DataColumns() const { return columns_; }
  QTableWidget* PreviewList() const;

 protected:
  bool OnInitDialog() override;

 private:
  void ReadSettings();
  std::string text_;
  int columns_ = 0;
  bool filling_ = false;
};

// The measured curve of a user graph among the entries its analysis
// plots: the graph's own entry selected, else the first that begins with
// it, else the first.
inline constexpr int kMdlMeasureDialog = 15481, kMdlMeasureList = 15482;
class CMDLGetMeasureTextDlg : public CDialog2 {
 public:
  CMDLGetMeasureTextDlg(QWidget* parent, const std::vector<std::string>& entries, const std::string& current);
  int Chosen() const { return chosen_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::vector<std::string> entries_;
  std::string current_;
  int chosen_ = -1;
};

// MDL_IMPORT's dialog: the optimizer's curve import with its file, curve
// and append choices, whose OK hands the file and the append switch to
// the import into the current user graph instead of making goals.
struct MdlImportProblem {
  OptimizationProblem problem;
};
class CMDLImportDlg : private MdlImportProblem, public COptimizeImportDlg {
 public:
  explicit CMDLImportDlg(QWidget* parent);
  const std::string& File() const { return file_; }
  bool Append() const { return append_; }

 protected:
  void OnOK() override;

 private:
  std::string file_;
  bool append_ = false;
};

// What the new-part dialog asks for and gives.
struct NewPartRequest {
  int command = 0;
  std::string circuitFile;
  int analysis = -1;
  std::string xText, yText, graphName;
  int addGraph = 0;
};
// The curve entries ("X vs. Y") the analysis of a test circuit plots.
using MdlCurveLister = std::function<std::vector<std::string>(const std::string& circuit, int analysis)>;

class CMDLNewPartDlg : public CDialog2 {
 public:
  CMDLNewPartDlg(QWidget* parent, NewPartRequest& request, MdlCurveLister curves);
  bool OnCommand(int id) override;
  void UpdateEnabling();
  void FillCurves();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void Read();
  NewPartRequest& request_;
  MdlCurveLister curves_;
  std::string filledCircuit_;
  int filledAnalysis_ = -1;
};

}  // namespace orvx
