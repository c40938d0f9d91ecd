// The Help menu's demonstrations as a user sees them: a short script,
// assembled by hand, makes a new schematic through File > New, places a
// resistor with its component button, types its value into the attribute
// dialog and ends; Esc stops a demonstration that waits.
#include <gtest/gtest.h>

#include <QApplication>

#include <QComboBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "app/tests/user_path/user_path_fixture.h"

#include "catalog/program_globals.h"
#include "circuit/component_library.h"
#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "core/commands/command_ids.h"
#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/tools/demo_player.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/documents/document_window_service.h"
#include "circuit/component_def.h"
#include "core/lists/doc_list.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/new_document_dialog.h"
#include "desktop/gui/document_frames.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/ctwindow/text_document.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "shell/prefs/preference_options.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/documents/text_view.h"
#include "desktop/gui/property_sheet2.h"
#include "schematic/selection_edit.h"
#include "circuit/drawing_item.h"

namespace orvx::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Word(Bytes& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Int(Bytes& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}
void Text(Bytes& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

class DemoPlayerPath : public UserPathFixture {
 protected:
  // demo.ov11 in the scratch folder with the code as the general topic.
  void WriteScript(const Bytes& code) {
    Bytes file(24, 0);
    std::memcpy(file.data(), "DMO", 3);
    file[4] = 1;
    std::memcpy(file.data() + 8, "Orvane", 6);
    Int(file, static_cast<std::int32_t>(code.size()));
    file.insert(file.end(), code.begin(), code.end());
    Int(file, 1);
    Int(file, 17820);
    Int(file, 0);
    dir_.Write("demo.ov11", std::string(file.begin(), file.end()));
    SetDemoScriptFolder(dir_.Path(""));
  }
  void TearDown() override { SetDemoScriptFolder(""); }
};

TEST_F(DemoPlayerPath, AScriptMakesASchematicPlacesAPartAndTypesItsValue) {
  Bytes code;
  code.push_back(24), Word(code, 1);         // fast mode: pauses of a tenth of a second
  code.push_back(22), Word(code, 20);        // speed 20: short paths
  code.push_back(56), Word(code, 11400);     // File > New
  code.push_back(15), Word(code, 3);
  code.push_back(28), Word(code, 1);         // its OK: a schematic
  code.push_back(15), Word(code, 3);
  code.push_back(46), Text(code, "Resistor");  // the resistor's component button
  code.push_back(37), Word(code, 20), Word(code, 12), Word(code, 0);  // placed
  code.push_back(27), Word(code, 17561);     // Select mode
  code.push_back(13), Word(code, 22), Word(code, 12), Word(code, 0);
  code.push_back(29), Word(code, 0), code.push_back(30), Word(code, 0);  // a double click
  code.push_back(29), Word(code, 0), code.push_back(30), Word(code, 0);
  code.push_back(15), Word(code, 5);
  code.push_back(34), Text(code, "10k");     // the value field has the focus
  code.push_back(28), Word(code, 1);         // OK
  code.push_back(15), Word(code, 3);
  code.push_back(13), Word(code, 130), Word(code, 12), Word(code, 0);  // right of the pane: panned into view
  code.push_back(15), Word(code, 600);       // a minute to look, unless Esc ends it
  code.push_back(100);
  WriteScript(code);
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string saved = dir_.Path("placed.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.FindMenuItem("Help", "General Demo").enabled);
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    EXPECT_TRUE(DemoRunning());
    // The new schematic holds the resistor with the value typed once the
    // dialog closed: its window, written out as it stands, says so.
    CCirHostView* view = nullptr;
    ASSERT_TRUE(user.WaitUntil(
        [&] {
          auto* frame = qobject_cast<QMdiSubWindow*>(user.FindWindow("circuit1"));
          view = frame ? dynamic_cast<CCirHostView*>(frame->widget()) : nullptr;
          if (!view || QApplication::activeModalWidget()) return false;
          if (SaveCircuitFileCurrent(view->CircuitDocument(), saved.c_str(), 0) != 0) return false;
          return ReadWholeFile(saved).find("\nV=10k\r\n") != std::string::npos;
        },
        30000));
    EXPECT_NE(ReadWholeFile(saved).find("\nV=R1\r\n"), std::string::npos);
    // The point far to the right comes into the pane by right-button drags.
    ASSERT_TRUE(user.WaitUntil(
        [&] {
          const int pane = view->Window()->Model().currentPane;
          const Rect area = view->Window()->PaneArea(pane);
          const GridPoint at = view->Window()->Input().DrawingToPane(pane, {8 * 130, 8 * 12});
          return at.x > area.left + 8 && at.x < area.right - 8;
        },
        30000))
        << (user.MessagesSeen().empty() ? "" : user.MessagesSeen().back());
    EXPECT_TRUE(DemoRunning());
    user.Key(Qt::Key_Escape);
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 5000));
    for (const std::string& message : user.MessagesSeen()) EXPECT_EQ(message.find("Demo"), std::string::npos) << message;
    // Its own window went with it; the user's came back.
    EXPECT_EQ(user.FindWindow("circuit1"), nullptr);
    EXPECT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
  });
  EXPECT_EQ(status, 0);
}

