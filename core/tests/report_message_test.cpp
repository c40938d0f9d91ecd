/*
 * Checks the message reporter against recording doubles: a string of code letters tells it how to
 * read the arguments that follow, and the tests look at where the message ended up. The fixture
 * installs a string table, a report host and a message sink; a test sets flags on the host,
 * reports, and then reads what the host recorded. Those records pile up within a test, so the
 * checks read the last entry, clear the lists first or expect the running total. The later tests
 * cover headless use, the formatter, the help file reader and the reporter that other code calls
 * through.
 */
#include "core/report/report_message.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/errors/fp_guard.h"
#include "core/errors/message_reporter.h"
#include "core/log/verbose_log.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/source_names/source_names.h"
#include "core/tests/file_test_util.h"

using namespace orvx;

namespace {

// Opaque items of higher layers: only their addresses matter here.
int g_items[8];
// Slots 0 to 3 stand for parts (0 once for a dialog), 4 for a view, 5 for a document or a second
// context, 6 for the context and 7 for a source position. The pointers really lead to ints, so
// they may be compared but not followed.
DrawingItem* Part(int i) { return reinterpret_cast<DrawingItem*>(&g_items[i]); }
CThread* Context() { return reinterpret_cast<CThread*>(&g_items[6]); }
const SourcePos* Pos() { return reinterpret_cast<const SourcePos*>(&g_items[7]); }

class ReportMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mark in front gives the category: %E is an error, %W a warning, and 102 has none. 103
    // becomes a question only when a test passes a style of its own.
    strings.texts = {{100, "%EValue %s is out of range"},
                     {101, "%WNo models found"},
                     {102, "Plain note %d"},
                     {103, "%EDelete file?"}};
    Services::SetStrings(&strings);
    Services::SetReportHost(&host);
    Services::SetMessages(&messages);
    // Without a main window a message goes to the system box and leaves no dialog record to check.
    host.mainWindow = true;
  }
  // Members are destroyed in reverse order, so this one, declared first, is built before the
  // doubles and goes after them.
  ScopedServicesReset reset;
  doubles::MapStrings strings;
  doubles::RecordingReportHost host;
  doubles::RecordingMessages messages;
};

}  // namespace

TEST_F(ReportMessageTest, SilentNumbersReportNothing) {
  // With a circuit document an error also marks its place, so the check for zero locations below
  // has something to catch.
  host.circuitDoc = true;
  int delivered = DeliveredMessageCount();
  for (int number : {0, 15054, 15055, 15056}) {
    EXPECT_EQ(ReportMessage(nullptr, 0, "E", number), 0);
  }
  EXPECT_TRUE(host.errorWindow.empty());
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(host.locations, 0);
  EXPECT_EQ(DeliveredMessageCount(), delivered);
  // The counterpart: an ordinary number raises the count by one, which shows that the unchanged
  // count above was not just a dead counter.
  ReportMessage(nullptr, 0, "E", 100, "x");
  EXPECT_EQ(DeliveredMessageCount(), delivered + 1);
}

// Both spellings of the mark, # and %, give the same category in a text passed directly. The mark
// is cut off and a line end added. A text without a mark gets the program's plain caption, no
// style, no beep and no error window copy.
TEST_F(ReportMessageTest, MarksSetCategoryCaptionStyleAndBeep) {
  struct Case {
    const char* text;
    const char* caption;
    unsigned style;
    int beep;
    const char* shown;
    bool inErrorWindow;
  };
  const Case cases[] = {
      {"#Wcareful", "OV11 Warning", 0x1030, 0x10, "careful\n", true},
      {"%Wcareful", "OV11 Warning", 0x1030, 0x10, "careful\n", true},
      {"#Ebroken", "OV11 Error", 0x10, 0x10, "broken\n", true},
      {"%Ebroken", "OV11 Error", 0x10, 0x10, "broken\n", true},
      {"plain", "Orvane", 0, 0, "plain\n", false},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the sizes checked below and dialogs[0] belong to this case
    // alone.
    host.dialogs.clear();
    host.errorWindow.clear();
    host.beeps.clear();
    EXPECT_EQ(ReportMessage(nullptr, 0, "%SZ", c.text), 1) << c.text;
    ASSERT_EQ(host.dialogs.size(), 1u) << c.text;
    const MessageRecord& r = host.dialogs[0];
    EXPECT_EQ(r.caption, c.caption) << c.text;
    EXPECT_EQ(r.style, c.style) << c.text;
    EXPECT_EQ(r.beepType, c.beep) << c.text;
    EXPECT_EQ(r.text, c.shown) << c.text;
    EXPECT_EQ(host.errorWindow.size(), c.inErrorWindow ? 1u : 0u) << c.text;
    EXPECT_EQ(host.beeps.size(), c.beep ? 1u : 0u) << c.text;  // beeps once, with the error-window copy
  }
  // Holds because the unmarked case comes last in the table; a marked one added after it would
  // leave a copy here.
  EXPECT_EQ(host.errorWindow.size(), 0u);
}

