// The SPICE text window offscreen: the wheel zooms with Ctrl and scrolls a
// line per notch without it, the pane rectangle, and the frame's question
// before a modified text closes.
#include "desktop/windows/documents/text_view.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/circuit_services.h"
#include "circuit/file/password_protection.h"
#include "circuit/sections.h"
#include "core/commands/command_ids.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/spice_edits/localize.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/printing.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tests/view_fakes.h"
#include "desktop/gui/window_management.h"
#include "schematic/ctwindow/text_find.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "tools/models/model_library.h"
#include "shell/documents/ct_view_rules.h"
#include "shell/documents/io_document.h"
#include "desktop/windows/documents/text_edit_view.h"

namespace orvx {
namespace {

struct AnsweringHost : IIODocumentHost {
  int answer = kAnswerCancel;
  int asked = 0;
  bool FileWarning() override { return true; }
  bool AutoRunBatch() override { return false; }
  int Ask(CIODoc*, int, const std::string&, bool) override {
    ++asked;
    return answer;
  }
  std::string proposed, chosen;
  void SaveAsDialog(CIODoc*, std::string& name, const std::string&, int) override {
    proposed = name;
    name = chosen;
  }
};

class TextViewTest : public QtAppTest {
 protected:
  void SetUp() override {
    CircuitServices::SetTextEdits(&editors);
    SetViewHost(&viewHost);
    SetIODocumentHost(&host);
    Services::SetReportHost(&reports);
    ASSERT_TRUE(doc.OnNewDocument());
    std::string text;
    for (int i = 0; i < 40; ++i) text += "R" + std::to_string(i) + " 1 0 1k\r\n";
    Editor()->SetText(text);
    Editor()->view.Resize(10, 40);
    Font().height = -10;
    frame = new CTxtFrame;
    view = new CTxtView(&doc);
    frame->AttachView(view);
    doc.view = view;
    area.addSubWindow(frame);
    area.resize(500, 300);
    area.show();
    viewHost.area = &area;
    frame->show();
  }
  void TearDown() override {
    doc.view = nullptr;
    delete frame;
    doc.OnCloseDocument();
    SetIODocumentHost(nullptr);
    SetViewHost(nullptr);
  }
  TextPageEditor* Editor() { return dynamic_cast<TextPageEditor*>(doc.TextPage(0, 0)->textWindow); }
  FontDesc& Font() { return doc.TextPage(0, 0)->display.textFont; }
  void Wheel(int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(20, 20), view->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
  }

