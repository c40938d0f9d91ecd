/*
 * Reads SPICE decks through ReadSpiceLine and compares the logical lines, return codes and line
 * counters with fixed expectations. SourceOf opens one text as memory, as a document page or as a
 * disk file, so a single table of cases can run over the three kinds of source. The position lives
 * in the source, so consecutive reads continue where the last one stopped. Conditional text also
 * needs an IfBlockState that is Reset before a source's first read and then handed to each read of
 * it. Other tests call the line classifiers and in-place text helpers directly.
 */
#include "engine/spice/spice_line_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/file_codes.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/if_block_state.h"
#include "engine/context/thread.h"
#include "engine/spice/line_services.h"
#include "engine/spice/reader_switches.h"
#include "engine/tests/document_pages.h"

namespace orvx {
namespace {

using OnePage = testing_support::DocumentPages;

// The numeric value appears in failure messages: 0 is memory, 1 a page, 2 a disk file.
enum class Kind { kMemory, kPage, kFile };

// A text opened as a memory source, a page of a document or a disk file
// read from its stream.
class SourceOf {
 public:
  // ASSERT macros cannot be used in a constructor, so a failed open is recorded with EXPECT and
  // the test goes on. The folder is used for disk files only; the tests declare it before the
  // SourceOf, so the source is closed before the folder is destroyed.
  SourceOf(Kind kind, const std::string& text, orvx::testing::ScratchFolder& folder) {
    switch (kind) {
      case Kind::kMemory:
        EXPECT_EQ(source.OpenMemoryText(text), 0);
        break;
      case Kind::kPage:
        pages.text = text;
        // OpenThreadText is given an owner and indexes but no text, so the pages must hold the
        // text and be registered before it is called.
        Services::SetPages(&pages);
        source.OpenThreadText(&owner, -1, 0, 0, 0, 0);
        break;
      case Kind::kFile:
        EXPECT_EQ(source.OpenInputText(folder.Write("deck.cir", text).c_str()), 0);
        break;
    }
  }
  // The body runs before the members are destroyed, so owner and pages still exist while the
  // source closes.
  ~SourceOf() { source.Close(); }

  // Every logical line up to the end of the source.
  std::vector<std::string> All(unsigned flags = kReadStatement) {
    std::vector<std::string> lines;
    std::optional<std::string> line;
    // The cap keeps a reader that hands out lines without advancing from looping for ever. A case
    // must therefore expect fewer than 100 lines to be read whole.
    while (HasMoreLines(source) && lines.size() < 100) {
      const int rc = ReadSpiceLine(source, line, flags, nullptr);
      // The end may be found only by the read itself, so this code stops the loop and is not a
      // failure.
      if (rc == kEndOfData) break;
      EXPECT_EQ(rc, 0);
      // A read may succeed without giving a line; that one is skipped. An empty string is a line
      // and is kept, which the "star first" case relies on.
      if (line) lines.push_back(*line);
    }
    return lines;
  }

