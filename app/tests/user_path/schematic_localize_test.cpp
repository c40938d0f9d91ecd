// Localize as a user reaches it from a schematic: the circuit window's own
// tool-bar button opens the options dialog, and OK copies the model the
// diode takes from a library into the schematic's Text page, as one undo
// step of the schematic.
#include <gtest/gtest.h>

#include <QToolButton>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "core/commands/command_ids.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx::testing {
namespace {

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
      button = WindowBarButton(view, kCmdLocalize);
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

// A macro part's circuit comes into the schematic as a hidden section named
// after the macro file, holding the macro's parts; the part names that
// section; Undo Localize takes it all back; the saved file keeps it and runs
// without the macro file.
TEST_F(SchematicLocalizePath, AMacroCircuitBecomesASectionOfTheSchematic) {
  const std::string inner =
      dir_.Write("inner.cir", ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir"));
  std::string schematic = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::size_t wires = schematic.find("[Wire]");
  ASSERT_NE(wires, std::string::npos);
  schematic.insert(
      wires,
      "[Comp]\r\nName=Macro\r\nPx=480,80\r\n\r\n[Attr]\r\nON=4,-30,PART\r\nV=M1\r\nStyle=8192\r\n\r\n"
      "[Attr]\r\nON=4,-18,FILE\r\nV=" +
          inner + "\r\nStyle=8192\r\n\r\n");
  const std::string file = dir_.Write("outer.cir", schematic);
  std::vector<std::string> seen;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint point;
    ASSERT_TRUE(FindPartOnScreen(user, "outer", "M1", &view, &point));
    CCirDoc& doc = *view->Document();
    ASSERT_EQ(doc.circuit.sectionCount, 1);
    QToolButton* button = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      button = WindowBarButton(view, kCmdLocalize);
      return button && button->isEnabled();
    }));
    user.AnswerDialog("Localize", "OK");
    user.Click(button, button->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil([&] { return doc.circuit.sectionCount == 2; }, 3000))
        << doc.circuit.sectionCount;
    EXPECT_STREQ(doc.circuit.sections[1].Name, "inner");
    EXPECT_TRUE(doc.circuit.sections[1].Hidden);
    EXPECT_TRUE(doc.circuit.sections[1].Enable);
    int copied = 0;
    const DrawingItem* macro = nullptr;
    for (CNode* n = doc.circuit.items.head; n; n = n->next) {
      const auto* item = static_cast<const DrawingItem*>(n);
      if (item->place.section == 1 && item->kind == kItemComponent) ++copied;
      const char* part = GetAttributeText(item, kAttrIdPart);
      if (part && std::string(part) == "M1") macro = item;
    }
    EXPECT_GE(copied, 4);  // V1, R1, C1, RL and the grounds
    ASSERT_NE(macro, nullptr);
    EXPECT_STREQ(GetAttributeText(macro, kAttrIdFile), "inner");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Localize")) << ::testing::PrintToString(user.MenuItems("Edit"));
    EXPECT_EQ(doc.circuit.sectionCount, 1);
    seen = user.MessagesSeen();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(seen, std::vector<std::string>{});
  // The saved circuit holds the macro's parts beside its own and runs with
  // no macro file anywhere: the batch program runs it in a folder of its own.
  const std::string saved = ReadWholeFile(file);
  std::size_t resistors = 0;
  for (std::size_t at = saved.find("[Comp]\r\nName=Resistor\r\n"); at != std::string::npos;
       at = saved.find("[Comp]\r\nName=Resistor\r\n", at + 1))
    ++resistors;
  EXPECT_EQ(resistors, 4u);
  EXPECT_NE(saved.find("V=inner\r\n"), std::string::npos);
  std::filesystem::remove(inner);
  EXPECT_FALSE(BatchOutput("outer.cir", saved, "/T", ".TNO").empty());
}

}  // namespace
}  // namespace orvx::testing
