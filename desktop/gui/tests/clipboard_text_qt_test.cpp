#include "desktop/gui/clipboard_text_qt.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <string>

#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class QtClipboardTextTest : public QtAppTest {
 protected:
  void SetUp() override { SetClipboardText(&clipboard_); }
  void TearDown() override { SetClipboardText(nullptr); }
  QtClipboardText clipboard_;
};

TEST_F(QtClipboardTextTest, BytesRoundTripThroughTheSystemClipboard) {
  const std::string text = "R1 1 0 1k\r\n+ tc=1m \xB5";  // a byte above 127 survives
  CopyTextToClipboard(text.c_str(), text.size());
  std::string back = "stale";
  GetClipboardText(&back);
  EXPECT_EQ(back, text);
  CopyTextToClipboard("abcdef", 3);  // at most length characters
  GetClipboardText(&back);
  EXPECT_EQ(back, "abc");

  QGuiApplication::clipboard()->clear();
  GetClipboardText(&back);
  EXPECT_EQ(back, "");  // no text: the string is left empty
}

}  // namespace
}  // namespace orvx