TEST_F(ReportMessageTest, MessageNumbersFormatsAndCategoryCode) {
  // E takes the number of a text in the string table, and the values for that text follow.
  // "%EValue %s is out of range" with R7 loses its mark, the number becomes the help id, and the
  // error window copy gets "Error: " in front and one more line end.
  EXPECT_EQ(ReportMessage(nullptr, 0, "E", 100, "R7"), 1);
  EXPECT_EQ(host.dialogs.back().text, "Value R7 is out of range\n");
  EXPECT_EQ(host.dialogs.back().helpId, 100);
  EXPECT_EQ(host.errorWindow.back().text, "Error: Value R7 is out of range\n\n");

  ReportMessage(nullptr, 0, "E", 102, 5);  // no mark, no s: no category
  EXPECT_EQ(host.dialogs.back().caption, "Orvane");
  EXPECT_EQ(host.dialogs.back().style, 0u);
  EXPECT_EQ(host.dialogs.back().text, "Plain note 5\n");

  // s takes the category as a letter and F takes the format itself, so the message needs neither a
  // mark nor a number.
  ReportMessage(nullptr, 0, "sF", 'W', "%d parts left", 3);
  EXPECT_EQ(host.dialogs.back().caption, "OV11 Warning");
  EXPECT_EQ(host.dialogs.back().text, "3 parts left\n");

  ReportMessage(nullptr, 0, "E", 4321);  // no text for the number
  EXPECT_EQ(host.dialogs.back().text, "Unknown error 4321\n");
  EXPECT_EQ(host.dialogs.back().caption, "OV11 Error");
  EXPECT_EQ(host.dialogs.back().style, 0x10u);

  // The codes take their arguments in turn (100, the caption, 77), and the value for the %s in
  // text 100 comes after all of them. B replaces the caption the category would give, and H
  // replaces 100 as the help id.
  ReportMessage(nullptr, 0, "EBH", 100, "My caption", 77, "x");
  EXPECT_EQ(host.dialogs.back().caption, "My caption");
  EXPECT_EQ(host.dialogs.back().helpId, 77);
}

TEST_F(ReportMessageTest, StyleCodeAndQuestionIcon) {
  // The recorded dialog returns this answer, and ReportMessage has to pass it on unchanged.
  host.dialogAnswer = 6;
  EXPECT_EQ(ReportMessage(nullptr, 0, "ES", 103, 4), 6);  // Yes/No without icon gets the question icon
  // The 4 that was passed plus 0x20 for the icon.
  EXPECT_EQ(host.dialogs.back().style, 0x24u);
  EXPECT_EQ(host.dialogs.back().beepType, 0x10);  // taken from the category before S applied
  EXPECT_TRUE(host.errorWindow.empty());          // not OK-only: no error-window copy
  // This style already has an icon, so nothing is added to it.
  ReportMessage(nullptr, 0, "ES", 103, 0x31);
  EXPECT_EQ(host.dialogs.back().style, 0x31u);
}