  ScopedServicesReset services;
  ScopedCircuitServicesReset circuitServices;
  doubles::RecordingReportHost reports;
  TextPageEditorFactory editors;
  testing_views::FakeHost viewHost;
  AnsweringHost host;
  CTxtDoc doc;
  QMdiArea area;
  CTxtFrame* frame = nullptr;
  CTxtView* view = nullptr;
};

TEST_F(TextViewTest, CtrlWheelZoomsAndTheWheelScrollsOneLine) {
  Wheel(120, Qt::ControlModifier);
  EXPECT_EQ(Font().height, -11);
  EXPECT_TRUE(doc.modified);
  Wheel(-120, Qt::ControlModifier);
  Wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(Font().height, -9);

  Wheel(-120, Qt::NoModifier);
  EXPECT_EQ(Editor()->view.topLine, 1);
  Wheel(-120, Qt::NoModifier);
  Wheel(120, Qt::NoModifier);
  EXPECT_EQ(Editor()->view.topLine, 1);
  EXPECT_EQ(Font().height, -9);
}

// The editor window fills pane 0 and types into the Text page.
TEST_F(TextViewTest, EditorWindowFillsThePane) {
  ASSERT_NE(view->EditorWindow(), nullptr);
  EXPECT_EQ(view->EditorWindow()->geometry(), view->GetPaneRect(0));
  EXPECT_EQ(view->EditorWindow()->Editor(), Editor());
}

struct OneEntryList : ITextEntryList {
  std::vector<std::string> added;
  std::string NthText(int n) override { return n == 1 ? "X1 " : ""; }
  std::string PickText(QWidget*) override { return "* picked\n"; }
  void AddText(QWidget*, const std::string& text) override { added.push_back(text); }
};

// The named clipboard list through the view: the selection added, the
// picked entry or an entry by number inserted at the caret (CR LF ends).
TEST_F(TextViewTest, NamedClipboardListThroughTheView) {
  OneEntryList list;
  SetTextEntryList(&list);
  Editor()->SetText("R1 1 0 1k");
  Editor()->buffer.SetSel(0, 2);
  EXPECT_TRUE(view->DispatchCommand(kCmdCopyToList));
  EXPECT_EQ(list.added, std::vector<std::string>{"R1"});
  Editor()->buffer.SetSel(0, 0);
  EXPECT_TRUE(view->DispatchCommand(kCmdPasteFromList));
  EXPECT_EQ(Editor()->GetText(), "* picked\r\nR1 1 0 1k");
  EXPECT_TRUE(view->EditorWindow()->RunCommand(kCmdFirstListEntry + 1));
  EXPECT_EQ(Editor()->GetText(), "* picked\r\nX1 R1 1 0 1k");
  Editor()->SetReadOnly(true);
  view->PasteFromClipboardList();
  EXPECT_EQ(Editor()->GetText(), "* picked\r\nX1 R1 1 0 1k");
  SetTextEntryList(nullptr);
}

TEST_F(TextViewTest, FrameShowRule) {
  struct {
    bool quiet, probe, visible, maximised;
    int show;
  } cases[] = {{true, false, false, false, 0},
               {false, true, false, false, kSwShowNormal},
               {false, false, false, false, kSwShowMaximized},
               {false, false, true, true, kSwShowMaximized},
               {false, false, true, false, kSwShowNormal}};
  for (const auto& c : cases)
    EXPECT_EQ(TextFrameShowCommand(c.quiet, c.probe, c.visible, c.maximised), c.show)
        << c.quiet << c.probe << c.visible << c.maximised;
}

// LIB2LBR proposes the text's name with the extension LBR and writes the
// text's models to the chosen file; a cancelled dialog writes nothing.
TEST_F(TextViewTest, Lib2LbrWritesTheChosenLibrary) {
  InitModelTypeTable();
  PrepareModelTables();
  testing::ScratchFolder folder;
  doc.pathName = folder.Path("models.lib");
  Editor()->SetText(".MODEL D1 D(IS=1E-14)\r\n");
  host.chosen.clear();
  EXPECT_TRUE(view->DispatchCommand(kCmdLib2Lbr));
  EXPECT_EQ(host.proposed, folder.Path("models.LBR"));
  host.chosen = folder.Path("out.lbr");
  EXPECT_TRUE(view->DispatchCommand(kCmdLib2Lbr));
  CLBRDoc library;
  ASSERT_EQ(library.ReadLibraryFile(host.chosen, false), 0);
  EXPECT_EQ(library.ModelCount(), 1);
}

// Localize (12913) reaches the command through the window's options
// dialog, with no selection to offer in a text.
TEST_F(TextViewTest, LocalizeAsksForItsOptionsFromTheTextWindow) {
  CmdUIState state;
  state.id = kCmdLocalize;
  ASSERT_TRUE(view->DispatchUpdate(state));
  EXPECT_TRUE(state.enabled);
  static int asked;
  static bool offeredSelection;
  asked = 0;
  offeredSelection = true;
  const LocalizeDialog old = SetLocalizeDialog([](CThread&, LocalizeOptions&, bool haveSelection, bool&) {
    ++asked;
    offeredSelection = haveSelection;
    return false;  // cancelled: nothing is copied
  });
  const std::string before = Editor()->GetText();
  EXPECT_TRUE(view->DispatchCommand(kCmdLocalize));
  SetLocalizeDialog(old);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(offeredSelection);
  EXPECT_EQ(Editor()->GetText(), before);
}

// Alone in the client the text window comes up maximised.
TEST_F(TextViewTest, AloneTheFrameIsShownMaximised) {
  view->MaximizeFrame();
  EXPECT_TRUE(frame->isMaximized());
}

TEST_F(TextViewTest, CursorPromptsOverTheTabBars) {
  struct {
    int child;
    bool probe;
    int prompt;
  } cases[] = {
      {102, false, 17885}, {101, false, 17886}, {101, true, 17910}, {102, true, 17885}, {5, false, 0}};
  for (const auto& c : cases) EXPECT_EQ(TextViewCursorPrompt(c.child, c.probe), c.prompt) << c.child;
}

// Typing in the editor window is one "Text change" step of the document:
// Ctrl+Z takes it back, Ctrl+Y does it again.
TEST_F(TextViewTest, TypingIsUndoneThroughTheDocument) {
  Editor()->SetText("R1");
  Editor()->buffer.SetSel(2, 2);
  TextEditView* window = view->EditorWindow();
  for (const char* c : {"a", "b"}) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, c);
    QApplication::sendEvent(window, &key);
  }
  EXPECT_EQ(Editor()->GetText(), "R1ab");
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(doc.UndoMenuText(), "&Undo Text change");
  QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
  QApplication::sendEvent(window, &undo);
  EXPECT_EQ(Editor()->GetText(), "R1");
  QKeyEvent redo(QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier);
  QApplication::sendEvent(window, &redo);
  EXPECT_EQ(Editor()->GetText(), "R1ab");
}

