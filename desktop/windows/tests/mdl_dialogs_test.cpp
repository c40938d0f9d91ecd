// The model program window's dialogs over a diode document: the step
// dialog's runs with Cancel and OK, the part search's list, the parts list
// between two documents, the manual scale texts, the graph order, the
// fill's refusals, the template list's Cancel, the export's file names,
// the text import's preview, the new-part dialog's enabling, and the
// property sheet's colour and format pages with their sample.
// clang-format off
#include "desktop/windows/tools/mdl_view.h"
#include "desktop/windows/tools/mdl_dialogs.h"
#include "desktop/windows/tools/mdl_prop_sheet.h"
#include "desktop/windows/tests/mdl_window_fixture.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "core/lists/doc_list.h"
#include "core/profile/palette.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/tests/recording_workbook.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_run_host.h"
#include "tools/tests/mdl_test_util.h"
#include "desktop/windows/tools/mdl_engine.h"

namespace orvx {
namespace {

// The IS, N and RS handed to the generated forward diode. The tests below read the starting IS
// back through Is() instead of comparing it with kIs.
constexpr double kIs = 2e-14, kN = 1.6, kRs = 0.5;

// Opens the window on a document whose part 0 is the diode D1N, then drives the dialogs as a user
// would, finding controls by their numeric identifiers. Modal loops are not entered: the tests
// call Initialize, accept and reject themselves.
class MdlDialogsTest : public MdlWindowTest {
 protected:
  void SetUp() override {
    OpenWindow([](MdlFitRunner& engine, CMDLDoc& model) {
      AddForwardDiode(engine, "D1N", kIs, kN, kRs, 4);
      model.shownFlags[kMdlDiode][0] = 1;
    });
  }
  CMDLDoc& Model() { return doc->model; }
  // The work vector's IS, the forward graph's first parameter.
  double& Is() {
    // The position is looked up anew on each call, and a reference into the work vector comes
    // back. Copy the value to remember it across a run, as the step tests do with saved.
    MdlGraph& g = Model().Part(0)->graphs[0];
    return Model().workValues[MdlActiveSlotPosition(g, kMdlDiode, 0)];
  }
  template <class W>
  static W* Control(QWidget* dialog, int id) {
    // The controls carry their identifier, written as a decimal number, as their object name. The
    // result is null when no child has both that name and the type W; most callers dereference it
    // at once, so a wrong identifier or type crashes the test.
    return dialog->findChild<W*>(QString::number(id));
  }
  static void Type(QWidget* dialog, int id, const char* text) {
    Control<QLineEdit>(dialog, id)->setText(text);
  }
  // QAbstractButton covers push buttons, radio buttons and check boxes alike. Qt ignores click()
  // on a disabled button, so a wrongly disabled control shows up as a missing effect later on.
  static void Click(QWidget* dialog, int id) { Control<QAbstractButton>(dialog, id)->click(); }
};

TEST_F(MdlDialogsTest, StepDialogRunsThroughTheRangeAndCancelRestores) {
  // The remembered choices outlive a dialog and are shared by the tests of one process. Without
  // this reset the default step of 2 checked below could come from an earlier run.
  RememberedMdlStep() = {};
  const double saved = Is();
  {
    CMDLStepDlg dialog(view.get());
    dialog.Initialize();
    EXPECT_EQ(Control<QComboBox>(&dialog, kMdlStepParameter)->currentText().toStdString(), "IS");
    // The range defaults around the present value (multiplying by 2).
    EXPECT_EQ(Control<QLineEdit>(&dialog, kMdlStepStep)->text().toStdString(), "2");
    Click(&dialog, kMdlStepAdd);
    // The range is given backwards on purpose: the run still goes upward from the smaller end.
    // From 1 by 2 it visits 1, 3, 5, 7 and 9; 11 would pass 10, so the sixth click ends the run
    // and puts the saved value back.
    Type(&dialog, kMdlStepFrom, "10");
    Type(&dialog, kMdlStepTo, "1");
    Type(&dialog, kMdlStepStep, "2");
    std::vector<std::string> shown;
    std::vector<double> values;
    for (int i = 0; i < 6; ++i) {
      Click(&dialog, kMdlStepButton);
      shown.push_back(Control<QLabel>(&dialog, kMdlStepValue)->text().toStdString());
      values.push_back(Is());
      // The first click starts the run, which renames the button and locks OK and the range edits
      // until the run has ended.
      if (i == 0) {
        EXPECT_EQ(Control<QPushButton>(&dialog, kMdlStepButton)->text().toStdString(), "Next");
        EXPECT_FALSE(Control<QWidget>(&dialog, kIdOk)->isEnabled());
        EXPECT_FALSE(Control<QWidget>(&dialog, kMdlStepFrom)->isEnabled());
      }
    }
    EXPECT_EQ(values, (std::vector<double>{1, 3, 5, 7, 9, saved}));
    EXPECT_EQ(shown[2], "5");
    EXPECT_EQ(Control<QPushButton>(&dialog, kMdlStepButton)->text().toStdString(), "Step");
    EXPECT_TRUE(Control<QWidget>(&dialog, kIdOk)->isEnabled());
    // The curve is drawn with the stepped value: the part holds it.
    Click(&dialog, kMdlStepButton);
    // The first of these two clicks starts a new run at 1 and the second moves it to 3, so the
    // dialog is left in the middle of a run.
    Click(&dialog, kMdlStepButton);
    // The part's values are indexed by the parameter's place in the model type, not by the active
    // slot position that Is() uses for the work vector.
    const int is = ModelParamIndex(ModelTypeOfPart(kMdlDiode, 1), "IS");
    EXPECT_EQ(Model().Part(0)->values[static_cast<std::size_t>(is)], 3);
    // Cancel in a run puts the value back.
    dialog.reject();
    EXPECT_EQ(Is(), saved);
  }
  {
    // The mode of the last run and the texts of the last OK come back; OK
    // keeps the value the run stands at.
    CMDLStepDlg dialog(view.get());
    dialog.Initialize();
    // The dialog before was cancelled, so the checked Add shows that the mode is remembered by
    // running, without an OK.
    EXPECT_TRUE(Control<QRadioButton>(&dialog, kMdlStepAdd)->isChecked());
    Click(&dialog, kMdlStepMultiply);
    Type(&dialog, kMdlStepFrom, "1");
    Type(&dialog, kMdlStepTo, "1000");
    Type(&dialog, kMdlStepStep, "10");
    std::vector<double> values;
    // 1, 10, 100 and 1000 are visited, the upper end included because the run lands on it exactly.
    // The fifth click ends the run and restores the saved value.
    for (int i = 0; i < 5; ++i) {
      Click(&dialog, kMdlStepButton);
      values.push_back(Is());
    }
    EXPECT_EQ(values, (std::vector<double>{1, 10, 100, 1000, saved}));
    Click(&dialog, kMdlStepButton);
    Click(&dialog, kMdlStepButton);
    // Called directly, since the OK button is disabled while a run is going. The run stands at its
    // second value, 1 times 10, and that stays in the work vector.
    dialog.accept();
    EXPECT_EQ(Is(), 10);
    // The range is remembered as the text typed, the parameter by its name.
    EXPECT_EQ(RememberedMdlStep().to, "1000");
    EXPECT_EQ(RememberedMdlStep().parameter, "IS");
  }
}

TEST_F(MdlDialogsTest, StepDialogRefusesBadStarts) {
  CMDLStepDlg dialog(view.get());
  dialog.Initialize();
  const double before = Is();
  // A step of 0 does nothing.
  Type(&dialog, kMdlStepStep, "0");
  // No mode has been chosen yet, so a step of 0 has to be refused in whichever mode the dialog
  // opened with. This refusal is silent, unlike the two after it.
  Click(&dialog, kMdlStepButton);
  EXPECT_FALSE(dialog.Stepping());
  EXPECT_TRUE(messages.messages.empty());
  // Multiplying by 1 would never end.
  Click(&dialog, kMdlStepMultiply);
  // Any start value times 1 stays where it is and never reaches the end of the range, so the run
  // is refused with a message before it begins.
  Type(&dialog, kMdlStepStep, "1");
  Click(&dialog, kMdlStepButton);
  EXPECT_FALSE(dialog.Stepping());
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].style, 48u);
  // No parameter chosen.
  Control<QComboBox>(&dialog, kMdlStepParameter)->setCurrentIndex(-1);
  // A valid step again, so that the missing parameter is the one reason left to refuse.
  Type(&dialog, kMdlStepStep, "2");
  Click(&dialog, kMdlStepButton);
  ASSERT_EQ(messages.messages.size(), 2u);
  EXPECT_NE(messages.messages[1].text.find("Illegal parameter"), std::string::npos);
  // None of the three refused starts may have touched the work vector.
  EXPECT_EQ(Is(), before);
  dialog.reject();
}

