/*
 * Checks what the help commands find and open: help topics, .HELP texts, web searches, link
 * targets, and the library or macro file behind a deck statement. Most functions turn a text into
 * a text or a small record and are driven by tables of cases. Those that look for files run
 * against a scratch folder, which is made known through the process-wide path settings and
 * withdrawn at the end. The last test follows a topic or keyword through ProgramHelp to the URL
 * handed to the opener.
 */
#include "shell/main_window/help_links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/files/document_links.h"
#include "core/files/search_paths.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "shell/main_window/help_access.h"

namespace orvx {
namespace {
using testing::ScratchFolder;

TEST(HelpLinks, DialogsWithTopicsOfTheirOwn) {
  // A result of 0 means that there is no mapping. Topic 6124 itself gives 0, so a mapped number
  // must not be sent through the function a second time.
  EXPECT_EQ(MapHelpContext(13258), 6124);
  EXPECT_EQ(MapHelpContext(10864), 6132);
  EXPECT_EQ(MapHelpContext(10859), 6015);
  for (const int other : {0, -1, 6124, 13259, 10860}) EXPECT_EQ(MapHelpContext(other), 0) << other;
}

TEST(HelpLinks, HelpLinesStoreTheirTextsAndLookupIgnoresCase) {
  HelpTextList list;
  EXPECT_TRUE(ParseHelpCommand(list, ".HELP R1 \"The load resistor\"  ", 0));
  EXPECT_TRUE(ParseHelpCommand(list, ".help\tgain   \"Open-loop gain\"", 0));
  // A line without a proper pair of quotes still stores its name. The lookup then returns the
  // warning, which uses the spelling of the deck, vcc, even when VCC was asked for.
  EXPECT_TRUE(ParseHelpCommand(list, ".HELP vcc \"Supply", 0));
  EXPECT_TRUE(ParseHelpCommand(list, ".HELP q \"", 0));  // one quote is not a quoted text
  EXPECT_FALSE(ParseHelpCommand(list, ".HELPER x \"y\"", 0));
  EXPECT_FALSE(ParseHelpCommand(list, "R1 1 2 1k", 0));
  ASSERT_EQ(list.names, (std::vector<std::string>{"R1", "gain", "vcc", "q"}));
  EXPECT_EQ(LookupHelpText(list, "r1"), "The load resistor");
  EXPECT_EQ(LookupHelpText(list, "GAIN"), "Open-loop gain");
  EXPECT_EQ(LookupHelpText(list, "VCC"), "Warning Missing Quotes on .help command for 'vcc'.");
  EXPECT_EQ(LookupHelpText(list, "q"), "Warning Missing Quotes on .help command for 'q'.");
  // A name has to match as a whole; R is only the beginning of R1 and finds nothing.
  EXPECT_EQ(LookupHelpText(list, "R"), "");
  // The first of two equal names counts.
  ParseHelpCommand(list, ".HELP r1 \"second\"", 0);
  EXPECT_EQ(LookupHelpText(list, "R1"), "The load resistor");
}

TEST(HelpLinks, WebSearchLinksEscapeTheNameAndNeverReadMissingArguments) {
  const struct {
    const char *pattern, *name, *url;
  } cases[] = {
      {"https://find.example/?q=%s", "2N2222", "https://find.example/?q=2N2222"},
      // "%" first, so the other escapes are not escaped again.
      {"https://find.example/?q=%s", "A 50%+B,C", "https://find.example/?q=A%2050%25%2BB%2CC"},
      {"https://find.example/?q=%s", "a&b#c?d\"e", "https://find.example/?q=a%26b%23c%3Fd%22e"},
      {"https://find.example/?q=%s", "x-y_z.~", "https://find.example/?q=x-y_z.~"},
      // A pattern from the settings is no format: "%%" is one "%", a second
      // "%s" and "%n" stay text.
      {"https://find.example/%%/%s/%s%n", "LM741", "https://find.example/%25/LM741/%25s%25n"},
      {"no placeholder", "LM741", "no%20placeholder"},
  };
  // The name is escaped more strictly than the pattern: a question mark in the name becomes %3F,
  // while the one before q= has to stay to keep the query. If "%" were escaped last, the %20 made
  // from a blank would turn into %2520.
  for (const auto& c : cases) EXPECT_EQ(BuildWebSearchUrl(c.pattern, c.name), c.url) << c.name;
}

TEST(HelpLinks, LinkTargetsAreWebAddressesOrDocumentsNeverPrograms) {
  ScratchFolder dir;
  dir.Write("manual.pdf", "%PDF-1.4");
  dir.Write("run.sh", "#!/bin/sh\necho hi\n");
  // The literal is split because a hex escape takes every hex digit that follows, and the E of ELF
  // would become part of it.
  dir.Write("tool",
            "\x7f"
            "ELF");
  ::chmod(dir.Path("tool").c_str(), 0755);
  dir.Write("launcher.desktop", "[Desktop Entry]\nExec=sh\n");
  // Link names without a folder are looked up here.
  SetPathSetting(kPathDocument, dir.Dir().string());
  for (const char* web : {"www.example.org", "  HTTP://example.org/x ", "https://example.org"}) {
    EXPECT_TRUE(IsWebAddress(ResolveLinkTarget(web))) << web;
    EXPECT_TRUE(LinkMayBeOpened(ResolveLinkTarget(web))) << web;
  }
  EXPECT_EQ(ResolveLinkTarget(" manual.pdf "), dir.Path("manual.pdf"));
  EXPECT_TRUE(LinkMayBeOpened(ResolveLinkTarget("manual.pdf")));
  std::string why;
  for (const char* bad : {"run.sh", "tool", "launcher.desktop"}) {
    // Resolving only finds the path; the refusal is left to LinkMayBeOpened. A caller has to ask
    // it before opening anything.
    EXPECT_EQ(ResolveLinkTarget(bad), dir.Path(bad));
    EXPECT_FALSE(LinkMayBeOpened(ResolveLinkTarget(bad), &why)) << bad;
    EXPECT_FALSE(why.empty());
  }
  EXPECT_FALSE(LinkMayBeOpened(ResolveLinkTarget("missing.pdf"), &why));
  EXPECT_EQ(why, "the file does not exist");
  EXPECT_FALSE(LinkMayBeOpened("javascript:alert(1)"));
  EXPECT_FALSE(LinkMayBeOpened(""));
  // A target is cut to 260 characters, so an overlong text cannot grow any further on its way.
  EXPECT_EQ(ResolveLinkTarget(std::string(300, 'w')).size(), 260u);
  // The setting outlives the test, while the scratch folder does not.
  SetPathSetting(kPathDocument, "");
}

TEST(HelpLinks, SubcircuitNameOfAnXLine) {
  const struct {
    const char *line, *name;
  } cases[] = {
      {"X1 in out vcc vee opamp", "OPAMP"},
      {"x2\tA\tB\tfilt3 ; the filter", "FILT3"},
      {"X3 1 2 amp PARAMS: GAIN=10", "AMP"},
      {"X4 1 2 lbl TEXT: NAME=a", "LBL"},
      {"X5 1 2 mod   ", "MOD"},
      {"X6", ""},
  };
  // The name is the last word before a comment, PARAMS: or TEXT:, in upper case. For X3 the words
  // left are X3, 1, 2 and amp, which gives AMP; a line with nothing after the instance has no
  // name.
  for (const auto& c : cases) EXPECT_EQ(ExtractSubcircuitName(c.line), c.name) << c.line;
}

TEST(HelpLinks, InfoTargetsOfStatements) {
  using K = InfoTarget::Kind;
  // The flag xcall permits looking up a subcircuit from an X line, and running says that an
  // analysis is open. During a run the same X line stands for the instance X1 instead of the
  // definition OPAMP. A .LIB without a name means the default library, and a .MACRO file name ends
  // at its parenthesis.
  const struct {
    const char* line;
    bool xcall, running;
    K kind;
    const char* name;
  } cases[] = {
      {".LIB \"my models.lib\"", true, false, K::kLibrary, "my models.lib"},
      {".library opamps.lib", false, false, K::kLibrary, "opamps.lib"},
      {".LIB", false, false, K::kLibrary, "NOM.LIB"},
      {".INC parts.inc ; comment", true, false, K::kInclude, "parts.inc"},
      {".include \"a b.inc\"", true, false, K::kInclude, "a b.inc"},
      {".MACRO amp amp.mac(gain=2)", true, false, K::kMacro, "amp.mac"},
      {".MACRO amp", true, false, K::kNone, ""},
      {".TRAN 1n 1u", true, false, K::kNone, ""},
      {".LIB x.lib", true, true, K::kNone, ""},  // dot lines only while no run
      {"X1 1 2 opamp", true, false, K::kSubcircuit, "OPAMP"},
      {"X1 1 2 opamp", false, false, K::kNone, ""},  // without the X-call flag
      {"X1 1 2 opamp", true, true, K::kInstance, "X1"},
  };
  for (const auto& c : cases) {
    const InfoTarget t = InfoStatementTarget(c.line, c.xcall, c.running);
    EXPECT_EQ(t.kind, c.kind) << c.line;
    EXPECT_EQ(t.name, c.name) << c.line;
  }
}

// Which file Info opens, against files in the folders.
TEST(HelpLinks, InfoFindsLibrariesMacrosAndSubcircuitDefinitions) {
  ScratchFolder dir;
  std::filesystem::create_directories(dir.Dir() / "lib");
  std::filesystem::create_directories(dir.Dir() / "data");
  // The default library refers to opamps.lib but defines nothing itself, which the last lookup
  // below depends on.
  dir.Write("lib/NOM.LIB", "* default\n.LIB opamps.lib\n");
  dir.Write("lib/opamps.lib", "* op-amps\n\n.SUBCKT OPAMP in out\nR1 in out 1k\n.ENDS\n");
  dir.Write("lib/parts.inc", "* parts\n");
  dir.Write("data/amp.mac", "[Main]\n");
  dir.Write("data/filt.cir", "[Main]\n");
  SetPathSetting(kPathLibrary, (dir.Dir() / "lib").string());
  SetPathSetting(kPathData, (dir.Dir() / "data").string());

  EXPECT_EQ(FindLibraryFile("parts.inc"), dir.Path("lib/parts.inc"));
  EXPECT_EQ(FindLibraryFile("none.inc"), "");
  EXPECT_EQ(FindMacroFile("amp"), dir.Path("data/amp.mac"));
  EXPECT_EQ(FindMacroFile("filt"), dir.Path("data/filt.cir"));  // no MAC: the CIR
  std::string tried;
  EXPECT_EQ(FindMacroFile("nothing", &tried), "");
  // Both endings were tried, but the name reported is the one with MAC.
  EXPECT_EQ(tried, "nothing.MAC");

  // The text's own definition first, then the libraries it names, then the
  // default library (which names the op-amp library in turn only through
  // the text's own .LIB).
  DefinitionPlace place;
  const std::string own = "* deck\n.SUBCKT FILT a b\nR1 a b 1\n.ENDS\n";
  ASSERT_TRUE(FindSubcircuitDefinition(own, "/decks/own.cir", "filt", place));
  // The path is only handed through to the result: the text is passed in, and /decks/own.cir does
  // not have to exist.
  EXPECT_EQ(place.file, "/decks/own.cir");
  EXPECT_EQ(place.line, 2);
  ASSERT_TRUE(FindSubcircuitDefinition("* deck\n.LIB opamps.lib\nX1 1 2 opamp\n", "", "OPAMP", place));
  EXPECT_EQ(place.file, dir.Path("lib/opamps.lib"));
  // Lines count from 1 and empty ones are included, so .SUBCKT after a comment and an empty line
  // is at 3.
  EXPECT_EQ(place.line, 3);
  // NOM.LIB is searched, but the .LIB line inside it is not followed, so OPAMP stays unknown
  // without a .LIB in the text.
  EXPECT_FALSE(FindSubcircuitDefinition("* deck\n", "", "OPAMP", place));
  SetPathSetting(kPathLibrary, "");
  SetPathSetting(kPathData, "");
}

// The help file opened at a topic through the desktop; a missing one is
// said so.
TEST(HelpAccess, TopicsOpenThroughTheDesktopAndAMissingFileIsReported) {
  ScopedServicesReset services;
  doubles::RecordingReportHost reports;
  reports.mainWindow = true;
  reports.dialogAnswer = 7;  // No
  Services::SetReportHost(&reports);
  ScratchFolder dir;
  std::vector<std::string> opened;
  // Stands in for the desktop: it keeps each URL and reports success, which ProgramHelp remembers
  // for its later messages.
  ProgramHelp help([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  help.SetHelpFile(dir.Path("ov11.html"));
  // No file: the offer to fetch it, declined.
  help.ShowHelpContext(17755);
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(reports.dialogs.size(), 1u);
  EXPECT_NE(reports.dialogs[0].formattedText.find("ov11.html was not found"), std::string::npos)
      << reports.dialogs[0].formattedText;

  // The anchors carry the prefix topic- or kw-, and a keyword is looked up without its dot and in
  // upper case, so .tran finds kw-TRAN.
  dir.Write("ov11.html", "<h2 id=\"topic-17755\">New</h2><p id=\"kw-TRAN\">.TRAN</p>");
  help.ShowHelpContext(17755);
  help.ShowHelpContext(13258);  // a dialog with a topic of its own
  EXPECT_TRUE(help.ShowKeywordHelp(".tran"));
  // An unknown keyword returns false, yet the help still opens at its beginning; this is the last
  // entry in the list, without an anchor. Topic numbers are not checked in this way, as topic-6124
  // is opened although the file does not contain it.
  EXPECT_FALSE(help.ShowKeywordHelp("NOPE"));
  const std::string file = "file://" + dir.Path("ov11.html");
  EXPECT_EQ(opened,
            (std::vector<std::string>{file + "#topic-17755", file + "#topic-6124", file + "#kw-TRAN", file}));
  // Once help worked, a failure says the help could not be started.
  reports.dialogs.clear();
  std::filesystem::remove(dir.Path("ov11.html"));
  // The same help object has to be used here, since the wording depends on its earlier success; a
  // new one would offer to fetch the file again.
  help.ShowHelpContext(1);
  ASSERT_EQ(reports.dialogs.size(), 1u);
  EXPECT_NE(reports.dialogs[0].formattedText.find("could not be started"), std::string::npos);
}

}  // namespace
}  // namespace orvx
