// The page print dialog of circuit and text documents: every page with a
// mark that chooses it for printing, the preview of the shown page sheet by
// sheet as it will print, the page's print scale (percent or fitted to one
// sheet), one scale for all pages, the colour options, printer set-up, the
// text pages' font, header and footer, and Print.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop/gui/printing.h"

class QPainter;

namespace orvx {

class CCirDoc;
class CCirHostView;
class CCTDoc;
class CDC;
struct CircuitPage;
struct CircuitSection;

inline constexpr int kPagePrintTemplate = 12540;
inline constexpr int kPagePrintList = 12542;
inline constexpr int kPagePrintScaleEdit = 116;
inline constexpr int kPagePrintSpin = 5806;
inline constexpr int kPagePrintFit = 450;
inline constexpr int kPagePrintScale = 451;
inline constexpr int kPagePrintSameScale = 12538;
inline constexpr int kPagePrintSheetText = 101;
inline constexpr int kPagePrintFitPercent = 12550;
inline constexpr int kPagePrintNextPage = 12546;
inline constexpr int kPagePrintPreviousPage = 12547;
inline constexpr int kPagePrintNextSheet = 12549;
inline constexpr int kPagePrintPreviousSheet = 12548;
inline constexpr int kPagePrintColour = 12543;
inline constexpr int kPagePrintLiveOnly = 12537;
// The scale typed is not 1 to 600 percent.
inline constexpr int kMsgBadPrintScale = 14091;
inline constexpr int kCodeBadPrintScale = 15055;

class CPagePrintDlg : public CPrintLayoutDlg {
 public:
  // A circuit window's document (its view prints and previews the pages)
  // or a text document (view null, text set).
  CPagePrintDlg(CCirDoc* circuit, CCirHostView* view, int section, int page);
  CPagePrintDlg(CCTDoc* text, CWnd* owner, int section, int page);
  ~CPagePrintDlg() override;

  bool OnCommand(int id) override;
  int ShownSection() const { return shownSection_; }
  int ShownPage() const { return shownPage_; }
  int SheetIndex() const { return sheet_; }
  int SheetCount() const { return sheetCount_; }
  // Lays the preview out again for the sheet shown (what a paint does) and
  // updates the sheet controls; the preview's pixels when wanted.
  void UpdatePreview();
  // Reads the scale of the edit and the radios into the shown page; 0, or
  // kCodeBadPrintScale with the message when asked.
  int ReadScale(bool messages);
  // Paints the preview of the shown sheet into a sample of that size.
  void RenderPreview(QPainter& painter, int width, int height);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CircuitSection* Sections(int* count) const;
  CircuitPage* ShownPagePointer() const;
  bool ShownIsText() const;
  void FillList();
  void ShowEntry(int row);
  void FillScaleControls();
  void UpdateButtons();
  void UpdateSheetControls();
  void EditProperties();
  void Print();

  CCirDoc* circuit_ = nullptr;
  CCirHostView* view_ = nullptr;
  CCTDoc* text_ = nullptr;
  CWnd* owner_ = nullptr;
  int shownSection_ = 0, shownPage_ = 0;
  int setupRan_ = 0;
  int sheet_ = 0, sheetCount_ = 0;
  int savedSameScale_ = 0;
  std::vector<std::pair<int, int>> pages_;
  std::vector<double> savedScales_;
  std::unique_ptr<CDC> printer_;
  bool filling_ = false;
};

}  // namespace orvx