TEST_F(MdlDialogsTest, FindListsMatchesOrSaysNoneWithOkDisabled) {
  MdlPart* second = Model().AddPart();
  second->name = "Q9";
  // The word is put in the memo, not the name, so that it is found once the search covers more
  // than the name.
  second->memo = "matched diode";
  CMDLFindDlg dialog(view.get());
  dialog.Initialize();
  EXPECT_FALSE(Control<QWidget>(&dialog, kIdOk)->isEnabled());
  Type(&dialog, kMdlFindText, "zener");
  dialog.Search();
  auto* list = Control<QListWidget>(&dialog, kMdlFindList);
  ASSERT_EQ(list->count(), 1);
  // The notice takes up a row of its own, so a count of 1 does not mean a match. OK has to stay
  // disabled, or the notice could be accepted as a part.
  EXPECT_EQ(list->item(0)->text().toStdString(), "No items found.");
  EXPECT_FALSE(Control<QWidget>(&dialog, kIdOk)->isEnabled());
  Click(&dialog, kMdlFindFirstField + 4);  // all four fields
  Type(&dialog, kMdlFindText, "diode");
  dialog.Search();
  ASSERT_EQ(list->count(), 1);
  // One row for the word diode: Q9 matches through its memo, while D1N is not listed merely for
  // being a diode. A row holds the name, a tab and the memo in brackets.
  EXPECT_EQ(list->item(0)->text().toStdString(), "Q9\t[matched diode]");
  EXPECT_TRUE(Control<QWidget>(&dialog, kIdOk)->isEnabled());
  dialog.accept();
  // The result is the model's own part, not a copy, so pointers can be compared.
  EXPECT_EQ(dialog.Result(), second);
  // The field choice is kept for the next opening.
  CMDLFindDlg again(view.get());
  again.Initialize();
  EXPECT_TRUE(Control<QRadioButton>(&again, kMdlFindFirstField + 4)->isChecked());
  again.reject();
}

