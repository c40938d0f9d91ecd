// The owner-drawn pickers of line styles, hatches and line-end markers:
// every entry shows a sample instead of a text. Which entries they hold
// and select is in style_pickers.h.
#pragma once

#include <QColor>

#include "desktop/gui/list_controls.h"
#include "desktop/gui/style_pickers.h"

namespace orvx {

// How an entry is painted.
struct StyleItemState {
  bool selected = false;
  bool focus = false;
  bool disabled = false;
};

class CStyleCombo : public CComboBox2 {
 public:
  explicit CStyleCombo(QWidget* parent = nullptr);
  // Paints entry item (-1: none) into rect: the background, the sample
  // inset by 2 pixels, the focus frame. Used by the list and the field.
  void DrawItem(QPainter& painter, const QRect& rect, int item, const StyleItemState& state);
  // The ink of the samples and the background behind them.
  QColor InkColour(const StyleItemState& state) const;
  QColor BackgroundColour(const StyleItemState& state) const;
  int itemHeight = 0;  // 0: the font's height

 protected:
  virtual void DrawStyle(QPainter& dc, int data, const QRect& area, const QColor& ink) = 0;
  void paintEvent(QPaintEvent* event) override;
};

class CPenStyleCombo : public CStyleCombo {
 public:
  using CStyleCombo::CStyleCombo;

 protected:
  void DrawStyle(QPainter& dc, int data, const QRect& area, const QColor& ink) override;
};

class CHatchStyleCombo : public CStyleCombo {
 public:
  using CStyleCombo::CStyleCombo;

 protected:
  void DrawStyle(QPainter& dc, int data, const QRect& area, const QColor& ink) override;
};

class CLineEndCombo : public CStyleCombo {
 public:
  using CStyleCombo::CStyleCombo;
  int startEnd = 0;  // the combo picks the marker at the start of a line

 protected:
  void DrawStyle(QPainter& dc, int data, const QRect& area, const QColor& ink) override;
};

void FillStyleCombo(CPenStyleCombo* combo, int style);
void FillHatchCombo(CHatchStyleCombo* combo, int hatch);
void FillLineEndCombo(CLineEndCombo* combo, int flags);
// The entry height: the parent's font height in points as dialog units,
// in pixels of the parent dialog, plus 2.
void SetStyleItemHeight(CStyleCombo* combo);
// A hatch stored as a character code (line feed: solid).
void SelectHatchFromCode(CHatchStyleCombo* combo, int code);

// The four curve plotting styles and point markers by name, item data 0..3
// in code order.
void FillPlotStyleCombo(QComboBox* combo);
void FillMarkerStyleCombo(QComboBox* combo);

// The marker of a line end at (x2, y2), pointing from (x1, y1); flags of
// either end, size in pixels.
void DrawLineEndMarker(QPainter& painter, int flags, QPointF from, QPointF to, double size);

}  // namespace orvx