// The view's bars drive the editor of the current page and show its
// range; moving the text by the wheel moves the bar.
TEST_F(TextViewTest, ScrollBarsAreForwardedToTheEditor) {
  QScrollBar* bar = view->VerticalBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->maximum(), VerticalScrollMaximum(Editor()->buffer.GetLineCount()));
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Editor()->view.topLine, 1);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(Editor()->view.topLine, 40);  // the line of the text end
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(Editor()->view.topLine, 0);
  view->OnScroll(true, kSbThumbTrack, 12);
  EXPECT_EQ(Editor()->view.topLine, 12);
  EXPECT_EQ(bar->value(), 12);
  Wheel(-120, Qt::NoModifier);
  EXPECT_EQ(bar->value(), 13);
  // The bars sit in the strips the pane leaves.
  view->resize(400, 200);
  ASSERT_FALSE(view->GetPaneRect(0).isEmpty());
  EXPECT_EQ(bar->geometry().left(), view->GetPaneRect(0).right() + 1);
  EXPECT_EQ(view->HorizontalBar()->geometry().top(), view->GetPaneRect(0).bottom() + 1);
}

// An edit is told to the analysis side on a click only while the current
// analysis runs on this view and no run is being prepared.
TEST_F(TextViewTest, EditsReachTheAnalysisOfThisView) {
  TextEditView* window = view->EditorWindow();
  auto click = [&] {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), window->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), window->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &release);
  };
  Editor()->buffer.circuitEdited = 1;
  viewHost.dynamic = true;  // dynamic mode alone is for circuits
  click();
  EXPECT_TRUE(viewHost.edited.empty());
  viewHost.analysedView = view;
  viewHost.preparing = true;
  click();
  EXPECT_TRUE(viewHost.edited.empty());
  viewHost.preparing = false;
  click();
  ASSERT_EQ(viewHost.edited.size(), 1u);
  EXPECT_EQ(viewHost.edited[0], view);

  // The rule in full.
  EXPECT_TRUE(TellAnalysisOfEdit(false, true, true, false));
  EXPECT_FALSE(TellAnalysisOfEdit(false, false, true, false));
  EXPECT_FALSE(TellAnalysisOfEdit(true, true, true, true));
}

struct ChoosingHost : IDialogHost {
  FontDesc font{};
  ColorValue colour = 0;
  bool confirm = true;
  bool EditFont(QWidget*, FontDesc* f) override {
    if (confirm) *f = font;
    return confirm;
  }
  bool ChooseColour(QWidget*, ColorValue* c) override {
    if (confirm) *c = colour;
    return confirm;
  }
};

