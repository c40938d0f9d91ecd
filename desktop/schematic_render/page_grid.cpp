// The page grid, grid texts and value labels.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "circuit/cir_thread.h"
#include "core/commands/command_ids.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/picture_image.h"
#include "desktop/schematic_render/cir_draw_view.h"
#include "desktop/schematic_render/colour_rules.h"
#include "desktop/schematic_render/page_layers.h"
#include "desktop/schematic_render/render_tools.h"
#include "desktop/schematic_render/text_drawing.h"

namespace orvx {

using render::HollowBrush;
using render::RoundHalfAway;
using render::SolidBrush;
using render::ThinPen;

bool IsOnPaintedPage(const CCirDrawView& v, const PanePainter& p, const DrawingItem& it);

namespace render {

// Keeps a grid visible on a background of its own colour: each channel below 128 becomes 255, the
// others 0. White gives black, 0x0000FF gives 0xFFFF00, and mid-grey 0x808080 gives black, so the
// result always differs from the background.
ColorValue GridColourOver(ColorValue grid, ColorValue background) {
  if (grid != background) return grid;
  ColorValue out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    if (((background >> shift) & 0xFF) < 128) out |= 0xFFu << shift;
  return out;
}

// The reach of a bold dot to the right of and below its grid point, in device pixels; DrawGrid
// multiplies it by the zoom to get drawing units.
double BoldDotSize(bool printer, double printScale, double zoom) {
  if (printer) return 1.5 * printScale;
  return zoom == 0.25 ? 3 : 2;
}

}  // namespace render

namespace {

// Grid steps of a coordinate, halves away from zero.
int GridRound(double v) { return RoundHalfAway(v); }
// v div 8, plus one when the remainder exceeds 3.
long long GridEnd(int v) {
  // 99 is 12 remainder 3 and gives 12; 100 is 12 remainder 4 and gives 13.
  long long q = v / 8, r = v % 8;
  return q + (r > 3 ? 1 : 0);
}

// The most grid positions one paint visits.
constexpr long long kMaxGridCells = 4000000;

}  // namespace

// Draws either graph paper, as two passes of lines, or a grid of dots with optional larger ones.
// Positions are counted in grid steps of 8 drawing units from the drawing's origin, not from the
// window, so the pattern stays in place when the view scrolls.
void CCirDrawView::DrawGrid(PanePainter& p) {
  if (!p.ctx || !p.ctx->dc || !p.page) return;
  const int style = options.gridType;
  // A filtered paint, or one over part of the item list, gets no grid: it would lay dots over a
  // page that is already drawn.
  if (filterValue != 0 || p.firstItem != allFirstItem || p.lastItem != allLastItem) return;
  if (style == kCmdGridNone || paintMode != kPaintNormal || p.zoom > 2) return;
  CDrawContext& ctx = *p.ctx;
  CDC& dc = *ctx.dc;
  const double zoom = p.zoom;
  const bool metafile = p.deviceKind == kDeviceMetafile;
  const bool printer = p.deviceKind == kDeviceRasterPrinter;
  // Rows start 8 pixels' worth of units above the origin: at zoom 1 and origin 80 the first row is
  // (80 - 8) / 8 = 9. The end values are exclusive and reach 5 steps past the visible edge.
  const long long firstColumn = metafile ? 0 : GridRound(p.originX / 8.0);
  const long long firstRow = metafile ? 0 : GridRound((p.originY - 8 * zoom) / 8.0);
  const long long endColumn = GridEnd(visibleRect.right) + 5, endRow = GridEnd(visibleRect.bottom) + 5;
  if (endColumn <= firstColumn || endRow <= firstRow) return;
  // Beyond the limit the whole grid is left out, not cut short; exactly 4,000,000 cells are still
  // drawn.
  if ((endColumn - firstColumn) * (endRow - firstRow) > kMaxGridCells) return;
  const CircuitDisplaySettings& d = p.page->display;
  ColorValue colour = style == kCmdGraphPaper ? d.graphPaper : d.gridColor;
  if (ctx.colorMapping && colour != ColorNone && colour != ColorDefault) colour = ctx.MapColor(colour, true);
  // Compared after mapping, since two different stored colours may map to the same one on the
  // device.
  colour = render::GridColourOver(colour, ctx.MapColor(d.background, false));
  if (style == kCmdGraphPaper) {
    // At least 1, because m is both a divisor and the step of the loops below.
    const int m = std::max(1, options.graphPaperStep);
    const PenSpec solid = CreateStylePen(&ctx, 0, 1, colour, kPenSquareMitred);
    const PenSpec dotted = CreateStylePen(&ctx, 7, 1, colour, kPenSquareMitred);
    const PenSpec old = dc.SelectPen(solid);
    // Rounds down to a multiple of m for negative values too, where plain division would round
    // towards zero: with m = 5, 7 gives 5 and -7 gives -10. The main lines thus stay on the same
    // multiples wherever the paint starts.
    auto floorTo = [m](long long v) { return v >= 0 ? v / m * m : -((-v + m - 1) / m) * m; };
    const int right = visibleRect.right, bottom = visibleRect.bottom;
    // Pass 0 draws the main lines, solid, every m grid steps; pass 1 draws the lines between them,
    // shifted by m / 2. With m = 10 the main lines are 80 units apart and the others lie 40 units
    // after them.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) dc.SelectPen(printer ? solid : dotted);
      for (long long row = floorTo(firstRow); row < endRow; row += m) {
        const int y = SaturateToInt(8.0 * (pass ? row + m / 2 : row));
        if (pass == 1 && printer) {
          // On a printer the dashes are built from solid strokes instead of the dotted pen: m / 2
          // drawing units of line in every m.
          for (int x = 0; x < right; x += m) {
            dc.MoveTo(x, y);
            dc.LineTo(x + m / 2, y);
          }
        } else {
          dc.MoveTo(0, y);
          dc.LineTo(right, y);
        }
      }
      for (long long column = floorTo(firstColumn); column < endColumn; column += m) {
        const int x = SaturateToInt(8.0 * (pass ? column + m / 2 : column));
        if (pass == 1 && printer) {
          for (int y = 0; y < bottom; y += m) {
            dc.MoveTo(x, y);
            dc.LineTo(x, y + m / 2);
          }
        } else {
          dc.MoveTo(x, 0);
          dc.LineTo(x, bottom);
        }
      }
    }
    dc.SelectPen(old);
    return;
  }
  // 0 means no bold dots. The tests of bold > 0 below also keep the remainders from dividing by
  // zero.
  const int bold = style == kCmdGridBold5      ? 5
                   : style == kCmdGridBold6    ? 6
                   : style == kCmdGridBoldUser ? options.gridUser
                                               : 0;
  PenSpec oldPen;
  BrushSpec oldBrush;
  // Squares are filled without an outline, so they need a null pen and a solid brush. Plain pixels
  // need neither, and then nothing is selected or restored.
  const bool tools = printer || bold > 0;
  if (tools) {
    PenSpec none;
    none.dash = kPenNull;
    oldPen = dc.SelectPen(none);
    oldBrush = dc.SelectBrush(SolidBrush(printer ? 0 : colour));
  }
  const double v = render::BoldDotSize(printer, options.printScale, zoom);
  // A display zoomed out draws its dots row by row at fixed sizes.
  const bool rowBitmapPath = displayMapping && zoom > 1 && !ctx.preview && !printer && !metafile;
  for (long long row = firstRow; row < endRow; ++row) {
    const int y = SaturateToInt(8.0 * row);
    for (long long column = firstColumn; column < endColumn; ++column) {
      const int x = SaturateToInt(8.0 * column);
      // A bold dot lies where both the row and the column are multiples: with 5, at every fifth
      // dot of every fifth row. Multiples of a negative count match as well.
      const bool isBold = bold > 0 && column % bold == 0 && row % bold == 0;
      // A metafile gets its bold dots right here, as squares of 3 units, and so is left out of the
      // second loop.
      if (isBold && metafile) {
        dc.Rectangle({x - 1, y - 1, x + 2, y + 2});
        continue;
      }
      if (isBold) continue;  // drawn with the row below
      if (printer)
        dc.Rectangle({x, y, x + 1, y + 1});
      else
        dc.SetPixel(x, y, colour);
    }
    if (bold > 0 && !metafile && row % bold == 0) {
      for (long long column = firstColumn; column < endColumn; ++column) {
        if (column % bold) continue;
        const int x = SaturateToInt(8.0 * column);
        if (rowBitmapPath) {
          // Zoomed out on a display: fixed squares around the dot.
          const int m = x - 2;
          if (zoom == 2)
            dc.Rectangle({m, y - 2, m + 5, y + 3});
          else
            dc.Rectangle({m + 1, y - 1, m + 4, y + 2});
        } else {
          // Bold dots keep their device size: one device pixel is zoom units.
          dc.Rectangle({RoundHalfAway(x - zoom), RoundHalfAway(y - zoom), RoundHalfAway(x + v * zoom),
                        RoundHalfAway(y + v * zoom)});
        }
      }
    }
  }
  if (tools) {
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
  }
}