// Context codes add labelled lines to a message. With N, f and t they are folded into the dialog
// text, while an M code keeps them as separate lines for the dialog to lay out.
TEST_F(ReportMessageTest, ContextLinesFoldedOrKeptForTheDialog) {
  host.partNames[Part(0)] = "R1";
  // One character more than the 80 that are kept, so the last x is dropped and three dots take its
  // place.
  std::string longText(81, 'x');
  ReportMessage(nullptr, 0, "Nf%SZ", Part(0), "/lib/a.lib", "#Ebad value");
  EXPECT_EQ(host.dialogs.back().text, "bad value\nPart:\tR1\nFile:\t/lib/a.lib");
  EXPECT_TRUE(host.dialogs.back().lines.empty());

  ReportMessage(nullptr, 0, "%SZt", "#Ebad", longText.c_str());
  EXPECT_EQ(host.dialogs.back().text, "bad\nText:\t" + std::string(80, 'x') + "...");

  // The model line comes before the part line although N stands before M in the codes. The error
  // window cannot hold separate lines, so its copy has them folded in all the same.
  ReportMessage(nullptr, 0, "NM%SZ", Part(0), "Model:", "Q2N2222", "#Ebad");
  // A reference into the host's list, so it is read before the next report adds a record.
  const MessageRecord& kept = host.dialogs.back();
  EXPECT_EQ(kept.text, "bad");
  ASSERT_EQ(kept.lines.size(), 2u);
  EXPECT_EQ(kept.lines[0].label, "Model:");
  EXPECT_EQ(kept.lines[1].label, "Part:");
  EXPECT_EQ(host.errorWindow.back().text, "Error: bad\nModel:\tQ2N2222\nPart:\tR1\n");

  ReportMessage(nullptr, 0, "nM%SZ", "Model:", "Q1", "#Ebad");  // n folds them
  EXPECT_EQ(host.dialogs.back().text, "bad\n\nModel:\tQ1");

  std::string codes = "%SZ";
  for (int i = 0; i < 20; ++i) codes += "M";
  // Twenty M codes with a label and a text each, one more than the 19 lines a message holds. The
  // extra line is dropped and the report still goes out.
  ReportMessage(nullptr, 0, codes.c_str(), "#Ebad", "1", "a", "2", "b", "3", "c", "4", "d", "5", "e", "6",
                "f", "7", "g", "8", "h", "9", "i", "10", "j", "11", "k", "12", "l", "13", "m", "14", "n",
                "15", "o", "16", "p", "17", "q", "18", "r", "19", "s", "20", "t");
  EXPECT_EQ(host.dialogs.back().lines.size(), 19u);

  const char* labels[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j",    "k",
                          "l", "m", "n", "o", "p", "q", "r", "s", "t", nullptr};
  ReportMessage(nullptr, 0, "%SZl", "#Ebad", static_cast<const char* const*>(labels));
  EXPECT_EQ(host.dialogs.back().lines.size(), 17u);  // l stops while count + 3 >= 20
}

TEST_F(ReportMessageTest, FileNamesShortenedAndAttributeLineOnce) {
  // The slash, 40 letters and the nine characters of "/name.cir" make 50, the longest name this
  // test sees kept whole.
  std::string fifty = "/" + std::string(40, 'd') + "/name.cir";
  ASSERT_EQ(fifty.size(), 50u);
  std::string fiftyOne = "/" + std::string(41, 'd') + "/name.cir";
  ReportMessage(nullptr, 0, "f%SZ", fifty.c_str(), "#Ebad");
  EXPECT_EQ(host.dialogs.back().text, "bad\n\nFile:\t" + fifty);
  ReportMessage(nullptr, 0, "f%SZ", fiftyOne.c_str(), "#Ebad");
  // At 51 characters the name is shortened: the first 42 are the slash and the 41 letters of the
  // folder, and the dots, a backslash and the file name follow.
  EXPECT_EQ(host.dialogs.back().fileName, fiftyOne.substr(0, 42) + "...\\name.cir");

  host.partNames[Part(1)] = "C3";
  // Only the middle one of the three a codes gives a line. The 1 comes before N has named a part,
  // and the 3 comes when there already is an attribute line. Each still takes its number, or the
  // codes behind it would read the wrong arguments.
  ReportMessage(nullptr, 0, "aNaa%SZ", 1, Part(1), 2, 3, "#Ebad");
  const MessageRecord& r = host.dialogs.back();
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0].label, "Attribute:");
  EXPECT_EQ(r.lines[0].text, "ATTR2=text2");
}

