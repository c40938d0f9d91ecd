// Wires and bus connectors as a user defines them: a double-click on a wire
// opens Define Wire, whose typed name becomes a node-name text of the wire;
// a double-click on a bus opens its dialog, which refuses a label that
// names no lines (the label stays selected for the correction) and takes
// the corrected one; both are written by a save. A title block shows its
// fields and is changed in its property dialog; a drawn rectangle in its
// element editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <string>
#include <vector>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/item_bounds.h"
#include "core/commands/command_ids.h"
#include "core/profile/palette.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/analysis/plot_window.h"

namespace orvx::testing {
namespace {

class WireBusDialogsPath : public UserPathFixture {
 protected:
  // The example with a bus connector of two lines, A and B, beside it.
  std::string ExampleWithBus() {
    const std::string file = Example("rc_lowpass_schematic.cir");
    std::string text = ReadWholeFile(file);
    const std::size_t at = text.find("[Grid Text]");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
      text.insert(at,
                  "[Bus]\r\nShowPinNames=True\r\nPx=400,80\r\nPinCnt=2\r\nSpacing=2\r\n"
                  "BusNodePlacement=Top\r\nWireNodeAlignment=Straight\r\n\r\n"
                  "[Attr]\r\nON=10,10,PART\r\nV=Bus1\r\nStyle=8192\r\n\r\n"
                  "[Attr]\r\nON=10,22,LABEL\r\nV=A,B\r\n\r\n");
    dir_.Write("rc_lowpass_schematic.cir", text);
    return file;
  }
  // A drawing point of the view's current page on screen.
  static QPoint OnScreen(CCirWindowView* view, int x, int y) {
    const int pane = view->Model().currentPane;
    const CircuitPage* page = view->Document()->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    return QPoint(area.left + x - page->scrollX[pane], area.top + y - page->scrollY[pane]);
  }
  template <class T>
  static T* First(CCirWindowView* view, int kind) {
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next)
      if (static_cast<DrawingItem*>(n)->kind == kind) return static_cast<T*>(n);
    return nullptr;
  }
  // Picks a drawing tool from the window's bar and drags it out between two
  // drawing points.
  static void DrawWithTool(UserPath& user, CCirWindowView* view, int toolId, QPoint from, QPoint to) {
    QToolButton* tool = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      tool = WindowBarButton(view, toolId);
      return tool && tool->isEnabled();
    }));
    user.Click(tool, tool->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return view->Document()->tool == toolId; }, 3000));
    const QPoint a = OnScreen(view, from.x(), from.y()), b = OnScreen(view, to.x(), to.y());
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, Qt::NoModifier);
      QApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step) send(QEvent::MouseMove, a + (b - a) * step / 4, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
  }
  template <class T>
  static T* Last(CCirWindowView* view, int kind) {
    for (CNode* n = view->Document()->circuit.items.tail; n; n = n->prev)
      if (static_cast<DrawingItem*>(n)->kind == kind) return static_cast<T*>(n);
    return nullptr;
  }
  static bool HasText(CCirWindowView* view, const char* text) {
    for (CNode* n = view->Document()->circuit.gridTexts.head; n; n = n->next) {
      const char* t = static_cast<GridTextItem*>(n)->block.text;
      if (t && std::string(t) == text) return true;
    }
    return false;
  }
};

