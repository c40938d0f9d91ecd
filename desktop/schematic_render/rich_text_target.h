// The rich-edit control the page painter renders formatted grid texts
// with: the stored rich text laid out in a text document and drawn into
// the drawing context's painter at the request's place, in its mapping.
#pragma once

#include <QTextDocument>

#include "desktop/schematic_render/text_drawing.h"

namespace orvx {

class CRichTextTarget : public IRichEditTarget {
 public:
  void SetTargetDevice(CDrawContext& ctx, int lineWidth) override;
  void StreamIn(const char* rtf) override;
  void SetAlignment(int alignment) override;
  RichCharColours GetColours() override;
  void SetColours(std::uint32_t mask, const RichCharColours& colours) override;
  // Draws on painter devices only; returns the characters drawn.
  int FormatRange(CDrawContext& ctx, const RectI& twips) override;
  const QTextDocument& Document() const { return document_; }

 private:
  QTextDocument document_;
};

}  // namespace orvx