TEST_F(ReportMessageTest, UnknownCodesAndMismatchedArgumentsKeepStep) {
  // "%QQ" names no code: three characters, no argument.
  ReportMessage(nullptr, 0, "%QQ%SZ", "#Ehello");
  // Had the unknown code taken an argument, "#Ehello" would have been used up before %SZ came to
  // read it.
  EXPECT_EQ(host.dialogs.back().text, "hello\n");
  // "x" and "!" are skipped without an argument.
  ReportMessage(nullptr, 0, "x!%SZ", "#Ehello");
  EXPECT_EQ(host.dialogs.back().text, "hello\n");
  // M gets a number where a text belongs: read as empty, the next code still
  // gets its own argument.
  ReportMessage(nullptr, 0, "M%SZ", "Label:", 42, "#Ehello");
  EXPECT_EQ(host.dialogs.back().text, "hello\n");
  ASSERT_EQ(host.dialogs.back().lines.size(), 1u);
  EXPECT_EQ(host.dialogs.back().lines[0].text, "");
}

TEST_F(ReportMessageTest, UserTextWithPercentIsReportedUnchanged) {
  const char* userText = "#ECannot open C:\\100%\\%s%d%n.cir";
  // With no values passed, %s, %d and %n stay as they are in the text; only the #E mark is taken
  // off.
  ReportText(nullptr, 0, userText);
  EXPECT_EQ(host.dialogs.back().text, "Cannot open C:\\100%\\%s%d%n.cir\n");
  // The inserted value is not scanned again, so its own %d survives.
  ReportText(nullptr, 0, "%s", "50% of %d");
  EXPECT_EQ(host.dialogs.back().text, "50% of %d\n");
  EXPECT_EQ(ReportText(nullptr, 0, nullptr), 0);
}

TEST_F(ReportMessageTest, StringAndDocumentTargets) {
  std::string target;
  // K sends the text to a string in place of a dialog, so there is no answer to return and the
  // result is 0.
  EXPECT_EQ(ReportMessage(nullptr, 0, "KE", &target, 100, "V1"), 0);
  EXPECT_EQ(target, "Value V1 is out of range");  // no trailing line end
  EXPECT_TRUE(host.dialogs.empty());
  ASSERT_EQ(host.errorWindow.size(), 1u);  // the error window still gets its copy

  ReportViewInfo view;
  view.hasFrame = true;
  view.kind = 1;
  view.document = reinterpret_cast<CDoc*>(&g_items[5]);
  view.documentPath = "/c/amp.cir";
  // Returns a fixed description for whichever view it is asked about, so the view pointer is never
  // followed.
  struct ViewHost : doubles::RecordingReportHost {
    ReportViewInfo info;
    ReportViewInfo DescribeView(CMDIView*) override { return info; }
  } viewHost;
  // SetUp prepared only the fixture's host, so the one that takes its place needs the flag as
  // well.
  viewHost.mainWindow = true;
  viewHost.info = view;
  Services::SetReportHost(&viewHost);
  auto* v = reinterpret_cast<CMDIView*>(&g_items[4]);
  // d takes the view, e takes the 1 and E the message number. With e the text goes into the view's
  // document, without a line end, and the view is not activated.
  EXPECT_EQ(ReportMessage(nullptr, 0, "deE", v, 1, 100, "V2"), 0);
  ASSERT_EQ(viewHost.documentTexts.size(), 1u);
  EXPECT_EQ(viewHost.documentTexts[0], "Value V2 is out of range");
  EXPECT_TRUE(viewHost.errorWindow.empty());  // e: no copy
  EXPECT_EQ(viewHost.activated, 0);
  // Without e the view is activated and a dialog appears, with the path of the view's document as
  // a file line.
  ReportMessage(nullptr, 0, "dE", v, 100, "V3");
  EXPECT_EQ(viewHost.activated, 1);
  EXPECT_EQ(viewHost.dialogs.back().text, "Value V3 is out of range\n\nFile:\t/c/amp.cir");
}