// Instruction 36 walks the pointer along the menu bar with the button held,
// down the File menu and lets go on New: the menu itself runs it.
TEST_F(DemoPlayerPath, AMenuCommandIsChosenByWalkingThePointerThroughTheMenu) {
  Bytes code;
  code.push_back(24), Word(code, 1);         // fast mode: pauses of a tenth of a second
  code.push_back(22), Word(code, 20);
  code.push_back(36), Word(code, 11400);     // File > New, through the menu
  code.push_back(15), Word(code, 3);
  code.push_back(28), Word(code, 1);         // its OK: a schematic
  code.push_back(15), Word(code, 600);
  code.push_back(100);
  WriteScript(code);
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    bool menuOpened = false;
    ASSERT_TRUE(user.WaitUntil(
        [&] {
          if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            menuOpened = menuOpened || menu->title().contains("File");
          return user.FindWindow("circuit") != nullptr;
        },
        30000))
        << (user.MessagesSeen().empty() ? "" : user.MessagesSeen().back());
    EXPECT_TRUE(menuOpened);  // reached through the File menu, not run behind it
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    user.Key(Qt::Key_Escape);
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 5000));
  });
  EXPECT_EQ(status, 0);
}

// Instruction 17 chooses a component by its name through the Component
// menu's cascades; a name no menu holds ends the demonstration.
TEST_F(DemoPlayerPath, AComponentIsChosenByNameThroughTheComponentMenu) {
  Bytes code;
  code.push_back(24), Word(code, 1);         // fast mode: pauses of a tenth of a second
  code.push_back(22), Word(code, 20);
  code.push_back(56), Word(code, 11400);     // File > New
  code.push_back(15), Word(code, 3);
  code.push_back(28), Word(code, 1);
  code.push_back(15), Word(code, 3);
  code.push_back(27), Word(code, 17561);     // Select mode
  code.push_back(17), Text(code, "capacitor");
  code.push_back(15), Word(code, 600);
  code.push_back(100);
  WriteScript(code);
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    bool componentMenu = false;
    ASSERT_TRUE(user.WaitUntil(
        [&] {
          if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            componentMenu = componentMenu || menu->title().contains("Component");
          const ComponentDef* chosen = CurrentPlacementComp();
          CMDIView* view = GetTopDocView();
          return chosen && chosen->name == "Capacitor" && view && view->Document() &&
                 view->Document()->tool == kCmdComponent && !QApplication::activePopupWidget();
        },
        30000))
        << (user.MessagesSeen().empty() ? "" : user.MessagesSeen().back());
    EXPECT_TRUE(componentMenu);
    EXPECT_TRUE(DemoRunning());
    user.Key(Qt::Key_Escape);
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 5000));
  });
  EXPECT_EQ(status, 0);

  Bytes missing;
  missing.push_back(24), Word(missing, 1);
  missing.push_back(56), Word(missing, 11400);
  missing.push_back(15), Word(missing, 3);
  missing.push_back(28), Word(missing, 1);
  missing.push_back(15), Word(missing, 3);
  missing.push_back(17), Text(missing, "no such part");
  missing.push_back(15), Word(missing, 600);
  missing.push_back(100);
  WriteScript(missing);
  const int ended = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 10000));
  });
  EXPECT_EQ(ended, 0);
}

