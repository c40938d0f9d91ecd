// The Analysis Text sheet: the text property sheet over a text object of an
// analysis plot, whose text page adds where the text is placed: in
// plot-area units (radio 3502) or on a curve chosen from the plot's curves
// (radio 3503, combo 3504). It edits the object in place; the first Apply
// is one undo step "Text change", and Cancel after an Apply puts the object
// back as it was when the sheet opened.
#pragma once

#include <functional>

#include "engine/context/plot_graphic_object.h"
#include "desktop/schematic_render/grid_text_sheet.h"

class QComboBox;
class QRadioButton;

namespace orvx {

class CANDoc;
class CPlotViewWnd;
class CAnalysisTextSheet;

inline constexpr int kAnalysisTextTemplate = 3501;
inline constexpr int kTextInPlotArea = 3502, kTextOnCurve = 3503, kTextCurveCombo = 3504;

class CAnalysisTextPage : public CTextPage {
 public:
  explicit CAnalysisTextPage(CAnalysisTextSheet* sheet);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // The radios and the combo as the object and the curve under it allow.
  void InitCurveControls();
  // The object's curve from the radios and the combo.
  void ApplyCurveChoice();
  void OnPlotArea();
  void OnCurve();
  CAnalysisTextSheet* analysisSheet_;
  QRadioButton* area_ = nullptr;
  QRadioButton* curve_ = nullptr;
  QComboBox* combo_ = nullptr;
  PointI pixel_{};  // the object's first point when the page opened
  int curveUnder_ = -1;
  bool curveControls_ = true;
};

class CAnalysisTextSheet : public CTextSheet {
 public:
  CAnalysisTextSheet(CPlotViewWnd& window, PlotGraphicObject* object, bool isNew);
  // Over a text of a window without curves (a histogram): the text stays
  // in plot-area units; refresh repaints the window.
  CAnalysisTextSheet(CANDoc& document, PlotGraphicObject* object, QWidget* owner,
                     std::function<void()> refresh);
  ~CAnalysisTextSheet() override;

  // The plot window (null over a window without curves).
  CPlotViewWnd* Window() const { return window_; }
  PlotGraphicObject* Object() const { return object_; }
  // The object's fields into the sheet's settings, and back.
  void LoadFields(const PlotGraphicObject& object);
  void StoreFields(PlotGraphicObject& object);
  void ApplyToObject();
  void OriginalTexts(std::string* text, std::string* rtf, bool* hasRtf) const override;

  void OnOK() override;
  void OnCancel() override;
  void OnApplyNow() override;

 private:
  void Repaint();
  CPlotViewWnd* window_;
  CANDoc* document_;
  std::function<void()> refresh_;
  PlotGraphicObject* object_;
  PlotGraphicObject backup_{};  // the object as the sheet found it
  bool isNew_;
  bool firstApply_ = true;
};

// The sheet over the object: 1 (OK) or 2 (Cancel). The stability margin
// texts the program keeps are not edited (2 at once).
int RunAnalysisTextSheet(CPlotViewWnd& window, PlotGraphicObject* object, bool isNew);
int RunAnalysisTextSheet(CANDoc& document, PlotGraphicObject* object, QWidget* owner,
                         std::function<void()> refresh);

// The plot windows' texts open in the sheet.
void InstallAnalysisTextSheet();

}  // namespace orvx