  ScopedServicesReset services;
  OnePage pages;
  CThread owner;
  CTextFile source;
};

// One raw text with the lines All must return for it, in order.
struct LineCase {
  const char* name;
  const char* text;
  std::vector<std::string> lines;
};

TEST(SpiceLineReader, LogicalLinesFromMemoryPagesAndFiles) {
  // In "continuation" each "+" gives way to a single blank and the star line in between does not
  // end the statement, so four physical lines give "R1 1 2 10K TC=0.01". Blank runs shrink to one
  // except inside double quotes, where "a  b" becomes "A  B". A ";" comment is cut, but text after
  // ";$ove" in any case stays, and .WARNING keeps the case of its message.
  const LineCase cases[] = {
      {"continuation", "R1 1 2\r\n+ 10K\r\n* comment\r\n+ TC=0.01\r\n", {"R1 1 2 10K TC=0.01"}},
      {"comment", "r1 1 2 10k ; my note\nR2 3 4\n", {"R1 1 2 10K", "R2 3 4"}},
      {"marker", "Q1 1 2 3 QN ;$ove data=x\n", {"Q1 1 2 3 QN ;$OVE DATA=X"}},
      {"marker any case", "Q1 1 2 3 QN ;$OvE a\n", {"Q1 1 2 3 QN ;$OVE A"}},
      {"warning", ".warning Hello World\n", {".WARNING Hello World"}},
      {"empty line inside", "R1 1 2\n\n   \n+ 10K\nC1 2 0 1p", {"R1 1 2 10K", "C1 2 0 1P"}},
      {"tabs and blanks", "\t V1\t1   0\tDC 5 \r\n", {"V1 1 0 DC 5"}},
      {"two spaces only", "R1 1  2 3\n", {"R1 1 2 3"}},
      {"other blank only", "R1 1\v2\f3\n", {"R1 1 2 3"}},
      {"quoted blanks", "X1 1 2 \"a  b\" c\n", {"X1 1 2 \"A  B\" C"}},
      {"star first", "* title comment\nR1 1 2 3\n", {"", "R1 1 2 3"}},
  };
  for (Kind kind : {Kind::kMemory, Kind::kPage, Kind::kFile}) {
    for (const LineCase& c : cases) {
      // Folder and source are new for each case, so no read position or file carries over to the
      // next.
      orvx::testing::ScratchFolder folder;
      SourceOf s(kind, c.text, folder);
      EXPECT_EQ(s.All(), c.lines) << c.name << " kind " << static_cast<int>(kind);
    }
  }
}

// A last line without a line feed is still a full statement, and the end is reported only by the
// read after it.
TEST(SpiceLineReader, FileLastLineWithoutLineFeedThenEnd) {
  orvx::testing::ScratchFolder folder;
  SourceOf s(Kind::kFile, "R1 1 2 1k\nC1 2 0 1p", folder);
  std::optional<std::string> line;
  ASSERT_EQ(ReadSpiceLine(s.source, line, kReadStatement, nullptr), 0);
  EXPECT_EQ(*line, "R1 1 2 1K");
  ASSERT_EQ(ReadSpiceLine(s.source, line, kReadStatement, nullptr), 0);
  EXPECT_EQ(*line, "C1 2 0 1P");
  // Lines count from 0, so the second physical line is 1.
  EXPECT_EQ(s.source.logicalFirstLine, 1);
  EXPECT_EQ(ReadSpiceLine(s.source, line, kReadStatement, nullptr), kEndOfData);
  // The optional is emptied at the end, so the text of the previous read cannot be taken for a new
  // line.
  EXPECT_FALSE(line.has_value());
}

TEST(SpiceLineReader, TrailingCommentsStayForTheNextRead) {
  orvx::testing::ScratchFolder folder;
  SourceOf s(Kind::kMemory, "R1 1 2\n+ 3\n* one\n\n* two\nR2 3 4\n", folder);
  std::optional<std::string> line;
  // To learn whether a "+" line follows, the reader must look past the comments. With
  // kLineLeaveComments it then goes back, so the comments form the next logical line;
  // kLineKeepStars keeps their text instead of blanking it.
  const unsigned flags = kLineLeaveComments | kLineKeepStars;
  ASSERT_EQ(ReadSpiceLine(s.source, line, flags, nullptr), 0);
  EXPECT_EQ(*line, "R1 1 2 3");
  EXPECT_EQ(s.source.lineNumber, 2);  // set back to the first comment line
  ASSERT_EQ(ReadSpiceLine(s.source, line, flags, nullptr), 0);
  EXPECT_EQ(*line, "* ONE * TWO");
  EXPECT_EQ(s.source.logicalFirstLine, 2);
  ASSERT_EQ(ReadSpiceLine(s.source, line, flags, nullptr), 0);
  EXPECT_EQ(*line, "R2 3 4");
  EXPECT_EQ(s.source.logicalFirstLine, 5);
}

TEST(SpiceLineReader, KeepStructureWithAndWithoutVerbatim) {
  orvx::testing::ScratchFolder folder;
  const std::string text = "r1 1 2 ; c\r\n+ 10k\r\n* star\r\nR2 3 4\r\n";
  struct Case {
    int verbatim;
    unsigned flags;
    // Kept structure means line breaks and letter case survive. Without kLineDropCR a CR shows up
    // as a blank, so "; c\r\n" is expected as "; c \n"; with it, as "; c\n". Verbatim keeps the
    // star line even without kLineKeepStars.
    const char* expected;
  } cases[] = {
      {0, kLineKeepStructure, "r1 1 2 ; c \n+ 10k"},  // star line blanked, trailing blanks cut
      {0, kLineKeepStructure | kLineKeepStars, "r1 1 2 ; c \n+ 10k \n* star"},
      {1, kLineKeepStructure, "r1 1 2 ; c \n+ 10k \n* star"},
      {1, kLineKeepStructure | kLineDropCR | kLineKeepTrailing, "r1 1 2 ; c\n+ 10k\n* star\n"},
  };
  for (const Case& c : cases) {
    // Set before the source is opened and in force for this one case.
    ScopedReaderSwitch verbatim(&SpiceReaderSwitches::verbatim, c.verbatim);
    SourceOf s(Kind::kMemory, text, folder);
    std::optional<std::string> line;
    ASSERT_EQ(ReadSpiceLine(s.source, line, c.flags, nullptr), 0);
    EXPECT_EQ(*line, c.expected) << c.flags << " verbatim " << c.verbatim;
  }
}

// A statement of single-spaced words loses only its line end, whichever
// flags ask for structure, trailing blanks or carriage returns.
TEST(SpiceLineReader, PlainLinesLoseOnlyTheirLineEnd) {
  orvx::testing::ScratchFolder folder;
  // kLineKeepTrailing alone still loses the line end: "r2 3 4\n" gives "R2 3 4". Only together
  // with kLineKeepStructure does the "\n" stay, and then the letters are not capitalised either.
  struct Case {
    const char* text;
    unsigned flags;
    const char* expected;
  } cases[] = {
      {"r2 3 4\n", 0, "R2 3 4"},
      {"r2 3 4", 0, "R2 3 4"},
      {"r2 3 4\r\n", 0, "R2 3 4"},
      {"r2 3 4\r\n", kLineDropCR, "R2 3 4"},
      {"r2 3 4\n", kLineKeepTrailing, "R2 3 4"},
      {"r2 3 4\n", kLineKeepStructure, "r2 3 4"},
      {"r2 3 4\r\n", kLineKeepStructure | kLineDropCR, "r2 3 4"},
      {"r2 3 4\n", kLineKeepStructure | kLineKeepTrailing, "r2 3 4\n"},
      {"r2 3 4 \n", kLineKeepStructure, "r2 3 4"},
      {".warning Keep Case\n", 0, ".WARNING Keep Case"},
  };
  for (const Case& c : cases) {
    SourceOf s(Kind::kMemory, c.text, folder);
    std::optional<std::string> line;
    ASSERT_EQ(ReadSpiceLine(s.source, line, c.flags, nullptr), 0);
    // Stops the test here, since reading an empty optional in the next line would be undefined.
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, c.expected) << c.text << " flags " << c.flags;
  }
}

TEST(SpiceLineReader, DotLinesOnlyAndKeepCase) {
  orvx::testing::ScratchFolder folder;
  SourceOf s(Kind::kMemory, "r1 1 2\n.subckt amp in out\n", folder);
  std::optional<std::string> line;
  ScopedReaderSwitch keepCase(&SpiceReaderSwitches::keepCase, 1);
  ASSERT_EQ(ReadSpiceLine(s.source, line, kLineDotOnly, nullptr), 0);
  // A line that is passed over returns 0 with no text, so a caller has to test the optional and
  // not just the code.
  EXPECT_FALSE(line.has_value());
  ASSERT_EQ(ReadSpiceLine(s.source, line, kLineDotOnly, nullptr), 0);
  EXPECT_EQ(*line, ".subckt amp in out");  // keep-case without flag 0x10
  // The keepCase switch is still 1 here, yet the kReadSubcktHeaders flags give capitals.
  SourceOf upper(Kind::kMemory, ".subckt amp in out\n", folder);
  ASSERT_EQ(ReadSpiceLine(upper.source, line, kReadSubcktHeaders, nullptr), 0);
  EXPECT_EQ(*line, ".SUBCKT AMP IN OUT");
}

// A dot-statement reader gets every statement a full read would show with a
// leading point, whatever precedes the point, and nothing for the others.
TEST(SpiceLineReader, DotStatementsOnlyMissNoStatement) {
  orvx::testing::ScratchFolder folder;
  const std::string text =
      "* title\n+ .lib x\nR1 1 2 10\n.model d1 d\n\f.param k=1\n; .end\n\t.ends\nc1 1 0\n+ 1p\n";
  // Both sources hold the same text and are read in step, one logical line each per pass.
  SourceOf full(Kind::kMemory, text, folder);
  SourceOf dots(Kind::kMemory, text, folder);
  std::optional<std::string> all, some;
  int statements = 0;
  while (HasMoreLines(full.source)) {
    ASSERT_TRUE(HasMoreLines(dots.source));
    ASSERT_EQ(ReadSpiceLine(full.source, all, kReadStatement, nullptr), 0);
    ASSERT_EQ(ReadSpiceLine(dots.source, some, kReadStatement | kLineDotStatementsOnly, nullptr), 0);
    // A skipped statement must use up as many physical lines as a full read of it; otherwise the
    // two sources would drift apart and compare different statements.
    EXPECT_EQ(full.source.lineNumber, dots.source.lineNumber);
    // The first character is looked at only once the line is known to exist and not be empty.
    if (all && !all->empty() && (*all)[0] == '.') {
      ++statements;
      ASSERT_TRUE(some.has_value()) << *all;
      EXPECT_EQ(*some, *all);
    } else if (some) {
      EXPECT_EQ(*some, *all);  // a line that may have been one comes back whole
    }
  }
  EXPECT_EQ(statements, 4);  // .LIB (after the title), .MODEL, .PARAM, .ENDS
}

TEST(SpiceLineReader, ConditionalTextKeepsOnlyTheActiveBranch) {
  orvx::testing::ScratchFolder folder;
  const char* text =
      "R1 1 2\n"
      ".IF 0\n"
      "+ 10K\n"
      ".ELIF 1\n"
      "+ 20K\n"
      ".IF 0\n"
      "+ 25K\n"
      ".ENDIF\n"
      ".ELSE\n"
      "+ 30K\n"
      ".ENDIF\n"
      "+ TC=1\n"
      "R2 3 4\n";
  SourceOf s(Kind::kMemory, text, folder);
  CThread context;
  IfBlockState state;
  // The same state goes into each read below, since a block may stay open from one read to the
  // next.
  state.Reset(&context, 1, true, 0);
  std::optional<std::string> line;
  ASSERT_EQ(ReadSpiceLine(s.source, line, kReadStatement, &state), 0);
  EXPECT_EQ(*line, "R1 1 2 20K TC=1");
  // Both blocks were opened and closed within the single read.
  EXPECT_EQ(state.Depth(), 0);
  ASSERT_EQ(ReadSpiceLine(s.source, line, kReadStatement, &state), 0);
  EXPECT_EQ(*line, "R2 3 4");
  EXPECT_EQ(s.source.logicalFirstLine, 12);
}

TEST(SpiceLineReader, ConditionalErrorsAreReportedWithTheirLine) {
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  orvx::testing::ScratchFolder folder;
  SourceOf s(Kind::kMemory, "R1 1 2\n.ENDIF\nR2 3 4\n", folder);
  CThread context;
  IfBlockState state;
  state.Reset(&context, 1, true, 0);
  std::optional<std::string> line;
  // The first read already fails: looking for a continuation of R1, it meets an .ENDIF while no
  // block is open.
  EXPECT_EQ(ReadSpiceLine(s.source, line, kReadStatement, &state), 15055);
  ASSERT_FALSE(host.errorWindow.empty());
  EXPECT_NE(host.errorWindow.back().text.find(".ENDIF without an open .IF"), std::string::npos);
  EXPECT_NE(host.errorWindow.back().text.find("Line:\t2"), std::string::npos);

  // A comment after a directive or its condition is no part of it.
  host.errorWindow.clear();
  SourceOf commented(Kind::kMemory, ".IF 0 ; off\r\nR1 1 2\r\n.ELSE;on\r\nR2 3 4\r\n.ENDIF;x\r\nR3 5 6\r\n",
                     folder);
  // Drops whatever the failed read left in the state before another source is read with it.
  state.Reset(&context, 1, true, 0);
  std::vector<std::string> lines;
  while (HasMoreLines(commented.source)) {
    ASSERT_EQ(ReadSpiceLine(commented.source, line, kReadStatement, &state), 0);
    // Reads that give no text are passed over, so only statements are compared.
    if (line && !line->empty()) lines.push_back(*line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"R2 3 4", "R3 5 6"}));
  EXPECT_EQ(state.Depth(), 0);
  EXPECT_TRUE(host.errorWindow.empty());

