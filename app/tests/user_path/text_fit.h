// Whether a label or a field shows its whole text: the text's width in the
// control's own font against the room the control gives it.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QWidget>

namespace orvx::testing {

// A label's text fits inside its contents (frame and margins off).
inline bool LabelShowsWhole(const QLabel* label) {
  const int room = label->contentsRect().width() - 2 * label->margin();
  return label->fontMetrics().horizontalAdvance(label->text()) <= room;
}

// A line field's text fits between its frame and the field's own margins
// (two pixels each side inside the frame).
inline bool FieldShowsWhole(const QLineEdit* field) {
  const int frame = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
  const QMargins margins = field->textMargins();
  const int room = field->width() - 2 * frame - 2 * 2 - margins.left() - margins.right();
  return field->fontMetrics().horizontalAdvance(field->text()) <= room;
}

// The right edge of one control stops before the left edge of the next.
inline bool EndsBefore(const QWidget* left, const QWidget* right) {
  return left->geometry().right() < right->geometry().left();
}

}  // namespace orvx::testing