// Uses two registered documents. The order of DocListAdd gives the combo boxes their indices: 0 is
// the fixture's document, 1 is the other one.
TEST_F(MdlDialogsTest, PartsListMovesBetweenDocumentsAndDeletesToTheNextPart) {
  auto* other = new CMDLFileDoc;
  other->pathName = dir.Path("other.mdl");
  auto otherView = std::make_unique<CMDLView>(other);
  for (const char* name : {"A1", "A2", "A3"}) other->model.AddPart()->name = name;
  // A1 is made current so that the move below takes away the very part the source document stands
  // on.
  other->model.currentPart = other->model.Part(0);
  doc->view = view.get();
  other->view = otherView.get();
  DocListAdd(&GetOpenDocumentList(), doc);
  DocListAdd(&GetOpenDocumentList(), other);
  {
    CMDLPartsListDlg dialog(view.get());
    dialog.Initialize();
    auto* docB = Control<QComboBox>(&dialog, kMdlPartsDocB);
    auto* partsB = Control<QListWidget>(&dialog, kMdlPartsB);
    docB->setCurrentIndex(1);
    ASSERT_EQ(partsB->count(), 3);
    EXPECT_FALSE(Control<QWidget>(&dialog, kMdlPartsCopy)->isEnabled());
    partsB->item(0)->setSelected(true);
    EXPECT_TRUE(Control<QWidget>(&dialog, kMdlPartsMove)->isEnabled());
    // Both sides on the same document: no move.
    Control<QComboBox>(&dialog, kMdlPartsDocA)->setCurrentIndex(1);
    // The part is selected again after each change of document, so the button checks do not depend
    // on whether a selection survives the change.
    partsB->item(0)->setSelected(true);
    EXPECT_TRUE(Control<QWidget>(&dialog, kMdlPartsCopy)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(&dialog, kMdlPartsMove)->isEnabled());
    Control<QComboBox>(&dialog, kMdlPartsDocA)->setCurrentIndex(0);
    partsB->item(0)->setSelected(true);
    Click(&dialog, kMdlPartsMove);
    EXPECT_EQ(Model().PartCount(), 2);
    // The moved part is appended behind D1N, leaving A2 and A3 in the source document.
    EXPECT_EQ(Model().Part(1)->name, "A1");
    ASSERT_EQ(other->model.PartCount(), 2);
    // A1 was current: the part after it is now.
    EXPECT_EQ(other->model.currentPart->name, "A2");
    EXPECT_TRUE(other->model.modified);
    EXPECT_EQ(partsB->count(), 2);
    dialog.reject();
  }
  // Both documents leave the global list before anything is destroyed, or the list would keep a
  // pointer to a deleted document. The second view goes before the document it was built on.
  DocListRemove(&GetOpenDocumentList(), other);
  DocListRemove(&GetOpenDocumentList(), doc);
  doc->view = nullptr;
  otherView.reset();
  delete other;
}

