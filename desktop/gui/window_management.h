// Finding, showing, placing and activating document windows in the main
// window's MDI client. While the program runs minimised every show request
// becomes its minimised form, so batch runs never pop windows up; frames
// are kept inside the client area. UI thread only, except
// CMDIView::ActivateFrame, which other threads may call (it only posts).
#pragma once

#include <QPoint>
#include <QRect>

#include "core/profile/value_records.h"

class QWidget;

namespace orvx {

class CMDIFrame;
class CMDIView;
class CDoc;

// Show commands and placement flags as the placement record stores them.
inline constexpr int kSwHide = 0;
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShowMinimized = 2;
inline constexpr int kSwShowMaximized = 3;
inline constexpr int kSwShowNoActivate = 4;
inline constexpr int kSwShow = 5;
inline constexpr int kSwMinimize = 6;
inline constexpr int kSwShowMinNoActive = 7;
inline constexpr int kSwShowNa = 8;
inline constexpr int kSwRestore = 9;
inline constexpr int kSwShowDefault = 10;
inline constexpr int kSwForceMinimize = 11;
inline constexpr std::uint32_t kWpfSetMinPosition = 1;
inline constexpr std::uint32_t kWpfRestoreToMaximized = 2;

// The show command as it is applied while the application runs minimised
// (minimised set) or not.
int MapShowCommand(int showCommand, bool minimised);
// Moves and shrinks a rectangle into the client area (left, top, right,
// bottom edges); an empty client leaves it as it is.
QRect FitRectToClient(const QRect& rect, const QRect& client);

// The window the user works in: in probe mode the active MDI child, else
// the topmost child that is the frame of an open document's view.
CMDIFrame* GetTopMDIFrame();
CMDIView* GetActiveView();
CDoc* GetActiveDoc();
CMDIFrame* FindFrameByHandle(const QWidget* window);
// The document view whose visible frame contains the point (main-window
// client coordinates), topmost first; children that are no document frame
// are skipped.
CMDIView* ViewUnderPoint(QWidget* mainWindow, QPoint point);
void FocusActiveView();
void CloseWindowIfMain(QWidget* window);

// ShowWindow on the frame with the minimised mapping; true when the frame
// was visible before.
bool ShowWindowMapped(CMDIFrame* frame, int showCommand);
void FillMDIClient(CMDIFrame* frame);
void PlaceInUpperRightQuarter(CMDIFrame* frame);
// The frame's placement record (length 44).
WindowPlacement FramePlacement(const CMDIFrame* frame);
// The upper-right quarter of a client rectangle.
QRect UpperRightQuarter(const QRect& client);

}  // namespace orvx
