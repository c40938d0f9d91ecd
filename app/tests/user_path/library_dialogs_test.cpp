// The library helper dialogs in the running program. The component editor
// and the shape editor, whose commands open them, are not windows of the
// program yet: each test starts the program as main starts it, runs the
// editor's command as that editor runs it, and works the dialog as a user
// does, with keys and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/component_library.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_merge.h"
#include "schematic/library/shape_library_list.h"
#include "desktop/library_windows/shape_insert_dialogs.h"

namespace orvx::testing {
namespace {

class LibraryDialogsPath : public UserPathFixture {};

// The ASSERT_NE here returns from this helper alone: a missing button is recorded as a failure
// under its text, and the calling step goes on to its next line.
void Click(UserPath& user, QWidget* dialog, const QString& text) {
  QPushButton* button = Named<QPushButton>(dialog, text);
  ASSERT_NE(button, nullptr) << text.toStdString();
  user.Click(button, button->rect().center());
}

TEST_F(LibraryDialogsPath, MergeTakesThreeComponentsFromAnOpenedFile) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  // The three components of merged.cmp name the shape Res, which this file of the same base name
  // beside it defines.
  dir_.Write("merged.shp",
             "[Main]\r\nFileType=shp\r\nVersion=11.00\r\n[shapedef]\r\nName=Res\r\nLine=0,0,8,0\r\n");
  // RMerged and CMerged stand between the start and the End of the group Passive, LMerged after
  // it. That gives the merge both cases: a component with a group of its own and one without.
  const std::string merged = dir_.Write("merged.cmp",
                                        "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nCount=3\r\n"
                                        "[group]\r\nName=\"Passive\"\r\n"
                                        "[compdef]\r\nName=RMerged\r\nDefinition=Resistor\r\nShape=Res\r\n"
                                        "[compdef]\r\nName=CMerged\r\nDefinition=Capacitor\r\nShape=Res\r\n"
                                        "[group]\r\nEnd=\"Passive\"\r\n"
                                        "[compdef]\r\nName=LMerged\r\nDefinition=Inductor\r\nShape=Res\r\n");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    // The index is kept because the library joins the program-wide list and has to be taken out by
    // it at the end.
    const int targetIndex = AddComponentLibrary(dir_.Path("target.cmp").c_str());
    ComponentLibrary* target = GetComponentLibrary(targetIndex);
    ASSERT_NE(target, nullptr);
    target->header.writable = 1;
    ComponentEditorData editor;
    editor.currentGroup = &target->root;

    // Filled while the dialog is open and compared after it has closed, when its label and list
    // can no longer be relied on.
    std::string shownStatus;
    std::vector<std::string> shownAdded;
    user.AnswerDialogWithText("Open Component", merged, "Open");
    {
      // The handler must exist before OnMergeLibrary opens the dialog, and so must the file
      // dialog's answer, since Browse... asks for it in the middle of these steps. The enclosing
      // block ends the handler before the same dialog is opened a second time below, where Close
      // is the whole answer.
      WhenShown merging("Merge Components", [&](QWidget* dialog) {
        EXPECT_FALSE(Named<QPushButton>(dialog, "Merge")->isEnabled());  // nothing listed yet
        Click(user, dialog, "Browse...");
        EXPECT_TRUE(Named<QPushButton>(dialog, "Merge")->isEnabled());
        Click(user, dialog, "Select All");
        Click(user, dialog, "Merge");
        for (QLabel* label : dialog->findChildren<QLabel*>())
          if (label->text().contains("added.")) shownStatus = label->text().toStdString();
        // value(0) gives null when the dialog has no list; the loop is then skipped and the
        // comparison of shownAdded below fails instead of the test crashing.
        auto* added = dialog->findChildren<QListWidget*>().value(0);
        for (int i = 0; added && i < added->count(); ++i)
          shownAdded.push_back(added->item(i)->text().toStdString());
        Click(user, dialog, "Close");
      });
      EXPECT_TRUE(OnMergeLibrary(editor));  // the editor's Merge (12304)
    }
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(shownStatus, "3 Components added.");
    // A component keeps the group it had in its file, and LMerged, which had none, is listed under
    // Merge Group.
    EXPECT_EQ(shownAdded,
              (std::vector<std::string>{"Passive\\RMerged", "Passive\\CMerged", "Merge Group\\LMerged"}));
    // The count is of components: two in Passive and one in Merge Group make 3, the groups
    // themselves not counted.
    EXPECT_EQ(target->Count(), 3);
    EXPECT_EQ(target->header.changed, 1);
    EXPECT_TRUE(editor.modified);
    EXPECT_EQ(editor.currentGroup, &target->root);
    EXPECT_FALSE(target->HasIndex());