// The user's schematic, changed and not saved, is put aside under a
// numbered name while the demonstration plays and comes back afterwards
// under its own path, still changed.
TEST_F(DemoPlayerPath, TheUsersDocumentsArePutAsideAndGivenBack) {
  Bytes code;
  code.push_back(15), Word(code, 2);
  code.push_back(100);
  WriteScript(code);
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string before = ReadWholeFile(file);
  const std::string aside = dir_.Path("rc_lowpass_schematic.1");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }));
    // A resistor placed with its key: the schematic is changed.
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    ASSERT_NE(frame, nullptr);
    QWidget* content = frame->widget();
    QWidget* drawing = content->childAt(content->rect().center());
    ASSERT_NE(drawing, nullptr);
    drawing->setFocus();
    QTest::mouseMove(drawing, drawing->rect().center());
    user.Key(Qt::Key_R);
    user.Click(drawing, drawing->rect().center());
    auto* view = dynamic_cast<CCirHostView*>(content);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->CircuitDocument()->modified);

    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    ASSERT_TRUE(DemoRunning());
    EXPECT_EQ(user.FindWindow("rc_lowpass_schematic"), nullptr);
    EXPECT_NE(ReadWholeFile(aside).find("\nV=R2\r\n"), std::string::npos);  // the change is in it
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 10000));
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }));
    frame = qobject_cast<QMdiSubWindow*>(window);
    view = frame ? dynamic_cast<CCirHostView*>(frame->widget()) : nullptr;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->CircuitDocument()->pathName, file);
    EXPECT_TRUE(view->CircuitDocument()->modified);
    EXPECT_FALSE(std::filesystem::exists(aside));
    EXPECT_EQ(ReadWholeFile(file), before);  // the user's file itself untouched
  });
  EXPECT_EQ(status, 0);
}

// Placed turned, found by its name and clicked, then dragged by the
// selection: the schematic's part ends where the script says.
TEST_F(DemoPlayerPath, APartIsPlacedTurnedFoundByNameAndDragged) {
  Bytes code;
  code.push_back(24), Word(code, 1);
  code.push_back(22), Word(code, 20);
  code.push_back(56), Word(code, 11400);     // File > New: a schematic
  code.push_back(15), Word(code, 3);
  code.push_back(28), Word(code, 1);
  code.push_back(15), Word(code, 3);
  code.push_back(46), Text(code, "Resistor");
  code.push_back(38), code.push_back(20), code.push_back(12), code.push_back(1);  // turned a quarter
  code.push_back(27), Word(code, 17561);     // Select mode
  code.push_back(61), Text(code, "r1"), Word(code, 0);  // clicked: selected
  code.push_back(24), Word(code, 0), code.push_back(15), Word(code, 10), code.push_back(24), Word(code, 1);
  code.push_back(35), code.push_back(30), code.push_back(20);  // the selection dragged
  code.push_back(15), Word(code, 600);
  code.push_back(100);
  WriteScript(code);
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    CCirHostView* view = nullptr;
    const auto part = [&]() -> const ComponentItem* {
      view = dynamic_cast<CCirHostView*>(GetTopDocView());
      return view && view->CircuitDocument() ? view->CircuitDocument()->circuit.FindPartByName("R1", 1) : nullptr;
    };
    ASSERT_TRUE(user.WaitUntil([&] { return part() && (part()->style.flags & kStyleSelected); }, 30000))
        << (user.MessagesSeen().empty() ? "" : user.MessagesSeen().back());
    EXPECT_EQ(part()->rotation, 1);
    const int x = part()->x, y = part()->y;
    SelectionBounds bounds;
    ASSERT_TRUE(GetSelectionBounds(*view->CircuitDocument(), &bounds));
    // One step inside the selection's corner is dragged to (29, 19): the
    // corner lands on (28, 18).
    const int dx = 8 * (28 - bounds.grid.left), dy = 8 * (18 - bounds.grid.top);
    ASSERT_TRUE(user.WaitUntil([&] { return part() && part()->x == x + dx && part()->y == y + dy; }, 30000))
        << part()->x << "," << part()->y << " from " << x << "," << y;
    EXPECT_TRUE(DemoRunning());
    user.Key(Qt::Key_Escape);
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 5000));
    for (const std::string& message : user.MessagesSeen()) EXPECT_EQ(message.find("Demo"), std::string::npos) << message;
  });
  EXPECT_EQ(status, 0);
}

