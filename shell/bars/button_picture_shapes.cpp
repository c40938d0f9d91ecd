// The shapes and the lettering of the buttons' pictures.
#include "shell/bars/button_picture_shapes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace orvx::button_pictures {

// ---- shapes

// A sheet of paper with its top right corner folded.
void Page(Cell& c, int x0, int y0, int x1, int y1) {
  // The order counts: paper first, then the outline on its edges, last the face-coloured dots
  // outside the diagonal. The top edge ends and the right edge begins three pixels from the corner
  // to make room for the fold.
  c.Fill(x0, y0, x1, y1, kPaper);
  c.HLine(x0, x1 - 3, y0, kInk);
  c.VLine(x0, y0, y1, kInk);
  c.HLine(x0, x1, y1, kInk);
  c.VLine(x1, y0 + 3, y1, kInk);
  c.Line(x1 - 3, y0, x1, y0 + 3, kInk);
  c.VLine(x1 - 3, y0, y0 + 3, kInk);
  c.HLine(x1 - 3, x1, y0 + 3, kInk);
  c.Dot(x1 - 1, y0 + 1, kFace);
  c.Dot(x1, y0 + 1, kFace);
  c.Dot(x1, y0 + 2, kFace);
}

void TextLines(Cell& c, int x0, int x1, int y0, int y1) {
  // Every second row, y1 included when it is an even distance from y0: 10 to 12 gives rows 10 and
  // 12.
  for (int y = y0; y <= y1; y += 2) c.HLine(x0, x1, y, kShade);
}

// A window with a blue title bar.
void Window(Cell& c, int x0, int y0, int x1, int y1) {
  c.Fill(x0, y0, x1, y1, kPaper);
  c.Box(x0, y0, x1, y1, kInk);
  // The bar lies one pixel inside the frame, so it has to follow the paper fill but leaves the
  // outline whole.
  c.Fill(x0 + 1, y0 + 1, x1 - 1, y0 + 2, kBlue);
}

void Folder(Cell& c) {
  c.Fill(1, 4, 13, 13, kYellow);
  c.Box(1, 4, 13, 13, kInk);
  // The tab: a short edge above the body's top line, closed by a dot on its right.
  c.HLine(2, 5, 3, kInk);
  c.Dot(6, 4, kInk);
  c.HLine(2, 12, 6, kInk);
}

void Disk(Cell& c) {
  c.Fill(1, 1, 14, 14, kNavy);
  c.Box(1, 1, 14, 14, kInk);
  c.Fill(4, 2, 11, 6, kPaper);
  c.Fill(5, 9, 10, 13, kShade);
  c.Fill(6, 10, 7, 12, kInk);
}

void Printer(Cell& c) {
  c.Fill(4, 1, 11, 5, kPaper);
  c.Box(4, 1, 11, 5, kInk);
  c.Fill(1, 6, 14, 11, kShade);
  c.Box(1, 6, 14, 11, kInk);
  c.HLine(3, 12, 9, kInk);
  c.Dot(12, 7, kGreen);
  // The printed sheet comes last because it overlaps rows 10 and 11 of the printer body.
  c.Fill(4, 10, 11, 13, kPaper);
  c.Box(4, 10, 11, 14, kInk);
}

// Small arrow heads.
void ArrowRight(Cell& c, int x, int y, std::uint32_t col) {
  // (x, y) is the tip; the head reaches back two columns with heights 5, 3 and 1, so x - 2 and y -
  // 2 to y + 2 must lie where the caller wants ink.
  c.VLine(x - 2, y - 2, y + 2, col);
  c.VLine(x - 1, y - 1, y + 1, col);
  c.Dot(x, y, col);
}
void ArrowLeft(Cell& c, int x, int y, std::uint32_t col) {
  c.VLine(x + 2, y - 2, y + 2, col);
  c.VLine(x + 1, y - 1, y + 1, col);
  c.Dot(x, y, col);
}