TEST_F(MdlDialogsTest, ManualScaleKeepsTheTextsOfOk) {
  MdlGraph& g = Model().Part(0)->graphs[0];
  CMDLManualScaleDlg dialog(view.get(), g);
  dialog.Initialize();
  EXPECT_EQ(Control<QLineEdit>(&dialog, kMdlScaleFirstEdit)->maxLength(), 12);
  const char* texts[4] = {"0.1", "1", "1n", "10m"};
  // The four edits have consecutive identifiers in the order of rangeTexts.
  for (int i = 0; i < 4; ++i) Type(&dialog, kMdlScaleFirstEdit + i, texts[i]);
  dialog.accept();
  // The texts are stored as typed: 1n stays 1n and is not turned into a number here.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g.rangeTexts[i], texts[i]);
}

TEST_F(MdlDialogsTest, GraphOrderMovesTheFirstGraphDownTwiceOnOkOnly) {
  MdlPart* user = Model().AddPart();
  user->type = kMdlUser;
  user->graphCount = 3;
  // The vector is sized to match graphCount. The middle graph stays unnamed to get the placeholder
  // in the list.
  user->graphs.resize(3);
  user->graphs[0].name = "A";
  user->graphs[2].name = "C";
  // Cancel goes first because it must leave the graphs in order; after an OK the second pass would
  // start from a changed order.
  for (bool ok : {false, true}) {
    CMDLChangeGraphOrderDlg dialog(view.get(), *user);
    dialog.Initialize();
    auto* list = Control<QListWidget>(&dialog, kMdlGraphOrderList);
    EXPECT_EQ(list->item(1)->text().toStdString(), "<empty>");
    list->setCurrentRow(0);
    Click(&dialog, kMdlGraphOrderDown);
    // This works because the selection follows the moved graph. Had it stayed on row 0, the second
    // click would swap the two graphs back.
    Click(&dialog, kMdlGraphOrderDown);
    // The map gives the new place for each old index. The list now reads old graphs 1, 2, 0, so
    // graph 0 goes to 2, graph 1 to 0 and graph 2 to 1.
    EXPECT_EQ(dialog.Map(), (std::vector<int>{2, 0, 1}));
    if (ok)
      dialog.accept();
    else
      dialog.reject();
    EXPECT_EQ(user->graphs[ok ? 2 : 0].name, "A");
  }
}