// In the component editor the script aims at the editor's own bar button
// by its command (Zoom In halves the drawing scale) and at its grid, then
// closes the editor with its OK.
TEST_F(DemoPlayerPath, TheComponentEditorIsATargetOfItsOwn) {
  Bytes code;
  code.push_back(24), Word(code, 1);
  code.push_back(22), Word(code, 20);
  code.push_back(56), Word(code, 12289);     // the component editor
  code.push_back(15), Word(code, 5);
  code.push_back(73), Word(code, 12334);     // its Zoom In button
  code.push_back(37), Word(code, 3), Word(code, 2), Word(code, 0);
  code.push_back(15), Word(code, 3);
  code.push_back(28), Word(code, 1);         // OK: the editor closes
  code.push_back(15), Word(code, 600);
  code.push_back(100);
  WriteScript(code);
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    // The editor is modal: what it shows is sampled while it is open.
    double zoom = 0;
    bool opened = false;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
      auto* view = dynamic_cast<IComponentEditorView*>(QApplication::activeModalWidget());
      if (const ComponentEditorData* data = view ? view->EditorData() : nullptr) {
        opened = true;
        zoom = data->previewZoom;
      }
    });
    sample.start(10);
    user.LetRun("Component");
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    ASSERT_TRUE(user.WaitUntil([&] { return opened && !QApplication::activeModalWidget(); }, 30000))
        << (user.MessagesSeen().empty() ? "" : user.MessagesSeen().back());
    sample.stop();
    EXPECT_EQ(zoom, 0.25);
    EXPECT_TRUE(DemoRunning());
    user.Key(Qt::Key_Escape);
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 5000));
    for (const std::string& message : user.MessagesSeen()) EXPECT_EQ(message.find("Demo"), std::string::npos) << message;
  });
  EXPECT_EQ(status, 0);
}

// A script that ends with a dialog of its own still open: the stop's Esc
// keys close it before the user's windows come back.
TEST_F(DemoPlayerPath, TheEndClosesADialogTheScriptLeftOpen) {
  Bytes code;
  code.push_back(24), Word(code, 1);
  code.push_back(56), Word(code, 12289);     // the component editor, modal
  code.push_back(15), Word(code, 5);
  code.push_back(100);
  WriteScript(code);
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    bool opened = false;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
      opened = opened || dynamic_cast<IComponentEditorView*>(QApplication::activeModalWidget()) != nullptr;
    });
    sample.start(10);
    user.LetRun("Component");
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    ASSERT_TRUE(user.WaitUntil([&] { return opened && !DemoRunning(); }, 5000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
  });
  EXPECT_EQ(status, 0);
}

