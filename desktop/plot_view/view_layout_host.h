// What a plot view gives the page layout: the measures of its font on its
// drawing context, the font size the layout may shrink, and the width of
// the Y-scale column, measured by the scale drawing itself.
#pragma once

#include "plots/plot2d/page_layout.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx {

class ViewLayoutHost : public PageLayoutHost, private PageTextMetrics {
 public:
  ViewLayoutHost(CAPView& view, CDrawContext& ctx) : view_(view), ctx_(ctx) {}

  const PageTextMetrics& Metrics() override;
  int FontSize() const override { return view_.font.lfHeight; }
  void SetFontSize(int size) override;
  // The widest Y number of the curves of the page that show their own
  // scale (2 pixels more for the gap to the plot).
  int ScaleColumnWidth(const CAPDoc& doc, int page) override;
  std::optional<std::string> RunLabelText(CAPDoc& doc, int page, int mode) override {
    return runLabel ? runLabel : PageLayoutHost::RunLabelText(doc, page, mode);
  }
  std::string DateStamp() override { return stamp; }

  std::optional<std::string> runLabel;  // instead of the document's
  std::string stamp;

 private:
  int LineHeight() const override { return ctx_.GetLineHeight(); }
  int WidestChar() const override { return view_.widestChar; }
  int Width(const std::string& text) const override { return ctx_.GetTextWidth(text); }

  CAPView& view_;
  CDrawContext& ctx_;
};

}  // namespace orvx
