// The find-component and shape-alias dialogs offscreen, worked through
// their controls as a user works them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "circuit/component_library.h"
#include "circuit/component_search.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/library/component_find.h"
#include "schematic/library/package_library.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_library_list.h"
#include "desktop/library_windows/component_tool_dialogs.h"
#include "desktop/library_windows/find_component_dlg.h"
#include "desktop/library_windows/package_editor_dlg.h"
#include <QLabel>
#include <QScrollBar>

namespace orvx {
namespace {

// Builds a small fixture of one shape file on disk and four parts made in memory, then drives the
// library dialogs through their own controls. The libraries and search settings are global state,
// so SetUp puts them in a known condition and TearDown empties the two library lists the fixture
// fills. Type and Lines are the hands and eyes of the tests: one replaces the text of a control,
// the other reads a list in display order. The dialogs are initialized without a modal loop, so a
// click takes effect before the next check runs.
class LibraryDialogsTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    const std::string shapes = dir_.Write("mine.shp",
                                          "[Main]\r\nFileType=shp\r\nVersion=11.00\r\n"
                                          "[shapedef]\r\nName=Res\r\nLine=0,0,8,0\r\n"
                                          "[shapedef]\r\nName=ResEU\r\nRectangle=0,0,8,4\r\n");
    // Zero means the file loaded. A fatal failure here ends SetUp and gtest skips the test body,
    // so no test runs with library_ still null; TearDown runs all the same.
    ASSERT_EQ(LoadShapeLibraryAt(ShapeLibraries(), AddShapeLibrary(ShapeLibraries(), shapes.c_str())), 0);
    // No parts.cmp is written: the path just names the library, and its parts are added in memory.
    library_ = GetComponentLibrary(AddComponentLibrary(dir_.Path("parts.cmp").c_str()));
    resistor_ = Def("Resistor", 2, "");
    Def("XRef", 2, "Has r in it");
    Def("Short1", 14, "");
    ComponentDef* other = Def("Other", 3, "");
    // The two aliases lead to different shapes so that a shape search can tell the parts apart:
    // "eu" is found in ResEU but not in Res.
    SetAlias(*other, "European", "ResEU");
    SetAlias(*resistor_, "Main", "Res");
    // Clicks in the find dialog change these global settings, so each test has to start from the
    // same pair.
    SetComponentSearchField(kSearchFieldName);
    SetBeginningOfLine(false);
  }
  void TearDown() override {
    RemoveAllLibraries();
    ShapeLibraries().Clear();
  }
  // The returned pointer must stay good while more parts are added: resistor_ is kept across three
  // later AddDef calls.
  ComponentDef* Def(const char* name, int type, const char* memo) {
    ComponentDef* def = library_->AddDef();
    def->name = name;
    def->type = type;
    def->memo = memo;
    return def;
  }
  // Selecting everything first makes insert replace the old text instead of adding to it. A combo
  // box must be editable, since lineEdit() is null otherwise; an id that is neither kind of
  // control is passed over without a failure.
  static void Type(CDialog2& dialog, int id, const QString& text) {
    if (auto* edit = dialog.Item<QLineEdit>(id)) {
      edit->selectAll();
      edit->insert(text);
    } else if (auto* combo = dialog.Item<QComboBox>(id)) {
      combo->lineEdit()->selectAll();
      combo->lineEdit()->insert(text);
    }
  }
  static std::vector<std::string> Lines(const QListWidget* list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
  }
  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  testing::ScratchFolder dir_;
  ComponentLibrary* library_ = nullptr;
  ComponentDef* resistor_ = nullptr;
};