TEST_F(WireBusDialogsPath, DefineWireNamesTheNodeAndTheBusDialogRefusesABadLabel) {
  const std::string file = ExampleWithBus();
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));

    // The wire from (128,80) to (192,80): its name goes in the focused
    // name field, OK makes it a node-name text, one undo step.
    user.AnswerDialogWithKeys("Define Wire", "VMID", "OK");
    user.DoubleClick(view, OnScreen(view, 160, 80));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_TRUE(HasText(view, "VMID"));
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Define Wire").enabled);

    // The bus: "A B" is no name list; the message comes, the dialog stays
    // with the label selected, and the corrected label typed over it gives
    // the bus four lines.
    auto* bus = First<BusItem>(view, kItemBus);
    ASSERT_NE(bus, nullptr);
    // Read from the file, the bus names its lines by its label.
    ASSERT_EQ(bus->nodeCount, 2);
    EXPECT_STREQ(bus->lineNames[1], "B");
    const Rect box = ComputeBoundingRect(bus);
    user.AnswerDialogStep("Bus", "A B", "OK");
    user.AnswerDialog("OV11 Error", "OK");
    user.AnswerDialogWithKeys("Bus", "D[0:3]", "OK");
    user.DoubleClick(view, OnScreen(view, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    bool told = false;
    for (const std::string& seen : user.MessagesSeen()) told = told || seen.find("A B") != std::string::npos;
    EXPECT_TRUE(told);
    bus = First<BusItem>(view, kItemBus);
    ASSERT_NE(bus, nullptr);
    ASSERT_EQ(bus->nodeCount, 4);
    EXPECT_STREQ(bus->lineNames[3], "D3");
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Bus label").enabled);

    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("Text=\"VMID\""), std::string::npos);
    EXPECT_NE(saved.find("PinCnt=4\r\n"), std::string::npos);
    EXPECT_NE(saved.find("V=D[0:3]\r\n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// A floating title block: painted with its fields' shown values; its
// dialog's Defaults then Apply then Cancel puts it back, Defaults then OK
// keeps the default fields, which a save writes.
TEST_F(WireBusDialogsPath, TitleBlockDialogAppliesCancelsAndKeeps) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::string text = ReadWholeFile(file);
  const std::size_t at = text.find("[Grid Text]");
  ASSERT_NE(at, std::string::npos);
  text.insert(
      at,
      "[Object]\r\nObject=TitleBlock\r\nPx=300,200,700,272\r\nPlacement=User\r\n\r\n"
      "[Attr]\r\nON=0,0,NAME\r\nV=Default\r\n\r\n[Attr]\r\nON=0,0,#TITLE\r\nV=Low pass $name\r\n\r\n");
  dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    auto* block = First<GraphicObjectItem>(view, kItemGraphicObject);
    ASSERT_NE(block, nullptr);
    const AttributeId title = LookupAttributeIndex("#TITLE");
    // Painting gave the field its shown value.
    ASSERT_TRUE(user.WaitUntil([&] { return GetAttributeText(block, AttrName("# TITLE"))[0] != 0; }));
    EXPECT_STREQ(GetAttributeText(block, AttrName("# TITLE")), "Low pass rc_lowpass_schematic");

    user.AnswerDialogStep("Title Block", "", "Defaults");
    user.AnswerDialogStep("Title Block", "", "Apply");
    user.AnswerDialog("Title Block", "Cancel");
    user.DoubleClick(view, OnScreen(view, 500, 236));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_STREQ(GetAttributeText(block, title), "Low pass $name");

    user.AnswerDialogStep("Title Block", "", "Defaults");
    user.AnswerDialog("Title Block", "OK");
    user.DoubleClick(view, OnScreen(view, 500, 236));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_STREQ(GetAttributeText(block, title), "$Name");
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Change Title Block").enabled);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_NE(ReadWholeFile(file).find("#TITLE\r\nV=$Name\r\n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// A rectangle's element editor: a wider pen applied shows at once and
// Cancel puts the old one back; OK keeps it as one "Change Object" step,
// which Undo takes back.
TEST_F(WireBusDialogsPath, ElementEditorApplyThenCancelRestoresTheObject) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::string text = ReadWholeFile(file);
  const std::size_t at = text.find("[Grid Text]");
  ASSERT_NE(at, std::string::npos);
  text.insert(at, "[Object]\r\nObject=Rectangle\r\nCBorder=#000000\r\nPx=480,200,600,280\r\n\r\n");
  dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    auto* box = First<GraphicObjectItem>(view, kItemGraphicObject);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->style.weight, 1);
    // Picks a width in the dialog, then presses the buttons named.
    auto edit = [&](int width, std::vector<const char*> buttons) {
      bool done = false;
      int appliedWidth = -1;
      WhenShown shown("Rectangle", [&](QWidget* window) {
        auto* combo = window->findChild<QComboBox*>("18811");
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findData(width));
        for (const char* button : buttons) {
          QTest::mouseClick(Named<QPushButton>(window, button), Qt::LeftButton);
          if (std::string(button) == "Apply") appliedWidth = box->style.weight;
        }
        done = true;
      });
      user.DoubleClick(view, OnScreen(view, 480, 240));
      EXPECT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Rectangle"); }));
      return appliedWidth;
    };
    EXPECT_EQ(edit(5, {"Apply", "Cancel"}), 5);
    EXPECT_EQ(box->style.weight, 1);
    EXPECT_FALSE(user.FindMenuItem("Edit", "Undo Change Object").enabled);
    edit(4, {"OK"});
    EXPECT_EQ(box->style.weight, 4);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Change Object"));
    box = First<GraphicObjectItem>(view, kItemGraphicObject);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->style.weight, 1);
  });
  EXPECT_EQ(status, 0);
}

