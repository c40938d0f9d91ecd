// The component preview every library window shows beside its list: one
// definition drawn scaled to fit a rectangle (never enlarged, a margin of
// 10 pixels) on the schematic's background, with the alias that uses a
// given shape. The find dialog, the new-component and import wizards and
// the main window's component panels all draw through it.
#pragma once

#include <QFrame>
#include <string>

#include "circuit/cir_thread.h"

class QPainter;

namespace orvx {

struct ComponentDef;
struct ComponentItem;
struct ComponentShape;

// Draws the definition (its alias `shape` when given, else its own shape)
// into the rectangle through a component item of `page`, made there on
// first use and kept in *item. framed: a black frame around the
// background. A definition without a shape to draw is shown as its box.
void PaintComponentPreview(QPainter& painter, CCirThread& page, ComponentItem** item, const ComponentDef* def,
                           const ComponentShape* shape, const QRect& rect, bool framed);

class CComponentPreview : public QFrame {
 public:
  explicit CComponentPreview(QWidget* parent);
  // The definition shown (null: the background only); with a shape, the
  // alias that uses it.
  void Show(const ComponentDef* def, const char* shapeName = nullptr);
  // The definition drawn with a shape of the shape libraries instead of
  // its own (a shape chosen for a part not made yet).
  void ShowWithShape(const ComponentDef* def, const ComponentShape* shape);
  const ComponentDef* Shown() const { return shown_; }
  const std::string& ShapeGroup() const { return shapeGroup_; }
  // The name of the shape drawn ("" with nothing shown).
  std::string ShownShapeName() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The alias or the shape given in place of the definition's own; null
  // for its own shape.
  const ComponentShape* DrawnShape() const;
  const ComponentDef* shown_ = nullptr;
  std::string shapeGroup_;
  const ComponentShape* shape_ = nullptr;
  CCirThread page_;
  ComponentItem* item_ = nullptr;
};

}  // namespace orvx