// Walks the painted range of grid texts, the last one included, and passes on those of this pane's
// section, page and level that match the flag filter. Each text is drawn by DrawGridText, which
// works out the disabled look again for itself.
void CCirDrawView::DrawGridTexts(PanePainter& p) {
  if (!options.showGridText || !p.ctx || !p.ctx->dc || !p.page || !p.firstText) return;
  CDrawContext& ctx = *p.ctx;
  const bool printing = ctx.preview || p.deviceKind == kDeviceRasterPrinter;
  const int level = CurrentLevel();
  for (GridTextItem* t = p.firstText; t;
       t = t == p.lastText ? nullptr : static_cast<GridTextItem*>(t->next)) {
    if (t->place.placeKind != kPlaceGridText || !t->block.text || !*t->block.text) continue;
    // Only texts whose macroInstance is 1 follow their section's Enable; the index is checked
    // before the section array is read.
    const bool sectionOff = t->place.macroInstance == 1 && p.sections && t->place.section >= 0 &&
                            t->place.section < p.sectionCount && !p.sections[t->place.section].Enable;
    const bool off = t->style.disabled || (t->style.flags & kItemHidden) || sectionOff;
    // When only live content is to be printed, disabled and hidden texts are dropped, and so is
    // every text of a disabled or non-schematic page. On screen they are still drawn, in the
    // disabled colour.
    if (printing && options.printLiveOnly && (off || !p.page->Enable || p.page->Type != kPageSchematic))
      continue;
    if (t->place.section != p.sectionIndex || t->place.page != p.pageIndex || t->place.macroInstance != level)
      continue;
    const std::uint16_t flags = ignoreItemFlags ? 0 : t->style.flags;
    // The mask picks the flags to look at and the value says what they must be: with the selected
    // flag as mask, a value of 0 leaves only unselected texts, and the flag itself only selected
    // ones.
    if ((flags & filterMask) != filterValue) continue;
    // Works on the item's own font colour, which DrawGridText reads next, so it has to come before
    // that call.
    ComplementIfBackground(p.page->display.background, &t->font.colour);
    DrawGridText(p, ctx, *t, flags);
  }
}

