// The attribute dialog's stimuli and buffers as a user reaches them: a
// stimulus typed in the text area, its presets and built-in defaults, its
// definition in a grid text or a subcircuit file, and an IBIS buffer's
// model chooser.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/user_path/attribute_dialog_fixture.h"
#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "core/files/search_paths.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/plot_view/plot_view_window.h"
#include "schematic/model_dialogs/attribute_presets.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/device_plot_dlg.h"

namespace orvx::testing {
namespace {

// U2's COMMAND row shows its text area; a .define typed there names the
// stimulus (COMMAND becomes CLK), and OK and Save write the .define into
// the circuit's text area.
TEST_F(AttributeDialogPath, StimulusDefinitionTypedInTheTextAreaIsWritten) {
  const std::string file = WithStimulus();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_stim", "U2", &view, &at));
    QString before;
    ASSERT_TRUE(InDialogOf(user, view, at, "STIM", [&](QWidget* window) {
      before = TypeStimulusText(window, {".define CLK", "+0ns 1", "+10ns 0"});
    }));
    EXPECT_EQ(before.toStdString(), ".define ");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("ON=4,-18,COMMAND\r\nV=CLK\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Text=\".define CLK\"\r\nText=\"+0ns 1\"\r\nText=\"+10ns 0\""), std::string::npos)
        << saved.substr(saved.find("[Text Area]"), 300);
  });
  EXPECT_EQ(status, 0);
}

// A stimulus typed, saved as a preset under a name: the preset's button
// shows in the next part's dialog, and a click on it puts the stimulus in
// under the button's name; the preset is in the settings file at the end.
TEST_F(AttributeDialogPath, StimulusSavedAsAPresetComesBackFromItsButton) {
  const std::string file = WithStimulus();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_stim", "U2", &view, &at));
    bool saved = false;
    ASSERT_TRUE(InDialogOf(user, view, at, "STIM", [&](QWidget* window) {
      auto* text = window->findChild<QTextEdit*>("3039");
      auto* save = window->findChild<QPushButton*>("1614");
      ClickCommandRow(window);
      if (!text || !save || !save->isVisible() || !text->isVisible()) {
        ADD_FAILURE() << "no text area or Save Preset button";
        window->close();
        return;
      }
      QTest::mouseClick(text->viewport(), Qt::LeftButton);
      QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(text, ".define CLK");
      QTest::keyClick(text, Qt::Key_Return);
      QTest::keyClicks(text, "+0ns 1");
      QTest::keyClick(text, Qt::Key_Return);
      QTest::keyClicks(text, "+10ns 0");
      WhenShown naming("Save Stimulus Settings", [&](QWidget* dialog) {
        if (auto* name = dialog->findChild<QLineEdit*>("1711")) {
          name->selectAll();
          QTest::keyClicks(name, "two step");
        }
        QTest::mouseClick(Named<QPushButton>(dialog, "OK"), Qt::LeftButton);
        saved = true;
      });
      QTest::mouseClick(save, Qt::LeftButton);
      user.WaitUntil([&] { return saved && !DialogTitled("Save Stimulus Settings"); });
      // The built-in presets of one output hold slots 0 to 3: the first
      // free one takes it.
      auto* button = window->findChild<QPushButton*>("1375");
      EXPECT_TRUE(button && button->isVisible() && button->text() == "two step");
      // Cancel: the part keeps its empty COMMAND.
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
    }));
    ASSERT_TRUE(saved);
    QString shown;
    ASSERT_TRUE(InDialogOf(user, view, at, "STIM", [&](QWidget* window) {
      auto* button = window->findChild<QPushButton*>("1375");
      if (!button || !button->isVisible()) {
        ADD_FAILURE() << "no preset button";
        window->close();
        return;
      }
      QTest::mouseClick(button, Qt::LeftButton);
      ClickCommandRow(window);
      if (auto* text = window->findChild<QTextEdit*>("3039")) shown = text->toPlainText();
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    }));
    EXPECT_TRUE(shown.startsWith(".define two_step")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("+10ns 0")) << shown.toStdString();
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string written = ReadWholeFile(file);
    EXPECT_NE(written.find("COMMAND\r\nV=two_step\r\n"), std::string::npos)
        << written.substr(written.find("COMMAND"), 80);
  });
  EXPECT_EQ(status, 0);
  const std::string settings = ReadWholeFile(dir_.Path("orvx.dat"));
  EXPECT_NE(settings.find("Stim1.Btn.4=\"two step\""), std::string::npos) << settings.size();
}