TEST_F(MdlDialogsTest, FillStaysOpenOnAnErrorAndFillsOnOk) {
  MdlGraph& g = Model().Part(0)->graphs[0];
  CMDLFillDlg dialog(view.get(), g);
  dialog.Initialize();
  // The third column's group is off for a two-column graph.
  EXPECT_FALSE(Control<QWidget>(&dialog, kMdlFillThird + 3)->isEnabled());
  Type(&dialog, kMdlFillFirst + 4, "10");
  Type(&dialog, kMdlFillFirst + 5, "1");
  dialog.accept();
  // A refused accept leaves the dialog open with its result unset, and the texts already typed
  // stay for the next try.
  EXPECT_EQ(dialog.result(), 0);  // an empty From is refused
  ASSERT_EQ(messages.messages.size(), 1u);
  Type(&dialog, kMdlFillFirst + 3, "1");
  dialog.accept();
  EXPECT_EQ(dialog.result(), kIdOk);
  // From 1 to 10 in steps of 1 includes both ends, which makes ten points with x[9] equal to 10.
  // The second column was given no values and is filled with 0.
  ASSERT_EQ(g.pointCount, 10);
  EXPECT_EQ(g.x[9], 10);
  EXPECT_EQ(g.y[9], 0);
  EXPECT_TRUE(doc->IsModified());
  // The list radio switches the edits.
  CMDLFillDlg list(view.get(), g);
  list.Initialize();
  Click(&list, kMdlFillFirst + 2);
  EXPECT_FALSE(Control<QWidget>(&list, kMdlFillFirst + 3)->isEnabled());
  EXPECT_TRUE(Control<QWidget>(&list, kMdlFillFirst + 6)->isEnabled());
  list.reject();
}

// Deletions act on the shared template list at once, so Cancel has to put back what was there when
// the dialog opened.
TEST_F(MdlDialogsTest, TemplateDeletionsAreUndoneByCancel) {
  MdlTemplateList() = {{"T1", "a.mdl"}, {"T2", "b.mdl"}};
  CMDLTemplateDlg dialog(view.get(), 1);
  dialog.Initialize();
  auto* table = Control<QTableWidget>(&dialog, kMdlTemplateList);
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(1, 1)->text().toStdString(), "b.mdl");
  table->selectRow(0);
  Click(&dialog, kMdlTemplateDelete);
  // No row is selected again in between: after a deletion the remaining row must become the
  // selected one for this click to delete it.
  Click(&dialog, kMdlTemplateDelete);
  EXPECT_TRUE(MdlTemplateList().empty());
  dialog.reject();
  EXPECT_EQ(MdlTemplateList().size(), 2u);
  // The list is shared by the whole program, so it is emptied for the tests that follow.
  MdlTemplateList().clear();
}

TEST_F(MdlDialogsTest, ExportProposesCsvForCommasAndStoresTheChoice) {
  CMDLExportDlg dialog(view.get(), Model(), doc->pathName);
  dialog.Initialize();
  auto* file = Control<QLineEdit>(&dialog, kMdlExportFile);
  // The proposal is the document's path with its extension replaced. Choosing the comma changes
  // the extension to csv, and leaving it changes it back to txt.
  EXPECT_EQ(file->text().toStdString(), dir.Path("diode.txt"));
  Click(&dialog, kMdlSeparatorFirst + 2);
  EXPECT_EQ(file->text().toStdString(), dir.Path("diode.csv"));
  Click(&dialog, kMdlSeparatorFirst);
  EXPECT_EQ(file->text().toStdString(), dir.Path("diode.txt"));
  // Excel greys the text file's choices.
  Click(&dialog, kMdlExportExcel);
  EXPECT_FALSE(file->isEnabled());
  // Back to the text file first, since the separator buttons are greyed for Excel and a click on a
  // disabled button does nothing.
  Click(&dialog, kMdlExportText);
  Click(&dialog, kMdlSeparatorFirst + 4);
  dialog.accept();
  EXPECT_EQ(Model().exportSeparator, ' ');  // an empty other edit is a blank
  EXPECT_EQ(Model().exportTarget, 1);
  EXPECT_EQ(Model().exportFile, dir.Path("diode.txt"));
}