// Measures the text, places its box by the justification, then draws icon, border, text and marker
// frame for the current paint mode. It also writes results back into the item: the line height and
// textRect. The font, and any rotation, must be put back on each way out.
void CCirDrawView::DrawGridText(PanePainter& p, CDrawContext& ctx, GridTextItem& t, std::uint16_t flags) {
  if (!ctx.dc || !t.block.text || !*t.block.text) return;
  CDC& dc = *ctx.dc;
  ColorValue textColour = t.font.colour;
  const bool sectionOff = t.place.macroInstance == 1 && p.sections && t.place.section >= 0 &&
                          t.place.section < p.sectionCount && !p.sections[t.place.section].Enable;
  const bool pageOff = sectionOff || (p.page && t.place.macroInstance == 1 &&
                                      (!p.page->Enable || p.page->Type != kPageSchematic));
  // Looks at the item's stored flags, not the passed ones, so a hidden text keeps the disabled
  // colour even when ignoreItemFlags has cleared them.
  if (t.style.disabled || (t.style.flags & kItemHidden) || pageOff) {
    if (p.page) textColour = p.page->display.disabledText;
    flags |= kItemHidden;
  }
  // The first selected text met becomes the anchor when no object holds that place yet.
  if ((flags & kItemSelected) && !anchorObject) anchorObject = &t;
  // The search highlight shows only in a normal paint and gives way to the selection.
  if (paintMode != kPaintNormal || (flags & kItemSelected)) flags &= ~kItemSearchHit;
  ColorValue text, border, fill;
  const std::uint32_t mask = GetTextColors(p, ctx, &text, &border, &fill, flags, textColour,
                                           t.style.borderColour, t.style.fillColour, false, t.labelNode);
  const bool rich = t.block.richText && richEdit && !dc.IsEnhancedMetafileDC();
  LogFont lf;
  t.font.ToLogFont(&lf);
  const LogFont oldFont = dc.SelectFont(lf);
  const int lineHeight = ctx.GetTextMetrics().height + ctx.GetTextMetrics().externalLeading;
  t.font.lineHeight = static_cast<std::int16_t>(std::clamp(lineHeight, 0, 32767));
  // An evaluated text takes precedence over both stored forms. Rich text is drawn from its rich
  // form but measured from the plain one, so the box follows the plain characters.
  const char* shown = t.block.evaluatedText ? t.block.evaluatedText : rich ? t.block.richText : t.block.text;
  const char* measured = t.block.evaluatedText ? t.block.evaluatedText : t.block.text;
  RectI r{t.x, t.y, t.x, t.y};
  ctx.MeasureText(measured, &r, lineHeight);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // With x = 100 and a width of 50, code 1 gives 50 to 100 (right edge on the point) and code 4
  // gives 75 to 125 (centred); otherwise the text starts at x. The centred form adds the full
  // width back, so an odd width such as 51 loses nothing.
  if (t.block.justifyH == 1) r = {t.x - w, r.top, t.x, r.bottom};
  if (t.block.justifyH == 4) r = {t.x - w / 2, r.top, t.x - w / 2 + w, r.bottom};
  if (t.block.justifyV == 2) r = {r.left, t.y - h, r.right, t.y};
  const bool icon = (t.flags & kGridTextShowAsIcon) != 0;
  const bool hovered = hoveredText == &t;
  // An icon stands on its point: 32 units to the right and 32 up. While the mouse is over it, the
  // box stays that of the text, which is then drawn as well.
  if (icon && !hovered) r = {t.x, t.y - 32, t.x + 32, t.y};
  const int weight = std::max<int>(1, t.style.weight);
  if (icon) {
    if (paintMode == kPaintErase) {
      // The fill reaches weight + 3 units beyond the box on each side.
      dc.FillRect({r.left - weight - 3, r.top - weight - 3, r.right + weight + 3, r.bottom + weight + 3},
                  paperColour);
    } else {
      const bool filled =
          paintMode == kPaintNormal && (flags & kItemSelected) && options.selectionAsFilledBox;
      if (filled) dc.FillRect({t.x, t.y - 32, t.x + 32, t.y}, fill != ColorNone ? fill : text);
      DrawProgramIcon(ctx, 650, t.x, t.y - 32, paintMode == kPaintXor);
    }
    if (!hovered) {
      // An icon without its text ends here, before rotation and anchor marks; its box becomes the
      // text's recorded area.
      t.textRect = {r.left, r.top, r.right, r.bottom};
      dc.SelectFont(oldFont);
      return;
    }
  }
  XForm savedXf;
  // -1 marks that no rotation was set, so that the restore below runs only after SetTextRotation.
  // Whole turns such as 360 count as none.
  int savedMode = -1;
  if (t.block.angle % 360 != 0) {
    const double a = t.block.angle * 3.14159265358979323846 / 180;
    savedMode = SetTextRotation(ctx, std::cos(a), std::sin(a), false, &savedXf, t.x, t.y, currentZoom);
  }
  if (paintMode == kPaintXor) {
    // In XOR mode a filled text is shown by its outline only.
    if (t.style.fillColour != ColorNone) {
      const PenSpec op = dc.SelectPen(ThinPen(0xFFFFFF));
      const BrushSpec ob = dc.SelectBrush(HollowBrush());
      dc.Rectangle(r);
      dc.SelectPen(op);
      dc.SelectBrush(ob);
    }
  } else if (paintMode == kPaintNormal) {
    DrawTextBorder(ctx, &r, border, fill, weight, true);
  }
  const std::uint32_t just = t.block.justifyH == 1 ? 2 : t.block.justifyH == 4 ? 1 : 0;
  dc.SetTextColor(text);
  DrawTextObject(ctx, r, lineHeight, shown, paintMode, 0x810, just, weight, currentZoom,
                 rich && !t.block.evaluatedText ? richEdit : nullptr, mask, text, ColorNone);
  // Taken while the rotation is in force: these are the coordinates of the unturned box, not of
  // the turned outline on the page.
  t.textRect = {r.left, r.top, r.right, r.bottom};
  if (t.flags & kGridTextFlagMarker) {
    // The frame runs outside the border. Weight 1 puts it 3 units out on each side; weight 2 gives
    // 4 at the left and top but 3 at the right and bottom, as an even weight takes one off there.
    const int g = weight / 2 + 3, even = weight % 2 == 0 ? 1 : 0;
    const RectI frame{r.left - g, r.top - g, r.right + g - even, r.bottom + g - even};
    const ColorValue c = paintMode == kPaintErase
                             ? paperColour
                             : ctx.MapColor(t.style.borderColour == ColorNone ? text : border, true);
    const BrushSpec ob = dc.SelectBrush(HollowBrush());
    PenSpec op;
    if (paintMode != kPaintXor) op = dc.SelectPen(CreateStylePen(&ctx, kPenDot, 3, c, kPenSquareMitred));
    dc.Rectangle(frame);
    dc.SelectBrush(ob);
    if (paintMode != kPaintXor) dc.SelectPen(op);
  }
  // The anchor marks below are drawn after the rotation is undone, so they stay upright at the
  // text's point.
  if (savedMode != -1) RestoreTextRotation(ctx, savedXf, savedMode);
  if (paintMode == kPaintNormal && p.deviceKind == kDeviceRasterDisplay && !ignoreItemFlags) {
    if (anchorObject == &t) DrawAnchorSquare(ctx, anchorColour, t.x, t.y);
    if ((flags & kItemSelected) && !icon) DrawAnchorArc(ctx, t.x, t.y);
  }
  dc.SelectFont(oldFont);
}