  // Silent evaluation: nothing reported, no error.
  ScopedReaderSwitch silent(&SpiceReaderSwitches::silentEvaluation, 1);
  // The error window was empty at the check above, so an entry found below could come only from
  // this stray .ELSE.
  SourceOf again(Kind::kMemory, ".ELSE\nR2 3 4\n", folder);
  state.Reset(&context, 1, true, 0);
  EXPECT_EQ(ReadSpiceLine(again.source, line, kReadStatement, &state), 0);
  EXPECT_TRUE(host.errorWindow.empty());
}

// A protected block is read through its mask, without counting lines, and a
// conditional statement inside it may span far more lines than the source
// has: the keep-mask grows with them.
TEST(SpiceLineReader, DecipheredBlockSpanningManyLines) {
  orvx::testing::ScratchFolder folder;
  SourceOf s(Kind::kMemory, "R9 9 0 1\n", folder);
  std::string plain = "R1 1 2\n.IF 0\n";
  // These 500 continuation lines all fall into the false branch, so the one statement runs over
  // far more lines than the one-line source has.
  for (int i = 0; i < 500; ++i) plain += "+ X" + std::to_string(i) + "\n";
  plain += ".ELSE\n+ 5K\n.ENDIF\nR2 3 4\n";
  std::string mask(plain.size(), '\0');
  // The mask is as long as the text and repeats every 64 bytes. XOR undoes itself: the first byte
  // 'R' is 0x52, 0x52 ^ 0x5A gives 0x08, and 0x08 ^ 0x5A gives 0x52 again.
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<char>(0x5A ^ (i & 0x3F));
  std::string masked = plain;
  for (std::size_t i = 0; i < masked.size(); ++i) masked[i] = static_cast<char>(plain[i] ^ mask[i]);
  // Set before the first read, so the block is read ahead of the source's own "R9 9 0 1".
  ASSERT_EQ(s.source.SetPendingBlock(masked, mask), 0);

  CThread context;
  IfBlockState state;
  state.Reset(&context, 1, true, 0);
  std::optional<std::string> line;
  ASSERT_EQ(ReadSpiceLine(s.source, line, kReadStatement, &state), 0);
  EXPECT_EQ(*line, "R1 1 2 5K");
  ASSERT_EQ(ReadSpiceLine(s.source, line, kReadStatement, &state), 0);
  EXPECT_EQ(*line, "R2 3 4");
  EXPECT_FALSE(s.source.HasPendingBlock());
  // The block held 506 lines, yet the count still stands at the source's first line.
  EXPECT_EQ(s.source.lineNumber, 0);  // block lines are not counted
  ASSERT_EQ(ReadSpiceLine(s.source, line, kReadStatement, &state), 0);
  EXPECT_EQ(*line, "R9 9 0 1");
}

