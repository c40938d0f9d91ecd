// The clipboard as a user reaches it in a circuit window: Copy and Paste
// from the Edit menu put a renamed copy of a part where the user clicked,
// and a second paste steps on; Copy to Clipboard List names the selection
// and writes clipboard.dat; Paste from Clipboard List places the entry; the
// list dialog's Delete taken back by Cancel leaves the list as it was.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <string>

#include "app/tests/user_path/generated_value.h"
#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_library.h"
#include "circuit/grid_text.h"
#include "core/commands/command_ids.h"
#include "core/str/str.h"
#include "engine/context/plot_graphic_object.h"
#include "schematic/clipboard_list.h"
#include "desktop/schematic_render/cir_tab_bar.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/prefs/preference_options.h"

namespace orvx::testing {
namespace {

class ClipboardPath : public UserPathFixture {
 protected:
  static int Parts(CCirWindowView* view) {
    int count = 0;
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next)
      count += static_cast<DrawingItem*>(n)->kind == kItemComponent;
    return count;
  }
  static DrawingItem* Part(CCirWindowView* view, const char* name) {
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && std::string(GetAttributeText(item, kAttrIdPart)) == name) return item;
    }
    return nullptr;
  }
  static bool ChooseSelectTool(UserPath& user, CCirWindowView* view) {
    QToolButton* select = nullptr;
    if (!user.WaitUntil([&] {
          select = WindowBarButton(view, kCmdSelect);
          return select && select->isEnabled();
        }))
      return false;
    user.Click(select, select->rect().center());
    return user.WaitUntil([&] { return view->Document()->tool == kCmdSelect; }, 3000);
  }
};

TEST_F(ClipboardPath, CopyPasteAndTheNamedList) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string list = dir_.Path("clipboard.dat");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_TRUE(ChooseSelectTool(user, view));
    // Nothing selected: Cut and Copy are greyed, Paste too (nothing copied).
    EXPECT_FALSE(user.FindMenuItem("Edit", "Copy").enabled);
    EXPECT_FALSE(user.FindMenuItem("Edit", "Cut").enabled);

    user.Click(view, at);
    ASSERT_TRUE(Part(view, "R1")->style.flags & kStyleSelected);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy"));
    const int before = Parts(view);
    // The paste lands where the user clicked last: an empty spot below.
    const QPoint spot = at + QPoint(0, 120);
    user.Click(view, spot);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste"));
    EXPECT_EQ(Parts(view), before + 1);
    DrawingItem* copy = Part(view, "R2");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->y, Part(view, "R1")->y);
    // A second paste without a new click steps to the right.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste"));
    ASSERT_NE(Part(view, "R3"), nullptr);
    EXPECT_GT(Part(view, "R3")->x, Part(view, "R2")->x);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Paste"));
    EXPECT_EQ(Part(view, "R3"), nullptr);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_NE(ReadWholeFile(file).find("\nV=R2\r\n"), std::string::npos);

    // Copy to Clipboard List: the proposed name is the circuit's, and the
    // entry is on disk at once.
    user.Click(view, at);
    user.AnswerDialogWithText("Clipboard List Entry", "divider part", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy to Clipboard List"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const std::string written = ReadWholeFile(list);
    EXPECT_NE(written.find("Type=Circuit"), std::string::npos);
    EXPECT_NE(written.find("Name=\"divider part\""), std::string::npos);
    EXPECT_NE(written.find("[Comp]"), std::string::npos);

    // The popup offers the entry in its submenu (a right click on an empty spot).
    const QPoint empty = at + QPoint(200, 200);
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, empty);
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, empty);
    ASSERT_TRUE(user.WaitUntil([&] { return view->LastPopup() && view->LastPopup()->isVisible(); }));
    QMenu* entries = nullptr;
    for (QAction* a : view->LastPopup()->actions())
      if (a->menu() && a->text() == "Paste from Clipboard &List") entries = a->menu();
    view->LastPopup()->close();
    ASSERT_NE(entries, nullptr);
    EXPECT_TRUE(entries->isEnabled());
    ASSERT_EQ(entries->actions().size(), 1);
    EXPECT_EQ(entries->actions()[0]->text(), "divider part");
    EXPECT_EQ(entries->actions()[0]->data().toInt(), 12152);

    // Paste from Clipboard List: the list dialog chooses it.
    const int listed = Parts(view);
    user.AnswerDialog("Paste From Clipboard List", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste from Clipboard List"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(Parts(view), listed + 1);

    // Edit Clipboard List: Delete, then Cancel: the entry stays.
    user.AnswerDialogStep("Edit Clipboard List", "", "Delete");
    user.AnswerDialog("Edit Clipboard List", "Cancel");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Edit Clipboard List"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(TheClipboardList().entries.size(), 1u);
    EXPECT_EQ(ReadWholeFile(list), written);
  });
  EXPECT_EQ(status, 0);
}

