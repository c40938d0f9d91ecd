// The colours a user sets on the Plot Colors pages of Default Preferences
// for performance plots and FFT windows are the colours the next new
// window of the kind shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/sheet_driver.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "core/lists/doc_list.h"
#include "core/profile/palette.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "plots/fourier/fft_doc.h"
#include "plots/performance/performance_doc.h"

namespace orvx::testing {
namespace {

class ResultWindowDefaultsPath : public UserPathFixture {
 protected:
  // A visible child of the sheet with the control id.
  template <typename W>
  static W* Shown(QWidget* sheet, int id) {
    for (W* w : sheet->findChildren<W*>(QString::number(id)))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // The page under the group, chosen by clicks in the sheet's tree.
  static void Choose(UserPath& user, QWidget* sheet, const QString& group, const QString& page) {
    auto* tree = sheet->findChild<QTreeWidget*>("1886");
    ASSERT_NE(tree, nullptr);
    const QList<QTreeWidgetItem*> groups = tree->findItems(group, Qt::MatchExactly);
    ASSERT_EQ(groups.size(), 1) << group.toStdString();
    groups[0]->setExpanded(true);
    user.Click(tree->viewport(), tree->visualItemRect(groups[0]).center());
    for (int c = 0; c < groups[0]->childCount(); ++c)
      if (groups[0]->child(c)->text(0) == page) {
        user.Click(tree->viewport(), tree->visualItemRect(groups[0]->child(c)).center());
        return;
      }
    FAIL() << page.toStdString() << " not under " << group.toStdString();
  }
  // The colour page's item clicked, then the palette swatch.
  static void Pick(UserPath& user, QWidget* sheet, const QString& item, int swatch) {
    auto* list = Shown<QListWidget>(sheet, 20201);
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem*> found = list->findItems(item, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << item.toStdString();
    user.Click(list->viewport(), list->visualItemRect(found[0]).center());
    auto* button = Shown<QAbstractButton>(sheet, swatch);
    ASSERT_NE(button, nullptr) << swatch;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // The plot widget of the shown window of the document.
  static QWidget* PlotOf(UserPath& user, CDoc* doc) {
    QWidget* plot = nullptr;
    user.WaitUntil([&] {
      CMDIView* view = doc ? doc->view : nullptr;
      if (!view || !view->isVisible()) return false;
      plot = view->focusProxy() ? view->focusProxy() : view;
      return true;
    });
    return plot;
  }
};

// R1 rises by 1 % a degree: three runs of a divider, the performance plot
// has a point per temperature and the FFT window a spectrum per run.
constexpr char kDeck[] =
    "Stepped divider\nV1 IN 0 DC 1\nR1 IN OUT 1k TC1=0.01\nR2 OUT 0 1k\n.OPTIONS TNOM=27\n"
    ".TRAN 1u 10u\n.STEP TEMP LIST 27 77 127\n.PLOT TRAN V(OUT)\n.END\n";

TEST_F(ResultWindowDefaultsPath, NewPerformanceAndFFTWindowsShowThePreferencesColours) {
  const std::string file = dir_.Write("divider.cir", kDeck);
  // Swatches 19800 + k give the palette's colour k.
  const QRgb green = ToQColor(ProgramPalette()[2]).rgb(), blue = ToQColor(ProgramPalette()[4]).rgb();
  const QRgb red = ToQColor(ProgramPalette()[1]).rgb();
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("divider") != nullptr; }));
    bool done = false;
    WhenShown shown("Default Properties", [&](QWidget* sheet) {
      Choose(user, sheet, "Performance Plots", "Plot Colors");
      Pick(user, sheet, "Graph Background", 19802);
      Choose(user, sheet, "FFT Windows", "Plot Colors");
      Pick(user, sheet, "Graph Background", 19804);
      Pick(user, sheet, "Curve 1", 19801);
      auto* ok = sheet->findChild<QAbstractButton*>("1");
      ASSERT_NE(ok, nullptr);
      QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, QPoint(6, ok->height() / 2));
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Default Preferences"));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Default Properties"); }));

    ASSERT_NE(RunSchematicTransientFromLimits(user, "divider"), nullptr);
    ASSERT_TRUE(
        user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add Performance Plot").enabled; }));
    // A new performance plot: its graph in green.
    user.AnswerDialogWithText("Plot Properties", "High_Y(V(OUT),1)", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add Performance Plot"));
    CPMDoc* performance = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      for (CDoc* d = GetOpenDocumentList().head; d; d = d->nextDoc)
        if (auto* p = dynamic_cast<CPMDoc*>(d)) performance = p;
      return user.DialogsAnswered() && performance;
    }));
    QWidget* plot = PlotOf(user, performance);
    ASSERT_NE(plot, nullptr);
    user.Pump(200);
    EXPECT_EQ(ToQColor(performance->plotStyle.backgroundColour).rgb(), green);
    EXPECT_GT(PixelsOf(plot, green), 10000) << "the graph is green on screen";

    // A new FFT window: its graph in blue, its first curve in red.
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add FFT Window").enabled; }));
    user.AnswerDialog("FFT Window Properties", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add FFT Window"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && ShownFFTDocument(user) != nullptr; }));
    CFFTDoc* fft = ShownFFTDocument(user);
    plot = PlotOf(user, fft);
    ASSERT_NE(plot, nullptr);
    user.Pump(200);
    EXPECT_EQ(ToQColor(fft->plotStyle.backgroundColour).rgb(), blue);
    ASSERT_FALSE(fft->rows.empty());
    EXPECT_EQ(ToQColor(fft->rows[0].style.lineColor).rgb(), red);
    EXPECT_GT(PixelsOf(plot, blue), 10000) << "the graph is blue on screen";
    EXPECT_GT(PixelsOf(plot, red), 50) << "the spectrum is drawn in red";
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
