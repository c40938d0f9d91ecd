// The curve fit dialog of an analysis plot (template 18377): the plot's
// curves on one side, its fits on the other, each fit's settings kept in an
// item until OK turns the entries into the document's fit objects (a line
// or a polyline) and their labels, under one undo step. Curves are added by
// the add button or dragged from the curve list onto the fit list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/profile/number_format.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/ole_drag_list.h"

namespace orvx {

class CAPDoc;
class CPlotViewWnd;

inline constexpr int kCurveFitTemplate = 18377;
inline constexpr int kFitDeleteButton = 18378, kFitCurveList = 18379, kFitAddButton = 18380,
                     kFitShowFormula = 18383, kFitXFrom = 18384, kFitXTo = 18385, kFitList = 18386,
                     kFitLineProperties = 18387, kFitLineRadio = 18388, kFitPolynomialRadio = 18389,
                     kFitOrderCombo = 18390, kFitShowRms = 18391, kFitCutoff = 18392, kFitThreshold = 18393,
                     kFitNumberFormat = 18394, kFitPlaceLabel = 18395, kFitDefaults = 18396;
inline constexpr const char* kCurveFitDragFormat = "{ORVX-CURVEFIT}";
inline constexpr const char* kCurveFitUndoLabel = "Tread Lines";

// The settings of one entry of the fit list.
struct CurveFitItem {
  PlotGraphicObject* fit = nullptr;    // the document's fit object; null for a new fit
  PlotGraphicObject* label = nullptr;  // its label, null when it has none
  int curve = -1;
  std::string xFrom = "Auto", xTo = "Auto";
  std::string cutoff = "0", threshold = "0.2";  // polynomial only
  int order = 2;                                // -1 automatic, 1 to 8
  int fitType = kFitLineRadio;                  // kFitLineRadio or kFitPolynomialRadio
  int showFormula = 1, placeLabel = 1, showRMS = 1;
  std::uint32_t colour = 0;
  std::uint16_t flags = 0;
  std::uint8_t style[2] = {0, 0};
  FormatSpec format;
  int resetPosition = 0;  // after Defaults: the label goes back to the unset place on OK

  CurveFitItem();
  // The settings of a new fit (the line's look is the caller's).
  void SetDefaults();
};

class CCurveFitDlg;

// The curve list (a drag source only) and the fit list (takes curves).
class CCurveFitList : public COLEDragAndDropListBox {
 public:
  CCurveFitList(CCurveFitDlg& dialog, bool fits);
  QByteArray GetDragData(int index) override;
  bool InsertDropped(int index, const QByteArray& block) override;
  Qt::DropAction GetDropEffect(const QMimeData* data, Qt::KeyboardModifiers keys) override;
  Qt::DropActions GetAllowedEffects(int index) override;
  void DeleteItem(int /*index*/) override {}

 private:
  CCurveFitDlg& dialog_;
  bool fits_;
};

class CCurveFitDlg : public CDialog2 {
 public:
  // window: the plot view the fits belong to (its document is edited).
  explicit CCurveFitDlg(CPlotViewWnd& window);
  ~CCurveFitDlg() override;

  bool OnCommand(int id) override;
  void OnOK() override;
  void OnCancel() override;

  void FillCurveList();
  void LoadFits();
  // The selected entry's item into the controls, and the enable rules.
  void UpdateControls();
  // The controls into the selected entry's item.
  void SaveControls();
  // A curve dropped on the fit list: an entry with a new item before index
  // (-1: at the end), selected.
  void OnDropCurve(int index, int curve, const std::string& text);
  void OnAdd();
  void OnDelete();
  void OnDefaults();
  void OnLineProperties();
  void OnNumberFormat();

  CCurveFitList* CurveList() const { return curves_; }
  CCurveFitList* FitList() const { return fits_; }
  // The selected entry's item (null: none).
  CurveFitItem* SelectedItem() const;
  CurveFitItem* ItemAt(int row) const;
  // Replaces the line properties' editor (tests): true when it changed
  // the colour, flags and style bytes of the temporary line.
  std::function<bool(PlotGraphicObject& line)> editLine;

 protected:
  bool OnInitDialog() override;

 private:
  CurveFitItem* NewItem(int curve);
  void InsertEntry(int row, const std::string& text, std::unique_ptr<CurveFitItem> item);
  bool loading_ = false;
  CPlotViewWnd& window_;
  CAPDoc* doc_;
  CCurveFitList* curves_ = nullptr;
  CCurveFitList* fits_ = nullptr;
  std::vector<std::unique_ptr<CurveFitItem>> items_;
};

// Command 18376: the dialog over the window's plot; after OK the fits are
// computed on the plot's branch and every view of the document drawn
// again. True when OK ended it.
bool RunCurveFitDialog(CPlotViewWnd& window);

}  // namespace orvx