TEST_F(MdlDialogsTest, ExportToAWorkbookPutsNumbersAsNumbers) {
  std::vector<std::string> log;
  // The recording book writes into the local log, so the factory is taken out again before the log
  // goes out of scope.
  SetWorkbookBackendFactory([&] { return std::make_unique<testing::RecordingBook>(&log); });
  // A cell is a text, a flag saying whether it is a number, and the value. The empty second row
  // still takes up a sheet row, which is why the numbers land in row 3.
  const std::vector<MdlExportRow> rows = {{{"Name", false, 0}, {"D1N", false, 0}},
                                          {},
                                          {{"", true, 0.5}, {"", true, 1e-9}},
                                          {{"IS", false, 0}, {"20f", false, 0}},
                                          {{"BV", false, 0}, {"0", false, 0}}};
  WriteMdlExportWorkbook("D1N", rows, 2);
  SetWorkbookBackendFactory(nullptr);
  auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
  EXPECT_TRUE(has("Name D1N")) << ::testing::PrintToString(log);
  EXPECT_TRUE(has("A1 text Name"));
  EXPECT_TRUE(has("A1 align -4131"));
  EXPECT_TRUE(has("A3 number 0.5"));
  EXPECT_TRUE(has("B3 align -4152"));
  // This cell came in as the text 20f and is put as a number: 20 times 1e-15 is 2e-14.
  EXPECT_TRUE(has("B4 number 2e-14"));
  EXPECT_TRUE(has("B5 text 0"));  // zero stays a text
  // Either way of addressing column B is accepted.
  EXPECT_TRUE(has("AutoFit B1") || has("AutoFit B:B"));
}

TEST_F(MdlDialogsTest, TextImportPreviewFollowsTheSeparatorChoices) {
  // The last choices are remembered across dialogs; cleared here so that no separator is on at the
  // start.
  RememberedTextImport() = {};
  CTextImportDlg dialog(view.get(), "x,y\r\n1,,2\r\n3,4\r\n");
  dialog.Initialize();
  EXPECT_FALSE(Control<QWidget>(&dialog, kMdlSeparatorFirst)->isEnabled());  // no tab in the text
  // The start row is not limited to the lines of the text, which are three here.
  EXPECT_EQ(Control<QSpinBox>(&dialog, kTextImportStartRow)->maximum(), 2147483647);
  Click(&dialog, kMdlSeparatorFirst + 2);
  // The widest line decides: 1,,2 has three fields, the middle one empty.
  EXPECT_EQ(dialog.DataColumns(), 3);
  QTableWidget* table = dialog.PreviewList();
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->item(1, 0)->text().toStdString(), "2");
  EXPECT_EQ(table->item(1, 3)->text().toStdString(), "2");
  Click(&dialog, kTextImportMerge);
  // Merging takes the two adjacent commas as one separator, so 1,,2 becomes two fields.
  EXPECT_EQ(dialog.DataColumns(), 2);
  // From row 2 on the first line is one cell.
  Control<QSpinBox>(&dialog, kTextImportStartRow)->setValue(2);
  EXPECT_EQ(table->item(0, 1)->text().toStdString(), "x,y");
  dialog.accept();
  EXPECT_TRUE(RememberedTextImport().comma);
  EXPECT_EQ(RememberedTextImport().startRow, 2);
}

