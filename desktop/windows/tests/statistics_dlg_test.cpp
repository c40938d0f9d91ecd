/*
 * Formats a set of made-up system facts into lines, shows them in the statistics dialog and checks
 * what its Copy command puts on a recording clipboard.
 */
#include "desktop/windows/analysis/statistics_dlg.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include "core/services/clipboard_text.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "shell/main_window/statistics_lines.h"

namespace orvx {
namespace {

struct RecordingClipboard : IClipboardText {
  std::string text;
  bool ReadText(std::string* out) override {
    *out = text;
    return true;
  }
  bool WriteText(std::string_view t) override {
    // Copies the characters, as the view may not outlive the call.
    text = t;
    return true;
  }
};

class StatisticsDlgTest : public QtAppTest {};

TEST_F(StatisticsDlgTest, ListsTheSystemLinesAndCopiesThem) {
  SystemFacts facts;
  facts.ramText = "8 GB";
  facts.codePage = 65001;
  const std::vector<std::string> lines = StatisticsLines(facts, nullptr, nullptr);
  CStatisticsDlg dialog(lines, nullptr);
  dialog.Initialize();
  QListWidget* list = dialog.Item<QListWidget>(kStatisticsList);
  ASSERT_NE(list, nullptr);
  // Fatal on purpose of the lines below: item() returns null past the end.
  ASSERT_EQ(list->count(), 7);
  EXPECT_EQ(list->item(1)->text().toStdString(), "Executable date = Nov 18 2019");
  EXPECT_EQ(list->item(4)->text().toStdString(), "Code page  = 65001");

  RecordingClipboard clipboard;
  SetClipboardText(&clipboard);
  EXPECT_TRUE(dialog.OnCommand(kStatisticsCopy));
  // The clipboard is a local, so the global pointer is reset before it goes out of scope.
  SetClipboardText(nullptr);
  EXPECT_EQ(clipboard.text, StatisticsClipboardText(lines));
  // Lines are joined by CR LF, with no blank line between neighbours.
  EXPECT_NE(clipboard.text.find("RAM memory installed = 8 GB\r\nWindows version = "), std::string::npos);
}

}  // namespace
}  // namespace orvx