// With "CIR Copy and Paste Models" on, a macro part copied from a circuit
// whose macro section it calls and pasted into a new circuit brings the
// section along: the new window's section row shows it, its text with it,
// and the definition it uses; Undo Paste takes all of it back.
TEST_F(ClipboardPath, PastedMacroPartBringsItsSection) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    Preferences().cirCopyPasteModels = 1;
    // The source circuit: a macro section "Amp" and a part X1 calling it,
    // below R1.
    CCirThread& c = view->Document()->circuit;
    ASSERT_EQ(c.InsertMacroSection(1, "Amp", false), 1);
    CCirThread::SetPageText(c.sections[1].pages[1], ".define GAIN 10\r\n");
    c.SetCurrentSectionOfView(0, 0);
    const ComponentDef* macro = FindDefinitionByKind(22);
    ASSERT_NE(macro, nullptr);
    ComponentItem* call = c.NewComponent();
    call->definition = macro;
    const DrawingItem* r1 = Part(view, "R1");
    call->x = r1->x;
    call->y = r1->y + 160;
    c.SetAttribute(call, kAttrIdPart, "X1", false);
    c.SetAttribute(call, kAttrIdFile, "Amp", false);
    // A definition of the circuit's own text that the part uses.
    c.SetAttribute(call, kAttrIdValue, "GAIN2", false);
    const int mainText = c.FindTextPage(0);
    CCirThread::SetPageText(c.sections[0].pages[mainText],
                            CCirThread::GetPageText(c.sections[0].pages[mainText]) + ".define GAIN2 5\r\n");
    view->update();
    ASSERT_TRUE(ChooseSelectTool(user, view));
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "X1", &view, &at));
    user.Click(view, at);
    ASSERT_TRUE(Part(view, "X1")->style.flags & kStyleSelected);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy"));

    user.AnswerDialog("", "OK");  // the new document: a schematic circuit
    user.Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    CCirWindowView* target = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      QWidget* frame = user.FindWindow("circuit1.cir");
      if (!frame) return false;
      for (QWidget* w : frame->findChildren<QWidget*>())
        if (auto* v = dynamic_cast<CCirWindowView*>(w); v && v->isVisible()) target = v;
      return target != nullptr;
    }));
    ASSERT_TRUE(ChooseSelectTool(user, target));
    user.Click(target, QPoint(100, 100));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste"));
    ASSERT_NE(Part(target, "X1"), nullptr);
    CCirThread& t = target->Document()->circuit;
    const int amp = t.FindSectionByName("Amp", 1);
    ASSERT_GE(amp, 0);
    EXPECT_NE(CCirThread::GetPageText(t.sections[amp].pages[t.FindTextPage(amp)]).find(".define GAIN 10"),
              std::string::npos);
    CCirTabBar* sections = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      for (QWidget* w : target->window()->findChildren<QWidget*>())
        if (auto* bar = dynamic_cast<CCirTabBar*>(w);
            bar && bar->isVisible() && !bar->IsPageBar() && bar->GetTabCount() == 2)
          sections = bar;
      return sections != nullptr;
    }, 3000));
    EXPECT_EQ(sections->GetTabName(1), "Amp");
    auto targetText = [&] { return CCirThread::GetPageText(t.sections[0].pages[t.FindTextPage(0)]); };
    EXPECT_NE(targetText().find(".define GAIN2 5"), std::string::npos) << targetText();

    // Undo takes the section back with the part: the row shows one tab.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Paste"));
    EXPECT_EQ(Part(target, "X1"), nullptr);
    EXPECT_LT(t.FindSectionByName("Amp", 1), 0);
    EXPECT_EQ(targetText().find("GAIN2"), std::string::npos) << targetText();
    EXPECT_EQ(targetText().find("Pasted from"), std::string::npos) << targetText();
    EXPECT_TRUE(user.WaitUntil([&] { return !sections->isVisible() || sections->GetTabCount() == 1; }, 3000))
        << sections->GetTabCount();
    Preferences().cirCopyPasteModels = 0;
  });
  EXPECT_EQ(status, 0);
}

