// Localize as a user reaches it from a SPICE text window: the window's own
// tool-bar button opens the options dialog, OK copies the model and the
// subcircuit the text takes from its library into the text itself.
#include <gtest/gtest.h>

#include <QToolButton>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "core/commands/command_ids.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"
#include "desktop/windows/documents/text_edit_view.h"

namespace orvx::testing {
namespace {

class LocalizePath : public UserPathFixture {};

TEST_F(LocalizePath, TheTextWindowsButtonCopiesTheLibraryDefinitionsIn) {
  const std::string library =
      dir_.Write("parts.lib", ".MODEL DLIB D(IS=2e-15)\n.SUBCKT BUF 1 2\nRB 1 2 1k\n.ENDS\n");
  dir_.Write("deck.cir",
             "* localize\r\n.LIB \"" + library +
                 "\"\r\nV1 1 0 1\r\nD1 1 0 DLIB\r\nX1 1 2 BUF\r\nR9 2 0 1\r\n.TRAN 1u 1m\r\n.END\r\n");
  const int status = UserPath::Run(Arguments(dir_.Path("deck.cir")), [&](UserPath& user) {
    QWidget* frame = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (frame = user.FindWindow("deck.cir")) != nullptr; }));
    TextEditView* editor = nullptr;
    for (QWidget* w : frame->findChildren<QWidget*>())
      if (auto* e = dynamic_cast<TextEditView*>(w); e && e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    QToolButton* button = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      button = WindowBarButton(editor, kCmdLocalize);
      return button && button->isEnabled();
    })) << "Localize is on the text window's bar and enabled";
    user.AnswerDialog("Localize", "OK");
    user.Click(button, button->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const std::string text(editor->Buffer().Text());
    EXPECT_NE(text.find(".MODEL DLIB D"), std::string::npos) << text;
    EXPECT_NE(text.find(".SUBCKT BUF 1 2"), std::string::npos) << text;
    EXPECT_LT(text.find(".SUBCKT BUF"), text.rfind(".END\r\n")) << text;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