namespace {

// The text icon: a page with a folded corner and three lines of text, 32 x
// 32 at (x, y).
void DrawTextIcon(CDC& dc, int x, int y) {
  const PenSpec op = dc.SelectPen(ThinPen(0x000000));
  const BrushSpec ob = dc.SelectBrush(SolidBrush(0xFFFFFF));
  // The cut from (20, 2) to (26, 8) forms the folded corner; the last point repeats the first to
  // close the outline.
  const PointI page[6] = {{x + 6, y + 2},   {x + 20, y + 2}, {x + 26, y + 8},
                          {x + 26, y + 30}, {x + 6, y + 30}, {x + 6, y + 2}};
  dc.Polygon(page, 6);
  for (int i = 0; i < 3; ++i) {
    dc.MoveTo(x + 10, y + 12 + 5 * i);
    dc.LineTo(x + 22, y + 12 + 5 * i);
  }
  dc.SelectPen(op);
  dc.SelectBrush(ob);
}

// The text icon as an image, transparent round the page; made once.
const DecodedPicture& TextIconImage() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The inner block ends the painter before the image is copied into the picture.
  static const std::shared_ptr<QtPicture> icon = [] {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      CPainterDC dc(&painter);
      DrawTextIcon(dc, 0, 0);
    }
    return std::make_shared<QtPicture>(std::vector<QImage>{image}, std::vector<int>{0});
  }();
  return *icon;
}

}  // namespace

