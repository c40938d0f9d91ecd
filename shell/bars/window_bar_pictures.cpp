// The pictures of the window bars: the editing tools of the circuit, shape
// and plot windows, the views and the model program's part types.
#include "shell/bars/button_picture_shapes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace orvx::button_pictures {

// The mouse pointer.
void DrawSelect(Cell& c) {
  for (int y = 0; y <= 9; ++y) c.HLine(4, 4 + y * 2 / 3, 2 + y, kInk);
  for (int y = 2; y <= 9; ++y) c.HLine(5, 4 + (y - 1) * 2 / 3, 2 + y, kPaper);
  c.Line(7, 11, 9, 14, kInk), c.Line(8, 11, 10, 14, kInk);
}
// A resistor between two leads.
void DrawComponent(Cell& c) {
  c.HLine(0, 3, 7, kInk), c.HLine(12, 15, 7, kInk);
  const int ys[] = {7, 4, 10, 4, 10, 4, 10, 7};
  for (int i = 0; i + 1 < 8; ++i) c.Line(3 + i * 9 / 7, ys[i], 3 + (i + 1) * 9 / 7, ys[i + 1], kRed);
}

namespace {

// ---- the window bars' editing tools and views

void DrawText(Cell& c) {
  c.Line(3, 13, 7, 2, kInk), c.Line(8, 2, 12, 13, kInk), c.Line(4, 13, 8, 2, kInk);
  c.HLine(5, 10, 9, kInk), c.HLine(2, 5, 13, kInk), c.HLine(10, 13, 13, kInk);
}
void DrawWire(Cell& c) {
  c.HLine(1, 10, 4, kGreen), c.VLine(10, 4, 12, kGreen), c.HLine(10, 14, 12, kGreen);
  c.Fill(0, 3, 1, 5, kInk), c.Fill(14, 11, 15, 13, kInk);
}
void DrawDiagonalWire(Cell& c) {
  c.Line(1, 13, 13, 1, kGreen), c.Line(2, 13, 14, 1, kGreen);
  c.Fill(0, 12, 1, 14, kInk), c.Fill(13, 0, 15, 2, kInk);
}
void DrawBus(Cell& c) {
  c.Fill(1, 3, 11, 5, kBlue), c.Fill(9, 3, 11, 12, kBlue), c.Fill(9, 10, 14, 12, kBlue);
}
void DrawShapes(Cell& c) {
  c.Box(1, 1, 8, 7, kInk), c.Line(1, 14, 7, 9, kBlue);
  c.Line(12, 8, 15, 11, kRed), c.Line(15, 11, 12, 14, kRed), c.Line(12, 14, 9, 11, kRed),
      c.Line(9, 11, 12, 8, kRed);
}
void DrawLine(Cell& c) { c.Line(2, 13, 13, 2, kInk), c.Line(3, 13, 14, 2, kInk); }
void DrawEllipse(Cell& c) {
  c.HLine(5, 10, 2, kInk), c.HLine(5, 10, 12, kInk), c.VLine(1, 5, 9, kInk), c.VLine(14, 5, 9, kInk);
  c.Line(2, 4, 4, 3, kInk), c.Line(11, 3, 13, 4, kInk), c.Line(2, 10, 4, 11, kInk),
      c.Line(11, 11, 13, 10, kInk);
}
void DrawRectangle(Cell& c) { c.Box(1, 3, 14, 12, kInk), c.Fill(2, 4, 13, 11, kPaper); }
void DrawDiamond(Cell& c) {
  c.Line(7, 1, 14, 7, kInk), c.Line(14, 7, 7, 13, kInk), c.Line(7, 13, 1, 7, kInk), c.Line(1, 7, 7, 1, kInk);
}
void DrawArc(Cell& c) {
  c.HLine(5, 10, 3, kInk), c.Line(10, 3, 13, 6, kInk), c.VLine(13, 6, 12, kInk), c.Line(2, 6, 5, 3, kInk);
}
void DrawPie(Cell& c) {
  DrawArc(c);
  c.Line(2, 6, 7, 11, kInk), c.HLine(7, 13, 11, kInk);
}
void DrawFlag(Cell& c) { c.VLine(3, 1, 14, kInk), c.Fill(4, 1, 12, 7, kRed), c.HLine(2, 5, 14, kInk); }
void DrawInfo(Cell& c) {
  c.Fill(4, 1, 11, 13, kBlue), c.Fill(2, 3, 13, 11, kBlue), c.Fill(3, 2, 12, 12, kBlue);
  c.Fill(7, 3, 8, 4, kPaper), c.Fill(7, 6, 8, 11, kPaper), c.HLine(6, 9, 11, kPaper);
}
void Magnifier(Cell& c) {
  c.Box(1, 1, 9, 9, kInk), c.Fill(2, 2, 8, 8, kPaper);
  c.Line(9, 9, 14, 14, kInk), c.Line(10, 9, 15, 14, kInk);
}
void DrawZoomIn(Cell& c) { Magnifier(c), c.HLine(3, 7, 5, kInk), c.VLine(5, 3, 7, kInk); }
void DrawZoomOut(Cell& c) { Magnifier(c), c.HLine(3, 7, 5, kInk); }
void DrawGrid(Cell& c) {
  for (int y = 1; y <= 13; y += 4)
    for (int x = 1; x <= 13; x += 4) c.Fill(x, y, x + 1, y + 1, kShade);
}
void DrawRotate(Cell& c) {
  c.HLine(5, 10, 2, kBlue), c.Line(10, 2, 13, 5, kBlue), c.VLine(13, 5, 10, kBlue),
      c.Line(13, 10, 10, 13, kBlue);
  c.HLine(5, 10, 13, kBlue), c.Line(5, 13, 2, 10, kBlue), ArrowRight(c, 6, 2, kBlue);
}
void DrawFlipY(Cell& c) { c.VLine(7, 0, 14, kShade), c.Fill(2, 4, 5, 10, kBlue), c.Box(9, 4, 12, 10, kBlue); }
void DrawFlipX(Cell& c) {
  c.HLine(0, 15, 7, kShade), c.Fill(4, 1, 11, 4, kBlue), c.Box(4, 10, 11, 13, kBlue);
}
void DrawMirror(Cell& c) {
  DrawFlipY(c);
  c.Line(3, 13, 12, 13, kInk), ArrowLeft(c, 2, 13, kInk), ArrowRight(c, 13, 13, kInk);
}
void DrawProperty(Cell& c) {
  Page(c, 2, 1, 13, 14);
  for (int y = 4; y <= 11; y += 3) c.HLine(4, 5, y, kBlue), c.HLine(7, 11, y, kShade);
}
void DrawCursor(Cell& c) {
  Plot(c);
  c.VLine(8, 2, 12, kInk), c.VLine(5, 2, 12, kShade);
}
void DrawScale(Cell& c) {
  Plot(c);
  c.DottedBox(5, 4, 11, 10, kInk);
}
void DrawRun(Cell& c) {
  for (int x = 0; x <= 8; ++x) c.VLine(4 + x, 2 + x * 6 / 9, 12 - x * 6 / 9, kGreen);
}
void DrawStop(Cell& c) { c.Fill(3, 3, 12, 12, kRed); }
void DrawPause(Cell& c) { c.Fill(3, 2, 6, 12, kNavy), c.Fill(9, 2, 12, 12, kNavy); }
void DrawResume(Cell& c) {
  c.Fill(2, 2, 4, 12, kNavy);
  for (int x = 0; x <= 7; ++x) c.VLine(7 + x, 2 + x * 5 / 7, 12 - x * 5 / 7, kGreen);
}
void DrawDataPoints(Cell& c) {
  Plot(c);
  for (int x : {4, 7, 10}) c.Fill(x - 1, 5, x, 6, kInk);
}
void DrawPeak(Cell& c) {
  const int ys[] = {12, 9, 5, 3, 5, 9, 12};
  for (int i = 0; i + 1 < 7; ++i) c.Line(1 + i * 2, ys[i], 3 + i * 2, ys[i + 1], kRed);
  c.VLine(7, 0, 2, kInk), c.Dot(6, 1, kInk), c.Dot(8, 1, kInk);
}
void DrawValley(Cell& c) {
  const int ys[] = {2, 5, 9, 11, 9, 5, 2};
  for (int i = 0; i + 1 < 7; ++i) c.Line(1 + i * 2, ys[i], 3 + i * 2, ys[i + 1], kRed);
  c.VLine(7, 12, 14, kInk), c.Dot(6, 13, kInk), c.Dot(8, 13, kInk);
}
void DrawColour(Cell& c) {
  c.Fill(1, 1, 6, 6, kRed), c.Fill(9, 1, 14, 6, kGreen), c.Fill(1, 8, 6, 13, kBlue),
      c.Fill(9, 8, 14, 13, kYellow);
}
void DrawFont(Cell& c) {
  DrawText(c);
  c.HLine(11, 15, 1, kRed), c.VLine(13, 1, 6, kRed);
}
void DrawNode(Cell& c) {
  c.HLine(0, 15, 10, kGreen), c.Fill(6, 9, 8, 11, kInk);
  c.Box(4, 1, 10, 7, kNavy), Letters(c, 6, 2, "1", kNavy);
}
void DrawPin(Cell& c) { c.HLine(1, 9, 7, kInk), c.Box(10, 5, 14, 9, kRed); }

void DrawProbe(Cell& c) {
  c.Line(2, 13, 7, 8, kInk), c.Fill(7, 3, 12, 8, kRed), c.Box(7, 3, 12, 8, kInk), c.Line(12, 3, 14, 1, kInk);
}
void Bracket(Cell& c, int x, bool left) {
  c.VLine(x, 2, 12, kInk);
  c.HLine(left ? x : x - 2, left ? x + 2 : x, 2, kInk), c.HLine(left ? x : x - 2, left ? x + 2 : x, 12, kInk);
}
void DrawLeftBracket(Cell& c) { Bracket(c, 5, true); }
void DrawRightBracket(Cell& c) { Bracket(c, 10, false); }
void DrawBothBrackets(Cell& c) { Bracket(c, 3, true), Bracket(c, 12, false); }
void DrawPicture(Cell& c) {
  c.Box(1, 2, 14, 12, kInk), c.Fill(2, 3, 13, 11, kPaper);
  c.Line(2, 11, 6, 6, kGreen), c.Line(6, 6, 9, 9, kGreen), c.Line(9, 9, 11, 7, kGreen),
      c.Line(11, 7, 13, 11, kGreen);
  c.Fill(10, 4, 11, 5, kYellow);
}
void DrawLink(Cell& c) { c.Box(1, 5, 7, 9, kBlue), c.Box(8, 5, 14, 9, kBlue), c.HLine(5, 10, 7, kBlue); }
void DrawTitleBlock(Cell& c) {
  Page(c, 1, 1, 14, 14);
  c.Box(7, 9, 14, 14, kInk), c.HLine(7, 14, 11, kInk);
}
void DrawBorder(Cell& c) {
  c.Box(1, 1, 14, 13, kInk), c.Box(3, 3, 12, 11, kShade);
  for (int x = 3; x <= 12; x += 3) c.Dot(x, 2, kInk);
}
void DrawStep(Cell& c) {
  c.HLine(1, 4, 12, kBlue), c.VLine(4, 8, 12, kBlue), c.HLine(4, 8, 8, kBlue), c.VLine(8, 4, 8, kBlue);
  c.HLine(8, 12, 4, kBlue), c.VLine(12, 1, 4, kBlue), c.HLine(12, 14, 1, kBlue);
}
void DrawCross(Cell& c) {
  c.HLine(1, 14, 7, kGreen), c.VLine(7, 1, 13, kGreen);
  c.Line(5, 7, 7, 5, kGreen), c.Line(7, 5, 9, 7, kGreen);
}
void DrawVoltage(Cell& c) {
  DrawNode(c), c.Fill(4, 1, 10, 7, kFace), c.Box(4, 1, 10, 7, kRed), Letters(c, 6, 2, "V", kRed);
}
void DrawCurrent(Cell& c) {
  c.HLine(0, 15, 10, kGreen);
  c.HLine(3, 11, 5, kRed), ArrowRight(c, 13, 5, kRed);
  Letters(c, 6, 0, "I", kRed);
}
void DrawPower(Cell& c) {
  c.HLine(0, 15, 11, kGreen);
  c.Line(9, 1, 5, 6, kYellow), c.HLine(5, 10, 6, kYellow), c.Line(10, 6, 6, 10, kYellow);
  c.Line(8, 1, 4, 6, kInk);
}
void DrawRepeat(Cell& c) {
  DrawFind(c);
  c.Fill(10, 0, 15, 6, kFace), ArrowRight(c, 14, 3, kGreen), c.HLine(10, 12, 3, kGreen);
}
void DrawReplace(Cell& c) {
  c.Box(1, 1, 6, 6, kInk), c.Fill(9, 8, 14, 13, kBlue);
  c.Line(7, 3, 11, 3, kGreen), c.VLine(11, 3, 6, kGreen), c.Dot(10, 5, kGreen), c.Dot(12, 5, kGreen);
}
void DrawModel(Cell& c) {
  Page(c, 2, 1, 13, 14);
  Letters(c, 4, 5, "M", kNavy), c.HLine(4, 11, 11, kShade);
}
void DrawAutoScale(Cell& c) {
  Plot(c);
  c.Line(4, 10, 7, 7, kInk), ArrowRight(c, 13, 3, kInk), c.Line(7, 7, 11, 3, kInk);
}
void DrawRestoreScale(Cell& c) {
  Plot(c);
  c.Fill(8, 1, 15, 7, kFace), Turn(c, true, kGreen);
}
void DrawTokens(Cell& c) {
  Plot(c);
  c.Box(4, 4, 6, 6, kBlue), c.Box(9, 7, 11, 9, kBlue);
}
void DrawRuler(Cell& c) {
  c.Fill(0, 5, 15, 10, kYellow), c.Box(0, 5, 15, 10, kInk);
  for (int x = 2; x <= 14; x += 2) c.VLine(x, 6, x % 4 == 2 ? 8 : 7, kInk);
}
void DrawHorizontalCursor(Cell& c) {
  Plot(c);
  c.HLine(2, 13, 6, kInk), c.HLine(2, 13, 9, kShade);
}

void DrawSaveOld(Cell& c) {
  Disk(c);
  c.Fill(9, 8, 15, 14, kFace), Letters(c, 10, 9, "4", kRed);
}
void DrawPartsList(Cell& c) {
  Page(c, 2, 1, 13, 14);
  for (int y = 4; y <= 11; y += 3) c.Fill(4, y, 5, y + 1, kRed), c.HLine(7, 11, y, kShade);
}
void DrawBoard(Cell& c) {
  c.Fill(1, 2, 14, 12, kGreen), c.Box(1, 2, 14, 12, kInk);
  c.Fill(3, 4, 7, 7, kInk), c.Fill(9, 8, 12, 10, kInk);
  c.Line(7, 6, 9, 9, kYellow), c.HLine(3, 8, 10, kYellow);
}
void DrawSpiceHelp(Cell& c) {
  DrawHelp(c);
  c.Fill(10, 9, 15, 14, kFace), Letters(c, 11, 9, "S", kRed);
}
void DrawRegion(Cell& c) {
  c.DottedBox(1, 1, 14, 13, kInk);
  c.Line(4, 7, 6, 9, kGreen), c.Line(6, 9, 11, 4, kGreen);
}
void DigitalTrace(Cell& c, int y, std::uint32_t col) {
  c.HLine(0, 3, y + 4, col), c.VLine(3, y, y + 4, col), c.HLine(3, 7, y, col), c.VLine(7, y, y + 4, col);
  c.HLine(7, 10, y + 4, col), c.VLine(10, y, y + 4, col), c.HLine(10, 15, y, col);
}
void DrawDigitalTrace(Cell& c) { DigitalTrace(c, 5, kBlue); }
void DrawDigitalTraces(Cell& c) { DigitalTrace(c, 1, kBlue), DigitalTrace(c, 9, kRed); }
void DrawDigitalAll(Cell& c) {
  DigitalTrace(c, 0, kBlue), DigitalTrace(c, 5, kRed), DigitalTrace(c, 10, kGreen);
}
void DrawBuild(Cell& c) {
  Page(c, 1, 1, 11, 14);
  TextLines(c, 3, 8, 5, 11);
  c.Fill(10, 8, 15, 10, kShade), c.Fill(12, 10, 13, 14, kNavy);
}
void DrawGridText(Cell& c) {
  DrawGrid(c);
  Letters(c, 6, 5, "A", kBlue);
}
void DrawComponentText(Cell& c) {
  c.HLine(0, 3, 11, kInk), c.HLine(12, 15, 11, kInk);
  const int ys[] = {11, 9, 13, 9, 13, 11};
  for (int i = 0; i + 1 < 6; ++i) c.Line(3 + i * 9 / 5, ys[i], 3 + (i + 1) * 9 / 5, ys[i + 1], kRed);
  Letters(c, 4, 1, "R1", kBlue);
}
void DrawMeasured(Cell& c) {
  c.Fill(1, 2, 14, 12, kPaper), c.Box(1, 2, 14, 12, kInk);
  c.HLine(4, 11, 6, kShade), c.Line(7, 10, 11, 5, kRed), c.Fill(6, 9, 8, 11, kInk);
}
void DrawToFront(Cell& c) {
  c.Fill(1, 1, 8, 8, kShade), c.Box(1, 1, 8, 8, kInk);
  c.Fill(6, 6, 14, 14, kBlue), c.Box(6, 6, 14, 14, kInk);
}
void DrawToBack(Cell& c) {
  c.Fill(6, 6, 14, 14, kShade), c.Box(6, 6, 14, 14, kInk);
  c.Fill(1, 1, 8, 8, kBlue), c.Box(1, 1, 8, 8, kInk);
}
void DrawAddPage(Cell& c) {
  Page(c, 1, 1, 11, 14);
  c.HLine(9, 15, 10, kGreen), c.VLine(12, 7, 13, kGreen);
}
void DrawDeletePage(Cell& c) {
  Page(c, 1, 1, 11, 14);
  c.Line(9, 8, 15, 14, kRed), c.Line(15, 8, 9, 14, kRed);
}
void Align(Cell& c, bool vertical, bool far) {
  const int edge = far ? 13 : 2;
  if (vertical) {
    c.VLine(edge, 0, 14, kInk);
    c.Fill(far ? 6 : 3, 2, far ? 12 : 9, 5, kBlue), c.Fill(far ? 9 : 3, 8, far ? 12 : 6, 11, kBlue);
  } else {
    c.HLine(0, 15, edge, kInk);
    c.Fill(2, far ? 5 : 3, 5, far ? 12 : 10, kBlue), c.Fill(8, far ? 8 : 3, 11, far ? 12 : 6, kBlue);
  }
}
void DrawAlignLeft(Cell& c) { Align(c, true, false); }
void DrawAlignRight(Cell& c) { Align(c, true, true); }
void DrawAlignTop(Cell& c) { Align(c, false, false); }
void DrawAlignBottom(Cell& c) { Align(c, false, true); }
void DrawEnable(Cell& c) {
  DrawComponent(c);
  c.Line(9, 12, 11, 14, kGreen), c.Line(11, 14, 15, 9, kGreen);
}
void DrawDisable(Cell& c) {
  DrawComponent(c);
  c.Line(1, 1, 14, 13, kShade), c.Line(14, 1, 1, 13, kShade);
}

void DrawPolygon(Cell& c) {
  c.Line(2, 12, 4, 2, kInk), c.Line(4, 2, 12, 4, kInk), c.Line(12, 4, 13, 12, kInk), c.HLine(2, 13, 12, kInk);
}
void DrawMeasureHorizontal(Cell& c) {
  c.VLine(1, 3, 11, kInk), c.VLine(14, 3, 11, kInk), c.HLine(2, 13, 7, kBlue);
  ArrowLeft(c, 2, 7, kBlue), ArrowRight(c, 13, 7, kBlue);
}
void DrawMeasureVertical(Cell& c) {
  c.HLine(3, 12, 1, kInk), c.HLine(3, 12, 13, kInk), c.VLine(7, 2, 12, kBlue);
  c.HLine(6, 8, 3, kBlue), c.HLine(5, 9, 4, kBlue), c.HLine(6, 8, 11, kBlue), c.HLine(5, 9, 10, kBlue);
}
void DrawTag(Cell& c) {
  Plot(c);
  c.Line(6, 7, 10, 3, kInk), c.Fill(10, 2, 14, 4, kYellow);
}
void DrawPointTag(Cell& c) {
  Plot(c);
  c.Fill(6, 6, 7, 7, kInk), c.Line(7, 6, 11, 2, kInk), c.HLine(11, 14, 2, kInk);
}
void DrawPlus(Cell& c) {
  Plot(c);
  for (int x = 4; x <= 12; x += 4) c.HLine(x - 1, x + 1, 5, kInk), c.VLine(x, 4, 6, kInk);
}
void DrawXGrid(Cell& c) {
  c.Fill(1, 1, 14, 13, kPaper), c.Box(1, 1, 14, 13, kInk);
  for (int x = 4; x <= 12; x += 4) c.VLine(x, 2, 12, kShade);
}
void DrawYGrid(Cell& c) {
  c.Fill(1, 1, 14, 13, kPaper), c.Box(1, 1, 14, 13, kInk);
  for (int y = 4; y <= 10; y += 3) c.HLine(2, 13, y, kShade);
}
void DrawMinorLog(Cell& c) {
  c.Fill(1, 1, 14, 13, kPaper), c.Box(1, 1, 14, 13, kInk);
  for (int x : {2, 6, 9, 11, 12, 13}) c.VLine(x, 2, 12, kShade);
}
void DrawLog25(Cell& c) {
  c.Fill(1, 1, 14, 13, kPaper), c.Box(1, 1, 14, 13, kInk);
  for (int x : {5, 9}) c.VLine(x, 2, 12, kShade);
  Letters(c, 3, 8, "25", kBlue);
}
void DrawBaseline(Cell& c) {
  Plot(c);
  c.HLine(2, 13, 8, kBlue);
}
void CurveWithMark(Cell& c, int markX, int markY) {
  const int ys[] = {11, 8, 4, 6, 10, 12, 9, 5};
  for (int i = 0; i + 1 < 8; ++i) c.Line(i * 2, ys[i], i * 2 + 2, ys[i + 1], kRed);
  c.VLine(markX, 0, 14, kInk);
  c.Fill(markX - 1, markY - 1, markX + 1, markY + 1, kInk);
}
void DrawHigh(Cell& c) { CurveWithMark(c, 4, 4); }
void DrawLow(Cell& c) { CurveWithMark(c, 10, 12); }
void DrawNextPoint(Cell& c) {
  CurveWithMark(c, 6, 5);
  ArrowRight(c, 14, 1, kBlue), c.HLine(8, 12, 1, kBlue);
}
void DrawInflection(Cell& c) { CurveWithMark(c, 2, 9); }
void DrawGoToX(Cell& c) {
  Plot(c);
  c.VLine(9, 2, 12, kBlue), ArrowRight(c, 8, 12, kBlue), c.HLine(3, 6, 12, kBlue);
}
void DrawGoToY(Cell& c) {
  Plot(c);
  c.HLine(3, 13, 5, kBlue), c.VLine(3, 6, 10, kBlue), c.HLine(2, 4, 6, kBlue), c.Dot(3, 5, kBlue);
}
void DrawTop(Cell& c) {
  c.HLine(1, 14, 1, kInk), c.VLine(7, 3, 13, kBlue), c.HLine(5, 9, 4, kBlue), c.HLine(6, 8, 3, kBlue);
}
void DrawBottom(Cell& c) {
  c.HLine(1, 14, 13, kInk), c.VLine(7, 1, 11, kBlue), c.HLine(5, 9, 10, kBlue), c.HLine(6, 8, 11, kBlue);
}

void DrawTouchstone(Cell& c) {
  Page(c, 2, 1, 13, 14);
  Letters(c, 4, 5, "S2", kBlue);
}
void DrawLibraryToText(Cell& c) {
  c.Fill(1, 2, 5, 13, kNavy), c.Fill(6, 2, 9, 13, kRed);
  c.HLine(10, 13, 7, kGreen), ArrowRight(c, 15, 7, kGreen);
}
void DrawGoToBrace(Cell& c) {
  c.VLine(2, 3, 11, kInk), c.Dot(3, 2, kInk), c.Dot(3, 12, kInk);
  c.VLine(13, 3, 11, kInk), c.Dot(12, 2, kInk), c.Dot(12, 12, kInk);
  c.HLine(5, 9, 7, kBlue), ArrowRight(c, 11, 7, kBlue);
}
void DrawCutToLineEnd(Cell& c) {
  TextLines(c, 1, 14, 3, 11);
  c.Fill(7, 6, 14, 8, kRed), c.VLine(6, 5, 9, kInk);
}
void DrawLowerCase(Cell& c) {
  c.Fill(3, 6, 6, 6, kInk), c.VLine(7, 6, 11, kInk), c.HLine(3, 6, 8, kInk), c.VLine(2, 8, 10, kInk);
  c.HLine(3, 7, 11, kInk), c.VLine(10, 2, 11, kInk), c.HLine(11, 13, 6, kInk), c.VLine(14, 7, 10, kInk);
  c.HLine(11, 13, 11, kInk);
}
void DrawUpperCase(Cell& c) {
  c.Line(1, 12, 4, 2, kInk), c.Line(4, 2, 7, 12, kInk), c.HLine(3, 5, 8, kInk);
  c.VLine(9, 2, 12, kInk), c.HLine(9, 12, 2, kInk), c.HLine(9, 12, 7, kInk), c.HLine(9, 12, 12, kInk);
  c.VLine(13, 3, 6, kInk), c.VLine(13, 8, 11, kInk);
}
void DrawTolerance(Cell& c) {
  DrawComponent(c);
  c.Fill(0, 0, 15, 3, kFace), c.HLine(5, 9, 1, kBlue), c.VLine(7, 0, 2, kBlue);
  c.Fill(0, 11, 15, 14, kFace), c.HLine(5, 9, 13, kBlue);
}
void DrawUpLevel(Cell& c) {
  Folder(c);
  c.VLine(7, 7, 12, kGreen), c.HLine(5, 9, 8, kGreen), c.HLine(6, 8, 7, kGreen);
}

void DrawGoToPerformance(Cell& c) {
  CurveWithMark(c, 6, 5);
  c.Fill(10, 0, 15, 5, kFace), Letters(c, 12, 0, "P", kBlue);
}
void DrawGoToBranch(Cell& c) {
  CurveWithMark(c, 6, 5);
  c.Fill(10, 0, 15, 5, kFace), Letters(c, 12, 0, "B", kBlue);
}
void DrawNextInterpolated(Cell& c) {
  CurveWithMark(c, 8, 8);
  c.HLine(10, 13, 1, kBlue), ArrowRight(c, 15, 1, kBlue), c.Fill(1, 0, 5, 3, kFace);
}
void DrawGlobalHigh(Cell& c) {
  CurveWithMark(c, 4, 4);
  c.HLine(0, 15, 0, kBlue);
}
void DrawGlobalLow(Cell& c) {
  CurveWithMark(c, 10, 12);
  c.HLine(0, 15, 14, kBlue);
}
void DrawEnableXScale(Cell& c) {
  c.HLine(1, 14, 11, kInk);
  for (int x = 2; x <= 14; x += 3) c.VLine(x, 11, 13, kInk);
  c.HLine(4, 11, 5, kBlue), ArrowLeft(c, 3, 5, kBlue), ArrowRight(c, 12, 5, kBlue);
}
void DrawEnableYScale(Cell& c) {
  c.VLine(3, 1, 13, kInk);
  for (int y = 2; y <= 13; y += 3) c.HLine(1, 3, y, kInk);
  c.VLine(10, 3, 11, kBlue), c.HLine(9, 11, 2, kBlue), c.HLine(8, 12, 3, kBlue), c.HLine(8, 12, 11, kBlue);
  c.HLine(9, 11, 12, kBlue);
}
void DrawSelectNext(Cell& c) {
  DrawSelect(c);
  c.HLine(10, 13, 2, kGreen), ArrowRight(c, 15, 2, kGreen);
}
void DrawToggleMode(Cell& c) {
  DrawSelect(c);
  c.Fill(10, 9, 15, 14, kFace), c.Box(10, 9, 15, 14, kInk), c.Fill(11, 10, 12, 13, kBlue);
}
void DrawRemoveText(Cell& c) {
  Letters(c, 2, 4, "AB", kInk);
  c.Line(1, 13, 14, 1, kRed), c.Line(2, 13, 15, 1, kRed);
}
void DrawNormalize(Cell& c) {
  Plot(c);
  c.HLine(2, 13, 3, kBlue), Letters(c, 10, 5, "1", kBlue);
}
void DrawNormalizeMin(Cell& c) {
  Plot(c);
  c.HLine(2, 13, 11, kBlue), Letters(c, 10, 5, "0", kBlue);
}
void DrawNormalizeMax(Cell& c) {
  Plot(c);
  c.HLine(2, 13, 3, kBlue), c.VLine(6, 3, 11, kBlue);
}
void DrawTagLeft(Cell& c) {
  c.VLine(4, 0, 14, kInk), c.Fill(6, 3, 13, 7, kYellow), c.Box(6, 3, 13, 7, kInk), c.Line(5, 5, 6, 5, kInk);
}
void DrawTagRight(Cell& c) {
  c.VLine(11, 0, 14, kInk), c.Fill(2, 7, 9, 11, kYellow), c.Box(2, 7, 9, 11, kInk), c.Line(9, 9, 10, 9, kInk);
}
void DrawHorizontalTag(Cell& c) {
  c.VLine(2, 2, 12, kInk), c.VLine(13, 2, 12, kInk), c.HLine(3, 12, 7, kRed), ArrowLeft(c, 3, 7, kRed),
      ArrowRight(c, 12, 7, kRed);
}
void DrawVerticalTag(Cell& c) {
  c.HLine(2, 13, 1, kInk), c.HLine(2, 13, 13, kInk), c.VLine(7, 2, 12, kRed);
  c.HLine(6, 8, 3, kRed), c.HLine(6, 8, 11, kRed);
}
void DrawAlignCursors(Cell& c) {
  Plot(c);
  c.VLine(5, 2, 12, kInk), c.VLine(10, 2, 12, kShade), c.HLine(6, 9, 2, kGreen);
}
void DrawCursorToClipboard(Cell& c) {
  DrawPaste(c);
  c.VLine(13, 0, 14, kInk);
}
void DrawTracker(Cell& c) {
  Plot(c);
  c.Fill(8, 2, 14, 6, kYellow), c.Box(8, 2, 14, 6, kInk);
}
void DrawSplitHorizontal(Cell& c) { Window(c, 1, 1, 14, 13), c.HLine(1, 14, 8, kInk); }
void DrawSplitVertical(Cell& c) { Window(c, 1, 1, 14, 13), c.VLine(8, 3, 13, kInk); }
void DrawSplittersEven(Cell& c) {
  Window(c, 1, 1, 14, 13), c.VLine(5, 3, 13, kInk), c.VLine(10, 3, 13, kInk);
}
void DrawNormalView(Cell& c) { Window(c, 1, 1, 14, 13); }
void DrawLabelWaveform(Cell& c) {
  Plot(c);
  c.Fill(8, 2, 13, 6, kPaper), Letters(c, 9, 2, "V", kRed);
}
void DrawLabelPoints(Cell& c) {
  DrawDataPoints(c);
  c.Fill(9, 8, 13, 12, kPaper), Letters(c, 10, 8, "1", kBlue);
}
void DrawEnvelope(Cell& c) {
  Plot(c);
  c.HLine(2, 13, 3, kBlue), c.HLine(2, 13, 11, kBlue);
}
void DrawSameYScales(Cell& c) {
  c.VLine(2, 1, 13, kInk), c.VLine(9, 1, 13, kInk);
  for (int y = 2; y <= 13; y += 3) c.HLine(1, 3, y, kBlue), c.HLine(8, 10, y, kBlue);
}
void DrawSameXScales(Cell& c) {
  c.HLine(1, 14, 5, kInk), c.HLine(1, 14, 12, kInk);
  for (int x = 2; x <= 14; x += 3) c.VLine(x, 4, 6, kBlue), c.VLine(x, 11, 13, kBlue);
}
void DrawCurveFit(Cell& c) {
  for (int x : {2, 5, 8, 11, 14}) c.Fill(x - 1, 12 - x * 2 / 3, x, 13 - x * 2 / 3, kInk);
  c.Line(1, 13, 14, 3, kRed);
}
void DrawWatch(Cell& c) {
  c.Fill(3, 2, 12, 12, kPaper), c.Box(3, 2, 12, 12, kInk), c.VLine(7, 4, 7, kInk), c.HLine(7, 10, 7, kInk);
  c.HLine(5, 10, 0, kInk), c.HLine(5, 10, 14, kInk);
}
void DrawBreakpoint(Cell& c) { c.Fill(4, 2, 11, 12, kRed), c.Fill(2, 4, 13, 10, kRed); }
void DrawAutoScaleX(Cell& c) {
  Plot(c);
  c.HLine(4, 11, 12, kInk), ArrowLeft(c, 3, 12, kInk), ArrowRight(c, 12, 12, kInk);
}
void DrawLabelMinor(Cell& c) {
  c.HLine(1, 14, 6, kInk);
  for (int x = 1; x <= 14; x += 2) c.VLine(x, 6, 8, kInk);
  Letters(c, 1, 10, "123", kBlue);
}

void DrawCondition(Cell& c) {
  Letters(c, 1, 1, "IF", kBlue);
  c.HLine(1, 14, 9, kGreen), c.Fill(6, 8, 8, 10, kInk);
}
void DrawConnectionWarning(Cell& c) {
  c.Line(7, 1, 1, 13, kInk), c.Line(8, 1, 14, 13, kInk), c.HLine(1, 14, 13, kInk);
  c.Fill(7, 4, 8, 9, kRed), c.Fill(7, 11, 8, 12, kRed);
}
void DrawBorderOne(Cell& c) {
  DrawBorder(c);
  Letters(c, 6, 5, "1", kBlue);
}
void DrawTitle(Cell& c) {
  c.Fill(1, 1, 14, 5, kBlue), Letters(c, 3, 1, "AB", kPaper);
  TextLines(c, 2, 13, 8, 12);
}
void DrawRubber(Cell& c) {
  c.Fill(1, 5, 5, 9, kInk), c.Fill(10, 5, 14, 9, kInk);
  c.Line(5, 7, 7, 3, kGreen), c.Line(7, 3, 10, 7, kGreen);
}
void DrawMakeMacro(Cell& c) {
  c.Box(1, 1, 14, 13, kNavy), DrawComponent(c);
  c.Fill(2, 2, 13, 3, kNavy);
}
void DrawClearCutWire(Cell& c) {
  c.HLine(0, 5, 7, kGreen), c.HLine(10, 15, 7, kGreen);
  c.Line(6, 3, 9, 11, kRed), c.Line(9, 3, 6, 11, kRed);
}
void DrawPageToPicture(Cell& c) {
  Page(c, 1, 1, 9, 12);
  c.Fill(8, 7, 15, 14, kPaper), c.Box(8, 7, 15, 14, kInk), c.Line(9, 13, 12, 9, kGreen),
      c.Line(12, 9, 14, 13, kGreen);
}
void DrawFindComponent(Cell& c) {
  DrawFind(c);
  c.Fill(3, 2, 8, 7, kPaper), c.Line(3, 5, 5, 3, kRed), c.Line(5, 3, 6, 6, kRed), c.Line(6, 6, 8, 3, kRed);
}
void DrawCircuitToDeck(Cell& c) {
  c.Box(0, 1, 6, 7, kInk), c.Line(1, 6, 3, 3, kRed), c.Line(3, 3, 5, 6, kRed);
  c.HLine(6, 8, 10, kGreen), ArrowRight(c, 9, 10, kGreen);
  Page(c, 10, 3, 15, 14);
}
void DrawAttributeDisplay(Cell& c) {
  DrawComponent(c);
  c.Fill(0, 0, 15, 3, kFace), Letters(c, 3, 0, "10K", kBlue);
}
void DrawAddTextPage(Cell& c) {
  DrawAddPage(c);
  TextLines(c, 3, 8, 5, 11);
}
void DrawAddSection(Cell& c) {
  c.Box(1, 2, 12, 12, kInk), c.HLine(1, 12, 5, kInk);
  c.HLine(10, 15, 12, kGreen), c.VLine(12, 9, 15, kGreen);
}
void DrawFitCircuit(Cell& c) {
  c.Box(0, 0, 15, 14, kShade), DrawComponent(c);
  ArrowLeft(c, 1, 2, kBlue), ArrowRight(c, 14, 12, kBlue);
}
void DrawGoToFlag(Cell& c) {
  DrawFlag(c);
  c.HLine(9, 12, 11, kGreen), ArrowRight(c, 14, 11, kGreen);
}
void Meter(Cell& c, std::string_view name) {
  c.Fill(1, 1, 14, 13, kPaper), c.Box(1, 1, 14, 13, kInk);
  Letters(c, (16 - TextWidth(name)) / 2, 5, name, kNavy);
}
void DrawMeasureLast(Cell& c) { Meter(c, "L"); }
void DrawMeasureRms(Cell& c) { Meter(c, "RMS"); }
void DrawMeasureAverage(Cell& c) { Meter(c, "AVG"); }
void DrawMeasurePeak(Cell& c) { Meter(c, "PK"); }
void GridOf(Cell& c, int step, std::uint32_t col, int boldEvery) {
  c.Fill(1, 1, 14, 13, kPaper), c.Box(1, 1, 14, 13, kInk);
  for (int i = 0, x = 1 + step; x < 14; x += step, ++i)
    c.VLine(x, 2, 12, boldEvery && (i + 1) % boldEvery == 0 ? kInk : col);
  for (int i = 0, y = 1 + step; y < 13; y += step, ++i)
    c.HLine(2, 13, y, boldEvery && (i + 1) % boldEvery == 0 ? kInk : col);
}
void DrawGridNone(Cell& c) { c.Fill(1, 1, 14, 13, kPaper), c.Box(1, 1, 14, 13, kInk); }
void DrawGridNormal(Cell& c) { GridOf(c, 3, kShade, 0); }
void DrawGridBold5(Cell& c) { GridOf(c, 2, kShade, 5); }
void DrawGridBold6(Cell& c) { GridOf(c, 2, kShade, 3); }
void DrawGridBoldUser(Cell& c) {
  GridOf(c, 2, kShade, 4);
  c.Fill(9, 8, 14, 13, kFace), Letters(c, 10, 9, "U", kBlue);
}
void DrawGraphPaper(Cell& c) { GridOf(c, 2, kGreen, 0); }
void DrawRenameDefine(Cell& c) {
  Letters(c, 1, 1, ".D", kBlue);
  c.HLine(2, 13, 10, kInk), c.VLine(13, 8, 12, kInk);
}
void DrawRenameComponents(Cell& c) {
  DrawComponent(c);
  c.Fill(0, 0, 15, 4, kFace), Letters(c, 4, 0, "R2", kBlue);
}
void DrawAlignAttributes(Cell& c) {
  c.VLine(2, 0, 14, kInk);
  Letters(c, 3, 1, "R1", kBlue), Letters(c, 3, 8, "10K", kBlue);
}
void DrawResetNodes(Cell& c) {
  DrawNode(c);
  c.Fill(11, 0, 15, 5, kFace), Turn(c, true, kGreen), c.Fill(0, 6, 15, 8, kFace);
}
void DrawFitStandard(Cell& c) {
  DrawComponent(c);
  c.Fill(0, 0, 15, 4, kFace), Letters(c, 2, 0, "E12", kGreen);
}
void DrawNodeSnap(Cell& c) {
  DrawGrid(c);
  c.Fill(8, 8, 10, 10, kRed), c.Line(3, 3, 8, 8, kRed);
}
void DrawMoveText(Cell& c) {
  Letters(c, 1, 1, "A", kInk);
  c.HLine(5, 12, 10, kBlue), ArrowRight(c, 14, 10, kBlue), c.VLine(5, 6, 14, kBlue);
}
void DrawTextIncrement(Cell& c) {
  Letters(c, 1, 4, "R1", kInk);
  c.HLine(10, 14, 7, kGreen), c.VLine(12, 5, 9, kGreen);
}
void DrawToggleText(Cell& c) {
  Letters(c, 1, 1, "A", kInk), Letters(c, 9, 8, "A", kShade);
  c.Line(5, 12, 11, 2, kBlue);
}
void DrawG3dContour(Cell& c) {
  c.Fill(1, 1, 14, 13, kPaper), c.Box(1, 1, 14, 13, kInk);
  c.Box(4, 4, 11, 10, kBlue), c.Box(6, 6, 9, 8, kRed);
}
void DrawG3dView(Cell& c, std::string_view axis) {
  c.VLine(3, 2, 12, kInk), c.HLine(3, 13, 12, kInk), c.Line(3, 12, 0, 14, kInk);
  Letters(c, 8, 2, axis, kBlue);
}
void DrawG3dXView(Cell& c) { DrawG3dView(c, "X"); }
void DrawG3dYView(Cell& c) { DrawG3dView(c, "Y"); }
void DrawG3dZView(Cell& c) { DrawG3dView(c, "Z"); }
void DrawG3dTurn(Cell& c, std::string_view axis, bool up) {
  Letters(c, 2, 5, axis, kBlue);
  c.VLine(11, 2, 12, kGreen);
  if (up)
    c.HLine(9, 13, 4, kGreen), c.HLine(10, 12, 3, kGreen);
  else
    c.HLine(9, 13, 10, kGreen), c.HLine(10, 12, 11, kGreen);
}
void DrawG3dXUp(Cell& c) { DrawG3dTurn(c, "X", true); }
void DrawG3dYUp(Cell& c) { DrawG3dTurn(c, "Y", true); }
void DrawG3dZUp(Cell& c) { DrawG3dTurn(c, "Z", true); }
void DrawG3dXDown(Cell& c) { DrawG3dTurn(c, "X", false); }
void DrawG3dYDown(Cell& c) { DrawG3dTurn(c, "Y", false); }
void DrawG3dZDown(Cell& c) { DrawG3dTurn(c, "Z", false); }

void DrawNewModelPart(Cell& c) {
  Page(c, 2, 1, 12, 14);
  c.HLine(9, 15, 4, kGreen), c.VLine(12, 1, 7, kGreen), Letters(c, 4, 8, "M", kNavy);
}
void DrawAlignCursorsZ(Cell& c) {
  DrawAlignCursors(c);
  c.Fill(10, 9, 15, 14, kFace), Letters(c, 12, 9, "Z", kBlue);
}
void DrawAnalysisOutput(Cell& c) {
  Page(c, 2, 1, 13, 14);
  Letters(c, 4, 4, "1.5", kInk), TextLines(c, 4, 11, 10, 12);
}
void DrawClearAccumulated(Cell& c) {
  Plot(c);
  c.Line(3, 3, 12, 11, kRed), c.Line(12, 3, 3, 11, kRed);
}
void DrawLibraryFromText(Cell& c) {
  Page(c, 1, 2, 6, 13);
  c.HLine(7, 9, 7, kGreen), ArrowRight(c, 10, 7, kGreen);
  c.Fill(11, 2, 15, 13, kNavy);
}
void DrawMarginArrow(Cell& c) {
  Plot(c);
  c.VLine(8, 3, 11, kBlue), c.HLine(7, 9, 4, kBlue), c.HLine(7, 9, 10, kBlue);
}
void DrawMarginLine(Cell& c) {
  Plot(c);
  c.HLine(2, 13, 7, kBlue), c.VLine(8, 2, 12, kBlue);
}
void DrawStatistics(Cell& c) {
  c.HLine(0, 15, 13, kInk);
  const int hs[] = {2, 5, 9, 11, 8, 4, 2};
  for (int i = 0; i < 7; ++i) c.Fill(1 + i * 2, 13 - hs[i], 2 + i * 2, 12, kBlue);
}
void DrawDeleteProbePlots(Cell& c) {
  DrawProbe(c);
  c.Line(9, 9, 15, 14, kRed), c.Line(15, 9, 9, 14, kRed);
}
void DrawPrintValues(Cell& c) {
  Plot(c);
  c.Fill(7, 2, 13, 6, kPaper), Letters(c, 7, 2, "1.5", kBlue);
}
void DrawTrackerBranch(Cell& c) {
  DrawTracker(c);
  c.Fill(9, 3, 13, 5, kYellow), Letters(c, 10, 1, "B", kInk);
}
void DrawTrackerIntercept(Cell& c) {
  Plot(c);
  c.VLine(7, 2, 12, kInk), c.Fill(6, 5, 8, 7, kYellow);
}
void DrawTrackerMouse(Cell& c) {
  Plot(c);
  c.Fill(8, 6, 14, 13, kFace), DrawSelect(c);
}
void DrawWaveformBuffer(Cell& c) {
  c.Fill(1, 2, 14, 12, kPaper), c.Box(1, 2, 14, 12, kInk), c.HLine(1, 14, 5, kInk);
  c.Line(3, 10, 6, 7, kRed), c.Line(6, 7, 9, 10, kRed), c.Line(9, 10, 12, 7, kRed);
}
void DrawBufferToLimits(Cell& c) {
  DrawWaveformBuffer(c);
  c.Fill(10, 9, 15, 14, kFace), c.HLine(10, 13, 12, kGreen), ArrowRight(c, 15, 12, kGreen);
}
// The model program's commands: a part, a graph, navigation and devices.
void ModelPart(Cell& c) {
  c.Fill(2, 2, 10, 12, kPaper), c.Box(2, 2, 10, 12, kNavy), c.Fill(3, 3, 9, 4, kNavy);
}
void ModelGraph(Cell& c) {
  c.Fill(2, 2, 10, 12, kPaper), c.Box(2, 2, 10, 12, kInk);
  c.Line(3, 10, 6, 5, kRed), c.Line(6, 5, 9, 8, kRed);
}
void Navigate(Cell& c, int step, bool end) {
  if (step < 0)
    ArrowLeft(c, 11, 7, kGreen);
  else
    ArrowRight(c, 14, 7, kGreen);
  if (end) c.VLine(step < 0 ? 10 : 15, 4, 10, kGreen);
}
void DrawMdlFirstPart(Cell& c) { ModelPart(c), Navigate(c, -1, true); }
void DrawMdlPrevPart(Cell& c) { ModelPart(c), Navigate(c, -1, false); }
void DrawMdlNextPart(Cell& c) { ModelPart(c), Navigate(c, 1, false); }
void DrawMdlLastPart(Cell& c) { ModelPart(c), Navigate(c, 1, true); }
void DrawMdlFirstGraph(Cell& c) { ModelGraph(c), Navigate(c, -1, true); }
void DrawMdlPrevGraph(Cell& c) { ModelGraph(c), Navigate(c, -1, false); }
void DrawMdlNextGraph(Cell& c) { ModelGraph(c), Navigate(c, 1, false); }
void DrawMdlLastGraph(Cell& c) { ModelGraph(c), Navigate(c, 1, true); }
void Added(Cell& c) { c.HLine(10, 15, 12, kGreen), c.VLine(12, 9, 15, kGreen); }
void Deleted(Cell& c) { c.Line(10, 9, 15, 14, kRed), c.Line(15, 9, 10, 14, kRed); }
void Marked(Cell& c, std::string_view text, std::uint32_t col) {
  c.Fill(15 - TextWidth(text), 9, 15, 14, kFace), Letters(c, 16 - TextWidth(text), 10, text, col);
}
void DrawMdlAddGraph(Cell& c) { ModelGraph(c), Added(c); }
void DrawMdlDeleteGraph(Cell& c) { ModelGraph(c), Deleted(c); }
void DrawMdlEditGraph(Cell& c) { ModelGraph(c), c.Line(9, 14, 15, 8, kYellow), c.Line(10, 14, 15, 9, kInk); }
void DrawMdlOrderGraph(Cell& c) { ModelGraph(c), Marked(c, "12", kBlue); }
void DrawMdlAllGraphs(Cell& c) {
  c.Box(1, 1, 7, 6, kInk), c.Box(8, 1, 14, 6, kInk), c.Box(1, 8, 7, 13, kInk), c.Box(8, 8, 14, 13, kInk);
}
void DrawMdlOneAtATime(Cell& c) { ModelGraph(c), Marked(c, "1", kBlue); }
void DrawMdlDeletePart(Cell& c) { ModelPart(c), Deleted(c); }
void DrawMdlCreatePart(Cell& c) { ModelPart(c), Added(c); }
void DrawMdlCreateAllParts(Cell& c) { ModelPart(c), c.Box(4, 0, 12, 10, kNavy), Added(c); }
void DrawMdlOptimizePart(Cell& c) { ModelPart(c), Marked(c, "OP", kRed); }
void DrawMdlOptimizePartAllGraphs(Cell& c) { DrawMdlAllGraphs(c), Marked(c, "OP", kRed); }
void DrawMdlOptimizeAll(Cell& c) { DrawMdlCreateAllParts(c), Marked(c, "OP", kRed); }
void DrawMdlInitPart(Cell& c) { ModelPart(c), Marked(c, "IN", kGreen); }
void DrawMdlInitPartAllGraphs(Cell& c) { DrawMdlAllGraphs(c), Marked(c, "IN", kGreen); }
void DrawMdlInitOptimizeAll(Cell& c) { DrawMdlCreateAllParts(c), Marked(c, "IN", kGreen); }
void DrawMdlSort(Cell& c) {
  for (int y = 2, w = 12; y <= 12; y += 3, w -= 3) c.HLine(1, w, y, kNavy);
  c.VLine(14, 1, 12, kGreen), c.HLine(13, 15, 11, kGreen);
}
void DrawMdlStep(Cell& c) { DrawStep(c), Marked(c, "M", kNavy); }
void DrawMdlToSpice(Cell& c) { ModelPart(c), Marked(c, "S", kRed); }
void DrawMdlPartsList(Cell& c) { DrawPartsList(c), Marked(c, "M", kNavy); }
void DrawMdlSaveToTemplates(Cell& c) { Disk(c), Marked(c, "T", kYellow); }
void DrawMdlEditTemplates(Cell& c) { ModelPart(c), Marked(c, "T", kYellow); }
void DrawMdlTemplates(Cell& c) {
  c.Fill(1, 2, 5, 13, kYellow), c.Fill(6, 2, 10, 13, kNavy), c.Fill(11, 2, 14, 13, kYellow);
}
void DrawMdlSpecialPaste(Cell& c) { DrawPaste(c), Marked(c, "S", kBlue); }
void DrawMdlDeleteData(Cell& c) { DrawDataPoints(c), Deleted(c); }
void DrawMdlFillData(Cell& c) { DrawDataPoints(c), Added(c); }
void DrawMdlImport(Cell& c) { Folder(c), c.VLine(7, 6, 12, kGreen), c.HLine(5, 9, 11, kGreen); }
void DrawMdlExport(Cell& c) { Folder(c), c.VLine(7, 6, 12, kRed), c.HLine(5, 9, 7, kRed); }
void DrawMdlAutoScale(Cell& c) { ModelGraph(c), ArrowRight(c, 14, 2, kInk), c.Line(8, 8, 13, 3, kInk); }
void DrawMdlManualScale(Cell& c) { ModelGraph(c), Marked(c, "M", kBlue); }
void DrawMdlPolarity(Cell& c) {
  c.HLine(1, 5, 3, kRed), c.VLine(3, 1, 5, kRed), c.HLine(10, 14, 11, kBlue);
  c.Line(2, 13, 13, 2, kInk);
}
void DrawMdlGlobalSettings(Cell& c) { DrawGlobal(c), Marked(c, "M", kNavy); }
void DrawMdlLocalSettings(Cell& c) { DrawPref(c), Marked(c, "M", kNavy); }
void DrawMdlDefault(Cell& c) { ModelPart(c), Marked(c, "D", kGreen); }
void DrawMdlLocalAll(Cell& c) { DrawMdlAllGraphs(c), Marked(c, "LN", kBlue); }
void DrawMdlLocalSame(Cell& c) { ModelGraph(c), Marked(c, "LN", kBlue); }
void DrawMdlLogAll(Cell& c) { DrawMdlAllGraphs(c), Marked(c, "LG", kBlue); }
void DrawMdlLogSame(Cell& c) { ModelGraph(c), Marked(c, "LG", kBlue); }
void DrawMdlUser(Cell& c) { ModelPart(c), Marked(c, "U", kRed); }
void Transistor(Cell& c, bool pnp) {
  c.VLine(6, 3, 11, kInk), c.HLine(1, 6, 7, kInk);
  c.Line(6, 5, 11, 1, kInk), c.Line(6, 9, 11, 13, kInk);
  if (pnp)
    c.Dot(7, 9, kRed), c.Dot(8, 9, kRed), c.Dot(7, 10, kRed);
  else
    c.Dot(10, 12, kRed), c.Dot(9, 12, kRed), c.Dot(10, 11, kRed);
}
void Fet(Cell& c, bool pChannel, bool mos) {
  c.VLine(mos ? 7 : 6, 3, 11, kInk), c.HLine(1, mos ? 5 : 6, 9, kInk);
  if (mos) c.VLine(5, 5, 9, kInk);
  c.HLine(7, 12, 4, kInk), c.HLine(7, 12, 10, kInk), c.VLine(12, 0, 4, kInk), c.VLine(12, 10, 14, kInk);
  if (pChannel)
    c.Dot(4, 8, kRed), c.Dot(4, 10, kRed);
  else
    c.Dot(8, 7, kRed), c.Dot(9, 7, kRed);
}
void DrawMdlDiode(Cell& c) {
  c.HLine(0, 4, 7, kInk), c.HLine(11, 15, 7, kInk), c.VLine(11, 3, 11, kInk);
  for (int x = 4; x <= 10; ++x) c.VLine(x, 3 + (x - 4) * 2 / 3, 11 - (x - 4) * 2 / 3, kRed);
}
void DrawMdlNpn(Cell& c) { Transistor(c, false); }
void DrawMdlPnp(Cell& c) { Transistor(c, true); }
void DrawMdlNmos(Cell& c) { Fet(c, false, true); }
void DrawMdlPmos(Cell& c) { Fet(c, true, true); }
void DrawMdlNjfet(Cell& c) { Fet(c, false, false); }
void DrawMdlPjfet(Cell& c) { Fet(c, true, false); }
void DrawMdlOpamp(Cell& c) {
  c.Line(3, 1, 13, 7, kInk), c.Line(13, 7, 3, 13, kInk), c.VLine(3, 1, 13, kInk);
  c.HLine(4, 6, 4, kInk), c.HLine(4, 6, 10, kInk), c.VLine(5, 9, 11, kInk);
}
void DrawMdlCore(Cell& c) {
  c.Box(3, 1, 12, 13, kInk), c.Box(6, 4, 9, 10, kInk);
  for (int y = 3; y <= 11; y += 2) c.HLine(0, 2, y, kRed), c.HLine(13, 15, y, kBlue);
}
void DrawMdlCoreUnits(Cell& c) { DrawMdlCore(c), Marked(c, "U", kBlue); }

constexpr NamedPicture kWindowBarPictures[] = {
    {"SELECT", DrawSelect},
    {"COMP", DrawComponent},
    {"TEXT", DrawText},
    {"WIRE", DrawWire},
    {"WIRED", DrawDiagonalWire},
    {"BUS", DrawBus},
    {"GRAPHIC", DrawShapes},
    {"LINE", DrawLine},
    {"ELLIPSE", DrawEllipse},
    {"RECT", DrawRectangle},
    {"DIAM", DrawDiamond},
    {"ARC", DrawArc},
    {"PIE", DrawPie},
    {"FLAG", DrawFlag},
    {"INFO", DrawInfo},
    {"ZOOMIN", DrawZoomIn},
    {"ZOOMOUT", DrawZoomOut},
    {"GRID", DrawGrid},
    {"ROTATE", DrawRotate},
    {"FLIPY", DrawFlipY},
    {"FLIPX", DrawFlipX},
    {"MIRROR", DrawMirror},
    {"PROPERTY", DrawProperty},
    {"CURSOR", DrawCursor},
    {"SCALE", DrawScale},
    {"START", DrawRun},
    {"STOP", DrawStop},
    {"PAUSE", DrawPause},
    {"RESUME", DrawResume},
    {"DATAPTS", DrawDataPoints},
    {"PEAK", DrawPeak},
    {"VALLEY", DrawValley},
    {"COLOR", DrawColour},
    {"FONT", DrawFont},
    {"NODE", DrawNode},
    {"PIN", DrawPin},
    {"PROBE", DrawProbe},
    {"LEFTBRK", DrawLeftBracket},
    {"RIGHTBRK", DrawRightBracket},
    {"BOTHBRK", DrawBothBrackets},
    {"META", DrawPicture},
    {"LINK", DrawLink},
    {"TITLE_BLOCK", DrawTitleBlock},
    {"BORDER", DrawBorder},
    {"STEP", DrawStep},
    {"CROSS", DrawCross},
    {"NODEV", DrawVoltage},
    {"CURRENT", DrawCurrent},
    {"POWER", DrawPower},
    {"REPEAT", DrawRepeat},
    {"REPLACE", DrawReplace},
    {"MODEL", DrawModel},
    {"AUTOSCALE", DrawAutoScale},
    {"RESTORESCALE", DrawRestoreScale},
    {"TOKENS", DrawTokens},
    {"RULER", DrawRuler},
    {"HORIZCUR", DrawHorizontalCursor},
    {"FILESAVEASOLD", DrawSaveOld},
    {"BOM", DrawPartsList},
    {"FILEPCB", DrawBoard},
    {"HELP_SPICE", DrawSpiceHelp},
    {"REGION_ENABLE", DrawRegion},
    {"DIGTRC", DrawDigitalTrace},
    {"DIGTRC2", DrawDigitalTraces},
    {"DIGALL", DrawDigitalAll},
    {"BUILD_COMMAND", DrawBuild},
    {"GRIDTEXT", DrawGridText},
    {"COMPTEXT", DrawComponentText},
    {"MEASURED", DrawMeasured},
    {"TOFRONT", DrawToFront},
    {"TOBACK", DrawToBack},
    {"PAGEADD", DrawAddPage},
    {"PAGEDEL", DrawDeletePage},
    {"ALIGNLEFT", DrawAlignLeft},
    {"ALIGNRIGHT", DrawAlignRight},
    {"ALIGNTOP", DrawAlignTop},
    {"ALIGNBOTTOM", DrawAlignBottom},
    {"ENABLE", DrawEnable},
    {"DISABLE", DrawDisable},
    {"POLYCLOS", DrawPolygon},
    {"MEASUREH", DrawMeasureHorizontal},
    {"MEASUREV", DrawMeasureVertical},
    {"TAG", DrawTag},
    {"PTAG", DrawPointTag},
    {"PLUS", DrawPlus},
    {"XAXIS", DrawXGrid},
    {"YAXIS", DrawYGrid},
    {"MINORLOG", DrawMinorLog},
    {"LOG25", DrawLog25},
    {"BASELINE", DrawBaseline},
    {"HIGH", DrawHigh},
    {"LOW", DrawLow},
    {"NEXT", DrawNextPoint},
    {"INFLECTN", DrawInflection},
    {"GOTOX", DrawGoToX},
    {"GOTOY", DrawGoToY},
    {"TOP", DrawTop},
    {"BOTTOM", DrawBottom},
    {"TOUCHSTONE", DrawTouchstone},
    {"LIB2LBR", DrawLibraryToText},
    {"GOTOBRACE", DrawGoToBrace},
    {"CUTTOENDOFLINE", DrawCutToLineEnd},
    {"LOWERCASE", DrawLowerCase},
    {"UPPERCASE", DrawUpperCase},
    {"TOLERANCE", DrawTolerance},
    {"UPLEVEL", DrawUpLevel},
    {"GOTOPERF", DrawGoToPerformance},
    {"GOTOBRNC", DrawGoToBranch},
    {"NEXTIN", DrawNextInterpolated},
    {"GHIGH", DrawGlobalHigh},
    {"GLOW", DrawGlobalLow},
    {"ENXSCALE", DrawEnableXScale},
    {"ENYSCALE", DrawEnableYScale},
    {"SELNEXT", DrawSelectNext},
    {"TOGGLEMODE", DrawToggleMode},
    {"REMOVEALLTEXT", DrawRemoveText},
    {"NORMALIZE", DrawNormalize},
    {"NORMALIZE_MIN", DrawNormalizeMin},
    {"NORMALIZE_MAX", DrawNormalizeMax},
    {"ADD_TAG_LEFT", DrawTagLeft},
    {"ADD_TAG_RIGHT", DrawTagRight},
    {"ADD_HORZ_TAG", DrawHorizontalTag},
    {"ADD_VERT_TAG", DrawVerticalTag},
    {"ALIGN_CURSORS", DrawAlignCursors},
    {"CURSORTOCLIPBOARD", DrawCursorToClipboard},
    {"TRACKER_CURSOR", DrawTracker},
    {"SPLITCIRTEXTH", DrawSplitHorizontal},
    {"SPLITCIRTEXTV", DrawSplitVertical},
    {"SPACE_SPLITTERS_EVENLY", DrawSplittersEven},
    {"NORMALCIR", DrawNormalView},
    {"LABEL_WAVEFORM", DrawLabelWaveform},
    {"LABEL_DATA_POINTS", DrawLabelPoints},
    {"ENVELOPE", DrawEnvelope},
    {"SAMEYSCALES", DrawSameYScales},
    {"KEEPXSCALESTHESAME", DrawSameXScales},
    {"CURVEFIT", DrawCurveFit},
    {"SHOWWATCH", DrawWatch},
    {"BP", DrawBreakpoint},
    {"AUTOSCALEX", DrawAutoScaleX},
    {"LABELALLMINOR", DrawLabelMinor},
    {"CONDITIN", DrawCondition},
    {"CONNWARN", DrawConnectionWarning},
    {"BORDERONE", DrawBorderOne},
    {"TITLE", DrawTitle},
    {"RUBBER", DrawRubber},
    {"CIR_MAKEMACRO", DrawMakeMacro},
    {"CLEARCUTWIRE", DrawClearCutWire},
    {"CLIPBOARDCIRPAGE2BMM", DrawPageToPicture},
    {"FINDCOMP", DrawFindComponent},
    {"CIR2CKT", DrawCircuitToDeck},
    {"ATTDISP", DrawAttributeDisplay},
    {"PAGEADDTEXT", DrawAddTextPage},
    {"ADDSECTION", DrawAddSection},
    {"AUTOSCALECIR", DrawFitCircuit},
    {"GOTOFLAG", DrawGoToFlag},
    {"DM_LAST", DrawMeasureLast},
    {"DM_RMS", DrawMeasureRms},
    {"DM_AVG", DrawMeasureAverage},
    {"DM_PEAK", DrawMeasurePeak},
    {"GRID_NONE", DrawGridNone},
    {"GRID_NORMAL", DrawGridNormal},
    {"GRID_BOLD_5", DrawGridBold5},
    {"GRID_BOLD_6", DrawGridBold6},
    {"GRID_BOLD_USER", DrawGridBoldUser},
    {"GRAPH_PAPER", DrawGraphPaper},
    {"RENAMEDEFINE", DrawRenameDefine},
    {"RENAMECMP", DrawRenameComponents},
    {"ATTALIGN", DrawAlignAttributes},
    {"RESETNODEPOS", DrawResetNodes},
    {"FIT2STANDARD", DrawFitStandard},
    {"NODESNAP", DrawNodeSnap},
    {"MOVETEXT", DrawMoveText},
    {"TEXTINC", DrawTextIncrement},
    {"TOGGLETEXT", DrawToggleText},
    {"G3D_CONTOUR", DrawG3dContour},
    {"G3D_XVIEW", DrawG3dXView},
    {"G3D_YVIEW", DrawG3dYView},
    {"G3D_ZVIEW", DrawG3dZView},
    {"G3D_XUP", DrawG3dXUp},
    {"G3D_YUP", DrawG3dYUp},
    {"G3D_ZUP", DrawG3dZUp},
    {"G3D_XDOWN", DrawG3dXDown},
    {"G3D_YDOWN", DrawG3dYDown},
    {"G3D_ZDOWN", DrawG3dZDown},
    {"ADDMDL", DrawNewModelPart},
    {"ALIGN_CURSORSZ", DrawAlignCursorsZ},
    {"AOUTPUT", DrawAnalysisOutput},
    {"CLEAR_ACCUMULATED", DrawClearAccumulated},
    {"LBR2LIB", DrawLibraryFromText},
    {"MARGINARROW", DrawMarginArrow},
    {"MARGINLINE", DrawMarginLine},
    {"MCSTATIS", DrawStatistics},
    {"PDELETE_ALL_PLOTS", DrawDeleteProbePlots},
    {"PKEY", DrawPrintValues},
    {"TRACKER_CURSOR_BRANCHINFO", DrawTrackerBranch},
    {"TRACKER_INTERCEPT", DrawTrackerIntercept},
    {"TRACKER_MOUSE", DrawTrackerMouse},
    {"WAVEFORMBUFFER", DrawWaveformBuffer},
    {"WFB_ADD_TO_LIMITS", DrawBufferToLimits},
    {"MDL_FIRSTPART", DrawMdlFirstPart},
    {"MDL_PREVPART", DrawMdlPrevPart},
    {"MDL_NEXTPART", DrawMdlNextPart},
    {"MDL_LASTPART", DrawMdlLastPart},
    {"MDL_FIRSTGRAPH", DrawMdlFirstGraph},
    {"MDL_PREVGRAPH", DrawMdlPrevGraph},
    {"MDL_NEXTGRAPH", DrawMdlNextGraph},
    {"MDL_LASTGRAPH", DrawMdlLastGraph},
    {"MDL_ADDGRAPH", DrawMdlAddGraph},
    {"MDL_DELETEGRAPH", DrawMdlDeleteGraph},
    {"MDL_EDITDGRAPH", DrawMdlEditGraph},
    {"MDL_ORDERGRAPH", DrawMdlOrderGraph},
    {"MDL_ALLGRAPHS", DrawMdlAllGraphs},
    {"MDL_ONEATATIME", DrawMdlOneAtATime},
    {"MDL_DELETEPART", DrawMdlDeletePart},
    {"MDL_CREATE_PART", DrawMdlCreatePart},
    {"MDL_CREATE_ALL_PARTS", DrawMdlCreateAllParts},
    {"MDL_OPTIMIZEPART", DrawMdlOptimizePart},
    {"MDL_OPTIMIZEPART_ALLGRAPH", DrawMdlOptimizePartAllGraphs},
    {"MDL_OPTIMIZEALL", DrawMdlOptimizeAll},
    {"MDL_INITPART", DrawMdlInitPart},
    {"MDL_INITPART_ALLGRAPH", DrawMdlInitPartAllGraphs},
    {"MDL_INITOPTALL", DrawMdlInitOptimizeAll},
    {"MDL_SORT", DrawMdlSort},
    {"MDL_STEP", DrawMdlStep},
    {"MDL_TOSPICE", DrawMdlToSpice},
    {"MDL_CHANGECOREUNITS", DrawMdlCoreUnits},
    {"MDL_PARTSLIST", DrawMdlPartsList},
    {"MDL_SAVEPARTTO_TEMPLATE_LIB", DrawMdlSaveToTemplates},
    {"MDL_EDIT_TEMPLATE_LIB", DrawMdlEditTemplates},
    {"MDL_TEMPLATE_LIB", DrawMdlTemplates},
    {"MDL_SPECIAL_PASTE", DrawMdlSpecialPaste},
    {"MDL_DELETEDATA", DrawMdlDeleteData},
    {"MDL_FILLDATA", DrawMdlFillData},
    {"MDL_IMPORT", DrawMdlImport},
    {"MDL_EXPORT", DrawMdlExport},
    {"MDL_AUTOSCALE", DrawMdlAutoScale},
    {"MDL_MANUALSCALE", DrawMdlManualScale},
    {"MDL_CHANGEPOLARITY", DrawMdlPolarity},
    {"MDL_GS", DrawMdlGlobalSettings},
    {"MDL_LS", DrawMdlLocalSettings},
    {"MDL_DEFAULT", DrawMdlDefault},
    {"MDL_LOCAL_ALL_GRAPHS", DrawMdlLocalAll},
    {"MDL_LOCAL_SAME_GRAPH", DrawMdlLocalSame},
    {"MDL_LOG_ALL_GRAPHS", DrawMdlLogAll},
    {"MDL_LOG_SAME_GRAPHS", DrawMdlLogSame},
    {"MDL_USER", DrawMdlUser},
    {"MDL_DIODE", DrawMdlDiode},
    {"MDL_NPN", DrawMdlNpn},
    {"MDL_PNP", DrawMdlPnp},
    {"MDL_NMOS", DrawMdlNmos},
    {"MDL_PMOS", DrawMdlPmos},
    {"MDL_NJFET", DrawMdlNjfet},
    {"MDL_PJFET", DrawMdlPjfet},
    {"MDL_OPAMP", DrawMdlOpamp},
    {"MDL_CORE", DrawMdlCore},
};

}  // namespace

std::span<const NamedPicture> WindowBarPictures() { return kWindowBarPictures; }

}  // namespace orvx::button_pictures