// FONT and COLOR set the current page's font or colour as one undo step
// each; a cancelled or unchanged choice records nothing.
TEST_F(TextViewTest, FontAndColorCommandsAreUndoable) {
  ChoosingHost chooser;
  SetDialogHost(&chooser);
  struct Restore {
    ~Restore() { SetDialogHost(nullptr); }
  } restore;
  const FontDesc before = Font();
  chooser.font = before;
  view->DispatchCommand(kCmdPlotFont);  // the same font
  EXPECT_FALSE(doc.CanUndo());
  chooser.font.height = -14;
  chooser.confirm = false;
  view->DispatchCommand(kCmdPlotFont);
  EXPECT_EQ(Font().height, before.height);
  chooser.confirm = true;
  view->DispatchCommand(kCmdPlotFont);
  EXPECT_EQ(Font().height, -14);
  EXPECT_EQ(doc.UndoMenuText(), "&Undo Font Change");
  chooser.colour = 0x0000FF;
  view->DispatchCommand(kCmdColor);
  EXPECT_EQ(Font().colour, 0x0000FF);
  EXPECT_EQ(doc.UndoMenuText(), "&Undo Color Change");
  doc.Undo();
  doc.Undo();
  EXPECT_EQ(Font().height, before.height);
  EXPECT_EQ(Font().colour, before.colour);
}

struct CountingPrinter : IPrintHost {
  int dialogs = 0, pages = 0;
  bool GetPrinterDeviceDefaults(PrintDialogRequest&) override { return true; }
  int DoPrintDialog(PrintDialogRequest&) override {
    ++dialogs;
    return kIdOk;
  }
  std::unique_ptr<CDC> CreatePrinterDC(const PrintDialogRequest&) override {
    auto dc = std::make_unique<CRecordingDC>(kDeviceRasterPrinter);
    dc->sink = &calls;
    return dc;
  }
  std::vector<std::string> calls;
};

// PRINT with the focus in the editor asks for a range; from the view
// without it the marked pages print straight away.
TEST_F(TextViewTest, PrintAsksForARangeOnlyFromTheEditor) {
  CountingPrinter printer;
  SetPrintHost(&printer);
  struct Restore {
    ~Restore() { SetPrintHost(nullptr); }
  } restore;
  doc.TextPage(0, 0)->Print = 1;
  view->DispatchCommand(kCmdPrint);
  EXPECT_EQ(printer.dialogs, 0);
  EXPECT_EQ(std::count(printer.calls.begin(), printer.calls.end(), "EndDoc"), 1);
  area.activateWindow();
  QApplication::setActiveWindow(&area);
  view->EditorWindow()->setFocus();
  ASSERT_TRUE(view->EditorWindow()->hasFocus());
  view->DispatchCommand(kCmdPrintWindow);
  EXPECT_EQ(printer.dialogs, 1);
  EXPECT_EQ(std::count(printer.calls.begin(), printer.calls.end(), "EndDoc"), 2);
}

TEST_F(TextViewTest, PaneRectangleLeavesTheScrollBars) {
  const QRect client(0, 0, 200, 100);
  EXPECT_EQ(TextPaneRect(client, 0, 17, false), QRect(QPoint(0, 0), QPoint(183, 83)));
  EXPECT_EQ(TextPaneRect(client, 3, 17, false), TextPaneRect(client, 0, 17, false));
  EXPECT_TRUE(TextPaneRect(client, -1, 17, false).isNull());
  EXPECT_TRUE(TextPaneRect(client, 0, 17, true).isNull());
  EXPECT_TRUE(TextPaneRect(QRect(0, 0, 10, 10), 0, 17, false).isNull());
  EXPECT_EQ(TextPaneCorner(client, TextPaneRect(client, 0, 17, false)),
            QRect(QPoint(184, 84), QPoint(199, 99)));
  EXPECT_TRUE(TextPaneCorner(client, QRect()).isEmpty());
}

