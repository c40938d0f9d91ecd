// One table written either as delimited text into a file (then shown in a
// text window) or into a new workbook, through the same cell, separator and
// line-end calls.
#pragma once

#include <string>

#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "plots/workbook/excel_workbook.h"

namespace orvx {

enum TableOutputMode : int { kTableOutputText = 1, kTableOutputWorkbook = 2 };

// Flags of the document opened from a written text file: activate it, and
// maximise it when the active child window is maximised.
inline constexpr unsigned kOpenWrittenTextFlags = 0x12;

class CTableOutput {
 public:
  // Any mode other than 1 and 2 makes every operation do nothing.
  CTableOutput(int mode, const char* fileName, int separator);
  ~CTableOutput();
  CTableOutput(const CTableOutput&) = delete;
  CTableOutput& operator=(const CTableOutput&) = delete;

  void SetSheetName(const char* name);
  int WriteCell(const char* text, int alignment);
  int NextColumn();
  int WriteNameValue(const char* name, const char* value);
  int WriteNameNumber(const char* name, double number);
  void NewLine();
  void AutoFitColumn(int column);
  // Text mode: the file takes its place and opens as a document. A table
  // destroyed without it is closed and kept, but not opened.
  void ShowResult();
  void ReportErrors();

  int mode;
  std::string fileName;
  CMSExcel workbook;
  CTextFile file;
  int result = 0;
  int column = 1;
  int row = 1;
  int separator;

 private:
  void Keep(int code, bool replace);
  PendingFile pending;
  bool open = false;
};

}  // namespace orvx