// A keyword matches in any case but must be a whole word: ".ENDS;x" is accepted and ".ENDSPICE" is
// not, though it begins with .ENDS. The "$" keywords must stand at the very start, so a point
// before them is refused.
TEST(SpiceLineReader, LineTests) {
  EXPECT_TRUE(IsEndsLine(".ENDS"));
  EXPECT_TRUE(IsEndsLine(".ends amp"));
  EXPECT_TRUE(IsEndsLine(".ENDS;x"));
  EXPECT_FALSE(IsEndsLine(".ENDSPICE"));
  EXPECT_TRUE(IsEndSpiceLine(".endspice;"));
  EXPECT_TRUE(IsModelLine(".model DX D"));
  EXPECT_FALSE(IsModelLine(".MODELX DX D"));
  EXPECT_TRUE(IsSubcktLine(".SUBCKT AMP 1 2"));
  EXPECT_FALSE(IsSubcktLine(".SUBCKTX"));
  EXPECT_TRUE(IsSubcktLine(".subckt amp"));
  EXPECT_TRUE(IsSpiceLine(".SPICE"));
  EXPECT_FALSE(IsSpiceLine(".SPICEX"));
  EXPECT_TRUE(IsEncryptedStartLine("$ENCRYPTED_START"));
  EXPECT_TRUE(IsEncryptedStartLine("$ENCRYPTED_START key"));
  EXPECT_TRUE(IsEncryptedEndLine("$encrypted_end x"));
  EXPECT_FALSE(IsEncryptedEndLine(".$ENCRYPTED_END"));
}

