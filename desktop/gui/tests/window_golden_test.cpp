// What the user sees of document windows: frames placed in the MDI client
// with their views' backgrounds, and the new-document dialog.
// Regenerate: ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R GoldenImages
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <memory>

#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/new_document_dialog.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tests/view_fakes.h"
#include "desktop/gui/window_management.h"

namespace orvx {
namespace {

using testing_views::FakeDoc;
using testing_views::FakeView;

class GoldenImagesWindows : public QtAppTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
    style_ = std::make_unique<GoldenStyleScope>();
  }
  void TearDown() override { style_.reset(); }
  std::unique_ptr<GoldenStyleScope> style_;
};

TEST_F(GoldenImagesWindows, PlotInTheUpperRightQuarterOverAnotherWindow) {
  testing_views::ScopedHost scoped;
  // The documents outlive the area, whose frames' views forget them as they go.
  FakeDoc circuitDoc, plotDoc;
  QMdiArea area;
  area.setBackground(QColor(128, 128, 128));
  area.resize(400, 300);
  area.show();
  scoped.host.area = &area;
  circuitDoc.fonts[0].colour = 0xffffff;
  plotDoc.fonts[0].colour = 0xc0ffff;  // pale yellow behind the plot
  auto* circuit = new CMDIFrame;
  auto* circuitView = new FakeView(&circuitDoc);
  circuitView->kind = kKindPlot3D;  // a kind that erases its background
  circuit->AttachView(circuitView);
  circuit->setWindowTitle("amp.cir: 3D");
  // Frames without decoration: the title bars' hover and activation
  // states depend on what ran before in the process.
  area.addSubWindow(circuit, Qt::FramelessWindowHint);
  circuit->setGeometry(10, 10, 220, 160);
  circuit->show();
  auto* plot = new CMDIFrame;
  auto* plotView = new FakeView(&plotDoc);
  plotView->kind = kKindPlot2D;
  plot->AttachView(plotView);
  plot->setWindowTitle("amp.cir: plot");
  area.addSubWindow(plot, Qt::FramelessWindowHint);
  plot->show();
  PlaceInUpperRightQuarter(plot);
  QApplication::processEvents();
  EXPECT_EQ(plot->geometry(), QRect(200, 0, 200, 150));
  EXPECT_TRUE(MatchesGolden(area.grab().toImage(), "windows_upper_right_plot.png"));
}

TEST_F(GoldenImagesWindows, NewDocumentDialog) {
  CNewDocDialog dialog;
  dialog.Initialize();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "new_document_dialog.png"));
  dialog.reject();
}

}  // namespace
}  // namespace orvx