// An arc from the right to the left with the head at the left end (undo)
// or mirrored (redo).
void Turn(Cell& c, bool back, std::uint32_t col) {
  // Redo mirrors column v to 15 - v. That swaps left and right ends: 4 and 10 become 11 and 5,
  // hence the min and max that keep the smaller column first.
  auto x = [&](int v) { return back ? v : 15 - v; };
  c.HLine(std::min(x(4), x(10)), std::max(x(4), x(10)), 5, col);
  c.HLine(std::min(x(4), x(10)), std::max(x(4), x(10)), 6, col);
  c.Line(x(11), 6, x(13), 8, col);
  c.Line(x(11), 5, x(14), 8, col);
  c.VLine(x(13), 9, 11, col);
  c.VLine(x(14), 9, 11, col);
  // The heads are written out for each side rather than mirrored through x(); column 1 on one side
  // answers to 14 on the other, so a change to one needs the same change to its twin.
  if (back)
    ArrowLeft(c, 1, 5, col), c.Dot(3, 6, col), c.VLine(3, 2, 9, col), c.Line(1, 5, 4, 2, col),
        c.Line(1, 6, 4, 9, col);
  else
    ArrowRight(c, 14, 5, col), c.VLine(12, 2, 9, col), c.Line(14, 5, 11, 2, col), c.Line(14, 6, 11, 9, col);
}

// Axes with a curve.
void Plot(Cell& c) {
  c.Fill(1, 1, 14, 13, kPaper);
  c.Box(1, 1, 14, 13, kInk);
  c.VLine(3, 3, 11, kShade);
  c.HLine(3, 12, 11, kShade);
  // Ten heights for columns 3 to 12. Rows count downwards, so 4 is the crest and 10 the trough.
  const int ys[] = {7, 5, 4, 4, 5, 7, 9, 10, 10, 9};
  // Ten points make nine segments; i + 1 < 10 keeps the second point inside the array.
  for (int i = 0; i + 1 < 10; ++i) c.Line(3 + i, ys[i], 4 + i, ys[i + 1], kRed);
}

// ---- lettering