// Pasted parts bring the definitions they use from the generated source
// section, wherever they are written there (a grid text of the page as well
// as the Text page), and what those use in turn; a name the target already
// defines, in any form, keeps the target's definition. So the pasted
// resistor's value is RTOP + RGRID with RBASE from the target: 2*5k + 3.
TEST_F(ClipboardPath, PastedPartsBringTheDefinitionsTheyUse) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    Preferences().cirCopyPasteModels = 1;
    CCirThread& c = view->Document()->circuit;
    c.SetAttribute(Part(view, "R1"), kAttrIdResistance, "{RTOP+RGRID}", false);
    const int sourceText = c.FindTextPage(0);
    CCirThread::SetPageText(c.sections[0].pages[sourceText],
                            CCirThread::GetPageText(c.sections[0].pages[sourceText]) +
                                ".define RTOP {RBASE*2}\r\n.define RBASE 1k\r\n.define UNUSED 7\r\n");
    GridTextItem* grid = c.NewGridText();
    ASSERT_NE(grid, nullptr);
    grid->block.text = str_dup(".define RGRID 3");
    grid->x = Part(view, "R1")->x + 400;
    grid->y = Part(view, "R1")->y + 400;
    view->update();
    ASSERT_TRUE(ChooseSelectTool(user, view));
    user.Click(view, at);
    ASSERT_TRUE(Part(view, "R1")->style.flags & kStyleSelected);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy"));

    user.AnswerDialog("", "OK");  // the new document: a schematic circuit
    user.Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    CCirWindowView* target = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      QWidget* frame = user.FindWindow("circuit1.cir");
      if (!frame) return false;
      for (QWidget* w : frame->findChildren<QWidget*>())
        if (auto* v = dynamic_cast<CCirWindowView*>(w); v && v->isVisible()) target = v;
      return target != nullptr;
    }));
    CCirThread& t = target->Document()->circuit;
    const int targetPage = t.FindTextPage(0);
    ASSERT_GE(targetPage, 0);
    CCirThread::SetPageText(t.sections[0].pages[targetPage], ".PARAM RBASE=5k\r\n");
    auto targetText = [&] { return CCirThread::GetPageText(t.sections[0].pages[targetPage]); };
    ASSERT_TRUE(ChooseSelectTool(user, target));
    user.Click(target, QPoint(100, 100));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste"));
    DrawingItem* pasted = Part(target, "R1");
    ASSERT_NE(pasted, nullptr);
    const std::string text = targetText();
    EXPECT_NE(text.find(";**** Pasted from \"" + file + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(".define RTOP {RBASE*2}"), std::string::npos) << text;
    EXPECT_NE(text.find(".define RGRID 3"), std::string::npos) << text;
    EXPECT_EQ(text.find(".define RBASE"), std::string::npos) << text;
    EXPECT_EQ(text.find("UNUSED"), std::string::npos) << text;

    // The value a run of the target gives the pasted resistor.
    std::string error;
    EXPECT_DOUBLE_EQ(GeneratedPartValue(*target->Document(), 0, pasted, kAttrIdResistance, &error), 10003.0)
        << error;

    // Undo Paste takes the part and the lines back.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Paste"));
    EXPECT_EQ(Part(target, "R1"), nullptr);
    EXPECT_EQ(targetText().find("Pasted from"), std::string::npos) << targetText();
    EXPECT_EQ(targetText().find("RTOP"), std::string::npos) << targetText();
    Preferences().cirCopyPasteModels = 0;
  });
  EXPECT_EQ(status, 0);
}

