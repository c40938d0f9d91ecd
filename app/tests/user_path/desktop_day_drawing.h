// Drawing on a circuit window's schematic as a user does (parts by their
// keys, wires with the wire tool), for the day's tests whose own headers
// cannot sit beside the circuit view's: every view here is a plain widget.
#pragma once

#include <QPoint>
#include <QWidget>
#include <string>

#include "app/tests/user_path/user_path.h"

namespace orvx::testing {

// The shown circuit view inside a document window, or null.
QWidget* CircuitViewIn(QWidget* frame);
// The drawing point of the view's current pane on screen.
QPoint DrawingPointOnScreen(QWidget* view, int x, int y);
// A part's pin as a drawing point, and on screen; its middle on screen.
// (0, 0) when the circuit has no part of that name.
QPoint PartPinPoint(QWidget* view, const std::string& part, int pin);
QPoint PartPinOnScreen(QWidget* view, const std::string& part, int pin);
QPoint PartMiddleOnScreen(QWidget* view, const std::string& part);
bool HasPart(QWidget* view, const std::string& part);
// A part's key pressed with the mouse over the drawing point, then a click
// there drops it; the select tool after.
void PlacePartByKey(UserPath& user, QWidget* view, Qt::Key key, int x, int y);
// A left-button drag as the mouse makes it: press, four moves, release.
void DragWithMouse(UserPath& user, QWidget* widget, QPoint from, QPoint to);
// A wire drawn with the wire tool between two points on screen; false when
// the tool could not be chosen.
bool DrawWire(UserPath& user, QWidget* view, QPoint from, QPoint to);

}  // namespace orvx::testing