    // Closed at once: nothing merged, the library as it was.
    target->header.changed = 0;
    // Both flags are still set from the first merge. Unless they are cleared, the checks below
    // could not tell whether closing the dialog at once had set them.
    editor.modified = false;
    user.AnswerDialog("Merge Components", "Close");
    EXPECT_FALSE(OnMergeLibrary(editor));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(target->Count(), 3);
    EXPECT_EQ(target->header.changed, 0);
    EXPECT_FALSE(editor.modified);
    RemoveLibrary(targetIndex);  // the program's library list outlives this run
  });
  EXPECT_EQ(status, 0);
}

TEST_F(LibraryDialogsPath, ShapeToolsAddWhatTheDialogsAreAnsweredWith) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string path = dir_.Write("mine.shp",
                                      "[Main]\r\nFileType=shp\r\nVersion=11.00\r\n"
                                      "[shapedef]\r\nName=Edited\r\nLine=0,0,8,0\r\n"
                                      "[shapedef]\r\nName=Resistor Body\r\nRectangle=-4,-2,12,6\r\n");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    const int index = AddShapeLibrary(ShapeLibraries(), path.c_str());
    // Adding a library to the list and loading it are separate steps; 0 means it loaded, and only
    // then can Edited be looked up.
    ASSERT_EQ(LoadShapeLibraryAt(ShapeLibraries(), index), 0);
    ShapeLibrary* library = ShapeLibraries().At(index);
    library->header.writable = 1;
    ShapeDef* edited = FindShapeDefInLibrary(*library, "Edited");
    ASSERT_NE(edited, nullptr);

    // A count of 0 is refused with a message; 4 is taken.
    user.AnswerDialogStep("Polygon Points", "0", "OK");
    // The three answers serve a single run of the tool, in this order: 0 typed and OK pressed, the
    // message box dismissed, then 4 typed into the points dialog.
    user.AnswerDialog("Orvane", "OK");
    user.AnswerDialogWithKeys("Polygon Points", "4", "OK");
    ShapeObject* polygon = RunShapeObjectTool(kCmdPolyClosedTool, *edited, nullptr, user.MainWindow());
    ASSERT_NE(polygon, nullptr);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_EQ(user.MessagesSeen().size(), 1u);
    EXPECT_EQ(user.MessagesSeen()[0],
              "Orvane: \"0\" is not a number of points: type a number from 2 to 1000.\n");
    // Point n of a new polygon starts at (5n, 5n), so a count of 4 runs from (5, 5) to (20, 20).
    EXPECT_EQ(polygon->points, (std::vector<ShapePoint>{{5, 5}, {10, 10}, {15, 15}, {20, 20}}));

    // Cancel adds nothing.
    user.AnswerDialogWithKeys("Polygon Points", "6", "Cancel");
    EXPECT_EQ(RunShapeObjectTool(kCmdPolyOpenTool, *edited, nullptr, user.MainWindow()), nullptr);

    // The Root tool: OK without a choice, then the edited shape, add nothing.
    user.AnswerDialog("Insert Shape", "OK");
    EXPECT_EQ(RunShapeObjectTool(kCmdRootTool, *edited, nullptr, user.MainWindow()), nullptr);
    // The typed letter picks the list entry by its first letter: E for Edited, and R below for
    // Resistor Body.
    user.AnswerDialogWithKeys("Insert Shape", "E", "OK");
    EXPECT_EQ(RunShapeObjectTool(kCmdRootTool, *edited, nullptr, user.MainWindow()), nullptr);
    user.AnswerDialogWithKeys("Insert Shape", "R", "OK");
    ShapeObject* root = RunShapeObjectTool(kCmdRootTool, *edited, nullptr, user.MainWindow());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->rootName, "Resistor Body");
    // The body's rectangle starts at (-4, -2); moved by the origin (24, 22), that corner lies at
    // (20, 20).
    EXPECT_EQ(root->rootOrigin, (ShapePoint{24, 22}));
    // The line from the file, the polygon and the root make 3, so the cancelled and refused
    // attempts left nothing behind.
    EXPECT_EQ(edited->ObjectCount(), 3);

    // Saved as the shape editor saves: the file holds both new objects.
    ASSERT_EQ(library->Save(kShapeLibraryCurrentVersion), 0);
    const std::string saved = ReadWholeFile(path);
    // One unbroken string is searched for, so this also checks that the root follows the polygon
    // directly, in the order they were added.
    EXPECT_NE(
        saved.find("PolyClosed=4\r\nPolyLine=5,5\r\nPolyLine=10,10\r\nPolyLine=15,15\r\nPolyLine=20,20\r\n"
                   "Root=\"Resistor Body\",24,22,0\r\n"),
        std::string::npos)
        << saved;
    RemoveShapeLibrary(ShapeLibraries(), index);  // the list outlives this run
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