void CCirDrawView::DrawProgramIcon(CDrawContext& ctx, int /*icon*/, int x, int y, bool inverted) {
  if (!ctx.dc) return;
  // In the XOR feedback the icon is combined with the screen, so that the
  // same drawing takes it away again.
  if (inverted) {
    ctx.DrawIconInverted(x, y, TextIconImage());
    return;
  }
  DrawTextIcon(*ctx.dc, x, y);
}

// Serves painting and hit testing with the same box, so a click matches what was drawn. Returns 1
// only for a hit; with a hit point nothing is painted. The box goes to out when painting, even if
// it lies outside the visible area, while an erase leaves out empty and paints nothing itself.
int CCirDrawView::DrawValueLabel(CDrawContext& ctx, CircuitPage* page, const char* text, PointI at,
                                 FontDesc& font, const RectI& given, RectI* out, const PointI* hit,
                                 bool selected) {
  std::string s = text ? text : "";
  // A text of blanks alone becomes empty, and then ends the call unless erasing.
  const auto first = s.find_first_not_of(" \t\r\n"), last = s.find_last_not_of(" \t\r\n");
  s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
  if (out) *out = {};
  if (s.empty() && paintMode != kPaintErase) return 0;
  if (!ctx.dc) return 0;
  LogFont lf;
  font.ToLogFont(&lf);
  const LogFont oldFont = ctx.dc->SelectFont(lf);
  const int lh = ctx.GetTextMetrics().height + ctx.GetTextMetrics().externalLeading;
  // The font keeps the height clamped to 16 bits; lastFontHeight takes the full value.
  font.lineHeight = static_cast<std::int16_t>(std::clamp(lh, 0, 32767));
  lastFontHeight = lh;
  RectI r{at.x, at.y, at.x, at.y};
  if (!s.empty()) {
    ctx.MeasureText(s.c_str(), &r, lh);
    // Room for 2 units on either side of the text: 30 units of text at x = 100 give a box from 100
    // to 134, with the text starting at 102.
    r.right += 4;
  } else {
    // Nothing to measure when erasing an empty label, so the caller's rectangle stands in.
    r = given;
  }
  if (hit) {
    ctx.dc->SelectFont(oldFont);
    // The right and bottom edges do not count, so labels that touch never both claim one point.
    return hit->x >= r.left && hit->x < r.right && hit->y >= r.top && hit->y < r.bottom ? 1 : 0;
  }
  if (paintMode != kPaintErase) {
    if (out) *out = r;
    if (IsRectVisible(r)) {
      const ColorValue boxFill = options.dynamicACDisplay && page
                                     ? ctx.MapColor(page->display.dynamicACVoltageColor, false)
                                     : paperColour;
      // One colour serves for both frame and text, so a selected label changes as a whole.
      const ColorValue edge = selected ? selectionColour : ctx.MapColor(font.colour, true);
      const PenSpec op = ctx.dc->SelectPen(ThinPen(edge));
      const BrushSpec ob = ctx.dc->SelectBrush(SolidBrush(boxFill));
      ctx.dc->Rectangle(r);
      ctx.dc->SetTextColor(edge);
      TextDrawRequest req;
      req.text = s.c_str();
      req.rect = {r.left + 2, r.top, r.right, r.bottom};
      req.format = 0x910;
      req.zoom = currentZoom;
      DrawTextRequest(ctx, req);
      ctx.dc->SelectPen(op);
      ctx.dc->SelectBrush(ob);
    }
  }
  ctx.dc->SelectFont(oldFont);
  return 0;
}

}  // namespace orvx
