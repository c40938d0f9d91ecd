/*
 * Turns column and row numbers into range names, passes each table operation to a spreadsheet
 * backend and turns backend exceptions into a stored error text. NewExcelBook obtains the backend
 * and adds the workbook, so it has to come first: the sheet and cell calls do nothing without a
 * workbook. They also do nothing while errorText is filled, so the first failure silences the
 * later ones until MakeVisible empties it. Backends come from a factory shared by all writers
 * under a mutex, or from the .xlsx maker when no factory is set.
 */
#include "plots/workbook/excel_workbook.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "core/errors/math_error.h"
#include "core/report/report_message.h"

namespace orvx {
namespace {

std::mutex g_lock;
WorkbookBackendFactory g_factory;

}  // namespace

void SetWorkbookBackendFactory(WorkbookBackendFactory factory) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_factory = std::move(factory);
}

std::unique_ptr<IWorkbookBackend> MakeWorkbookBackend() {
  WorkbookBackendFactory factory;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // The copy lets the factory run outside the lock, so a factory that installs another one does
    // not block on this mutex.
    factory = g_factory;
  }
  return factory ? factory() : MakeXlsxWorkbookBackend();
}

CMSExcel::CMSExcel() = default;

CMSExcel::~CMSExcel() {
  // Showing the workbook may fail when the program went away meanwhile; the
  // failure must not leave the destructor.
  try {
    // With the .xlsx backend this call writes the file, unless the workbook has not changed since
    // it was last shown.
    MakeVisible();
  } catch (...) {
  }
  application.reset();
}

std::string CMSExcel::ColumnName(int column) {
  // Valid for columns 1 to 702, since at most two letters are formed: 26 gives q 0, r 25 and "Z";
  // 28 gives q 1, r 1 and "AB"; 702 gives "ZZ".
  const int q = (column - 1) / 26, r = (column - 1) % 26;
  std::string name;
  if (q > 0) name += static_cast<char>('A' + q - 1);
  name += static_cast<char>('A' + r);
  return name;
}

std::string CMSExcel::CellName(int column, int row) { return ColumnName(column) + std::to_string(row); }

std::string CMSExcel::RangeName(int column1, int row1, int column2, int row2) {
  return CellName(column1, row1) + ":" + CellName(column2, row2);
}

void CMSExcel::SetError(const std::exception* e) {
  std::string text;
  if (!e) {
    text = "Error";
  } else {
    GetExceptionText(text, *e);
  }
  // ReportExcelError puts its own "#E" in front, so one carried by the exception is dropped here.
  if (text.compare(0, 2, "#E") == 0) text.erase(0, 2);
  // An empty errorText means success to the other methods, so a failure without words still needs
  // some text.
  if (text.empty()) text = "Error";
  errorText = text;
}

// Runs one backend operation and lets no exception out: callers learn of a failure from errorText
// alone.
template <class F>
void CMSExcel::Guarded(const char* method, F&& body) {
  try {
    body();
  } catch (std::exception& e) {
    AppendErrorStack(e, method);
    SetError(&e);
  } catch (...) {
    SetError(nullptr);
  }
}

int CMSExcel::NewExcelBook(bool visible, int sheets) {
  int result = 0;
  Guarded("CMSExcel::NewExcelBook", [&] {
    application = MakeWorkbookBackend();
    if (!application || !application->Start()) {
      application.reset();
      return;
    }
    application->SetVisible(visible);
    // The sheet count is a setting of the backend, not of one workbook, so it is changed just for
    // AddWorkbook and then put back.
    const int saved = application->SheetsInNewWorkbook();
    application->SetSheetsInNewWorkbook(sheets);
    workbook = application->AddWorkbook();
    application->SetSheetsInNewWorkbook(saved);
    if (!workbook) return;
    SetSheet(1);
    // SetSheet catches its own failures, so the error text tells whether worksheet 1 was really
    // selected.
    result = errorText.empty() ? 1 : 0;
  });
  return errorText.empty() ? result : 0;
}