TEST(SpiceLineReader, CommentsAndQuotesInPlace) {
  struct Case {
    std::string in;
    bool keepStructure;
    bool keepStars;
    std::string out;
  };
  for (const Case& c : {
           Case{"R1 A B 1K", false, false, "R1 A B 1K"},
           Case{"R1\tA B 1K ; load", false, false, "R1 A B 1K       "},
           Case{"R1 A B ;$OVE mark", false, false, "R1 A B ;$OVE mark"},
           Case{"* note\nR1 A B 1K", false, false, "       R1 A B 1K"},
           Case{"* note\nR1 A B 1K", false, true, "* note R1 A B 1K"},
           Case{"R1 A\n+ B 1K", false, false, "R1 A   B 1K"},
           Case{"R1 A\n+ B 1K", true, false, "R1 A\n+ B 1K"},
       }) {
    std::string text = c.in;
    // Works on the buffer and cannot change its length, so removed text turns into as many blanks:
    // " ; load" leaves 7. Without kept structure the line feed and "+" are blanked as well, and
    // "A\n+ B" becomes A and B with three blanks between.
    BlankSpiceComments(text.data(), text.size(), c.keepStructure, true, c.keepStars);
    EXPECT_EQ(text, c.out) << c.in;
  }
  // Single quotes become braces, except within double quotes and among the arguments of DIFD,
  // where 'A' stays while the later 'Z' turns into {Z}.
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"R1 A B 1K", "R1 A B 1K"},
           {"R1 A B 'X*2'", "R1 A B {X*2}"},
           {"V1 A 0 \"'q'\" 'Y'", "V1 A 0 \"'q'\" {Y}"},
           {"B1 A 0 V=DIFD('A') 'Z'", "B1 A 0 V=DIFD('A') {Z}"},
       }) {
    std::string text = in;
    ConvertQuotesToBraces(text);
    EXPECT_EQ(text, out) << in;
  }
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Arbitrary bytes never crash the reader or hang it: every read consumes
// text, and the conditional state reports instead of failing.
TEST(SpiceLineReader, ArbitraryTextIsReadToItsEnd) {
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  Services::SetReportHost(&host);
  // Pieces of directives, line ends, quotes and brackets, so that random picks often come close to
  // real syntax.
  const char alphabet[] = "R1 .IF.ELSE.ENDIF\n\r\t+*;$OVE'\"{}()0,=";
  // A fixed seed gives the same texts in each run, so a failing round can be repeated.
  std::uint32_t seed = 12345;
  // Unsigned arithmetic wraps by definition. The low 8 bits are dropped because they repeat
  // soonest in a generator of this kind.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  CThread context;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    // Lengths run from 0 to 199, so the empty text may occur too.
    const int length = static_cast<int>(next() % 200);
    for (int i = 0; i < length; ++i)
      text += (next() % 8 == 0) ? static_cast<char>(next() % 256) : alphabet[next() % (sizeof alphabet - 1)];
    CTextFile source;
    ASSERT_EQ(source.OpenMemoryText(text), 0);
    IfBlockState state;
    state.Reset(&context, 1, true, 0);
    std::optional<std::string> line;
    int reads = 0;
    // A text has at most 199 bytes and each read must take at least one, so 1000 is only a
    // backstop.
    while (HasMoreLines(source) && reads < 1000) {
      const std::int64_t before = source.cursor;
      // Every third round leaves comments and every odd round passes the state, so the
      // combinations repeat after six rounds.
      const unsigned flags = (round % 3 == 0) ? kLineLeaveComments : kReadStatement;
      // An error code is an allowed outcome for such text and just ends the round.
      if (ReadSpiceLine(source, line, flags, round % 2 ? &state : nullptr) != 0) break;
      ASSERT_GT(source.cursor, before) << round;
      ++reads;
    }
    source.Close();
  }
}

}  // namespace
}  // namespace orvx