TEST_F(ReportMessageTest, TimedSuppressedAndDemoMessages) {
  // w asks for a timed message. The host's timeout has not been set yet, and the report is dropped
  // entirely, without even an error window copy.
  EXPECT_EQ(ReportMessage(nullptr, 0, "w%SZ", "#Ehello"), 0);
  EXPECT_TRUE(host.dialogs.empty() && host.errorWindow.empty());
  host.timeout = 5;
  EXPECT_EQ(ReportMessage(nullptr, 0, "w%SZ", "#Ehello"), 1);
  EXPECT_EQ(host.dialogs.back().timed, 1);

  // Text 101 is a warning, so it is held back here and marks no place, though a circuit document
  // is there. The one dialog counted below is the timed one from above.
  host.circuitDoc = true;
  host.suppressWarnings = true;
  EXPECT_EQ(ReportMessage(nullptr, 0, "E", 101), 0);
  EXPECT_EQ(host.locations, 0);
  EXPECT_EQ(host.dialogs.size(), 1u);

  host.demo = true;
  // In the demo this number leads to the host's demo notice, so the dialog count stays at one.
  EXPECT_EQ(ReportMessage(nullptr, 0, "E", 15002), 1);
  EXPECT_EQ(host.demoNotified, 1);
  EXPECT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.locations, 1);  // errors still mark their place
}

TEST_F(ReportMessageTest, RunCasesBatchAndReports) {
  // A run on the current context with cases already started: a plain error is recorded as a
  // skipped case and in the batch list, so that no dialog holds up the run.
  host.runActive = true;
  host.currentContext = Context();
  host.analysis.exists = true;
  host.analysis.threadCount = 4;
  host.analysis.casesStarted = 2;
  // r hands over the input line at fault, which ends up below the message in the record of the
  // skipped case.
  EXPECT_EQ(ReportMessage(nullptr, 0, "rE", "R1 1 2 -5", 100, "R1"), 0);
  ASSERT_EQ(host.runCaseSkips.size(), 1u);
  EXPECT_EQ(host.runCaseSkips[0], "15060|Error: Value R1 is out of range\nR1 1 2 -5\n");
  EXPECT_EQ(host.batch.size(), 1u);
  EXPECT_TRUE(host.dialogs.empty());

  host.dialogAnswer = 7;
  EXPECT_EQ(ReportMessage(nullptr, 0, "ES", 103, 4), 7);  // a question is never diverted
  EXPECT_EQ(host.runCaseSkips.size(), 1u);
  // The flag forces a dialog even though the run is still active; the 7 is the dialog's answer set
  // above.
  EXPECT_EQ(ReportMessage(nullptr, kReportNeverDiverted, "E", 100, "R2"), 7);

  host.runActive = false;
  host.autoRun = true;
  EXPECT_EQ(ReportMessage(nullptr, 0, "E", 100, "R3"), 0);
  EXPECT_EQ(host.batch.back(), "OV11 Error|Value R3 is out of range\n");
  // autoRun stays on, and the message now lands in the worst case list.
  host.worstCase = true;
  ReportMessage(nullptr, 0, "E", 100, "R4");
  EXPECT_EQ(host.worstCaseMessages.back(), "OV11 Error|Value R4 is out of range\n");
}

TEST_F(ReportMessageTest, PartLineWithMacroInstanceAndMacroLine) {
  host.currentContext = Context();
  host.partNames[Part(2)] = "R5";
  host.partMacro[Part(2)] = 2;
  // Part 2 belongs to instance 2, so its name gets the prefix "X1.", the source name gives the
  // file line, and the last line tells what X1 calls.
  host.instances[2] = {"X1", 22, AddSourceName("/lib/filter.mac"), "filter.mac", "FILTER"};
  ReportMessage(Context(), 0, "N%SZ", Part(2), "#Ebad");
  EXPECT_EQ(host.dialogs.back().text,
            "bad\nPart:\tX1.R5\nFile:\t/lib/filter.mac\nMacro:\tX1 calls filter.mac");
  // Under this kind the line is labelled .Subckt and shows the instance's last name, FILTER, where
  // the other kind showed filter.mac.
  host.instances[2].kind = 49;
  ReportMessage(Context(), 0, "N%SZ", Part(2), "#Ebad");
  EXPECT_NE(host.dialogs.back().text.find(".Subckt:\tX1 calls FILTER"), std::string::npos);
}