// Instruction 55 turns the open sheet to the page of a dialog template:
// the Preferences sheet shows its Save page, and the script cancels it.
TEST_F(DemoPlayerPath, ASheetIsTurnedToThePageOfATemplate) {
  Bytes code;
  code.push_back(24), Word(code, 1);
  code.push_back(56), Word(code, 18411);     // Options > Preferences
  code.push_back(15), Word(code, 5);
  code.push_back(55), Word(code, 15900);     // its Save page
  code.push_back(15), Word(code, 5);
  code.push_back(28), Word(code, 2);         // Cancel
  code.push_back(15), Word(code, 600);
  code.push_back(100);
  WriteScript(code);
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    int shown = 0;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
      auto* sheet = dynamic_cast<CPropertySheet2*>(QApplication::activeModalWidget());
      if (sheet && sheet->ActiveIndex() >= 0 && sheet->Page(sheet->ActiveIndex()))
        shown = sheet->Page(sheet->ActiveIndex())->TemplateId();
    });
    sample.start(10);
    user.LetRun("Preferences");
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    ASSERT_TRUE(user.WaitUntil([&] { return shown != 0 && !QApplication::activeModalWidget(); }, 30000))
        << (user.MessagesSeen().empty() ? "" : user.MessagesSeen().back());
    sample.stop();
    EXPECT_EQ(shown, 15900);
    EXPECT_TRUE(DemoRunning());  // cancelled by the script, not by an error
    user.Key(Qt::Key_Escape);
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 5000));
    for (const std::string& message : user.MessagesSeen()) EXPECT_EQ(message.find("Demo"), std::string::npos) << message;
  });
  EXPECT_EQ(status, 0);
}

// The script's text instructions on a text window's own editor: the text
// typed in, a range selected and replaced, the caret put on a line and
// column and clicked there, and a guard that types only what is not there.
TEST_F(DemoPlayerPath, TheTextInstructionsEditATextWindow) {
  Bytes code;
  code.push_back(24), Word(code, 1);
  code.push_back(22), Word(code, 20);
  code.push_back(56), Word(code, 11400);     // File > New
  code.push_back(15), Word(code, 3);
  code.push_back(28), Word(code, 11403);     // a text file
  code.push_back(28), Word(code, 1);
  code.push_back(15), Word(code, 3);
  code.push_back(34), Text(code, "R1 1 2 1k\nC1 2 0 1u");
  code.push_back(69), Word(code, 999), Word(code, 0), Word(code, 2);  // "R1"
  code.push_back(70), Word(code, 999), Text(code, "RLOAD");
  code.push_back(24), Word(code, 0), code.push_back(15), Word(code, 10), code.push_back(24), Word(code, 1);
  code.push_back(76), Word(code, 2), Word(code, 4), Word(code, 0);      // line 2, column 4
  code.push_back(8), Word(code, 999), code.push_back(34), Text(code, "RLOAD 1 2 1k\nC1 2 0 1u");  // there: skipped
  code.push_back(24), Word(code, 0), code.push_back(15), Word(code, 10), code.push_back(24), Word(code, 1);
  code.push_back(8), Word(code, 999), code.push_back(34), Text(code, "V1 1 0 5");  // not there: typed
  code.push_back(15), Word(code, 600);
  code.push_back(100);
  WriteScript(code);
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    CTxtView* view = nullptr;
    const auto text = [&] {
      view = dynamic_cast<CTxtView*>(GetTopDocView());
      TextPageEditor* editor = view ? view->CurrentEditor() : nullptr;
      return editor ? editor->GetText() : std::string();
    };
    ASSERT_TRUE(user.WaitUntil([&] { return text() == "RLOAD 1 2 1k\r\nC1 2 0 1u"; }, 30000))
        << text() << (user.MessagesSeen().empty() ? "" : user.MessagesSeen().back());
    EXPECT_TRUE(view->TextDocument()->modified);
    // The caret went to line 2, column 4 (offset 11 + 3), and the click
    // there left it in place; the guard found its text and typed nothing.
    ASSERT_TRUE(user.WaitUntil(
        [&] {
          std::int64_t start = -1, end = -1;
          if (text().empty()) return false;
          view->CurrentEditor()->GetSelection(&start, &end);
          return start == 17 && end == 17;
        },
        30000));
    EXPECT_EQ(text(), "RLOAD 1 2 1k\r\nC1 2 0 1u");
    ASSERT_TRUE(user.WaitUntil([&] { return text() == "V1 1 0 5"; }, 30000)) << text();
    EXPECT_TRUE(DemoRunning());
    user.Key(Qt::Key_Escape);
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 5000));
    for (const std::string& message : user.MessagesSeen()) EXPECT_EQ(message.find("Demo"), std::string::npos) << message;
  });
  EXPECT_EQ(status, 0);
}

