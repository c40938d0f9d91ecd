/*
 * Adapts one plot pane and its splitter to the interface through which a page tab bar reads and
 * drives them. Reads go to the pane's view or the splitter's grid on each call, so nothing but the
 * first tab is stored here. Once the pane or splitter is gone, reads return fixed fallbacks and
 * the calls that need it do nothing.
 */
#include "desktop/windows/analysis/plot_pane_tabs.h"

#include <QPointer>
#include <memory>

#include "desktop/plot_view/panel_splitter_wnd.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/schematic_render/cir_tab_bar.h"

namespace orvx {
namespace {

// What a plot pane's bar reads of its pane; the pane and the splitter may
// go before the bar is deleted, so both are held weakly.
class PlotPaneTabSource : public PlotPaneTabs {
 public:
  PlotPaneTabSource(CPlotSplitterWnd* splitter, CPlotViewWnd* pane) : splitter_(splitter), pane_(pane) {}

  std::vector<std::string> PageTitles() const override {
    std::vector<std::string> titles;
    if (!pane_ || !pane_->view.doc) return titles;
    for (const AnalysisPage& page : pane_->view.doc->pages) titles.push_back(page.name);
    return titles;
  }
  int CurrentPage() const override { return pane_ ? pane_->view.page : 0; }
  int& FirstPageTab() override { return first_; }
  void ShowPage(int page) override {
    if (splitter_ && pane_) splitter_->ShowPlotPage(pane_, page);
  }
  std::uint32_t CurrentTabColour() const override { return pane_ ? pane_->view.backgroundColour : 0xFFFFFF; }
  int GridRows() const override { return splitter_ ? splitter_->Grid().Rows() : 1; }
  int GridColumns() const override { return splitter_ ? splitter_->Grid().Columns() : 1; }
  // The splitter is tested after the command has run, because its QPointer turns null if the
  // command deleted it.
  void PaneCommand(int id) override {
    if (!pane_) return;
    pane_->OnCommand(id);
    if (splitter_) splitter_->update();
  }
  void Activate() override {
    if (splitter_ && pane_) splitter_->ActivateView(pane_);
  }

 private:
  QPointer<CPlotSplitterWnd> splitter_;
  QPointer<CPlotViewWnd> pane_;
  int first_ = 0;
};

}  // namespace

// Ownership of the source passes to the bar's creation call; the splitter and pane are only
// observed.
QWidget* MakePlotPaneTabBar(CPlotSplitterWnd* splitter, CPlotViewWnd* pane, int controlId) {
  if (!splitter || !pane) return nullptr;
  return CCirTabBar::CreateForPlotView(splitter, std::make_unique<PlotPaneTabSource>(splitter, pane),
                                       controlId);
}

}  // namespace orvx