void CMSExcel::SetSheet(int index) {
  if (!errorText.empty() || !workbook) return;
  Guarded("CMSExcel::SetSheet", [&] {
    // An index past the last worksheet is ignored without an error, and the current worksheet
    // stays.
    if (application->SheetCount() < index) return;
    application->SelectSheet(index);
  });
}

void CMSExcel::SetSheetName(const char* name) {
  if (!errorText.empty() || !workbook) return;
  Guarded("CMSExcel::SetSheetName", [&] { application->SetSheetName(name ? name : ""); });
}

void CMSExcel::SetText(int column, int row, int alignment, const char* /*numberFormat*/,
                       const std::string& text) {
  if (!errorText.empty() || !workbook) return;
  Guarded("CMSExcel::SetText", [&] {
    const std::string cell = CellName(column, row);
    application->SetValueText(cell, text);
    application->SetHorizontalAlignment(cell, alignment);
  });
}

void CMSExcel::SetFormula(int column, int row, int alignment, const char* /*numberFormat*/,
                          const std::string& formula) {
  if (!errorText.empty() || !workbook) return;
  Guarded("CMSExcel::SetFormula", [&] {
    const std::string cell = CellName(column, row);
    application->SetValueFormula(cell, formula);
    application->SetHorizontalAlignment(cell, alignment);
  });
}

void CMSExcel::SetText(int column, int row, int alignment, const char* /*numberFormat*/, double value) {
  if (!errorText.empty() || !workbook) return;
  Guarded("CMSExcel::SetText", [&] {
    const std::string cell = CellName(column, row);
    application->SetValueNumber(cell, value);
    application->SetHorizontalAlignment(cell, alignment);
  });
}

void CMSExcel::SetColumnWidth(int column, double width) {
  if (!errorText.empty() || !workbook) return;
  // A column is addressed through its cell in row 1.
  Guarded("CMSExcel::SetColumnWidth", [&] { application->SetColumnWidth(CellName(column, 1), width); });
}

double CMSExcel::GetColumnWidth(int column) {
  if (!errorText.empty() || !workbook) return 0;
  double width = 0;
  Guarded("CMSExcel::GetColumnWidth", [&] { width = application->GetColumnWidth(CellName(column, 1)); });
  return errorText.empty() ? width : 0;
}

void CMSExcel::AutoFitExcelColumn(int column) {
  if (!errorText.empty() || !workbook) return;
  Guarded("CMSExcel::AutoFitExcelColumn", [&] { application->AutoFitEntireColumn(CellName(column, 1)); });
}

void CMSExcel::SetExcelBorderWidth(int column1, int row1, int column2, int row2, int weight) {
  if (!errorText.empty() || !workbook) return;
  Guarded("CMSExcel::SetExcelBorderWidth", [&] {
    const std::string range = RangeName(column1, row1, column2, row2);
    // 61398 is the same weight as -4138 in its unsigned 16-bit form.
    const auto w = static_cast<std::int16_t>(static_cast<std::uint16_t>(weight));
    for (int edge : {kXlEdgeLeft, kXlEdgeRight, kXlEdgeBottom, kXlEdgeTop})
      application->SetBorderWeight(range, edge, w);
  });
}

void CMSExcel::CenterAcrossSelection(int column, int count, int row) {
  if (!errorText.empty() || !workbook) return;
  Guarded("CMSExcel::CenterAcrossSelection", [&] {
    // The last column is inclusive: column 2, count 3, row 1 gives "B1:D1".
    application->SetHorizontalAlignment(RangeName(column, row, column + count - 1, row),
                                        kXlCenterAcrossSelection);
  });
}

void CMSExcel::SetUserControl(bool on) {
  if (application) application->SetUserControl(on);
}

void CMSExcel::MakeVisible() {
  // Not run through Guarded, so a backend exception reaches the caller, and errorText then keeps
  // its value.
  if (application) application->SetVisible(true);
  errorText.clear();
}

void ReportExcelError(const std::string& text) {
  ReportText(nullptr, 0, "#EWhile saving to Excel:\n%s", text.c_str());
}

}  // namespace orvx
