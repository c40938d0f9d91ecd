// Localize as a user reaches it from a schematic: the circuit window's own
// tool-bar button opens the options dialog, and OK copies the model the
// diode takes from a library into the schematic's Text page, as one undo
// step of the schematic.
#include <gtest/gtest.h>

#include <QToolButton>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/cir_thread.h"
#include "circuit/sections.h"
#include "schematic/render/cir_window_view.h"

namespace orvx::testing {
namespace {

constexpr int kLocalizeCommand = 12913;

class SchematicLocalizePath : public UserPathFixture {
 protected:
  static std::string TextPages(CCirDoc& doc) {
    std::string text;
    const CircuitSection& section = doc.circuit.sections[0];
    for (int p = 0; p < section.pageCount; ++p)
      if (IsTextPageType(section.pages[p].Type)) text += CCirThread::GetPageText(section.pages[p]);
    return text;
  }
};

TEST_F(SchematicLocalizePath, TheCircuitWindowsButtonCopiesTheLibraryModelIntoTheTextPage) {
  const std::string library = dir_.Write("parts.lib", ".MODEL DRECT D(IS=2.5n N=1.75 RS=0.04)\n");
  std::string schematic = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/diode_rectifier_schematic.cir");
  const std::string model = "Text=\".MODEL DRECT D(IS=2.5n N=1.75 RS=0.04 CJO=50p VJ=0.7 M=0.4 TT=5n BV=100 IBV=10u)\"";
  const std::size_t at = schematic.find(model);
  ASSERT_NE(at, std::string::npos);
  schematic.replace(at, model.size(), "Text=\".LIB " + library + "\"");
  const std::string file = dir_.Write("rectifier.cir", schematic);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint point;
    ASSERT_TRUE(FindPartOnScreen(user, "rectifier", "D1", &view, &point));
    CCirDoc& doc = *view->Document();
    ASSERT_EQ(TextPages(doc).find(".MODEL DRECT"), std::string::npos);
    QToolButton* button = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      button = WindowBarButton(view, kLocalizeCommand);
      return button && button->isEnabled();
    })) << "Localize is on the circuit window's bar and enabled";
    user.AnswerDialog("Localize", "OK");
    user.Click(button, button->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil([&] { return TextPages(doc).find(".MODEL DRECT D") != std::string::npos; }, 3000))
        << TextPages(doc);
    EXPECT_TRUE(doc.modified);
    // Undo is the schematic's: the library line stands alone again.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Localize")) << ::testing::PrintToString(user.MenuItems("Edit"));
    EXPECT_EQ(TextPages(doc).find(".MODEL DRECT"), std::string::npos) << TextPages(doc);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
