// The two questions of the shape editor's object tools: the number of
// points of a new polygon (12144) and the shape a new Root embeds (12140).
// Each opens where it was last closed. RunShapeObjectTool is what the
// object tools 17588 "POLY CLOSED", 17600 "POLY OPEN" and 17601 "Root" do
// in the editor: ask, then add the object (shape_object_inserts.h).
#pragma once

#include "desktop/gui/dialog2.h"
#include "schematic/library/shape_object_inserts.h"

namespace orvx {

class CListBoxSort;

inline constexpr int kPolygonPointsTemplate = 12144;
inline constexpr int kPolygonPointsEdit = 12145;
inline constexpr int kInsertShapeTemplate = 12140;
inline constexpr int kInsertShapeList = 12141;
inline constexpr const char* kPolygonPointsPositionStore = "ShapeEditPolygonPoints";
inline constexpr const char* kInsertShapePositionStore = "ShapeEditInsertShape";

class CPolygonPointsDlg : public CDialog2 {
 public:
  explicit CPolygonPointsDlg(QWidget* parent);
  // The number OK took; Cancel leaves it as it was.
  int pointCount = 0;

 protected:
  bool OnInitDialog() override;
  // A count outside kMinPolygonPoints..kMaxPolygonPoints (a text that is no
  // number reads as 0) is refused with a message; the dialog stays open.
  void OnOK() override;
};

class CInsertShapeDlg : public CDialog2 {
 public:
  // The shapes of the library of the edited shape (of the group's library
  // when no shape is edited) are offered.
  CInsertShapeDlg(QWidget* parent, const ShapeDef* edited, const ComponentGroup* group);
  // The shape of the entry last selected; borrowed from its library.
  ShapeDef* chosenShape = nullptr;
  CListBoxSort* ShapeList() const { return shapeList_; }

 protected:
  bool OnInitDialog() override;

 private:
  const ShapeDef* edited_;
  const ComponentGroup* group_;
  CListBoxSort* shapeList_ = nullptr;
};

// Tool 17588 or 17600: the point-count question, then the polygon; 17601:
// the shape question, then the Root (nothing for the edited shape itself).
// The object added, which is the selected one; null when nothing was added
// (cancelled, no choice) or the command is none of the three.
ShapeObject* RunShapeObjectTool(int command, ShapeDef& edited, const ComponentGroup* group, QWidget* parent);

}  // namespace orvx