// A line's element editor picks the markers of its two ends; OK draws them
// and a save writes both; the next line drawn starts with the ends and the
// pen the editor closed with.
TEST_F(WireBusDialogsPath, ElementEditorGivesALineItsEnds) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::string text = ReadWholeFile(file);
  const std::size_t at = text.find("[Grid Text]");
  ASSERT_NE(at, std::string::npos);
  text.insert(at, "[Object]\r\nObject=Line\r\nCBorder=#000000\r\nPx=480,240,640,240\r\n\r\n");
  dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    auto* line = First<GraphicObjectItem>(view, kItemGraphicObject);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->objectType, 1);
    bool done = false;
    WhenShown shown("Line", [&](QWidget* window) {
      auto* end = window->findChild<QComboBox*>("18814");
      auto* start = window->findChild<QComboBox*>("18815");
      ASSERT_TRUE(end && start);
      EXPECT_TRUE(end->isVisible() && start->isVisible());
      end->setCurrentIndex(end->findData(0x2));
      start->setCurrentIndex(start->findData(0x1000));
      auto* width = window->findChild<QComboBox*>("18811");
      ASSERT_NE(width, nullptr);
      width->setCurrentIndex(width->findData(3));
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
      done = true;
    });
    user.DoubleClick(view, OnScreen(view, 560, 240));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Line"); }));
    EXPECT_EQ(line->displayFlags & 0xF00F, 0x1002);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("EndPoint=Arrow\r\n"), std::string::npos);
    EXPECT_NE(saved.find("BeginPoint=ArrowF\r\n"), std::string::npos);
    // The next line drawn starts with the ends the editor closed with.
    DrawWithTool(user, view, kCmdLine, QPoint(480, 320), QPoint(640, 320));
    auto* drawn = Last<GraphicObjectItem>(view, kItemGraphicObject);
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(drawn, line);
    EXPECT_EQ(drawn->objectType, 1);
    EXPECT_EQ(drawn->displayFlags & 0xF00F, 0x1002);
    // ... and the pen it closed with.
    EXPECT_EQ(drawn->style.weight, 3);
  });
  EXPECT_EQ(status, 0);
}

// A region-enable box dragged out with its tool opens its editor at once:
// checking the region there gives the box the formula "1" and locks the
// formula's controls; the formula's colour and whether the page shows it
// are kept.
TEST_F(WireBusDialogsPath, DrawnRegionBoxOpensItsEditor) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    QToolButton* tool = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      tool = WindowBarButton(view, kCmdRegionEnable);
      return tool && tool->isEnabled();
    }));
    user.Click(tool, tool->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return view->Document()->tool == kCmdRegionEnable; }, 3000));
    bool shown = false, showsFormula = false, lockedWhileOn = false;
    // Text Color... opens the colour dialog on the formula's colour.
    WhenShown colours("Color", [&](QWidget* window) {
      QTest::mouseClick(window->findChild<QPushButton*>(QString::number(19800 + 12)), Qt::LeftButton);
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    });
    WhenShown editor("Region Enable", [&](QWidget* window) {
      shown = true;
      auto* show = window->findChild<QCheckBox*>("15851");
      ASSERT_NE(show, nullptr);
      showsFormula = show->isChecked();
      QTest::mouseClick(show, Qt::LeftButton, {}, QPoint(6, show->height() / 2));
      QTest::mouseClick(Named<QPushButton>(window, "Text Color..."), Qt::LeftButton);
      auto* check = window->findChild<QCheckBox*>("15852");
      ASSERT_NE(check, nullptr);
      QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
      lockedWhileOn = check->isChecked() && !window->findChild<QWidget*>("116")->isEnabled() &&
                      !show->isEnabled() && !Named<QPushButton>(window, "Font...")->isEnabled() &&
                      !Named<QPushButton>(window, "Text Color...")->isEnabled();
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    });
    const QPoint from = OnScreen(view, 480, 200), to = OnScreen(view, 600, 280);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, Qt::NoModifier);
      QApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
      send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(user.WaitUntil([&] { return shown && !DialogTitled("Region Enable"); }));
    auto* box = First<GraphicObjectItem>(view, kItemGraphicObject);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectType, kObjectFormulaBox);
    EXPECT_EQ(box->checked, 1);
    EXPECT_STREQ(GetAttributeText(box, LookupAttributeIndex("FORMULA")), "1");
    EXPECT_TRUE(showsFormula);  // a new box's formula is shown on the page
    EXPECT_TRUE(lockedWhileOn);
    const AttributeNode* formula = FindAttribute(box, LookupAttributeIndex("FORMULA"));
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->displayFlags & kAttrShowValue, 0);
    EXPECT_EQ(formula->font.colour, PaletteColor(12));
  });
  EXPECT_EQ(status, 0);
}

