// A workbook backend for tests: every call it gets as a line of its log
// ("Sheet 1", "Name BOM", "A1 text Item", "B3 number 1", "B3 align -4152",
// "AutoFit B1").
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "plots/workbook/excel_workbook.h"

namespace orvx::testing {

// Stands in for the spreadsheet side of a workbook export and appends the sheet, cell, alignment
// and auto-fit calls to the caller's vector in the order they arrive, so a test can compare a
// whole export in one step. Visibility, width, border and user-control calls leave no entry. The
// log is held by reference, so the vector must outlive this object.
class RecordingBook final : public IWorkbookBackend {
 public:
  explicit RecordingBook(std::vector<std::string>* log) : log(*log) {}
  std::vector<std::string>& log;
  bool Start() override { return true; }
  void SetVisible(bool) override {}
  int SheetsInNewWorkbook() override { return 3; }
  void SetSheetsInNewWorkbook(int n) override { sheets = n; }
  bool AddWorkbook() override { return true; }
  // Answers with the number last given to SetSheetsInNewWorkbook, or 0 before that call.
  int SheetCount() override { return sheets; }
  void SelectSheet(int i) override { log.push_back("Sheet " + std::to_string(i)); }
  void SetSheetName(const std::string& n) override { log.push_back("Name " + n); }
  void SetValueText(const std::string& r, const std::string& t) override { log.push_back(r + " text " + t); }
  void SetValueFormula(const std::string& r, const std::string& t) override {
    log.push_back(r + " formula " + t);
  }
  void SetValueNumber(const std::string& r, double v) override {
    char text[40];
    // %g keeps six significant digits and drops trailing zeros: 1.0 is logged as 1.
    std::snprintf(text, sizeof text, "%g", v);
    log.push_back(r + " number " + text);
  }
  void SetHorizontalAlignment(const std::string& r, std::int32_t a) override {
    log.push_back(r + " align " + std::to_string(a));
  }
  void SetColumnWidth(const std::string&, double) override {}
  double GetColumnWidth(const std::string&) override { return 0; }
  void AutoFitEntireColumn(const std::string& r) override { log.push_back("AutoFit " + r); }
  void SetBorderWeight(const std::string&, int, std::int16_t) override {}
  void SetUserControl(bool) override {}
  int sheets = 0;
};

}  // namespace orvx::testing