TEST_F(MdlDialogsTest, NewPartEnablesTheCircuitControlsForUserPartsOnly) {
  NewPartRequest request;
  request.command = kCmdMdlNpn;
  std::vector<std::string> asked;
  // Stands in for the analysis that lists a circuit's curves, and records each request as
  // circuit/analysis so that repeated ones can be counted.
  CMDLNewPartDlg dialog(view.get(), request, [&](const std::string& circuit, int analysis) {
    asked.push_back(circuit + "/" + std::to_string(analysis));
    return std::vector<std::string>{"DCINPUT1 vs. V(2)", "DCINPUT1 vs. I(R1)"};
  });
  dialog.Initialize();
  auto* types = Control<QListWidget>(&dialog, kMdlNewPartTypes);
  ASSERT_GE(types->count(), 10);
  EXPECT_EQ(types->item(0)->text().toStdString(), "DIODE");
  // Each row carries its command as item data, so the chosen row can be turned back into a
  // command.
  EXPECT_EQ(types->item(9)->data(Qt::UserRole).toInt(), kCmdMdlUser);
  // The NPN command in the request selects row 1 when the dialog opens.
  EXPECT_EQ(types->currentRow(), 1);
  for (int id :
       {kMdlNewPartAnalysis, kMdlNewPartCircuit, kMdlNewPartBrowse, kMdlNewPartCurves, kMdlNewPartGraphName})
    EXPECT_FALSE(Control<QWidget>(&dialog, id)->isEnabled()) << id;
  types->setCurrentRow(9);
  EXPECT_TRUE(Control<QWidget>(&dialog, kMdlNewPartCurves)->isEnabled());
  Type(&dialog, kMdlNewPartCircuit, "divider.cir");
  Control<QComboBox>(&dialog, kMdlNewPartAnalysis)->setCurrentIndex(2);
  // The same circuit and analysis again list nothing anew.
  dialog.FillCurves();
  // One entry in all: no listing ran with another analysis, and the explicit FillCurves added
  // none.
  EXPECT_EQ(asked, (std::vector<std::string>{"divider.cir/2"}));
  Control<QListWidget>(&dialog, kMdlNewPartCurves)->setCurrentRow(1);
  Type(&dialog, kMdlNewPartGraphName, "Divider");
  dialog.accept();
  EXPECT_EQ(request.command, kCmdMdlUser);
  EXPECT_EQ(request.analysis, 2);
  // The chosen curve text is split at the vs. between its two expressions: DCINPUT1 vs. I(R1)
  // gives the X and the Y text. The request is filled in through the caller's reference.
  EXPECT_EQ(request.xText, "DCINPUT1");
  EXPECT_EQ(request.yText, "I(R1)");
  EXPECT_EQ(request.graphName, "Divider");
}

TEST_F(MdlDialogsTest, ColorPageRestoreThenCancelLeavesTheColours) {
  MdlAppearance before[6];
  std::copy(std::begin(Model().appearance), std::end(Model().appearance), before);
  ResetMdlDefaults();
  // Changed after the reset so that this default differs from the document's colour; otherwise
  // restoring would have no visible effect to check.
  MdlDefaultAppearance(1).colour = 0x00FF00;  // another curve default
  CMDLPropSheet sheet(view.get());
  sheet.Initialize();
  CMDLColorPage* page = sheet.ColorPage();
  ASSERT_EQ(page->Entries().size(), 6u);
  EXPECT_EQ(page->Entries()[0].name, "Grid");
  EXPECT_EQ(page->Entries()[5].name, "Scale");
  EXPECT_NE(Control<QWidget>(page, kMdlMakeDefaults), nullptr);
  page->OnPageDefault();
  EXPECT_EQ(Model().appearance[1].colour, 0x00FF00u);  // written at once
  // Restoring wrote straight into the document, so Cancel has to bring back the colours from when
  // the sheet opened.
  sheet.reject();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Model().appearance[i].colour, before[i].colour) << i;
  ResetMdlDefaults();
}

