// The element editor of a plot's drawn objects (line, ellipse, rectangle,
// diamond, arc, pie, braces, polygon, tags): line and fill colours, width,
// pen style, fill pattern and a line's two end markers; a tag's text colour
// and font instead of a fill. Apply shows a change at once;
// Cancel after Apply puts the object back; OK is one "Change Object" step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/dialog2.h"

namespace orvx {

class CANDoc;

// The plot template of a kind's editor, 0 for a kind it does not edit.
int PlotElementTemplate(int kind);

inline constexpr int kPolygonRows = 9;
inline constexpr int kPolygonXFirst = 17530, kPolygonYFirst = 17550, kPolygonInsertFirst = 17511,
                     kPolygonDeleteFirst = 17520, kPolygonScroll = 17559;

// A polygon's points as the editor keeps them: (x, y) pairs and their edge
// words (0 the value, 1 the plot's minimum, 2 its maximum).
struct PolygonPoints {
  std::vector<double> xy;
  std::vector<std::uint8_t> edges;
  int Count() const { return static_cast<int>(xy.size() / 2); }
  bool operator==(const PolygonPoints&) const = default;
};
PolygonPoints PointsOf(const PlotGraphicObject& polygon);
// 0, or 15002 when the object's arrays cannot take the points.
int PutPoints(PlotGraphicObject& polygon, const PolygonPoints& points);

// What the editor changes of an object.
struct PlotElementStyle {
  std::uint32_t lineColour = 0, fillColour = 0;
  std::int32_t width = 1;
  std::uint8_t linePattern = 0, fillPattern = kNoHatch;
  std::uint32_t flags2 = 0;
  FontDesc font{};  // tags: their text's font, its first word the colour
};
PlotElementStyle StyleOf(const PlotGraphicObject& object);
// Puts a style into the object as its kind keeps it: filled kinds keep
// theirs (no line and no fill draw the line in 0x800000); the others have
// no fill and no hatch, and no line colour draws 0x800000.
void PutStyle(PlotGraphicObject& object, const PlotElementStyle& style);

// What the editor of a tag knows of the plot it stands on: the curves a
// measure may belong to (those of its plot, by record index, named by
// their Y expressions), the run's cases, the case the view shows, and how a
// measure moved to another curve keeps its place on the screen.
struct PlotElementPlot {
  std::vector<int> curves;
  std::vector<std::string> curveNames;
  int branchCount = 0;
  std::function<std::string(int branch)> branchTitle;
  int viewBranch = -1;
  std::function<void(PlotGraphicObject& object, int curve)> moveToCurve;
};

class CPlotElementDlg : public CDialog2 {
 public:
  CPlotElementDlg(PlotGraphicObject* object, QWidget* parent);
  std::function<void()> refresh;
  // A style edited for a tool (not an object of the plot): no case choice
  // and no Apply, nothing redrawn and no undo step.
  bool quiet = false;
  // The plot of a tag (null: its curve and case are not offered).
  const PlotElementPlot* plot = nullptr;
  // Gives a tag the dialog's curve, case and formats.
  void PutTagPlace(PlotGraphicObject& tag) const;
  // The plot document's kind: a polygon's drawn-first option (17560) does
  // not apply in Monte Carlo and 3D plots.
  int documentKind = 0;
  bool Applied() const { return applied_; }
  bool Changed() const { return changed_; }
  const PlotElementStyle& Style() const { return style_; }
  const PolygonPoints& Points() const { return points_; }
  // A polygon's option as the dialog leaves it.
  std::int32_t DrawnFirst() const { return first_; }
  int ScrollRow() const { return scroll_; }
  // Row i's insert and delete buttons, and the scroll bar moved to a row.
  void InsertPoint(int row);
  void DeletePoint(int row);
  void ScrollTo(int first);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id) override;

 private:
  void Collect();
  // The rows show the points from the scroll position on; the scroll bar
  // shows only with more points than rows.
  void ShowValueRows();
  void SetupValueScroll();
  void ReadValue(int id);
  void ShowTagControls();
  void ChooseAllBranches();
  void ChooseOneBranch();
  void EditFormats();
  PlotGraphicObject* object_;
  int startCurve_ = 0, curve_ = 0;
  int startBranch_ = -1, branch_ = -1;
  FormatSpec formats_[2];
  PolygonPoints points_;
  int scroll_ = 0;
  int kind_;
  PlotElementStyle start_, style_;
  std::int32_t startFirst_ = 0, first_ = 0;
  bool applied_ = false, changed_ = false;
};

// Runs the editor on an object of the view's plot document; true when the
// object changed (one undo step), false after Cancel (the object as it was).
// Quiet: a tool's temporary object whose style alone is edited (no undo
// step, no refresh).
bool EditPlotElement(CANDoc& doc, PlotGraphicObject* object, QWidget* parent, const std::function<void()>& refresh,
                     const PlotElementPlot* plot = nullptr, bool quiet = false);

}  // namespace orvx
