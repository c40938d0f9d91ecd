/*
 * Writes a table as delimited text or as workbook cells, the mode given at construction deciding
 * the branch in each call. In text mode the caller places separators with NextColumn, while in
 * workbook mode the column and row counters place the cells. Text write failures gather in result
 * and cell failures in workbook.errorText. The text file is committed once, by ShowResult or else
 * by the destructor.
 */
#include "plots/workbook/table_output.h"

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/document_files.h"
#include "core/services/services.h"

namespace orvx {
namespace {

// Stored in result after the constructor has already shown the message for the failure.
constexpr int kReportedFailure = 15055;

}  // namespace

CTableOutput::CTableOutput(int mode_, const char* name, int separator_)
    : mode(mode_), fileName(name ? name : ""), separator(separator_) {
  file.Init();
  if (mode == kTableOutputText) {
    // The text goes to a temporary beside the file and replaces it when
    // the table is shown.
    const int code = OpenPendingTextFile(fileName, file, pending, "wt");
    if (code) {
      ReportMessage(nullptr, 0, "E", code, fileName.c_str());
      result = kReportedFailure;
    } else {
      // Text writes and the final commit depend on this flag, so a file that could not be opened
      // is never touched.
      open = true;
    }
  } else if (mode == kTableOutputWorkbook) {
    if (!workbook.NewExcelBook(false, 1)) {
      if (workbook.errorText.empty())
        ReportMessage(nullptr, 0, "E", kMsgExcelUnavailable);
      else
        ReportExcelError(workbook.errorText);
      result = kReportedFailure;
    }
  }
}

CTableOutput::~CTableOutput() {
  // A table that was not shown is still closed and kept, and a failure to
  // write it is reported.
  if (open) {
    open = false;
    // Reported at once, because result cannot be read after the destructor.
    if (const int code = CommitPendingTextFile(file, pending))
      ReportMessage(nullptr, 0, "E", code, fileName.c_str());
  }
}

void CTableOutput::Keep(int code, bool replace) {
  // A code of 0 never clears a failure. With 5 stored, a new 7 replaces it when replace is set and
  // is dropped otherwise.
  if (code && (replace || result == 0)) result = code;
}

void CTableOutput::SetSheetName(const char* name) {
  // An empty name keeps the worksheet's default one; the .xlsx backend would refuse it as an
  // error.
  if (mode == kTableOutputWorkbook && name && *name) workbook.SetSheetName(name);
}

int CTableOutput::WriteCell(const char* text, int alignment) {
  if (mode == kTableOutputText) {
    if (open) Keep(file.Printf("%s", text ? text : ""), true);
  } else if (mode == kTableOutputWorkbook) {
    workbook.SetText(column, row, alignment, nullptr, std::string(text ? text : ""));
    ++column;
  }
  // In workbook mode this is still the constructor's value.
  return result;
}

int CTableOutput::NextColumn() {
  // The low byte of separator is the character written, so 9 gives a tab.
  if (mode == kTableOutputText && open) Keep(file.Printf("%c", static_cast<char>(separator & 0xFF)), true);
  return result;
}

int CTableOutput::WriteNameValue(const char* name, const char* value) {
  if (mode == kTableOutputText) {
    if (open)
      Keep(file.Printf("%s%c%s", name ? name : "", static_cast<char>(separator & 0xFF), value ? value : ""), false);
  } else if (mode == kTableOutputWorkbook) {
    workbook.SetText(column, row, kXlLeft, nullptr, std::string(name ? name : ""));
    workbook.SetText(column + 1, row, kXlLeft, nullptr, std::string(value ? value : ""));
    column += 2;
  }
  return result;
}

int CTableOutput::WriteNameNumber(const char* name, double number) {
  if (mode == kTableOutputText) {
    if (open) Keep(file.Printf("%s%c%.16g", name ? name : "", static_cast<char>(separator & 0xFF), number), false);
  } else if (mode == kTableOutputWorkbook) {
    workbook.SetText(column, row, kXlLeft, nullptr, std::string(name ? name : ""));
    // Passed as a number, so the cell holds the value itself and not its printed digits.
    workbook.SetText(column + 1, row, kXlRight, nullptr, number);
    column += 2;
  }
  return result;
}

void CTableOutput::NewLine() {
  if (mode == kTableOutputText) {
    if (open) file.Printf("\n");
  } else if (mode == kTableOutputWorkbook) {
    column = 1;
    ++row;
  }
}

void CTableOutput::AutoFitColumn(int c) {
  if (mode == kTableOutputWorkbook) workbook.AutoFitExcelColumn(c);
}

void CTableOutput::ShowResult() {
  // A workbook is not shown here: the workbook member does that in its own destructor.
  if (mode != kTableOutputText || !open) return;
  // Cleared before the commit so that the destructor does not commit a second time.
  open = false;
  const int code = CommitPendingTextFile(file, pending);
  Keep(code, false);
  if (code == 0) Services::DocumentFiles().OpenDocumentByPath(fileName, kOpenWrittenTextFlags);
}

void CTableOutput::ReportErrors() {
  if (mode == kTableOutputText) {
    if (result) ReportMessage(nullptr, 0, "E", result, fileName.c_str());
  } else if (mode == kTableOutputWorkbook) {
    if (!workbook.errorText.empty()) ReportExcelError(workbook.errorText);
  }
}

}  // namespace orvx