// A modified text asks before its frame closes: Cancel keeps the window,
// No lets it go unsaved.
TEST_F(TextViewTest, ModifiedTextAsksBeforeClosing) {
  doc.modified = true;
  host.answer = kAnswerCancel;
  EXPECT_FALSE(frame->OnClose());
  host.answer = kAnswerNo;
  EXPECT_TRUE(frame->OnClose());
  EXPECT_EQ(host.asked, 2);
  doc.modified = false;
  EXPECT_TRUE(frame->OnClose());
  EXPECT_EQ(host.asked, 2);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The password command from a text window: the subcircuit bodies become
// blocks (259 with the count) and the file on disk holds them, the undo
// list no longer brings the plain text back, and the same command deciphers
// them with the password; a text without subcircuits only gets 258.
TEST_F(TextViewTest, PasswordCommandEnciphersAndDeciphersTheBodies) {
  reports.mainWindow = true;
  testing::ScratchFolder folder;
  doc.pathName = folder.Path("deck.cir");
  const std::string plain =
      "* deck\r\n.SUBCKT A 1\r\nR1 1 0 1\r\n.ENDS\r\n.SUBCKT B 1\r\nR2 1 0 2\r\n.ENDS\r\n";
  Editor()->SetText(plain);
  doc.SaveEditorUndo("Typing", 0, 0);
  ASSERT_TRUE(doc.CanUndo());
  std::string typed = "pw";
  std::vector<std::string> captions;
  SetFilePasswordDialogRunner([&](CFilePassword& dialog) {
    captions.push_back(dialog.caption);
    dialog.password = dialog.confirmation = typed;
    return 1;
  });

  EXPECT_TRUE(view->DispatchCommand(kCmdFilePassword));
  ASSERT_EQ(reports.dialogs.size(), 1u);
  EXPECT_NE(reports.dialogs[0].text.find("2 subcircuit"), std::string::npos) << reports.dialogs[0].text;
  const std::string ciphered = Editor()->GetText();
  EXPECT_TRUE(HasEncipheredSubcircuitBlock(ciphered));
  EXPECT_EQ(ciphered.find("R1 1 0 1"), std::string::npos);
  const std::string onDisk = testing::ReadBytes(doc.pathName);
  EXPECT_NE(onDisk.find("$ENCRYPTED_START"), std::string::npos);
  EXPECT_EQ(onDisk.find("R2 1 0 2"), std::string::npos);
  EXPECT_FALSE(doc.modified);
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_EQ(doc.password, "pw");
  EXPECT_EQ(captions.back(), "Encript File " + doc.pathName);

  // A wrong password changes nothing and is reported.
  typed = "other";
  reports.dialogs.clear();
  EXPECT_TRUE(view->DispatchCommand(kCmdFilePassword));
  EXPECT_EQ(captions.back(), "Decript File " + doc.pathName);
  EXPECT_EQ(reports.dialogs.size(), 1u);
  EXPECT_EQ(Editor()->GetText(), ciphered);

  typed = "pw";
  EXPECT_TRUE(view->DispatchCommand(kCmdFilePassword));
  EXPECT_EQ(Editor()->GetText(), plain);
  EXPECT_NE(testing::ReadBytes(doc.pathName).find("R2 1 0 2"), std::string::npos);

  reports.dialogs.clear();
  Editor()->SetText("R1 1 0 1\r\n");
  EXPECT_TRUE(view->DispatchCommand(kCmdFilePassword));
  ASSERT_EQ(reports.dialogs.size(), 1u);
  EXPECT_NE(reports.dialogs[0].text.find("No subcircuit body"), std::string::npos) << reports.dialogs[0].text;
  EXPECT_EQ(Editor()->GetText(), "R1 1 0 1\r\n");
  SetFilePasswordDialogRunner(nullptr);
}

// While a find dialog is open the page's whole-word matches of the find
// text show in yellow: r1 at the line start and after "=", not in R10.
TEST_F(TextViewTest, OpenFindDialogHighlightsTheMatches) {
  GoldenStyleScope style;
  Editor()->SetText("R1 1 0 1k\r\nR10 2 0 r1\r\n.param x=r1\r\nxr1 3 0 r1x\r\n");
  TextSearchState& search = TextSearch();
  const TextSearchState kept = search;
  search.findText = "r1";
  search.wholeWord = 1;
  search.dialogOpen = true;
  Editor()->findHighlight = true;
  frame->resize(260, 120);
  QApplication::processEvents();
  const QImage shown = view->EditorWindow()->grab().toImage();
  search = kept;
  Editor()->findHighlight = false;
  EXPECT_TRUE(MatchesGolden(shown, "text_find_highlight.png"));
}

}  // namespace
}  // namespace orvx
