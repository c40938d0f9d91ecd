// Result tables written into a spreadsheet workbook: `CMSExcel`, the one
// writer every table export goes through (worksheets named and selected,
// cells addressed by column and row number, alignments, widths, auto-fit,
// border weights, a heading centred across columns), and the backend it
// drives. The backend receives the calls of the spreadsheet program's object
// model by range name; the program's own backend builds the workbook in
// memory and, when it is made visible, writes it as an .xlsx file (through
// a temporary file and one rename) and opens it with the desktop's
// spreadsheet program. Tests install a recording backend.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace orvx {

// Horizontal alignments and the border constants the callers pass.
inline constexpr int kXlLeft = -4131;
inline constexpr int kXlRight = -4152;
inline constexpr int kXlCenter = -4108;
inline constexpr int kXlCenterAcrossSelection = 7;
inline constexpr int kXlMedium = -4138;
inline constexpr int kXlEdgeLeft = 7;
inline constexpr int kXlEdgeTop = 8;
inline constexpr int kXlEdgeBottom = 9;
inline constexpr int kXlEdgeRight = 10;
// Message shown when no workbook can be started.
inline constexpr int kMsgExcelUnavailable = 7500;

// A failure inside the backend: its text becomes the writer's error text.
class WorkbookFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The spreadsheet program as the writer sees it. Every call may throw
// (WorkbookFailure or any std::exception); the writer catches.
class IWorkbookBackend {
 public:
  virtual ~IWorkbookBackend() = default;
  // False when the program cannot be started at all.
  virtual bool Start() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual int SheetsInNewWorkbook() = 0;
  virtual void SetSheetsInNewWorkbook(int count) = 0;
  // False when no workbook was added.
  virtual bool AddWorkbook() = 0;
  virtual int SheetCount() = 0;
  virtual void SelectSheet(int index) = 0;  // 1-based
  virtual void SetSheetName(const std::string& name) = 0;
  virtual void SetValueText(const std::string& range, const std::string& text) = 0;
  virtual void SetValueNumber(const std::string& range, double value) = 0;
  // A formula the writer itself composed ("=SUM(B2:B4)"). A text put with
  // SetValueText is always kept as text, whatever it begins with, so a
  // circuit's names and attribute values never become formulas.
  virtual void SetValueFormula(const std::string& range, const std::string& formula) = 0;
  virtual void SetHorizontalAlignment(const std::string& range, std::int32_t alignment) = 0;
  virtual void SetColumnWidth(const std::string& range, double width) = 0;
  virtual double GetColumnWidth(const std::string& range) = 0;
  virtual void AutoFitEntireColumn(const std::string& range) = 0;
  virtual void SetBorderWeight(const std::string& range, int edge, std::int16_t weight) = 0;
  virtual void SetUserControl(bool on) = 0;
};

// Makes the backend of each new writer; null restores the program's own
// (.xlsx files). A factory that returns null means "no spreadsheet program".
using WorkbookBackendFactory = std::function<std::unique_ptr<IWorkbookBackend>()>;
void SetWorkbookBackendFactory(WorkbookBackendFactory factory);
std::unique_ptr<IWorkbookBackend> MakeWorkbookBackend();

// Where the program's own backend writes the workbooks it shows, and what
// opens a written file (default: nothing, as in a batch run).
void SetWorkbookFolder(const std::string& folder);
void SetWorkbookOpener(std::function<void(const std::string& path)> opener);
// The .xlsx backend on its own (tests write through it directly).
std::unique_ptr<IWorkbookBackend> MakeXlsxWorkbookBackend();
// Path of the last workbook file the .xlsx backend wrote (empty: none).
std::string LastWrittenWorkbook();

class CMSExcel {
 public:
  CMSExcel();
  ~CMSExcel();
  CMSExcel(const CMSExcel&) = delete;
  CMSExcel& operator=(const CMSExcel&) = delete;

  // The text of the first failure; empty while all went well.
  std::string errorText;

  static std::string ColumnName(int column);
  static std::string CellName(int column, int row);
  static std::string RangeName(int column1, int row1, int column2, int row2);

  // 1 with a workbook of exactly sheets worksheets, worksheet 1 current; 0
  // on failure (an empty error text: nothing could be started).
  int NewExcelBook(bool visible, int sheets);
  void SetSheet(int index);
  void SetSheetName(const char* name);
  // Text form: the text is put as it stands. The number-format text is
  // accepted and not applied.
  void SetText(int column, int row, int alignment, const char* numberFormat, const std::string& text);
  void SetText(int column, int row, int alignment, const char* numberFormat, double value);
  // A formula of the writer's own making (never a text read from a file).
  void SetFormula(int column, int row, int alignment, const char* numberFormat, const std::string& formula);
  void SetColumnWidth(int column, double width);
  double GetColumnWidth(int column);
  void AutoFitExcelColumn(int column);
  void SetExcelBorderWidth(int column1, int row1, int column2, int row2, int weight);
  void CenterAcrossSelection(int column, int count, int row);
  void SetUserControl(bool on);
  // Shows the workbook and empties the error text.
  void MakeVisible();

  // The common catch step: the error text from the exception ("Error"
  // without one; a leading "#E" removed).
  void SetError(const std::exception* e);

 private:
  template <class F>
  void Guarded(const char* method, F&& body);
  std::unique_ptr<IWorkbookBackend> application;
  bool workbook = false;
};

// Reports "#EWhile saving to Excel:\n%s" with the text.
void ReportExcelError(const std::string& text);

}  // namespace orvx