TEST_F(ReportMessageTest, SourcePositionsMarkThePlace) {
  host.sourcePositions[Pos()] = {1, 0, AddSourceName("/c/deck.cir")};
  // W takes a source position. Its source name becomes the file line, and an error also marks the
  // place.
  ReportMessage(Context(), 0, "W%SZ", Pos(), "#Ebad");
  EXPECT_EQ(host.places, 1);
  EXPECT_EQ(host.dialogs.back().text, "bad\n\nFile:\t/c/deck.cir");
  ReportMessage(Context(), 0, "W%SZ", Pos(), "#Wcareful");  // warnings mark nothing
  EXPECT_EQ(host.places, 1);
}

TEST_F(ReportMessageTest, DialogFailuresAndDynamicUpdate) {
  host.dialogAnswer = -1;
  // The dialog cannot be set up, so the message falls back to the system box, recorded as caption,
  // text and style. The style is 16 here, not the 0x1030 a warning dialog carries.
  host.dialogInitialises = false;
  EXPECT_EQ(ReportMessage(nullptr, 0, "%SZ", "#Wcareful"), -1);
  ASSERT_EQ(host.systemBoxes.size(), 1u);
  EXPECT_EQ(host.systemBoxes[0], "OV11 Warning|careful\n|16");

  // Starts as something other than null, so the check below proves that the call itself cleared
  // it.
  CMessageDlg* dialog = reinterpret_cast<CMessageDlg*>(&g_items[0]);
  EXPECT_EQ(ReportMessage(nullptr, 0, "o%SZ", &dialog, "#Ehello"), 2);  // default host cannot make one
  EXPECT_EQ(dialog, nullptr);

  // During a dynamic update the message is written into the plot, followed by the hint on how to
  // undo the change. The tab in the text becomes three blanks there, the one behind a label a
  // single blank, and lines end in \r\n.
  host.dynamicUpdate = true;
  host.analysis.exists = true;
  EXPECT_EQ(ReportMessage(nullptr, 0, "M%SZ", "Node:", "out", "#Ebad\tthing"), 1);
  ASSERT_EQ(host.plotTexts.size(), 1u);
  EXPECT_EQ(host.plotTexts[0],
            "OV11 Error\r\nbad   thing\r\n\r\nNode: out\r\n\r\n\r\n------------>>>>>\r\n"
            "------------>>>>>   Click on the Circuit and Hit Ctrl+Z to undo the last change.\r\n"
            "------------>>>>>");
}

TEST_F(ReportMessageTest, NoMainWindowUsesTheSystemBox) {
  host.mainWindow = false;
  // The system box is used at once, with no error window copy, but the beep still sounds.
  EXPECT_EQ(ReportMessage(nullptr, 0, "E", 100, "R9"), 1);
  ASSERT_EQ(host.systemBoxes.size(), 1u);
  EXPECT_EQ(host.systemBoxes[0], "OV11 Error|Value R9 is out of range\n|16");
  EXPECT_TRUE(host.errorWindow.empty());
  EXPECT_EQ(host.beeps, std::vector<int>({0x10}));
}

TEST(ReportMessageHeadless, MessagesGoToTheSinkAndQuestionsGetDefaults) {
  ScopedServicesReset reset;
  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  EXPECT_EQ(ReportMessage(nullptr, 0, "%SZ", "#Ebroken"), 1);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].caption, "OV11 Error");
  EXPECT_EQ(messages.messages[0].text, "broken\n");
  // Nobody can answer without a host, so the question is not shown and the default answer comes
  // back; the sink still holds only the first message.
  EXPECT_EQ(ReportMessage(nullptr, 0, "S%SZ", 4, "Save changes?"), 7);  // Yes/No: No
  EXPECT_EQ(messages.messages.size(), 1u);
}

TEST(ReportMessageHeadless, LogLineInTheDiagnosticLog) {
  ScopedServicesReset reset;
  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  auto folder = orvx::testing::MakePrivateFolder("orvx_report");
  std::filesystem::create_directories(folder);
  SetVerboseLogFolder(folder.string());
  SetVerboseLevel(1);
  ReportMessage(nullptr, 0, "r%SZ", "R1 1 0 x", "#Ebad\nvalue");
  // Set back before the checks, because a failing ASSERT_NE leaves the test at once.
  SetVerboseLevel(0);
  std::ifstream in(VerboseLogPath());
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string line = "Dialog Message Error: bad value  R1 1 0 x";  // line ends become blanks
  std::size_t at = all.find(line);
  ASSERT_NE(at, std::string::npos) << all;
  // The line has to end right there, with nothing behind it. If it were the last text in the file,
  // the index would equal the size and read the closing null, which fails the check without
  // leaving the string.
  EXPECT_TRUE(all[at + line.size()] == '\r' || all[at + line.size()] == '\n') << all;
  std::filesystem::remove_all(folder);
}