// The tour plays with the factory settings and numbers its new windows
// from 1; a text window of the user's is put aside with the circuits, and
// the settings the user had come back with it.
TEST_F(DemoPlayerPath, TheTourPlaysWithFactorySettingsAndGivesTheUsersBack) {
  Bytes code;
  code.push_back(24), Word(code, 1);
  code.push_back(56), Word(code, 11400);     // File > New: a schematic
  code.push_back(15), Word(code, 3);
  code.push_back(28), Word(code, 1);
  code.push_back(15), Word(code, 600);
  code.push_back(100);
  WriteScript(code);
  const std::string deck = dir_.Path("deck.txt");
  dir_.Write("deck.txt", "* my deck\r\nR1 1 0 1k\r\n");
  const std::string aside = dir_.Path("deck.1");
  const int status = UserPath::Run(Arguments(deck), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return dynamic_cast<CTxtView*>(GetTopDocView()) != nullptr; }));
    auto* view = dynamic_cast<CTxtView*>(GetTopDocView());
    ASSERT_NE(view->CurrentEditor(), nullptr);
    view->CurrentEditor()->SetText("* my deck, changed\nR1 1 0 1k\n");
    view->TextDocument()->modified = true;
    Settings().printFooter = "my footer";
    Preferences().warnings[kWarnPartNodeSame] = 1;

    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    ASSERT_TRUE(DemoRunning());
    EXPECT_EQ(user.FindWindow("deck"), nullptr);
    EXPECT_NE(ReadWholeFile(aside).find("my deck, changed"), std::string::npos);
    EXPECT_EQ(Settings().printFooter, "$|Page $Page");
    EXPECT_EQ(Preferences().warnings[kWarnPartNodeSame], 0);
    EXPECT_TRUE(user.MainWindow()->isMaximized());
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("circuit1") != nullptr; }, 30000))
        << (user.MessagesSeen().empty() ? "" : user.MessagesSeen().back());
    user.Key(Qt::Key_Escape);
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 5000));
    ASSERT_TRUE(user.WaitUntil([&] { return dynamic_cast<CTxtView*>(GetTopDocView()) != nullptr; }));
    view = dynamic_cast<CTxtView*>(GetTopDocView());
    EXPECT_EQ(view->TextDocument()->pathName, deck);
    EXPECT_TRUE(view->TextDocument()->modified);
    EXPECT_NE(view->CurrentEditor()->GetText().find("my deck, changed"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(aside));
    EXPECT_EQ(Settings().printFooter, "my footer");
    EXPECT_EQ(Preferences().warnings[kWarnPartNodeSame], 1);
    EXPECT_EQ(ReadWholeFile(deck), "* my deck\r\nR1 1 0 1k\r\n");  // the user's file itself untouched
  });
  EXPECT_EQ(status, 0);
}

