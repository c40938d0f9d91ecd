/*
 * Lays rich text out in a QTextDocument and paints it through the drawing context's QPainter.
 * Widths and rectangles arrive in twips and are scaled by the device's dots per inch. The line
 * width set by SetTargetDevice decides whether FormatRange wraps, and alignment and colours apply
 * to the text present at the time, so StreamIn goes before them.
 */
#include "desktop/schematic_render/rich_text_target.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextOption>
#include <algorithm>

#include "desktop/gui/painter_dc.h"
#include "desktop/gui/rich_edit2.h"

namespace orvx {

void CRichTextTarget::SetTargetDevice(CDrawContext& ctx, int lineWidth) {
  const int dpi = ctx.dc ? ctx.dc->DeviceCaps(kCapLogPixelsX) : 96;
  // A width of -1 tells Qt not to break lines, and FormatRange recognises the no-wrap case by it.
  // Otherwise 1440 twips, one inch, become 96 units at 96 dpi.
  document_.setTextWidth(
      lineWidth >= kRichNoWrapWidth ? -1.0 : static_cast<double>(lineWidth) * dpi / kTwipsPerInch);
}

void CRichTextTarget::StreamIn(const char* rtf) {
  RichTextToDocument(rtf ? rtf : "", &document_);
  // Qt's default margin would push the text inwards from the rectangle's corner.
  document_.setDocumentMargin(0);
}

void CRichTextTarget::SetAlignment(int alignment) {
  const Qt::Alignment a = alignment == 3 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
  QTextCursor cursor(&document_);
  cursor.select(QTextCursor::Document);
  QTextBlockFormat block;
  block.setAlignment(a);
  // Merging changes the alignment alone, so indents and other paragraph settings stay.
  cursor.mergeBlockFormat(block);
}

RichCharColours CRichTextTarget::GetColours() {
  QTextCursor cursor(&document_);
  // A cursor reports the format of the character before it, so position 1 reads the first one. An
  // empty document still counts one paragraph end, and there position 0 is the only valid place.
  cursor.setPosition(document_.characterCount() > 1 ? 1 : 0);
  const QTextCharFormat c = cursor.charFormat();
  RichCharColours out;
  out.text = c.foreground().style() != Qt::NoBrush ? FromQColor(c.foreground().color()) : 0;
  out.autoBackground = c.background().style() == Qt::NoBrush;
  out.background = out.autoBackground ? 0xFFFFFF : FromQColor(c.background().color());
  return out;
}

void CRichTextTarget::SetColours(std::uint32_t mask, const RichCharColours& colours) {
  // A colour left out of the mask never enters the merged format, so the text keeps its own.
  QTextCursor cursor(&document_);
  cursor.select(QTextCursor::Document);
  QTextCharFormat c;
  if (mask & kRichTextColour) c.setForeground(ToQColor(colours.text));
  if (mask & kRichBackColour) {
    if (colours.autoBackground || colours.background == ColorNone)
      c.clearBackground();
    else
      c.setBackground(ToQColor(colours.background));
  }
  cursor.mergeCharFormat(c);
}

int CRichTextTarget::FormatRange(CDrawContext& ctx, const RectI& twips) {
  auto* device = dynamic_cast<CPainterDC*>(ctx.dc);
  if (!device || !device->Painter()) return 0;
  const int dpiX = ctx.dc->DeviceCaps(kCapLogPixelsX), dpiY = ctx.dc->DeviceCaps(kCapLogPixelsY);
  const double left = static_cast<double>(twips.left) * dpiX / kTwipsPerInch;
  const double top = static_cast<double>(twips.top) * dpiY / kTwipsPerInch;
  // Without a wrapping width the layout is only as wide as the longest
  // line, so a centred or right-aligned paragraph would sit at the left of
  // its box. Lay the paragraphs out across the box instead, still without
  // wrapping: alignment and indents then take effect as in the editor.
  const bool noWrap = document_.textWidth() < 0;
  const QTextOption wrapping = document_.defaultTextOption();
  if (noWrap) {
    QTextOption option = wrapping;
    option.setWrapMode(QTextOption::NoWrap);
    document_.setDefaultTextOption(option);
    const double right = static_cast<double>(twips.right) * dpiX / kTwipsPerInch;
    // A box from 1440 to 4320 twips at 96 dpi gives 288 - 96 = 192. The floor of 0 matters because
    // a negative width would mean unlimited again.
    document_.setTextWidth(std::max(0.0, right - left));
  }
  QPainter* painter = device->Painter();
  painter->save();
  painter->translate(left, top);
  QAbstractTextDocumentLayout::PaintContext paint;
  // Used for text that carries no colour of its own.
  paint.palette.setColor(QPalette::Text, Qt::black);
  document_.documentLayout()->draw(painter, paint);
  painter->restore();
  if (noWrap) {
    // Put back so that the next call sees the no-wrap case again and fits the text to its own box.
    document_.setTextWidth(-1.0);
    document_.setDefaultTextOption(wrapping);
  }
  // Leaves out the closing paragraph end: "Hello" counts 6 and returns 5.
  return document_.characterCount() - 1;
}

}  // namespace orvx