// The limits dialog's S button stores the analysis's limits in the list
// under "Limit", and R recalls them.
TEST_F(ClipboardPath, LimitsStoredAndRecalled) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string list = dir_.Path("clipboard.dat");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    QPushButton* store = ControlWithText<QPushButton>(limits, "S");
    QPushButton* recall = ControlWithText<QPushButton>(limits, "R");
    ASSERT_NE(store, nullptr);
    ASSERT_NE(recall, nullptr);
    user.AnswerDialog("Clipboard List Entry", "OK");
    user.Click(store, store->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const std::string written = ReadWholeFile(list);
    EXPECT_NE(written.find("Type=Limits Transient"), std::string::npos);
    EXPECT_NE(written.find("Name=\"Limit\""), std::string::npos);
    EXPECT_NE(written.find("[Limits]\r\nAnalysis=Transient"), std::string::npos) << written;
    // The run-option and temperature types go with the limit texts.
    EXPECT_NE(written.find("\r\nRunOption=Normal\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\r\nTemperature Type="), std::string::npos) << written;
    ASSERT_EQ(TheClipboardList().entries.size(), 1u);
    ASSERT_NE(TheClipboardList().entries[0].limits, nullptr);
    user.AnswerDialog("Paste From Clipboard List", "OK");
    user.Click(recall, recall->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
  });
  EXPECT_EQ(status, 0);
}

// A picture on the system clipboard goes into the list with Copy Picture to
// Clipboard List and comes onto the schematic as a picture object.
TEST_F(ClipboardPath, PictureFromTheClipboardIntoTheSchematic) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string list = dir_.Path("clipboard.dat");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    EXPECT_FALSE(user.FindMenuItem("Edit", "Copy Picture to Clipboard List").enabled);
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Edit", "Copy Picture to Clipboard List").enabled; }));
    user.AnswerDialog("Clipboard List Entry", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy Picture to Clipboard List"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const std::string written = ReadWholeFile(list);
    EXPECT_NE(written.find("Type=Image\r\nName=\"Clipboard.bmp\"\r\nOrgName=Clipboard.bmp\r\nImageID=0"),
              std::string::npos)
        << written;

    auto pictures = [&] {
      int count = 0;
      for (CNode* n = view->Document()->circuit.items.head; n; n = n->next) {
        auto* item = static_cast<DrawingItem*>(n);
        count += item->kind == kItemGraphicObject &&
                 static_cast<GraphicObjectItem*>(item)->objectType == kObjectPicture;
      }
      return count;
    };
    const int before = pictures();
    user.AnswerDialog("Paste From Clipboard List", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste from Clipboard List"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(pictures(), before + 1);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing

namespace orvx::testing {
namespace {

class PlotClipboardPath : public PlotWindowFixture {};

// In a plot window Paste from Clipboard List puts a text entry of the list
// (read from clipboard.dat) onto the plot as a text object.
TEST_F(PlotClipboardPath, TextEntryBecomesATextObject) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  dir_.Write("clipboard.dat", "[Main]\r\nCount=1\r\n\r\n[Data]\r\nType=Text\r\nName=\"note\"\r\nText=\"Corner 159 Hz\"\r\n");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    RunTransientUntil(user, w, [&] { return true; });
    ASSERT_NE(w.doc, nullptr);
    const int before = w.doc->graphicObjects.count;
    user.AnswerDialog("Paste From Clipboard List", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste from Clipboard List"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_EQ(w.doc->graphicObjects.count, before + 1);
    bool found = false;
    for (CNode* n = w.doc->graphicObjects.head; n; n = n->next) {
      auto* object = static_cast<PlotGraphicObject*>(n);
      found = found || (object->objectKind == kObjText && object->text &&
                        std::string(object->text) == "Corner 159 Hz");
    }
    EXPECT_TRUE(found);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