// A stimulus of one output offers the built-in presets; its first button
// writes the clock's .define, and Defaults takes a saved preset away again.
TEST_F(AttributeDialogPath, StimulusBuiltInPresetsAndDefaults) {
  const std::string file = WithStimulus();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_stim", "U2", &view, &at));
    QString first, shown;
    bool savedShown = true;
    ASSERT_TRUE(InDialogOf(user, view, at, "STIM", [&](QWidget* window) {
      auto* button = window->findChild<QPushButton*>("1371");
      auto* defaults = window->findChild<QPushButton*>("1615");
      if (!button || !defaults || !defaults->isVisible()) {
        ADD_FAILURE() << "no preset or Defaults button";
        window->close();
        return;
      }
      first = button->text();
      QTest::mouseClick(button, Qt::LeftButton);
      ClickCommandRow(window);
      if (auto* text = window->findChild<QTextEdit*>("3039")) shown = text->toPlainText();
      SaveStimulusPreset(1, 5, "Mine", "+0ns 1", "1");
      QTest::mouseClick(defaults, Qt::LeftButton);
      savedShown = window->findChild<QPushButton*>("1376")->isVisible();
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    }));
    EXPECT_EQ(first, "1MHzClk");
    EXPECT_TRUE(shown.startsWith(".define _1MHzClk")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("+1.5u goto start -1 times")) << shown.toStdString();
    EXPECT_FALSE(savedShown);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_NE(ReadWholeFile(file).find("COMMAND\r\nV=_1MHzClk\r\n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// U2's COMMAND CLK3 is defined in a grid text on the schematic: the text
// area shows that .define; a new pattern typed there, OK and Save write it
// into the grid text, not into the text area.
TEST_F(AttributeDialogPath, StimulusDefineOfAGridTextIsWrittenIntoIt) {
  const std::string file = WithGridDefine();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_grid_define", "U2", &view, &at));
    QString before;
    ASSERT_TRUE(InDialogOf(user, view, at, "STIM", [&](QWidget* window) {
      before = TypeStimulusText(window, {".define CLK3 0ns 0 5ns 1"});
    }));
    EXPECT_EQ(before.toStdString(), ".define CLK3 0ns 1 5ns 0");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("[Grid Text]\r\nText=\".define CLK3 0ns 0 5ns 1\""), std::string::npos);
    EXPECT_EQ(saved.find("0ns 1 5ns 0"), std::string::npos);
    EXPECT_EQ(saved.find("Text=\".define CLK3 0ns 0 5ns 1\"\r\n[", saved.find("[Text Area]")),
              std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// U3 is an IBIS buffer without a model: its dialog opens the IBIS model
// chooser by itself; Cancel there leaves the "IBIS..." button, which opens
// the chooser again. Cancelling both writes no model into the circuit.
TEST_F(AttributeDialogPath, IbisBufferOpensTheModelChooser) {
  const std::string file = WithIbisDriver();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(Example("rc_lowpass_schematic.cir")), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    // Opened as a user opens it; the box that names the import has no title.
    user.AnswerDialogWithText("Open", file, "Open");
    user.AnswerDialog("", "OK");
    user.Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_ibis", "U3", &view, &at));
    user.AnswerDialog("IBIS Model", "Cancel");
    bool buttonShown = false;
    ASSERT_TRUE(InDialogOf(user, view, at, "IbisDrv", [&](QWidget* window) {
      ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
      auto* ibis = Named<QPushButton>(window, "IBIS...");
      ASSERT_NE(ibis, nullptr);
      buttonShown = ibis->isVisible() && ibis->isEnabled();
      user.AnswerDialog("IBIS Model", "Cancel");
      QTest::mouseClick(ibis, Qt::LeftButton);
      EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_TRUE(buttonShown);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("V=U3\r\n"), std::string::npos);
    EXPECT_EQ(saved.find(".SUBCKT"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// U2's COMMAND CLK5 is defined inside the subcircuit CLKGEN of a library
// file that X1 calls: the dialog shows that statement and names the file;
// a new pattern typed there goes onto the circuit's text page and the
// library stays as it was.
TEST_F(AttributeDialogPath, StimulusDefineOfASubcircuitFileGoesIntoTheCircuit) {
  std::filesystem::create_directories(dir_.Path("library"));
  dir_.Write("library/NOM.LIB", ".LIB \"clocks.lib\"\r\n");
  const std::string library = dir_.Write("library/clocks.lib",
                                         "* clocks\r\n.SUBCKT CLKGEN OUT\r\n.define CLK5 0ns 1\r\n+10ns 0\r\n"
                                         "R1 OUT 0 1k\r\n.ENDS CLKGEN\r\n");
  const std::string libraryText = ReadWholeFile(library);
  std::string text =
      ReadWholeFile(LowPassWith("with_sub_define", "STIM", 400, {{"PART", "U2"}, {"COMMAND", "CLK5"}}));
  const std::size_t comp = text.find("[Comp]");
  ASSERT_NE(comp, std::string::npos);
  text.insert(
      comp,
      "[Comp]\r\nName=Subckt\r\nPx=320,240\r\n\r\n[Attr]\r\nON=4,-30,PART\r\nV=X1\r\nStyle=8192\r\n\r\n"
      "[Attr]\r\nON=4,-18,NAME\r\nV=CLKGEN\r\nStyle=8192\r\n\r\n");
  const std::string file = dir_.Write("with_sub_define.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "with_sub_define", "U2", &view, &at));
    // The model libraries are this test's: its NOM.LIB names clocks.lib.
    const std::string libraries = PathSetting(kPathLibrary);
    SetPathSetting(kPathLibrary, dir_.Path("library"));
    QString before, source;
    ASSERT_TRUE(InDialogOf(user, view, at, "STIM", [&](QWidget* window) {
      ClickCommandRow(window);
      if (auto* line = window->findChild<QLabel*>("3015")) source = line->text();
      before = TypeStimulusText(window, {".define CLK5 0ns 0", "+10ns 1"});
    }));
    EXPECT_EQ(before.toStdString(), ".define CLK5 0ns 1\n+10ns 0");
    EXPECT_EQ(source.toStdString(), "Source: Global library located at " + library);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("Text=\".define CLK5 0ns 0\"\r\nText=\"+10ns 1\""), std::string::npos)
        << saved.substr(saved.find("[Text Area]"), 400);
    EXPECT_EQ(ReadWholeFile(library), libraryText);
    SetPathSetting(kPathLibrary, libraries);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