TEST_F(LibraryDialogsTest, FindListsMatchesByFieldAndNeverAShort) {
  CFindComponentDlg dialog(nullptr, "", true);
  dialog.Initialize();
  auto* ok = dialog.Item<QPushButton>(kIdOk);
  EXPECT_FALSE(ok->isEnabled());
  Type(dialog, kFindText, "r");
  // Matching ignores case and looks anywhere in the name. Short1 contains an r too but is left out
  // as a type 14 part. The lines are sorted by name, not in the order the parts were added, and a
  // memo follows its name after a tab.
  EXPECT_EQ(Lines(dialog.List()),
            (std::vector<std::string>{"Other", "Resistor", "XRef\t[Has r in it]"}));
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_EQ(dialog.Item<QLabel>(kFindShapes)->text().toStdString(), "ResEU");  // its alias's shape
  // From the beginning of the name only.
  dialog.Item<QAbstractButton>(kFindBeginning)->click();
  EXPECT_EQ(Lines(dialog.List()), (std::vector<std::string>{"Resistor"}));
  EXPECT_EQ(dialog.Preview()->Shown(), resistor_);
  EXPECT_EQ(dialog.Item<QLabel>(kFindLibraryFile)->text().toStdString(), library_->header.fileName);
  // Here ? stands for the e of Resistor and * for the rest after the s.
  Type(dialog, kFindText, "r?s*");
  EXPECT_EQ(Lines(dialog.List()), (std::vector<std::string>{"Resistor"}));
  // The shape search finds a part by an alias's shape.
  dialog.Item<QAbstractButton>(kFindBeginning)->click();
  // The second click on the beginning option has just turned it off; left on, "eu" could not match
  // inside ResEU. The radio button's control id is also the search field's value, which is why the
  // same constant is checked in the global setting below.
  dialog.Item<QAbstractButton>(kSearchFieldShape)->click();
  Type(dialog, kFindText, "eu");
  EXPECT_EQ(Lines(dialog.List()), (std::vector<std::string>{"Other"}));
  EXPECT_EQ(GetComponentSearchField(), kSearchFieldShape);
  Type(dialog, kFindText, "short");
  dialog.Item<QAbstractButton>(kSearchFieldAll)->click();
  // Short1 is the one part containing "short", so nothing is left to list. The notice is an
  // ordinary row, so the count is 1 and OK has to be disabled separately.
  EXPECT_EQ(Lines(dialog.List()), (std::vector<std::string>{"No items found."}));
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_EQ(dialog.Preview()->Shown(), &BuiltinComponentDef());  // the placeholder
  // Several chosen: every selected one in list order.
  dialog.Item<QAbstractButton>(kSearchFieldName)->click();
  Type(dialog, kFindText, "e");
  // The selections add up because the list allows several at once. "e" occurs in Other, Resistor
  // and XRef, so the part that was added first comes back at index 1.
  for (int i = 0; i < dialog.List()->count(); ++i) dialog.List()->item(i)->setSelected(true);
  ok->click();
  ASSERT_EQ(dialog.selected.size(), 3u);
  EXPECT_EQ(dialog.selected[1], resistor_);
}

TEST_F(LibraryDialogsTest, AliasesEditTheCopyUntilOk) {
  {
    CCompShapeAliasDlg dialog(*resistor_, nullptr);
    dialog.Initialize();
    auto* names = dialog.Item<QComboBox>(1826);
    std::vector<std::string> offered;
    for (int i = 0; i < names->count(); ++i) offered.push_back(names->itemText(i).toStdString());
    // European is an alias of Other alone, so the names offered are gathered from other parts as
    // well as from the one being edited.
    EXPECT_EQ(offered, (std::vector<std::string>{"Main", "European"}));
    auto* add = dialog.Item<QPushButton>(1824);
    EXPECT_FALSE(add->isEnabled());
    // The quotes and the comma are dropped from a typed name, so this one is stored as MainB. It
    // lands at index 1, behind Main.
    Type(dialog, 1826, "\"Main,B\"");
    Type(dialog, 1822, "ResEU");
    ASSERT_TRUE(add->isEnabled());
    add->click();
    EXPECT_EQ(dialog.lastAlias, 1);
    // An existing name: its shape is replaced, no second line.
    Type(dialog, 1826, "main");
    Type(dialog, 1822, "ResEU");
    add->click();
    EXPECT_EQ(Lines(dialog.Item<QListWidget>(1825)), (std::vector<std::string>{"Main:ResEU", "MainB:ResEU"}));
    // A shape no library holds changes nothing.
    Type(dialog, 1826, "Other");
    Type(dialog, 1822, "Nowhere");
    add->click();
    // The refused add resets the index; it does not keep the one from the last good add.
    EXPECT_EQ(dialog.lastAlias, -1);
    EXPECT_EQ(resistor_->aliases.size(), 1u);  // the part waits for OK
    dialog.Item<QPushButton>(kIdOk)->click();
  }
  ASSERT_EQ(resistor_->aliases.size(), 2u);
  EXPECT_EQ(resistor_->aliases[1].group, "MainB");
  {
    CCompShapeAliasDlg dialog(*resistor_, nullptr);
    dialog.Initialize();
    dialog.Item<QListWidget>(1825)->item(0)->setSelected(true);
    dialog.Item<QPushButton>(1823)->click();
    // The removal shows in the working copy alone, and Cancel then drops that copy, so the part
    // still has both aliases below.
    EXPECT_EQ(dialog.Working().aliases.size(), 1u);
    dialog.Item<QPushButton>(kIdCancel)->click();
  }
  EXPECT_EQ(resistor_->aliases.size(), 2u);
  QComboBox combo;
  combo.addItem("mainb");
  // MainB is skipped because "mainb" is already there in another case; just Main is appended,
  // which makes two entries.
  AddAliasNamesToCombo(&combo, *resistor_);
  EXPECT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.itemText(1), "Main");
}