TEST_F(MdlDialogsTest, FormatPageApplyThenCancelAndTheDefaultsMode) {
  const FormatSpec before = Model().xFormat;
  {
    CMDLPropSheet sheet(view.get());
    sheet.Initialize();
    sheet.SetActivePage(1);
    CMDLFormatPage* page = sheet.FormatPage();
    // Replaces the format dialog, which would wait for a user. The comma expression sets the
    // format and then returns true, as if the user had pressed OK.
    page->editFormat = [](QWidget*, FormatSpec& f) { return SetFormatSpec(&f, "6e"), true; };
    page->EditFormat(kMdlFormatXButton);
    sheet.OnApplyNow();
    EXPECT_STREQ(Model().xFormat.text, "6e");
    sheet.reject();
    // Cancel goes back to the state at opening, even past an Apply.
    EXPECT_EQ(Model().xFormat, before);
  }
  // The preferences' defaults: no make-defaults button, and restore gives
  // the factory formats.
  auto* formats = new CMDLFormatPage(nullptr);
  auto* colours = new CMDLColorPage(nullptr);
  CPropertySheet2 defaults("Defaults", nullptr, nullptr, nullptr);
  defaults.AddPage(colours);
  defaults.AddPage(formats);
  defaults.Initialize();
  defaults.SetActivePage(1);
  defaults.SetActivePage(0);
  for (QWidget* page : {static_cast<QWidget*>(colours), static_cast<QWidget*>(formats)}) {
    QWidget* make = Control<QWidget>(page, kMdlMakeDefaults);
    ASSERT_NE(make, nullptr);
    // isHidden asks for an explicit hide. The sheet is never shown here, so isVisible would be
    // false for every control and prove nothing.
    EXPECT_TRUE(make->isHidden());
  }
  // The present default is moved away from the factory value, so getting 3 back shows that
  // restoring does not simply reread the present default.
  SetFormatSpec(&MdlDefaultFormat(2), "7");
  formats->RestoreDefaults();
  EXPECT_STREQ(formats->Working(0).text, "2");
  EXPECT_STREQ(formats->Working(2).text, "3");
  defaults.reject();
}

TEST_F(MdlDialogsTest, FactoryDefaultsAreThePinnedColoursAndFormats) {
  // The defaults are shared by the program and other tests change them, so the factory state is
  // set first.
  ResetMdlDefaults();
  // The first colour follows the palette's button face; the other five are fixed values.
  const ColorValue expected[6] = {
      ProgramColor(kColorSlotButtonFace), 0x800000, 0x0000FF, 0xFFFFFF, 0xC0C0C0, 0x800000};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(MdlDefaultAppearance(r).colour, expected[r]) << r;
  EXPECT_STREQ(MdlDefaultFormat(0).text, "2");
  EXPECT_STREQ(MdlDefaultFormat(1).text, "2");
  EXPECT_STREQ(MdlDefaultFormat(2).text, "3");
  // A new document takes them.
  CMDLDoc fresh;
  ApplyMdlDefaults(fresh, true);
  EXPECT_EQ(fresh.appearance[1].colour, 0x800000u);
  EXPECT_STREQ(fresh.valueFormat.text, "3");
  // The items in list order with their identifiers.
  const int ids[6] = {19300, 19301, 19156, 19302, 19303, 19304};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(kMdlColorItems[k].id, ids[k]);
  EXPECT_STREQ(kMdlColorItems[2].caption, "Window Background");
}

TEST_F(MdlDialogsTest, ColourSampleDrawsThePlotArcPointsAndLabel) {
  ResetMdlDefaults();
  FontDesc factory[6];
  for (int r = 0; r < 6; ++r) factory[r] = MdlDefaultAppearance(r);
  CRecordingDC dc;
  DrawMdlColorSample(dc, {0, 0, 200, 100}, factory, 30);
  const std::vector<std::string>& calls = dc.calls;
  auto has = [&](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  };
  // The plot area is filled with the colour at index 4. It keeps 5 pixels from the top, right and
  // bottom edges, and more on the left, where the label is written.
  EXPECT_TRUE(has("FillRect 36,5-195,95 C0C0C0")) << ::testing::PrintToString(calls);
  // The ellipse's box begins left of the sample. The last two points limit the drawing to the
  // piece between them, which runs through the plot area.
  EXPECT_TRUE(has("Arc -123,8-192,185 195,5 36,5"));
  EXPECT_TRUE(has("Rectangle 190,90-194,94"));
  EXPECT_TRUE(has("SetTextColor 800000"));
  EXPECT_TRUE(has("TextOut 4,2 40.00"));
}

}  // namespace
}  // namespace orvx