// Edit > Default Properties...: the properties the circuit's new objects
// start from, with a sample drawn; OK keeps a wider pen, the text border and
// the colours clicked on the palettes, which a save writes.
TEST_F(WireBusDialogsPath, GraphicObjectDefaultsFromTheEditMenu) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Edit", "Default Properties...").enabled; }));
    bool painted = false;
    WhenShown shown("Graphic Objects", [&](QWidget* window) {
      auto* combo = window->findChild<QComboBox*>("18811");
      ASSERT_NE(combo, nullptr);
      combo->setCurrentIndex(combo->findData(3));
      auto* border = window->findChild<QCheckBox*>("18822");
      ASSERT_NE(border, nullptr);
      border->setChecked(true);
      // Three palettes of 64 colours with None and More Colors each: a
      // fill and a text colour chosen with a click.
      for (int base : {19800, 19866, 19932})
        for (int k : {0, 63, 64, 65}) EXPECT_NE(window->findChild<QPushButton*>(QString::number(base + k)), nullptr);
      QTest::mouseClick(window->findChild<QPushButton*>(QString::number(19866 + 12)), Qt::LeftButton);
      QTest::mouseClick(window->findChild<QPushButton*>(QString::number(19932 + 9)), Qt::LeftButton);
      QApplication::processEvents();
      if (QWidget* sample = window->findChild<QWidget*>("sample")) {
        const QImage grab = sample->grab().toImage();
        const QRgb fill = ToQColor(PaletteColor(12)).rgb();
        for (int y = 0; y < grab.height() && !painted; ++y)
          for (int x = 0; x < grab.width() && !painted; ++x) painted = grab.pixel(x, y) == fill;
      }
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    });
    ASSERT_TRUE(user.ChooseMenu("Edit", "Default Properties..."));
    ASSERT_TRUE(user.WaitUntil([&] { return !DialogTitled("Graphic Objects"); }));
    EXPECT_TRUE(painted);
    EXPECT_EQ(view->Document()->fileSettings.defaultObjectPen.width, 3);
    EXPECT_EQ(view->Document()->fileSettings.applyBorderToText, 1);
    EXPECT_EQ(view->Document()->fileSettings.defaultObjectPen.fillColor, PaletteColor(12));
    EXPECT_EQ(view->Document()->fileSettings.defaultObjectFont.colour, PaletteColor(9));
    // A line drawn now takes the wider pen.
    DrawWithTool(user, view, kCmdLine, QPoint(480, 320), QPoint(640, 320));
    auto* drawn = Last<GraphicObjectItem>(view, kItemGraphicObject);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->style.weight, 3);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_NE(ReadWholeFile(file).find("Default Object Apply Border To Text=Yes"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// In the plot window of a schematic's run, Edit > Default Properties...
// edits the schematic's own graphic-object defaults.
TEST_F(WireBusDialogsPath, GraphicObjectDefaultsFromAPlotWindow) {
  const std::string file = dir_.Write("rc.cir", ReadWholeFile(Example("rc_lowpass_schematic.cir")));
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc", "R1", &view, &part));
    CCirDoc* schematic = view->Document();
    schematic->fileSettings.defaultObjectPen.width = 1;
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    // The run's plot window is the active one.
    ASSERT_TRUE(user.WaitUntil([&] {
      QMdiArea* area = user.MainWindow()->findChild<QMdiArea*>();
      auto* frame = area ? dynamic_cast<CMDIFrame*>(area->activeSubWindow()) : nullptr;
      return frame && dynamic_cast<CPlotHostView*>(frame->view) &&
             user.FindMenuItem("Edit", "Default Properties...").enabled;
    }, 30000));
    bool shown = false;
    WhenShown dialog("Graphic Objects", [&](QWidget* window) {
      shown = true;
      auto* combo = window->findChild<QComboBox*>("18811");
      ASSERT_NE(combo, nullptr);
      combo->setFocus();
      QTest::keyClick(combo, Qt::Key_Down);
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    });
    ASSERT_TRUE(user.ChooseMenu("Edit", "Default Properties..."));
    ASSERT_TRUE(user.WaitUntil([&] { return shown && !DialogTitled("Graphic Objects"); }));
    EXPECT_EQ(schematic->fileSettings.defaultObjectPen.width, 2);
    EXPECT_TRUE(schematic->modified);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
