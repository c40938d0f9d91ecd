/*
 * Drives a TextBuffer the way a user would, by typing, deleting, pasting and replacing selections,
 * and checks how TextDocumentUndo groups the edits into records. The buffer reports its edits to
 * the document object it was added to as a page, and the records live in the undoList of a CDoc.
 * Undo and Redo then play a record's operations back into the buffer, so most tests compare both
 * the number of steps and the resulting text. The later tests subclass TextDocumentUndo to log its
 * virtual calls and cover notification, regeneration, protected lines and the wait cursor.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/mem/mem.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"
#include "schematic/ctwindow/txtedit/text_document_undo.h"

namespace orvx {
namespace {

class TextUndoTest : public ::testing::Test {
 public:
  TextUndoTest() : undo(&doc) {
    editor.SetText("");
    undo.AddPage(&editor, 0, 1);
  }
  // Inserts one character per call, as keystrokes arrive, so the merging of single inserts is
  // exercised. PasteText takes a whole string at once and starts a step of its own.
  void Type(const char* text) {
    for (const char* p = text; *p; ++p) editor.InsertChar(*p);
  }
  void Enter() {
    editor.InsertChar('\r');
    editor.InsertChar('\n');
  }
  // Needs a caret above 0, since it steps back one position and deletes the character now ahead of
  // it.
  void Backspace() {
    editor.MoveCaret(editor.caret - 1);
    editor.DeleteForward();
  }
  // Undoes until nothing is left; the number of steps taken.
  int UndoAll() {
    // Relies on Undo returning 0 once no record is left to take back.
    int steps = 0;
    while (undo.Undo()) ++steps;
    return steps;
  }
  // The order matters: undo is built from the address of doc, and being declared last it is
  // destroyed first, while doc and editor still exist.
  CDoc doc;
  TextBuffer editor;
  TextDocumentUndo undo;
};

TEST_F(TextUndoTest, TypingAtOnePlaceIsOneStep) {
  Type("abc");
  // An ASSERT, because the following lines dereference the record.
  ASSERT_NE(undo.CurrentRecord(), nullptr);
  EXPECT_STREQ(undo.CurrentRecord()->label, "Text change");
  EXPECT_EQ(undo.CurrentRecord()->text.total, 3);
  EXPECT_EQ(undo.Undo(), 1);
  EXPECT_EQ(editor.Text(), "");
  EXPECT_EQ(undo.Undo(), 0);
  EXPECT_EQ(undo.Redo(), 1);
  EXPECT_EQ(editor.Text(), "abc");
}

TEST_F(TextUndoTest, StepBoundaries) {
  struct Case {
    const char* name;
    // Plain function pointers: the lambdas capture nothing and get the fixture as an argument.
    void (*edit)(TextUndoTest&);
    int steps;
  } cases[] = {
      {"type, click, type",
       [](TextUndoTest& t) {
         t.Type("ab");
         t.editor.MoveCaret(0);
         t.Type("c");
       },
       2},
      {"delete twice then type",
       [](TextUndoTest& t) {
         // SetText adds no step of its own, or this case would count more than one. Both deletes
         // and the insert happen at offset 1: "wxyz" becomes "wz", then "wQz".
         t.editor.SetText("wxyz");
         t.editor.MoveCaret(1);
         t.editor.DeleteForward();
         t.editor.DeleteForward();
         t.Type("Q");
       },
       1},
      {"delete three times",
       [](TextUndoTest& t) {
         t.editor.SetText("wxyz");
         t.editor.MoveCaret(0);
         for (int i = 0; i < 3; ++i) t.editor.DeleteForward();
       },
       1},
      {"type then backspace",
       [](TextUndoTest& t) {
         t.Type("ab");
         t.Backspace();
       },
       2},
      {"type then paste",
       [](TextUndoTest& t) {
         t.Type("ab");
         t.editor.PasteText("cd");
       },
       2},
  };
  for (const Case& c : cases) {
    // The previous case ends with its steps redone, so its records would otherwise be counted by
    // UndoAll here.
    doc.ClearUndo();
    editor.SetText("");
    c.edit(*this);
    // A copy, because the undo and redo below change the buffer.
    const std::string edited(editor.Text());
    EXPECT_EQ(UndoAll(), c.steps) << c.name;
    for (int i = 0; i < c.steps; ++i) undo.Redo();
    EXPECT_EQ(editor.Text(), edited) << c.name;
  }
}

TEST_F(TextUndoTest, EnterIsOneOperationAndRestoresCrLf) {
  Type("ab");
  editor.MoveCaret(1);  // a new record starts at the click
  Enter();
  EXPECT_EQ(editor.Text(), "a\r\nb");
  // Two InsertChar calls, yet one operation: the line feed joins the carriage return, so undo
  // cannot leave half a line break.
  EXPECT_EQ(undo.CurrentRecord()->text.total, 1);
  undo.Undo();
  EXPECT_EQ(editor.Text(), "ab");
  undo.Redo();
  EXPECT_EQ(editor.Text(), "a\r\nb");
  EXPECT_EQ(editor.GetLineCount(), 2);
}

TEST_F(TextUndoTest, JoiningLinesUndoesToCrLf) {
  editor.SetText("a\r\nb");
  editor.MoveCaret(1);
  // The caret stands before the carriage return, and one delete removes both characters of the
  // line break.
  editor.DeleteForward();
  EXPECT_EQ(editor.Text(), "ab");
  undo.Undo();
  EXPECT_EQ(editor.Text(), "a\r\nb");
}

TEST_F(TextUndoTest, PasteOverASelectionIsOneStep) {
  editor.SetText("hello world");
  // Selects "world". The paste removes it and inserts the new text in the same step, turning the
  // bare "\n" into "\r\n".
  editor.SetSel(6, 11);
  editor.PasteText("there\nfriend");
  EXPECT_EQ(editor.Text(), "hello there\r\nfriend");
  EXPECT_EQ(UndoAll(), 1);
  EXPECT_EQ(editor.Text(), "hello world");
  undo.Redo();
  EXPECT_EQ(editor.Text(), "hello there\r\nfriend");
}

TEST_F(TextUndoTest, ReplaceSelIsOneStep) {
  editor.SetText("abcdef");
  editor.SetSel(1, 4);
  editor.ReplaceSel("XY");
  EXPECT_EQ(editor.Text(), "aXYef");
  EXPECT_EQ(UndoAll(), 1);
  EXPECT_EQ(editor.Text(), "abcdef");
}

TEST_F(TextUndoTest, NewEditAfterUndoDropsTheRedoTail) {
  Type("ab");
  editor.MoveCaret(0);
  Type("c");
  undo.Undo();
  EXPECT_EQ(editor.Text(), "ab");
  Type("d");
  // The records left are "ab" and "d"; the undone "c" was dropped when "d" was typed, which leaves
  // Redo nothing to do.
  EXPECT_EQ(doc.undoList.count, 2);
  EXPECT_EQ(undo.Redo(), 0);
}

TEST_F(TextUndoTest, AFullRecordDropsItsOldestOperations) {
  std::string typed;
  for (int i = 0; i < 4096; ++i) {
    // Cycling letters make a wrong range visible: the last 1024 characters start at index 3072, an
    // 'e', while the first 1024 start with 'a'.
    const char c = static_cast<char>('a' + i % 26);
    editor.InsertChar(c);
    typed += c;
  }
  const TextEditGroup& group = undo.CurrentRecord()->text;
  EXPECT_EQ(doc.undoList.count, 1);
  // The 1024 oldest inserts are gone and 3072 remain, so one undo removes the last 3072 characters
  // and the first 1024 stay in the text.
  EXPECT_EQ(group.total, 4096 - 1024);
  undo.Undo();
  EXPECT_EQ(editor.Text(), typed.substr(0, 1024));
}

TEST_F(TextUndoTest, NothingIsRecordedWithoutAPage) {
  undo.RemovePage(&editor);
  // Attaches the document directly, without a page entry, so edits still reach it but have no page
  // to be recorded under.
  editor.SetDocument(&undo);
  Type("ab");
  ASSERT_NE(undo.CurrentRecord(), nullptr);  // the record stays without operations
  EXPECT_EQ(undo.CurrentRecord()->text.ops, nullptr);
  EXPECT_EQ(undo.Undo(), 0);
  EXPECT_EQ(editor.Text(), "ab");
  editor.SetDocument(nullptr);  // not one of the document's pages: it would not detach it
}

TEST_F(TextUndoTest, RecordsOutliveTheirEditor) {
  {
    TextBuffer other;
    other.SetText("");
    undo.AddPage(&other, 0, 2);
    other.InsertChar('q');
  }
  // The destroyed buffer is no longer found by its page, although its record is still in the list.
  EXPECT_EQ(undo.EditorOfPage(0, 2), nullptr);
  doc.ClearUndo();  // frees the record of the destroyed editor without touching it
  EXPECT_EQ(doc.undoList.count, 0);
}

TEST_F(TextUndoTest, ReplaceCharacterOperationSwaps) {
  editor.SetText("abc");
  TextEditOp ops[1] = {};
  ops[0].offset = 1;
  ops[0].kind = kEditReplaceChar;
  ops[0].value.character = 'X';
  TextEditGroup group{ops, 1, 1, 1, 0, 0, 1};
  // The operation trades its character with the one in the text. After the first call it must hold
  // 'b', which is why running the same group again restores "abc".
  editor.UndoGroup(&group);
  EXPECT_EQ(editor.Text(), "aXc");
  editor.UndoGroup(&group);
  EXPECT_EQ(editor.Text(), "abc");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A document that records what the editor tells it.
class RecordingDocument : public TextDocumentUndo {
 public:
  RecordingDocument(CDoc* d) : TextDocumentUndo(d) {}
  bool AnalysisActive() const override { return analysis; }
  bool PlainText() const override { return plain; }
  // The overrides append to one string, so a test can check the order of the calls as well as
  // their arguments.
  void ResetSections() override { calls += "reset;"; }
  bool CheckConditionalPages(int section) override {
    calls += "check" + std::to_string(section) + ";";
    return true;
  }
  void RegenerateSection(int section, int page, bool flagged) override {
    calls += "regen" + std::to_string(section) + "/" + std::to_string(page) + (flagged ? "!" : "") + ";";
  }
  bool analysis = false, plain = false;
  std::string calls;
};

TEST(TextEditDocument, EditsNotifyAndRegenerate) {
  CDoc doc;
  RecordingDocument document(&doc);
  TextBuffer editor;
  editor.SetText("");
  document.AddPage(&editor, 2, 3);
  editor.InsertChar('a');
  EXPECT_EQ(document.modified, 1);
  EXPECT_EQ(editor.circuitEdited, 1u);

  editor.circuitEdited = 0;
  // Stops circuitEdited from being set, but the insert still counts as a modification.
  document.programmaticUpdate = true;
  editor.InsertChar('b');
  EXPECT_EQ(editor.circuitEdited, 0u);  // definitions written by the program

  TextBuffer info;
  info.SetText("");
  document.AddPage(&info, 2, 4, true);
  info.InsertChar('c');
  EXPECT_EQ(document.modified, 2);  // edits of an Info page tell nobody

  editor.editedSinceRegen = 1;
  editor.Regenerate();
  EXPECT_EQ(document.calls, "reset;check2;regen2/3!;");
  EXPECT_EQ(editor.editedSinceRegen, 0);
  document.calls.clear();
  document.analysis = true;
  editor.Regenerate();
  // Switched off before plain is switched on, so each condition is shown to block regeneration by
  // itself.
  document.analysis = false;
  document.plain = true;
  editor.Regenerate();
  EXPECT_EQ(document.calls, "");

  document.writable = false;
  EXPECT_TRUE(editor.IsReadOnly());
}

TEST(TextEditDocument, ProtectedLinesRefusePastes) {
  CDoc doc;
  TextDocumentUndo document(&doc);
  TextBuffer editor;
  editor.SetText("a\r\n$ENCRYPTED_START\r\nxx\r\n$ENCRYPTED_END\r\nb");
  document.AddPage(&editor, 0, 0);
  auto* classes = static_cast<std::uint8_t*>(MyCalloc(5));
  classes[1] = classes[2] = classes[3] = kLineEnciphered;
  editor.SetLineClasses(classes, 5);
  editor.MoveCaret(editor.LineIndex(2));
  editor.PasteText("zz");
  editor.SetSel(0, editor.LineIndex(2) + 1);  // a selection ending on a protected line
  editor.PasteText("zz");
  EXPECT_EQ(editor.Text(), "a\r\n$ENCRYPTED_START\r\nxx\r\n$ENCRYPTED_END\r\nb");
  editor.MoveCaret(0);
  editor.PasteText("z");
  EXPECT_EQ(editor.Text().substr(0, 2), "za");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

class CursorDocument : public TextDocumentUndo {
 public:
  using TextDocumentUndo::TextDocumentUndo;
  void WaitCursor(bool on) override { shown.push_back(on); }
  std::vector<bool> shown;
};

TEST(TextEditDocument, LongIndexBuildsShowTheWaitCursor) {
  CDoc doc;
  CursorDocument document(&doc);
  TextBuffer editor;
  document.AddPage(&editor, 0, 0);
  std::string text;
  for (int i = 0; i < 100001; ++i) text += "x\r\n";
  editor.SetText(text.c_str());  // the first build does not know the size yet
  EXPECT_TRUE(document.shown.empty());
  // One more than the 100001 line breaks, because the text after the last one counts as an empty
  // line.
  EXPECT_EQ(editor.GetLineCount(), 100002);
  EXPECT_EQ(VerticalScrollScale(editor.GetLineCount()), 4);
  // Now the buffer knows its size from the first build, so the cursor is shown and then taken
  // away, once each.
  editor.SetText(text.c_str());
  EXPECT_EQ(document.shown, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace orvx