// 3 by 5 glyphs, rows from the top, bit 2 the left column.
const unsigned char* Glyph(char ch) {
  static constexpr unsigned char kDigits[10][5] = {
      {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
      {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
  static constexpr unsigned char kLetters[26][5] = {
      {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4},
      {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2}, {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7},
      {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2}, {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5},
      {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2}, {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5},
      {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7}};
  static constexpr unsigned char kQuestion[5] = {6, 1, 2, 0, 2};
  // There are no lower-case glyphs: they and all punctuation get the question mark, so callers
  // pass capitals. The result points into static tables of five rows.
  if (ch >= '0' && ch <= '9') return kDigits[ch - '0'];
  if (ch >= 'A' && ch <= 'Z') return kLetters[ch - 'A'];
  return kQuestion;
}

// A letter takes three columns and a gap, and the last gap does not count: three letters are 3 * 4
// - 1 = 11 wide.
int TextWidth(std::string_view text) { return text.empty() ? 0 : static_cast<int>(text.size()) * 4 - 1; }

// Only set bits are drawn, so the background shows through. For b = 0, 4 >> b tests the left
// column; a row value of 5 sets the outer two.
void Letters(Cell& c, int x, int y, std::string_view text, std::uint32_t col) {
  for (char ch : text) {
    const unsigned char* g = Glyph(ch);
    for (int r = 0; r < 5; ++r)
      for (int b = 0; b < 3; ++b)
        if (g[r] & (4 >> b)) c.Dot(x + b, y + r, col);
    x += 4;
  }
}

// A short name on a paper label, a coloured bar above it telling the group.
void Badge(Cell& c, std::string_view text, std::uint32_t barColour) {
  c.Fill(0, 2, 15, 12, kPaper);
  c.Box(0, 2, 15, 12, kShade);
  c.HLine(1, 14, 3, barColour);
  c.HLine(1, 14, 4, barColour);
  // Three letters start at (16 - 11) / 2 = 2 and end at column 12. Four still fit at 15 wide; five
  // would start at column -1.
  Letters(c, (16 - TextWidth(text)) / 2, 6, text, kInk);
}

// The label sits two rows lower than in Badge and its bar is one row high, which frees rows 0 to 3
// for the mark at the top right.
void MarkedBadge(Cell& c, std::string_view text, std::uint32_t barColour, Mark mark) {
  c.Fill(0, 4, 15, 14, kPaper);
  c.Box(0, 4, 15, 14, kShade);
  c.HLine(1, 14, 5, barColour);
  Letters(c, (16 - TextWidth(text)) / 2, 7, text, kInk);
  switch (mark) {
    case Mark::kAdd:
      c.HLine(10, 15, 1, kGreen), c.HLine(10, 15, 2, kGreen), c.VLine(12, 0, 3, kGreen),
          c.VLine(13, 0, 3, kGreen);
      break;
    case Mark::kWindows:
      c.Box(10, 0, 15, 3, kInk), c.HLine(11, 14, 1, kBlue);
      break;
    case Mark::kDropDown:
      c.HLine(11, 15, 1, kInk), c.HLine(12, 14, 2, kInk), c.Dot(13, 3, kInk);
      break;
  }
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  // The length test has to come first: with a longer suffix the unsigned subtraction would wrap
  // and substr would throw.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Names where the rule below would give two buttons of one bar the same
// letters, or letters that say little.
constexpr struct {
  // Matched against the whole keyword, capitals and prefix included. The general rule would give
  // EXITA and EXITA2 the same letters, EXI.
  const char* keyword;
  const char* text;
} kShortNames[] = {{"FILEPATHS", "PTH"},       {"FILE.CLEANUP", "CLN"},
                   {"FILEMIGRATE", "MIG"},     {"COPYCLIPB", "CCL"},
                   {"COPYIMAGECLIPB", "CIL"},  {"PASTECLIPB", "PCL"},
                   {"PASTEIMAGE", "PIM"},      {"EDITCLIPB", "ECL"},
                   {"CLIPBOARDMDI2BM", "BMP"}, {"CLIPBOARDMDI2BMSELECT", "BMS"},
                   {"CLIPBOARDWMF", "WMF"},    {"CLIPBOARDEMF", "EMF"},
                   {"MDI2PICTUREFILE", "PIC"}, {"PSAVEALL", "PSA"},
                   {"PSAVEVI", "PVI"},         {"DEMO_ADDPARTS", "AP"},
                   {"DEMO_A_D", "AD"},         {"DEMO_STABILITY", "SB"},
                   {"DEMO_STEPPING", "ST"},    {"EXITA", "EXA"},
                   {"EXITA2", "EXD"}};

// The letters that tell a command by name: the first letter of each word
// of its keyword, or the start of a keyword of one word; at most three.
std::string ShortName(std::string_view keyword) {
  // The table is searched before the prefix is cut off, which is why its DEMO_ entries are spelled
  // in full.
  for (const auto& n : kShortNames)
    if (keyword == n.keyword) return n.text;
  if (keyword.substr(0, 5) == "HELP_" || keyword.substr(0, 5) == "DEMO_") keyword.remove_prefix(5);
  std::string words[8];
  int count = 0;
  std::string current;
  for (char ch : keyword) {
    // Underscore, blank and dot end a word; other punctuation is dropped without splitting.
    // Doubled separators add no empty word, so every stored word has a first letter.
    if (ch == '_' || ch == ' ' || ch == '.') {
      if (!current.empty() && count < 8) words[count++] = current;
      current.clear();
    } else if (std::isalnum(static_cast<unsigned char>(ch))) {
      current += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
  }
  // The last word has no separator after it and is stored here.
  if (!current.empty() && count < 8) words[count++] = current;
  // Reached for an empty keyword, or one with nothing left after its prefix.
  if (count == 0) return "?";
  std::string out;
  if (count == 1) return words[0].substr(0, 3);
  // Two words give two letters: without its table entry FILE.CLEANUP would become FC.
  for (int i = 0; i < count && out.size() < 3; ++i) out += words[i][0];
  return out;
}

// Short names of the axis quantities of the probe commands.
std::string_view QuantityName(std::string_view q) {
  static constexpr struct {
    const char* keyword;
    const char* text;
  } kNames[] = {{"LINEAR", "LIN"},    {"LOG", "LOG"},    {"ALL", "?"},     {"VOLT", "V"},    {"CURR", "I"},
                {"ENERGY", "E"},      {"POWER", "P"},    {"RES", "R"},     {"CHARGE", "Q"},  {"CAP", "C"},
                {"FLUX", "X"},        {"IND", "L"},      {"B", "B"},       {"H", "H"},       {"TIME", "T"},
                {"CONDUCTANCE", "G"}, {"IMPEDANC", "Z"}, {"INOISE", "IN"}, {"ONOISE", "ON"}, {"FREQ", "F"},
                {"MAG", "M"},         {"MAGDB", "DB"},   {"PH", "PH"},     {"GPDY", "GD"},   {"REAL", "RE"},
                {"IMAG", "IM"}};
  // Exact match. Unknown names share the question mark with ALL, and the texts have at most three
  // letters so that they fit beside the axis.
  for (const auto& n : kNames)
    if (q == n.keyword) return n.text;
  return "?";
}

// An axis (vertical for the Y quantities, horizontal for X) and the
// quantity's letters.
void AxisQuantity(Cell& c, bool vertical, std::string_view text) {
  if (vertical) {
    c.VLine(1, 1, 13, kInk);
    c.Dot(0, 2, kInk), c.Dot(2, 2, kInk);
    // The letters are centred in the 12 columns right of the axis: two letters, 7 wide, start at 4
    // + 5 / 2 = 6.
    Letters(c, 4 + (12 - TextWidth(text)) / 2, 5, text, kBlue);
  } else {
    c.HLine(1, 14, 13, kInk);
    c.Dot(13, 12, kInk), c.Dot(13, 14, kInk);
    Letters(c, (16 - TextWidth(text)) / 2, 4, text, kBlue);
  }
}


// Main-bar pictures the window bars draw on.
void DrawFind(Cell& c) {
  c.Box(2, 1, 9, 8, kInk), c.Fill(3, 2, 8, 7, kPaper), c.Box(2, 1, 9, 8, kInk);
  // Three neighbouring lines make a thick handle that starts at the lens's lower right corner.
  c.Line(9, 8, 14, 13, kInk), c.Line(10, 8, 15, 13, kInk), c.Line(9, 9, 14, 14, kInk);
}

void DrawGlobal(Cell& c) {
  // Three overlapping rectangles, 8 by 13, 12 by 9 and 10 by 11, approximate a disc. The
  // paper-coloured grid must follow, or the fills would cover it.
  c.Fill(4, 1, 11, 13, kBlue), c.Fill(2, 3, 13, 11, kBlue), c.Fill(3, 2, 12, 12, kBlue);
  c.HLine(2, 13, 7, kPaper), c.VLine(7, 1, 13, kPaper), c.HLine(3, 12, 4, kPaper), c.HLine(3, 12, 10, kPaper);
}

void DrawHelp(Cell& c) {
  c.Fill(4, 1, 11, 13, kNavy), c.Fill(2, 3, 13, 11, kNavy), c.Fill(3, 2, 12, 12, kNavy);
  // The question mark is the glyph that Glyph returns for characters it has no letter for.
  Letters(c, 6, 4, "?", kPaper);
  c.Dot(7, 11, kPaper);
}

void DrawPaste(Cell& c) {
  c.Fill(1, 2, 11, 14, kShade), c.Box(1, 2, 11, 14, kInk);
  c.Fill(4, 1, 8, 3, kYellow), c.Box(4, 1, 8, 3, kInk);
  // The sheet is drawn after board and clip because it covers the board's lower right part.
  Page(c, 7, 6, 15, 14);
  TextLines(c, 9, 13, 10, 12);
}

void DrawPref(Cell& c) {
  c.Fill(1, 1, 14, 13, kPaper), c.Box(1, 1, 14, 13, kInk);
  // Three rows, at y = 3, 6 and 9, each a small box with a line beside it at the height of the
  // box's middle.
  for (int y = 3; y <= 9; y += 3) {
    c.Box(3, y, 5, y + 2, kInk);
    c.HLine(7, 12, y + 1, kShade);
  }
  // The dots sit in the centres of the first two boxes, (4, y + 1) for y = 3 and 6; the third
  // stays empty.
  c.Dot(4, 4, kGreen), c.Dot(4, 7, kGreen);
}

}  // namespace orvx::button_pictures