TEST_F(LibraryDialogsTest, PackageEditorShowsAFourteenPinGatePackage) {
  ComponentDef* gate = Def("7400", 22, "");
  for (int i = 0; i < 3; ++i) gate->pins.push_back(PinDef{std::string(1, char('A' + i)), "", 0, 2 * i, 'a'});
  // The pins were put in by hand after the part was added, so the index is rebuilt before the
  // package refers to the part by Comp=7400.
  library_->RebuildIndex();
  std::string text = "[Main]\r\nFileType=PKG\r\nVersion=2.00\r\nCount=1\r\n[Data]\r\nM=DIP14\r\nAccel=DIP14\r\nC=Yes\r\n"
                     "DEFAULT=Yes\r\nPinCnt=14\r\nComp=7400\r\n";
  // Three pins to a letter: P0=0,A, P1=1,A, P2=2,A, P3=0,B and so on up to P13=1,E. P6 would be
  // 0,C but is written as NC#,* instead.
  for (int j = 0; j < 14; ++j)
    text += "P" + std::to_string(j) + "=" + (j == 6 ? std::string("NC#,*") : std::to_string(j % 3) + "," + char('A' + j / 3)) + "\r\n";
  const std::string path = dir_.Write("gates.pkg", text);
  // The package list is global too; emptied first, it holds gates.pkg alone when the dialog opens.
  FreePackageLibraries();
  const int index = AddPackageLibrary(path.c_str());
  ASSERT_EQ(LoadPackageFile(*GetPackageLibrary(index)), 0);
  // The image shows the file's name, not the scratch folder's.
  GetPackageLibrary(index)->header.fileName = "gates.pkg";
  GetPackageLibrary(index)->header.writable = 1;
  GoldenStyleScope style;
  {
    CPackageEditDlg dialog(nullptr);
    dialog.Initialize();
    // The height is 70 + 196 + 22 = 288 dialog units, enough for a row for each of the 14 pins, so
    // the scroll bar is not needed.
    dialog.resize(dialog.UnitsToPixelsX(360), dialog.UnitsToPixelsY(70 + 14 * 14 + 22));
    dialog.show();
    // Until the dialog is shown and its events have run, isVisible() is false for every child and
    // the scroll bar check would prove nothing.
    QApplication::processEvents();
    ASSERT_NE(dialog.Model().package, nullptr);
    EXPECT_EQ(dialog.VisibleRows(), 14);
    EXPECT_FALSE(dialog.PinScroll()->isVisible());  // all 14 pins have a row
    // The last digit is the pin's index: 7006 and 6006 both belong to the row of P6, the NC# line.
    EXPECT_EQ(dialog.Item<QComboBox>(7006)->currentText(), "NC#");
    EXPECT_FALSE(dialog.Item<QComboBox>(6006)->isEnabled());
    EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "package_editor_gates.png"));
    dialog.hide();
  }
  // TearDown does not touch the package list, so it is emptied here, once the dialog working on it
  // is gone.
  FreePackageLibraries();
}

}  // namespace
}  // namespace orvx
