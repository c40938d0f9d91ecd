// The Monte Carlo histogram window's property sheet: what is plotted and
// for which case with the title and the two axes' number formats, the nine
// colours with a preview, and the text font. The colour and font pages
// also edit the program-wide defaults when their owner asks for that.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/gui/dialog_host.h"
#include "desktop/gui/font_page.h"
#include "desktop/gui/toolbar_page.h"
#include "plots/montecarlo/mc_histogram_settings.h"
#include "desktop/plot_view/mc_histogram_sheet.h"
#include "desktop/plot_view/plot_get_sheet.h"
#include "desktop/plot_view/plot_pages.h"

class QListWidget;
class QLabel;

namespace orvx {

inline constexpr int kMcPlotTemplate = 17011;
inline constexpr int kMcColorTemplate = 17179;
inline constexpr int kMcSheetCaption = 13850;
inline constexpr int kMcFormatButtons[2] = {17012, 15693};
inline constexpr int kMcFormatLabels[2] = {17013, 15694};
inline constexpr int kMcOptionBoxes[2] = {17014, 17015};
inline constexpr int kMcColorList = 273;
inline constexpr int kMcColorPreview = 1006;
inline constexpr int kMcPaletteFirst = 19800;  // 64 palette buttons
inline constexpr int kMcOtherColor = 19865;
inline constexpr int kPageDefaultsButton = 1348, kPageSetAsDefaultButton = 1349;
// The sheet opens on its first page instead of the one shown last.
inline constexpr int kMcSheetModeFirstPage = 2;
inline constexpr int kMcAutoTitleHint = 20700;

class CMCGetSheet;

class CMCPlotPage : public CPlotPage {
 public:
  explicit CMCPlotPage(McHistogramDocument* document);
  McHistogramSettings* Record() const { return record_; }
  // The number-format dialog of a format button (the spin-edit dialog by
  // default): true when confirmed.
  std::function<bool(FormatSpec&)> editFormat;
  void OnFormatButton(int which);
  // The status-bar hint of a control of the page.
  int HintOf(int controlId) const;
  // What the page found at opening: an axis's range and its texts.
  double foundLow[2] = {0, 0}, foundHigh[2] = {100, 0};
  std::string foundFrom[2], foundTo[2];

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void MakeAutoTitle() override;
  void OnExpressionChanged() override;
  void CaseComboSelected(int comboId) override;
  std::string* TitleStore() override;
  std::int32_t* AutoTitleStore() override;

 private:
  void ShowFormatLabels();
  McHistogramDocument* doc_;
  McHistogramSettings* record_;
  FormatSpec edited_[2], found_[2];
  std::int32_t foundOptions_[2] = {0, 0};
  PlotRowExtra foundSelection_;
  std::string foundExpression_;
};

class CMCColorPage : public CPropertyPage2 {
 public:
  CMCColorPage(McHistogramDocument* document, bool defaultsMode);
  ColorValue Edited(int i) const { return edited_[i]; }
  int SelectedEntry() const;
  void SelectEntry(int i);
  // A palette button (0 .. 63) gives the selected entry its colour.
  void OnPaletteButton(int index);
  void OnDefaults();
  void OnSetAsDefault();
  // The status-bar hint of a control of the page.
  int HintOf(int controlId) const;
  // The chooser of button 19865; nothing when cancelled.
  std::function<std::optional<ColorValue>(ColorValue)> chooseColour;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void Write(const ColorValue (&colours)[kMcColours]);
  void Refresh();
  McHistogramDocument* doc_;
  bool defaultsMode_;
  ColorValue edited_[kMcColours] = {}, found_[kMcColours] = {};
  QListWidget* list_ = nullptr;
  QWidget* preview_ = nullptr;
};

class CMCFontPage : public CFontPage {
 public:
  CMCFontPage(McHistogramDocument* document, bool defaultsMode);
  void OnDefaults();
  void OnSetAsDefault();

 protected:
  bool OnInitDialog() override;

 private:
  McHistogramDocument* doc_;
  bool defaultsMode_;
  FontDesc* Target() const;
};

class CMCGetSheet : public CPlotGetSheet {
 public:
  CMCGetSheet(QWidget* parent, McHistogramDocument* document, int mode, bool defaultsMode = false);
  CMCPlotPage* PlotPage() const { return plot_; }
  CMCColorPage* ColorPage() const { return colour_; }
  CMCFontPage* FontPage() const { return font_; }
  CToolBarPage* ToolBarPage() const { return toolBar_; }

  void OnApplyNow() override;
  void OnCancel() override;
  void OnOK() override;

 protected:
  std::string Caption() const override;
  int PageHint(const CPropertyPage2& page, int id) const override;

 private:
  void ApplyAxisRanges();
  McHistogramDocument* doc_;
  CMCPlotPage* plot_;
  CMCColorPage* colour_;
  CMCFontPage* font_;
  CToolBarPage* toolBar_;
};

}  // namespace orvx
