#include "desktop/windows/dialogs/windows_dlg.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include <QApplication>

#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

struct FakeSource : IWindowListSource {
  std::vector<WindowRow> rows;
  std::vector<std::string> log;
  std::vector<WindowRow> Rows() override { return rows; }
  void Activate(const WindowRow& r) override { log.push_back("activate " + r.name); }
  void Save(WindowRow& r) override { log.push_back("save " + r.name); }
  void Close(const WindowRow& r) override {
    log.push_back("close " + r.name);
    std::erase_if(rows, [&](const WindowRow& x) { return x.name == r.name; });
  }
  void Delete(const WindowRow& r) override { log.push_back("delete " + r.name); }
  void Show(const WindowRow& r) override { log.push_back("show " + r.name); }
};

class WindowsDlgTest : public QtAppTest {
 protected:
  void TearDown() override {
    WindowListSortColumn() = 0;
    WindowListColumnRatio() = 0;
  }
  static std::vector<std::string> Shown(QTreeWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out.push_back(list->topLevelItem(i)->text(0).toStdString());
    return out;
  }
  static void Select(QTreeWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int i : rows) list->topLevelItem(i)->setSelected(true);
    if (rows.size()) list->setCurrentItem(list->topLevelItem(*rows.begin()), 0, QItemSelectionModel::NoUpdate);
  }
  static bool Enabled(CWindowsDlg& d, int id) { return d.Item<QPushButton>(id)->isEnabled(); }
};

TEST_F(WindowsDlgTest, AllWindowsSortNaturallyCloseSkipsTheAnalysisAndDoubleClickActivates) {
  FakeSource source;
  source.rows = {DocumentWindowRow(nullptr, "/w/file10.cir", true, "", false),
                 DocumentWindowRow(nullptr, "/w/file2.cir", true, "", false),
                 DocumentWindowRow(nullptr, "", false, "Transient", true)};
  CWindowsDlg dialog(WindowListMode::kAllWindows, source, nullptr);
  dialog.Initialize();
  QTreeWidget* list = dialog.Item<QTreeWidget>(kWindowListControl);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->columnCount(), 2);
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"file2.cir", "file10.cir", "Transient"}));
  EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "/w/");
  EXPECT_EQ(WindowListColumnRatio(), 1.0 / 3.0);

  Select(list, {2});
  EXPECT_FALSE(Enabled(dialog, kWindowListClose));
  EXPECT_FALSE(Enabled(dialog, kWindowListSave));
  EXPECT_TRUE(Enabled(dialog, kWindowListActivate));
  Select(list, {0, 2});
  EXPECT_TRUE(Enabled(dialog, kWindowListClose));
  EXPECT_FALSE(Enabled(dialog, kWindowListActivate));
  dialog.OnCommand(kWindowListClose);
  EXPECT_EQ(source.log, std::vector<std::string>{"close file2.cir"});
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"file10.cir", "Transient"}));

  Select(list, {0});
  dialog.OnDoubleClick();
  EXPECT_EQ(source.log.back(), "activate file10.cir");
  EXPECT_EQ(dialog.result(), 1);
}

TEST_F(WindowsDlgTest, SlidersListEmptyNamesAndActOnEverySelectedRow) {
  FakeSource source;
  source.rows = {SliderWindowRow(0, "R10"), SliderWindowRow(1, ""), SliderWindowRow(2, "R2")};
  CWindowsDlg dialog(WindowListMode::kSliders, source, nullptr);
  dialog.Initialize();
  QTreeWidget* list = dialog.List();
  EXPECT_EQ(list->columnCount(), 1);
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"Empty", "R2", "R10"}));
  Select(list, {});
  EXPECT_FALSE(Enabled(dialog, kWindowListShow));
  Select(list, {0, 2});
  EXPECT_TRUE(Enabled(dialog, kWindowListDelete));
  dialog.OnCommand(kWindowListDelete);  // from the last row to the first
  EXPECT_EQ(source.log, (std::vector<std::string>{"delete R10", "delete Empty"}));
  source.log.clear();
  Select(list, {1});
  dialog.OnDoubleClick();  // no activation in the slider list
  EXPECT_TRUE(source.log.empty());
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(WindowsDlgTest, AnalysisWindowsOfAListKeepTheCurrentOnes) {
  CAnalysisDoc current, other, untitled;
  current.pathName = "plot10";
  other.pathName = "plot2";
  untitled.docFlags = kAnalysisDataReleasable;
  untitled.title = "FFT Window";
  AnalysisDocList list;
  ObjListInit(&list);
  for (CAnalysisDoc* d : {&current, &other, &untitled}) ObjListAdd(&list, d);
  std::unique_ptr<IWindowListSource> source = AnalysisWindowListSource(&list, &current, nullptr);
  CWindowsDlg dialog(WindowListMode::kAnalysisWindows, *source, nullptr);
  dialog.Initialize();
  EXPECT_EQ(Shown(dialog.List()), (std::vector<std::string>{"FFT Window", "plot2", "plot10"}));
  Select(dialog.List(), {2});
  EXPECT_FALSE(Enabled(dialog, kWindowListClose));  // the current analysis document
  EXPECT_TRUE(Enabled(dialog, kWindowListShow));
  Select(dialog.List(), {1, 2});
  EXPECT_TRUE(Enabled(dialog, kWindowListClose));
  for (CAnalysisDoc* d : {&current, &other, &untitled}) ObjListRemove(&list, d);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(WindowsDlgTest, AllWindowsListLooksAsBefore) {
  GoldenStyleScope style;
  FakeSource source;
  source.rows = {DocumentWindowRow(nullptr, "/w/file10.cir", true, "", false),
                 DocumentWindowRow(nullptr, "/w/file2.cir", true, "", false)};
  CWindowsDlg dialog(WindowListMode::kAllWindows, source, nullptr);
  dialog.Initialize();
  dialog.resize(420, 200);
  dialog.show();
  QApplication::processEvents();
  Select(dialog.List(), {0});
  QApplication::processEvents();
  QImage image(dialog.size(), QImage::Format_RGB32);
  dialog.render(&image);
  EXPECT_TRUE(MatchesGolden(image, "window_list.png"));
}

}  // namespace
}  // namespace orvx
