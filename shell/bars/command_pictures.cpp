// The pictures are drawn with a handful of shapes: a page, a folder, a
// window frame, arrows and a 3 by 5 pixel lettering for the commands that
// are best told by a short name (the axis quantities, the demonstrations).
// The background is the fixed light grey, which the strip loader turns into
// the button face, so a picture sits on any desktop's buttons.
#include "shell/bars/command_pictures.h"

#include "shell/bars/button_picture_shapes.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <vector>
#include "core/commands/command_table.h"
#include "shell/bars/tab_bar_layout.h"

namespace orvx {
namespace {

using namespace button_pictures;

// ---- the pictures by keyword

using Drawer = void (*)(Cell&);

// The page goes down first and the yellow star after it, because shapes simply overwrite earlier
// pixels. The star is centred on (13, 10), so it straddles the page's right edge and its bottom
// corner.
void DrawNew(Cell& c) {
  Page(c, 2, 1, 12, 14);
  c.Line(11, 8, 15, 12, kYellow), c.Line(15, 8, 11, 12, kYellow), c.VLine(13, 7, 13, kYellow);
}
void DrawOpen(Cell& c) {
  Folder(c);
  c.Line(9, 1, 13, 1, kGreen), ArrowRight(c, 14, 1, kGreen);
}
void DrawSave(Cell& c) { Disk(c); }
void DrawSaveAs(Cell& c) {
  Disk(c);
  c.Fill(10, 9, 15, 14, kYellow), c.Box(10, 9, 15, 14, kInk);
}
void DrawRevert(Cell& c) {
  Page(c, 4, 1, 14, 14);
  TextLines(c, 6, 11, 6, 12);
  c.HLine(1, 4, 4, kGreen), c.VLine(1, 4, 9, kGreen), ArrowRight(c, 3, 9, kGreen);
}
void DrawClose(Cell& c) {
  Page(c, 2, 1, 12, 14);
  // Each diagonal is drawn twice, one column apart, so the cross is two pixels thick. The second
  // pair ends at column 14, still inside the 16-pixel cell.
  c.Line(7, 7, 13, 13, kRed), c.Line(13, 7, 7, 13, kRed), c.Line(8, 7, 14, 13, kRed),
      c.Line(14, 7, 8, 13, kRed);
}
void DrawCloseAll(Cell& c) {
  Page(c, 0, 0, 9, 11);
  Page(c, 3, 2, 12, 14);
  c.Line(8, 7, 14, 13, kRed), c.Line(14, 7, 8, 13, kRed), c.Line(9, 7, 15, 13, kRed),
      c.Line(15, 7, 9, 13, kRed);
}
// A page with a padlock.
void DrawProtect(Cell& c) {
  Page(c, 1, 1, 11, 14);
  TextLines(c, 3, 8, 5, 9);
  c.Box(9, 4, 13, 8, kInk);
  c.Fill(7, 8, 15, 14, kYellow), c.Box(7, 8, 15, 14, kInk), c.VLine(11, 10, 12, kInk);
}
void DrawPreview(Cell& c) {
  Page(c, 1, 1, 11, 14);
  TextLines(c, 3, 8, 5, 11);
  c.Box(7, 6, 11, 10, kInk), c.Fill(8, 7, 10, 9, kPaper), c.Line(11, 10, 14, 13, kInk),
      c.Line(12, 10, 15, 13, kInk);
}
void DrawPrint(Cell& c) { Printer(c); }
void DrawPrintWindow(Cell& c) {
  Printer(c);
  c.Fill(5, 2, 10, 2, kBlue);
}
void DrawPrintBox(Cell& c) {
  Printer(c);
  c.DottedBox(5, 11, 10, 13, kRed);
}
void DrawPrintSetup(Cell& c) {
  Printer(c);
  // The corner is first cleared to the face colour, so the printer's own pixels do not show
  // through the small box drawn over it.
  c.Fill(9, 0, 15, 5, kFace), c.Box(10, 1, 14, 5, kInk), c.Dot(12, 3, kInk);
}
void DrawUndo(Cell& c) { Turn(c, true, kNavy); }
void DrawRedo(Cell& c) { Turn(c, false, kNavy); }
void DrawCut(Cell& c) {
  c.Line(4, 1, 9, 9, kInk), c.Line(11, 1, 6, 9, kInk);
  c.Box(2, 9, 6, 13, kRed), c.Box(9, 9, 13, 13, kRed);
}
void DrawCopy(Cell& c) {
  Page(c, 1, 1, 9, 10);
  TextLines(c, 3, 6, 5, 8);
  Page(c, 6, 4, 14, 14);
  TextLines(c, 8, 12, 8, 12);
}
void DrawClear(Cell& c) {
  c.Line(3, 3, 12, 12, kRed), c.Line(4, 3, 13, 12, kRed), c.Line(12, 3, 3, 12, kRed),
      c.Line(13, 3, 4, 12, kRed);
}
void DrawSelectAll(Cell& c) {
  c.DottedBox(1, 1, 14, 13, kInk);
  c.Fill(4, 4, 7, 7, kBlue), c.Fill(8, 8, 11, 10, kGreen);
}
void DrawCascade(Cell& c) {
  Window(c, 0, 0, 9, 8);
  Window(c, 3, 3, 12, 11);
  Window(c, 6, 6, 15, 14);
}
void DrawTileV(Cell& c) {
  Window(c, 0, 1, 7, 13);
  // The two frames take columns 0 to 7 and 8 to 15, which fills the cell's width with no gap
  // between them.
  Window(c, 8, 1, 15, 13);
}
void DrawTileH(Cell& c) {
  Window(c, 1, 0, 14, 6);
  Window(c, 1, 7, 14, 13);
}
// The plot and its circuit side by side.
void DrawQuarter(Cell& c) {
  Window(c, 0, 1, 7, 13);
  c.Line(2, 11, 5, 5, kRed);
  Window(c, 8, 1, 15, 13);
  c.Box(10, 6, 13, 10, kInk);
}
void DrawMaximize(Cell& c) {
  Window(c, 0, 0, 15, 14);
  c.Box(5, 6, 10, 11, kInk), c.HLine(5, 10, 7, kInk);
}
void DrawMaximizeAll(Cell& c) {
  Window(c, 0, 2, 7, 12);
  Window(c, 8, 2, 15, 12);
  c.HLine(2, 13, 7, kRed), ArrowLeft(c, 1, 7, kRed), ArrowRight(c, 14, 7, kRed);
}
void DrawArrangeIcons(Cell& c) {
  Window(c, 0, 0, 15, 14);
  c.Fill(2, 11, 5, 12, kBlue), c.Fill(7, 11, 10, 12, kBlue);
}
void DrawCalc(Cell& c) {
  c.Fill(2, 0, 13, 14, kShade), c.Box(2, 0, 13, 14, kInk);
  c.Fill(4, 2, 11, 4, kGreen);
  // Nine keys of 2 by 2 pixels: y runs over 6, 9, 12 and x over 4, 7, 10. The last key covers
  // columns 10 to 11 and rows 12 to 13, just inside the outline at column 13 and row 14.
  for (int y = 6; y <= 12; y += 3)
    for (int x = 4; x <= 10; x += 3) c.Fill(x, y, x + 1, y + 1, kPaper);
}
void DrawPanel(Cell& c) {
  Window(c, 0, 0, 15, 14);
  c.Fill(1, 3, 5, 13, kYellow), c.VLine(6, 3, 13, kInk);
  TextLines(c, 2, 4, 5, 11);
}
void DrawShowError(Cell& c) {
  Window(c, 0, 0, 15, 14);
  c.Fill(6, 4, 9, 9, kRed), c.Fill(6, 11, 9, 12, kRed);
}
void DrawStatusBar(Cell& c) {
  Window(c, 0, 0, 15, 14);
  c.Fill(1, 11, 14, 13, kShade), c.HLine(2, 6, 12, kInk);
}
void DrawToolBars(Cell& c) {
  Window(c, 0, 0, 15, 14);
  for (int x = 2; x <= 12; x += 4) c.Fill(x, 4, x + 2, 6, kShade);
}
// Shared by the transient, AC and DC pictures: black axes, one curve in the caller's colour and
// the name at the top right. The name starts at 16 minus its measured width, so a wider name
// begins further left instead of running off the cell.
void DrawAnalysis(Cell& c, std::string_view name, std::uint32_t col) {
  c.VLine(1, 1, 13, kInk), c.HLine(1, 14, 13, kInk);
  const int ys[] = {11, 8, 5, 3, 3, 5, 8, 11, 12, 11, 8, 5};
  // Twelve heights give eleven segments, hence the i + 1 < 12 limit. The first joins (3, 11) to
  // (4, 8) and the last ends at (14, 5). Smaller y values are higher up in the picture.
  for (int i = 0; i + 1 < 12; ++i) c.Line(3 + i, ys[i], 4 + i, ys[i + 1], col);
  Letters(c, 16 - TextWidth(name), 0, name, kInk);
}
void DrawTransient(Cell& c) { DrawAnalysis(c, "T", kRed); }
void DrawAC(Cell& c) { DrawAnalysis(c, "AC", kBlue); }
void DrawDC(Cell& c) { DrawAnalysis(c, "DC", kGreen); }
void DrawAnimate(Cell& c) {
  c.VLine(1, 1, 13, kInk), c.HLine(1, 14, 13, kInk);
  const int ys[] = {10, 7, 5, 4, 5, 7};
  for (int i = 0; i + 1 < 6; ++i) c.Line(3 + i, ys[i], 4 + i, ys[i + 1], kRed);
  // Columns 11 to 14 are 7, 5, 3 and 1 pixels tall around row 7, which makes a solid triangle
  // pointing right.
  c.VLine(11, 4, 10, kGreen), c.VLine(12, 5, 9, kGreen), c.VLine(13, 6, 8, kGreen), c.Dot(14, 7, kGreen);
}
void DrawThumb(Cell& c) {
  Plot(c);
  c.Fill(8, 7, 14, 13, kPaper), c.Box(8, 7, 14, 13, kInk), c.DottedBox(10, 9, 12, 11, kBlue);
}
void DrawLimits(Cell& c) {
  c.Fill(0, 1, 15, 13, kPaper), c.Box(0, 1, 15, 13, kInk);
  c.Fill(1, 2, 14, 3, kBlue);
  for (int y = 6; y <= 12; y += 3) c.HLine(1, 14, y, kShade);
  c.VLine(5, 4, 12, kShade), c.VLine(10, 4, 12, kShade);
}
void DrawStepping(Cell& c) {
  c.VLine(1, 1, 13, kInk), c.HLine(1, 14, 13, kInk);
  // Each step is a short level in alternating red and blue with a grey riser at its end. For i = 0
  // the level is columns 3 to 5 on row 11 with the riser at column 6, rows 9 to 11. For i = 3 the
  // riser stands in column 15, the cell's last.
  for (int i = 0; i < 4; ++i)
    c.HLine(3 + 3 * i, 5 + 3 * i, 11 - 3 * i, i % 2 ? kBlue : kRed),
        c.VLine(6 + 3 * i, 9 - 3 * i, 11 - 3 * i, kShade);
}
void DrawOptimize(Cell& c) {
  // Three overlapping rectangles make a disc: together they leave out the three pixels at each
  // corner, such as (1, 1), (2, 1) and (1, 2). The paper ring and the red centre must follow,
  // since each covers the middle of what is below it.
  c.Fill(3, 1, 12, 13, kRed), c.Fill(1, 3, 14, 11, kRed), c.Fill(2, 2, 13, 12, kRed);
  c.Fill(4, 4, 11, 10, kPaper), c.Fill(6, 6, 9, 8, kRed);
}
void DrawAnalysisPlot(Cell& c) { Plot(c); }
void DrawStateVariables(Cell& c) {
  c.Fill(0, 1, 15, 13, kPaper), c.Box(0, 1, 15, 13, kInk);
  Letters(c, 2, 3, "X", kBlue);
  c.HLine(6, 8, 5, kInk), c.HLine(6, 8, 7, kInk);
  Letters(c, 10, 3, "1", kRed);
  c.HLine(2, 13, 10, kShade), c.HLine(2, 10, 12, kShade);
}
void DrawFindInFiles(Cell& c) {
  Folder(c);
  c.Box(6, 5, 11, 10, kInk), c.Fill(7, 6, 10, 9, kPaper), c.Line(11, 10, 14, 13, kInk);
}

// DrawRow compares whole keywords against this table from the top, so PRINT does not catch
// PRINT_WINDOW. It is searched before the window bars' table and before the prefix rules, so an
// entry here wins over both. Several keywords may share one drawer.
constexpr NamedPicture kPictures[] = {
    {"NEW", DrawNew},
    {"OPENFILE", DrawOpen},
    {"SAVEFILE", DrawSave},
    {"FILESAVEAS", DrawSaveAs},
    {"REVERT", DrawRevert},
    {"FILECLOSE", DrawClose},
    {"FILECLOSEALL", DrawCloseAll},
    {"FILEPROTECT", DrawProtect},
    {"PPREVIEW", DrawPreview},
    {"PRINT", DrawPrint},
    {"PRINT_WINDOW", DrawPrintWindow},
    {"PRINTWINDOW", DrawPrintWindow},
    {"PRINT_SELBOX", DrawPrintBox},
    {"PRTSETUP", DrawPrintSetup},
    {"UNDO", DrawUndo},
    {"REDO", DrawRedo},
    {"CUT", DrawCut},
    {"COPY", DrawCopy},
    {"PASTE", DrawPaste},
    {"CLEAR", DrawClear},
    {"SELECTAL", DrawSelectAll},
    {"FIND", DrawFind},
    {"FINDINFILES", DrawFindInFiles},
    {"CASCADE", DrawCascade},
    {"TILEV", DrawTileV},
    {"TILEH", DrawTileH},
    {"MAKEQRT", DrawQuarter},
    {"MAKEMAX", DrawMaximize},
    {"MAKEMAXMULT", DrawMaximizeAll},
    {"ARRANGEICONS", DrawArrangeIcons},
    {"CALC", DrawCalc},
    {"SHOWERROR", DrawShowError},
    {"PANEL", DrawPanel},
    {"PREF", DrawPref},
    {"GS", DrawGlobal},
    {"STATUSBAR", DrawStatusBar},
    {"MAINTOOLBAR", DrawToolBars},
    {"TRANSIENT", DrawTransient},
    {"AC", DrawAC},
    {"DC", DrawDC},
    {"ANIMATE", DrawAnimate},
    {"THUMB", DrawThumb},
    {"LIMITS", DrawLimits},
    {"STEPPING", DrawStepping},
    {"OPTIMIZE", DrawOptimize},
    {"AGRAPH", DrawAnalysisPlot},
    {"VID", DrawStateVariables},
    {"HELP_CONTENTS", DrawHelp},
    {"HELP", DrawHelp},
};

// Colours of the label bar by group: the eight main bars, then the rest.
std::uint32_t GroupColour(int group) {
  static constexpr std::uint32_t kColours[] = {kNavy, kGreen, kShade, kBlue, kYellow, kRed, kGreen, kNavy};
  // Groups 0 to 7 index the table, so 4 gives yellow; a negative group, or 8 and above, gets the
  // grey shade instead of reading outside it.
  return group >= 0 && group < 8 ? kColours[group] : kShade;
}

// substr cuts its count to the length of s, so an s shorter than the prefix compares unequal and
// needs no length check.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Picks the picture by the first rule that fits: an exact keyword, a known prefix, a known suffix,
// and last a plain badge. The order matters, as a special keyword must be met before the wider
// rule that would also accept it. The cell is expected to be fresh, since most drawers paint only
// part of it.
void DrawRow(Cell& c, const CommandDef& row) {
  // A string_view must not be built from a null pointer, so a row without a keyword is treated as
  // having an empty one, which a later step answers with a "?" badge.
  const std::string_view keyword = row.keyword ? row.keyword : "";
  for (const NamedPicture& p : kPictures)
    if (keyword == p.keyword) return p.draw(c);
  for (const NamedPicture& p : WindowBarPictures())
    if (keyword == p.keyword) return p.draw(c);
  // The two-character prefix picks the axis and the rest names the quantity. The underscore is
  // part of the test, so VID is not taken for a vertical quantity.
  if (StartsWith(keyword, "V_")) return AxisQuantity(c, true, QuantityName(keyword.substr(2)));
  if (StartsWith(keyword, "H_")) return AxisQuantity(c, false, QuantityName(keyword.substr(2)));
  if (StartsWith(keyword, "PROBE_GRAPH_")) {
    Plot(c);
    // 12 is the length of "PROBE_GRAPH_", so n is what follows it. INDIVIDUAL is lettered A; other
    // names show their first character. The corner is cleared to the face colour before the letter
    // goes over the plot.
    const std::string_view n = keyword.substr(12);
    c.Fill(9, 0, 15, 6, kFace);
    Letters(c, 11, 1, n == "INDIVIDUAL" ? "A" : n.substr(0, 1), kBlue);
    return;
  }
  if (StartsWith(keyword, "CMP_TOOL")) {
    c.Fill(1, 1, 14, 13, kPaper), c.Box(1, 1, 14, 13, kInk), c.Fill(2, 2, 13, 3, kBlue);
    // "CMP_TOOL" is 8 characters, so this takes the single one after it: CMP_TOOL3 shows 3. With
    // nothing after the prefix, substr(8, 1) is still valid and yields an empty text.
    Letters(c, 7, 6, keyword.substr(8, 1), kInk);
    return;
  }
  if (StartsWith(keyword, "DEMO_")) {
    // A play mark and the demonstration's first letter.
    for (int i = 0; i < 5; ++i) c.VLine(1 + i, 3 + i, 11 - i, kGreen);
    const std::string name = ShortName(keyword);
    // Up to two characters of the short name are lettered, starting right of the triangle, which
    // ends at column 5.
    Letters(c, 8, 5, std::string_view(name).substr(0, 2), kInk);
    return;
  }
  if (keyword.empty()) return Badge(c, "?", GroupColour(row.group));
  // Suffixes that turn a badge into a marked one. The suffix is cut off before the name is
  // shortened, and the keyword must be longer than it: a bare ADD would leave no text and so falls
  // through to the plain badge.
  static constexpr struct {
    const char* suffix;
    Mark mark;
  } kMarked[] = {{"ADD", Mark::kAdd}, {"WINDOWS", Mark::kWindows}, {"POPDOWN", Mark::kDropDown}};
  for (const auto& m : kMarked)
    if (EndsWith(keyword, m.suffix) && keyword.size() > std::string_view(m.suffix).size())
      return MarkedBadge(c, ShortName(keyword.substr(0, keyword.size() - std::string_view(m.suffix).size())),
                         GroupColour(row.group), m.mark);

  Badge(c, ShortName(keyword), GroupColour(row.group));
}

}  // namespace

// Works in two passes over the command table: the first finds how many cells the strip needs, the
// second draws each row into its own cell. Rows of the component button group are left out of
// both, so they neither widen the strip nor paint on it.
bool ProgramStripWords(int resourceId, ButtonBitmap& words) {
  const std::vector<CommandDef>& rows = CommandTable();
  int cells = 0;
  for (const CommandDef& r : rows)
    if (r.bitmapId == resourceId && r.group != kComponentButtonGroup)
      cells = std::max(cells, static_cast<int>(static_cast<std::int16_t>(r.bitmapCell)) + 1);
  // A bitmap no command draws from is one of the program's own pictures.
  if (cells <= 0) return ProgramBitmapWords(resourceId, words);
  words.width = cells * kW;
  words.height = kH;
  // The whole strip starts as face colour, so cell numbers that no row uses stay blank. assign
  // also replaces whatever the caller's buffer held before.
  words.pixels.assign(static_cast<std::size_t>(words.width * words.height), kFace);
  for (const CommandDef& r : rows) {
    if (r.bitmapId != resourceId || r.group == kComponentButtonGroup) continue;
    // The cell number is read as a signed 16-bit value, as in the sizing pass: a stored 0xFFFF
    // means -1. Such a row adds no width there and must be skipped here, or its pixels would be
    // written outside its place in the strip.
    const int cell = static_cast<std::int16_t>(r.bitmapCell);
    if (cell < 0) continue;
    // A new cell per row starts out all face colour, so nothing of the previous picture is left
    // behind. If two rows name the same cell, the later one replaces the earlier.
    Cell c;
    DrawRow(c, r);
    // A bar masks the colour of its image's first pixel: that is the face.
    c.px[0][0] = kFace;
    // The strip is stored row by row across all cells. In a strip of 5 cells (80 pixels wide),
    // pixel (3, 1) of cell 2 lands at 1 * 80 + 2 * 16 + 3 = 115.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        words.pixels[static_cast<std::size_t>(y * words.width + cell * kW + x)] = c.px[y][x];
  }
  return true;
}

void InstallProgramStrips() { SetStripSource(ProgramStripWords); }

// Each known id fills a list of cells, which the common tail lays side by side in one bitmap. An
// unknown id returns before words is touched, so the caller's buffer is unchanged on false.
bool ProgramBitmapWords(int resourceId, ButtonBitmap& words) {
  std::vector<Cell> cells;
  if (resourceId == kPathsButtonBitmap) {
    cells.resize(1);
    Folder(cells[0]);
  } else if (resourceId == kLineFillStatesBitmap) {
    // The shape editor's line and fill buttons while their colour is the
    // default or none: cells 4 (no fill), 5 (no line), 7 (default fill)
    // and 8 (default line); a struck-out bar is none.
    cells.resize(9);
    // The sample bar takes rows 12 to 14, and its outline leaves row 13 as the only inner row. The
    // strike is drawn last so that it shows over the paper and the outline.
    auto bar = [](Cell& c, bool none) {
      c.Fill(1, 12, 14, 14, kPaper), c.Box(1, 12, 14, 14, kInk);
      if (none) c.Line(2, 14, 13, 12, kRed);
    };
    // Cells not named in this loop or the next, 0 to 3 and 6, keep the plain face colour. The
    // slanted line is drawn twice, one column apart, for thickness.
    for (const int cell : {5, 8}) {
      Cell& c = cells[static_cast<std::size_t>(cell)];
      c.Line(2, 9, 12, 1, cell == 8 ? kInk : kShade), c.Line(3, 9, 13, 1, cell == 8 ? kInk : kShade);
      bar(c, cell == 5);
      if (cell == 8) c.Fill(2, 13, 13, 13, kInk);
    }
    for (const int cell : {4, 7}) {
      Cell& c = cells[static_cast<std::size_t>(cell)];
      c.Box(3, 2, 12, 9, kInk);
      // The paper stops one pixel inside the outline. In cell 4 this is skipped, so the face
      // colour shows through the empty box.
      if (cell == 7) c.Fill(4, 3, 11, 8, kPaper);
      bar(c, cell == 4);
    }
  } else if (resourceId == kPinStylesBitmap) {
    // The block's edge on the right, the pin coming in from the left at
    // mid height: a bubble before the edge for Inv, a wedge inside for
    // Clock; None shows the edge alone.
    cells.resize(5);
    for (int style = 0; style < 5; ++style) {
      Cell& c = cells[static_cast<std::size_t>(style)];
      c.VLine(11, 1, 13, kInk);
      if (style == 0) continue;
      // Styles 2 and 3 have the bubble, 1 and 3 the wedge, so style 3 gets both. Style 4 gets
      // neither and remains a straight pin.
      const bool bubble = style == 2 || style == 3, clock = style == 1 || style == 3;
      // With a bubble the pin stops at column 6, just before the ring begins at column 7;
      // otherwise it runs on to column 10, next to the edge at 11.
      c.HLine(1, bubble ? 6 : 10, 7, kInk);
      if (bubble) {
        c.HLine(8, 9, 5, kInk), c.HLine(8, 9, 9, kInk);
        c.VLine(7, 6, 8, kInk), c.VLine(10, 6, 8, kInk);
      }
      if (clock) c.Line(11, 4, 14, 7, kInk), c.Line(14, 7, 11, 10, kInk);
    }
  } else if (resourceId == kTabBarImagesId) {
    // The side panel's tab images: a part for the component lists, the
    // magnifier for the search.
    cells.resize(2);
    DrawComponent(cells[0]);
    DrawFind(cells[1]);
  } else {
    return false;
  }
  const int count = static_cast<int>(cells.size());
  words.width = kW * count;
  words.height = kH;
  // resize without a fill colour is enough here, because the loops below write every pixel of
  // every cell.
  words.pixels.resize(static_cast<std::size_t>(words.width * kH));
  for (int i = 0; i < count; ++i)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        words.pixels[static_cast<std::size_t>(y * words.width + i * kW + x)] =
            cells[static_cast<std::size_t>(i)].px[y][x];
  return true;
}

}  // namespace orvx