TEST(ReportFormat, TypedPrintf) {
  struct Case {
    const char* format;
    std::vector<ReportArg> args;
    // Null means that only the length of the result is checked, not its text.
    const char* expected;
  };
  // Among the rules pinned here: a code without a value stays as written, %n stays and takes no
  // value, and a value of the wrong type reads as 0 or as empty text. 1e300 is clamped to the
  // largest 64-bit integer, whose low 32 bits are all ones, so %d shows -1; -1e300 becomes the
  // smallest, whose low 32 bits are zero, so %x shows 0.
  const Case cases[] = {
      {"%d|%5.2f|%s|%x|%c|%%", {-7, 3.14159, "ab", 255, 'Z'}, "-7| 3.14|ab|ff|Z|%"},
      {"%e %G", {150000.0, 1e-10}, "1.500000e+005 1E-010"},
      {"%u", {-1}, "4294967295"},
      {"%lld %I64d", {-5000000000LL, 6000000000LL}, "-5000000000 6000000000"},
      {"%*d|%.*f", {4, 7, 1, 2.25}, "   7|2.2"},
      {"%s and %s", {"one"}, "one and %s"},
      {"%d%n%s", {3, "x"}, "3%nx"},
      {"%d", {"text"}, "0"},
      {"%s", {42}, ""},
      {"%s", {nullptr}, "(null)"},
      {"%5", {}, "%5"},
      {"100%", {}, "100%"},
      {"%y%d", {1}, "%y1"},
      // Widths and values beyond every range: clamped, never thrown or undefined.
      {"%99999999999999999999d|", {1}, nullptr},
      {"%.99999999999999999999f|", {1.0}, nullptr},
      {"[%*d]", {INT64_MIN, 5}, nullptr},
      {"%d|%x|%lld|%c", {1e300, -1e300, 1e19, 1e300}, "-1|0|9223372036854775807|\xff"},
      {"[%*d]", {-1e300, 3}, nullptr},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_NO_THROW(text = FormatReportText(c.format, c.args)) << c.format;
    if (c.expected) {
      EXPECT_EQ(text, c.expected) << c.format;
    } else {
      // A capped field: the value, padded to at most 4096 characters.
      EXPECT_LE(text.size(), 4100u) << c.format;
      // Shows that the field was capped and not dropped: 4096 characters between brackets make
      // 4098, inside both bounds.
      EXPECT_GE(text.size(), 4096u) << c.format;
    }
  }
}

TEST_F(ReportMessageTest, FormatFailuresNeverLeaveTheGuardHeld) {
  InitError(2);
  // Checked before the report too, so a guard held afterwards can only come from it.
  ASSERT_FALSE(InMathGuard());
  EXPECT_NO_THROW(ReportMessage(nullptr, 0, "F", "%99999999999999999999d", 5));
  EXPECT_FALSE(InMathGuard());
}