// The tour after File > New... was last used for a model program: its own
// File > New still makes a schematic. At its end the user's choice, the
// recent-files list, the loaded component libraries and the user's one
// window are as they were: nothing put aside or opened by the tour joins the
// list, and no window comes back twice.
TEST_F(DemoPlayerPath, TheTourStartsAfterAModelProgramWasLastNewAndLeavesNoTrace) {
  Bytes code;
  code.push_back(24), Word(code, 1);
  code.push_back(56), Word(code, 11400);  // File > New: a schematic
  code.push_back(15), Word(code, 3);
  code.push_back(28), Word(code, 1);
  code.push_back(15), Word(code, 600);
  code.push_back(100);
  WriteScript(code);
  const std::string deck = dir_.Path("deck.txt");
  dir_.Write("deck.txt", "* my deck\r\nR1 1 0 1k\r\n");
  const std::string standard = MakeComponentFileName("standard.cmp");
  std::vector<std::string> recentBefore, recentAfter;
  int windowsAfter = 0;
  bool standardBefore = false, standardAfter = false;
  int choiceAfter = 0;
  std::vector<std::string> seen;
  const int status = UserPath::Run(Arguments(deck), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("deck") != nullptr; }));
    NewDocChoice() = 11407;  // "Model program file (.mdl)" chosen last
    const CRecentList& recent = GetProgramGlobals().RecentList(kRecentFiles);
    auto entries = [&recent] {
      std::vector<std::string> list;
      for (int i = 0; i < recent.size; ++i) list.push_back(recent.entries[i] ? recent.entries[i] : "");
      return list;
    };
    recentBefore = entries();
    standardBefore = FindLibraryByFileName(standard.c_str()) >= 0;
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    ASSERT_TRUE(DemoRunning());
    // A schematic, not a model program's "New Part" dialog and an error.
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("circuit1") != nullptr; }, 30000))
        << (user.MessagesSeen().empty() ? "" : user.MessagesSeen().back());
    user.Key(Qt::Key_Escape);
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 5000));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("deck") != nullptr; }));
    user.Pump(200);
    for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
      if (w->isVisible() && w->windowTitle().contains("deck")) ++windowsAfter;
    recentAfter = entries();
    standardAfter = FindLibraryByFileName(standard.c_str()) >= 0;
    choiceAfter = NewDocChoice();
    seen = user.MessagesSeen();
  });
  NewDocChoice() = 11401;
  EXPECT_EQ(status, 0);
  for (const std::string& m : seen) EXPECT_EQ(m.find("error in the Demo"), std::string::npos) << m;
  EXPECT_EQ(windowsAfter, 1);
  EXPECT_EQ(recentAfter, recentBefore);
  EXPECT_EQ(standardAfter, standardBefore);
  EXPECT_EQ(choiceAfter, 11407);
}

// Without its watch on the input the tour does not start: the message
// says so and the user's window is back.
TEST_F(DemoPlayerPath, ATourThatCannotWatchTheInputGivesEverythingBack) {
  Bytes code;
  code.push_back(15), Word(code, 600);
  code.push_back(100);
  WriteScript(code);
  const std::string file = Example("rc_lowpass_schematic.cir");
  SetDemoInputWatchRefused(true);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    user.AnswerDialog("OV11 Error", "OK");
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    EXPECT_FALSE(DemoRunning());
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    bool told = false;
    for (const std::string& message : user.MessagesSeen())
      told = told || message.find("could not take over the mouse and the keyboard") != std::string::npos;
    EXPECT_TRUE(told);
  });
  SetDemoInputWatchRefused(false);
  EXPECT_EQ(status, 0);
}

TEST_F(DemoPlayerPath, EscStopsADemonstrationThatWaits) {
  Bytes code;
  code.push_back(15), Word(code, 300);  // thirty seconds
  code.push_back(100);
  WriteScript(code);
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    // A docked palette is greyed while the demonstration plays and comes
    // back when it ends.
    ASSERT_TRUE(user.ChooseMenu("Options", "1:Analog"));
    CComponentPaletteBar* palette = ComponentPalettes()[0];
    ASSERT_NE(palette, nullptr);
    user.Pump(100);
    ASSERT_TRUE(palette->isVisible());
    ASSERT_TRUE(palette->ComboBox()->isEnabled());
    ASSERT_TRUE(user.ChooseMenu("Help", "General Demo"));
    ASSERT_TRUE(DemoRunning());
    user.Pump(300);
    EXPECT_TRUE(DemoRunning());  // it waits
    EXPECT_TRUE(palette->isVisible());
    EXPECT_FALSE(palette->ComboBox()->isEnabled());
    user.Key(Qt::Key_Escape);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(user.WaitUntil([&] { return !DemoRunning(); }, 5000));
    EXPECT_LT(clock.elapsed(), 5000);
    user.Pump(200);
    EXPECT_TRUE(user.FindMenuItem("Help", "General Demo").enabled);
    EXPECT_TRUE(palette->ComboBox()->isEnabled());
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
