// The run labels of a stepped transient as the user sees them: after the
// run the plot window names the circuit and every stepped value's range
// above its plot, drawn on the window itself.
// The documents come before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "desktop/plot_view/plot_view_window.h"
// clang-format on

#include <gtest/gtest.h>

#include <QImage>
#include <QMdiSubWindow>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/recording_dc.h"

namespace orvx::testing {
namespace {

class RunLabelsPathTest : public UserPathFixture {};

constexpr char kDividerDeck[] =
    "Stepped divider\n.PARAM RV=1k\nV1 IN 0 DC 2\nR1 IN OUT {RV}\nRL OUT 0 1k\nC1 OUT 0 1u\n.TRAN 20u 2m\n"
    ".STEP RL LIST 1k 3k\n.STEP PARAM RV 1k 2k 1k\n.OP\n.END\n";

struct DrawnText {
  std::string text;
  QRect rect;
};

// The texts the window draws when it paints, from its drawing record.
std::vector<DrawnText> DrawnTexts(CPlotViewWnd& window) {
  CRecordingDC dc;
  {
    CDrawContext ctx(&dc);
    window.paintingImage = true;
    window.imageSize = window.size();
    window.PaintImage(ctx);
    window.paintingImage = false;
  }
  std::vector<DrawnText> out;
  for (const std::string& call : dc.calls) {
    if (call.rfind("DrawText ", 0) != 0) continue;
    // "DrawText <text> l,t-r,b <flags>"
    const std::size_t flags = call.rfind(' ');
    const std::size_t open = flags == std::string::npos ? flags : call.rfind(' ', flags - 1);
    if (open == std::string::npos || open < 9) continue;
    int l = 0, t = 0, r = 0, b = 0;
    if (std::sscanf(call.c_str() + open, " %d,%d-%d,%d", &l, &t, &r, &b) != 4) continue;
    out.push_back({call.substr(9, open - 9), QRect(QPoint(l, t), QPoint(r, b))});
  }
  return out;
}

TEST_F(RunLabelsPathTest, AfterASteppedRunThePlotNamesEveryRun) {
  const std::string file = dir_.Write("divider.cir", kDividerDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "divider"), nullptr);
    ASSERT_TRUE(user.WaitUntil(
        [&] {
          PlotWindow plot = FindPlotWindow(user);
          return plot.doc && plot.doc->branches.size() == 4 && RunFlags().runActive.load() == 0;
        },
        30000));
    user.Pump(200);
    PlotWindow plot = FindPlotWindow(user);
    std::vector<CPlotViewWnd*> windows;
    for (CPlotViewWnd* w : PlotViewWindows())
      if (w->view.doc == plot.doc && w->viewKind != kKindThumbnail && w->isVisible()) windows.push_back(w);
    ASSERT_EQ(windows.size(), 1u);
    CPlotViewWnd& window = *windows.front();

    const std::vector<DrawnText> texts = DrawnTexts(window);
    const DrawnText* label = nullptr;
    for (const DrawnText& t : texts)
      if (t.text.find("RL=") != std::string::npos) label = &t;
    ASSERT_NE(label, nullptr) << "no run label among " << texts.size() << " texts";
    EXPECT_EQ(label->text, "divider.cir RL=1K...3K RV=1K...2K");
    // Above the plot, at the top of the window.
    EXPECT_LT(label->rect.top(), window.height() / 8);

    // The window shows it: the label's line holds ink where the text stands.
    const QImage shown = window.grab().toImage();
    if (const char* out = std::getenv("ORVX_RUN_LABELS_SHOT")) shown.save(out);
    const QRgb background = shown.pixel(window.width() - 2, 2);
    int ink = 0;
    const QRect line = label->rect.intersected(shown.rect());
    for (int y = line.top(); y <= line.bottom(); ++y)
      for (int x = line.left(); x <= line.right(); ++x)
        if ((shown.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) ++ink;
    EXPECT_GT(ink, 50);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