TEST(MessageHelp, ReadsEntriesAndSurvivesDamage) {
  const orvx::testing::ScratchFolder scratch;
  const std::string path = scratch.Path("help.ov11");
  // Writes a number as four bytes, lowest first. It is made unsigned before the shifts, so that a
  // negative length such as -5 can be written as well.
  auto le = [](std::string& s, std::int32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  };
  std::string file;
  // The file starts with a count, then an offset and an id for each entry, then the texts with
  // their lengths in front. The count and three entries take 4 + 3 * 8 = 28 bytes, so the first
  // text is at 28 and the second at 28 + 4 + 6 = 38.
  le(file, 3);
  le(file, 28), le(file, 15002);
  le(file, 38), le(file, 13556);
  le(file, 1000), le(file, 99);  // offset past the end
  le(file, 6), file += "Memory";
  le(file, 9), file += "Save. Now";
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before it is read.
  std::ofstream(path, std::ios::binary) << file;
  EXPECT_EQ(ReadMessageHelp(path, 15002), "Memory");
  EXPECT_EQ(ReadMessageHelp(path, 13556), "Save. Now");
  int exists = 0;
  // With the extra pointer the call only tells whether there is an entry; the text stays empty.
  EXPECT_EQ(ReadMessageHelp(path, 13556, &exists), "");
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(ReadMessageHelp(path, 99), "");
  EXPECT_EQ(ReadMessageHelp(path, 1), "");
  EXPECT_EQ(ReadMessageHelp(path + ".missing", 15002), "");

  std::string damaged;
  le(damaged, 2000000000);  // count far beyond the file
  // One entry, so its text starts at 4 + 8 = 12, where the negative length stands. Neither that
  // nor the huge count may lead to a read outside the file.
  le(damaged, 12), le(damaged, 7);
  le(damaged, -5);  // negative length
  std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
  EXPECT_EQ(ReadMessageHelp(path, 7), "");
}

TEST(UndoHint, PlainLineEnds) {
  ScopedServicesReset reset;
  std::string text = "x";
  // false asks for plain \n line ends. The hint follows the text directly, with no line end put
  // between them.
  AppendUndoHint(text, false);
  EXPECT_EQ(text,
            "x------------>>>>>   Click on the Circuit and Hit  to undo the last change.\n------------>>>>>");
}

TEST_F(ReportMessageTest, WrappersAndTheErrorServicesSeam) {
  // Attribute 3 of the part is shown twice, as it was written and as it was expanded. The two
  // lines are kept apart for the dialog, so the message text itself holds neither.
  ReportAttributeError(nullptr, 0, nullptr, Part(0), 3, 100, "V5");
  const MessageRecord& r = host.dialogs.back();
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0].label, "Orignal Text:");
  EXPECT_EQ(r.lines[0].text, "text3");
  EXPECT_EQ(r.lines[1].label, "Expanded Text:");
  EXPECT_EQ(r.lines[1].text, "expanded3");
  EXPECT_EQ(r.text, "Value V5 is out of range\n");

  // Once installed, the reporter also serves ReportErrorCode, which reaches the same dialog. It is
  // taken out again at the end so that it does not outlast this test.
  InstallMessageReporter();
  EXPECT_EQ(ReportErrorCode(100, "Q7"), 1);
  EXPECT_EQ(host.dialogs.back().text, "Value Q7 is out of range\n");
  SetMessageReporter(nullptr);
}

TEST_F(ReportMessageTest, RunErrorsGoToTheRunsOwnContextAndMarkTheDevice) {
  InstallMessageReporter();
  host.circuitDoc = true;
  // Must differ from the run's own context, or the test could not tell which of the two was
  // marked.
  host.currentContext = reinterpret_cast<CThread*>(&g_items[5]);  // another circuit is current
  host.partNames[Part(2)] = "R5";
  ErrorContext run;
  run.runContext = Context();
  const struct {
    const char* name;
    const char* sourceRef;
    DrawingItem* part;
    const char* text;
  } cases[] = {
      {"named part", "X1.R5", Part(2), "bad value\nPart:\tR5"},
      {"part the host cannot name", "X1.R9", Part(3), "bad value\nPart:\tX1.R9"},
      {"reference only", "X1.R5", nullptr, "bad value\nPart:\tX1.R5"},
      {"no device", "", nullptr, "bad value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, so that a target left by the case before cannot pass for a new mark.
    host.locationTarget = nullptr;
    host.locationPart = nullptr;
    run.ErrorText.clear();
    EXPECT_EQ(ReportRunError(run, nullptr, "#Ebad value", c.sourceRef, c.part), kErrMessageReady);
    // The text is stored in the run with its #E mark still in front, and the return value says
    // that it is ready.
    EXPECT_EQ(run.ErrorText, std::string("#E") + c.text);
    EXPECT_EQ(host.locationTarget, Context());
    // The part is marked even when the host cannot name it.
    EXPECT_EQ(host.locationPart, c.part);
  }
  SetMessageReporter(nullptr);
}
