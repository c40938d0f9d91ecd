/*
 * Checks how error codes become message text. Host errno values fold into codes from 15951 to
 * 15992, a code loads its text and a word such as "Error", and marks such as "#W" or "%E" are
 * stripped or turned into that word. The state behind this outlives a single call: the thread's
 * stored argument, a context lookup and the string service, so the fixture sets up and takes down
 * around each test. The last two tests run CheckWritablePath on real folders and read its messages
 * from a recording double.
 */
#include "core/errors/error_texts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"

using namespace orvx;

namespace {

class ErrorTexts : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so no test runs without its error
  // records.
  void SetUp() override { ASSERT_TRUE(InitError(2)); }
  void TearDown() override {
    FreeErrorRecords();
    // The string service has to go before the words are loaded again; in the other order a test's
    // translated words would stay in use.
    Services::SetStrings(nullptr);
    LoadErrorWords();  // back to the built-in words
  }
  ScopedServicesReset reset_;
};

}  // namespace

TEST_F(ErrorTexts, RuntimeErrorNumbering) {
  struct Case {
    int host;
    int code;
    const char* text;
  } cases[] = {
      {EPERM, 15951, "Operation not permitted"},     {ENOENT, 15952, "No such file or directory"},
      {EACCES, 15963, "Permission denied"},          {EEXIST, 15967, "File exists"},
      {EMFILE, 15974, "Too many open files"},        {EFBIG, 15977, "File too large"},
      {ENOSPC, 15978, "No space left on device"},    {ERANGE, 15984, "Result too large"},
      {EDEADLK, 15986, "Resource deadlock avoided"}, {ENAMETOOLONG, 15988, "Filename too long"},
      {ENOTEMPTY, 15991, "Directory not empty"},     {EILSEQ, 15992, "Illegal byte sequence"},
  };
  for (const Case& c : cases) {
    // A code is 15950 plus the run time's own error number, which can differ from the host's:
    // EDEADLK is 35 on Linux, but here 15986 - 15950 = 36.
    EXPECT_EQ(FileErrorCode(c.host), c.code) << c.host;
    EXPECT_STREQ(RuntimeErrorText(c.code - 15950), c.text);
    EXPECT_TRUE(IsRuntimeErrorCode(c.code));
  }
  // Zero stays zero, so success does not turn into an error; the two negative values get codes
  // outside the errno block.
  EXPECT_EQ(FileErrorCode(0), 0);
  EXPECT_EQ(FileErrorCode(-1), 15023);
  EXPECT_EQ(FileErrorCode(-7), 15022);
  EXPECT_FALSE(IsRuntimeErrorCode(15950));
  EXPECT_FALSE(IsRuntimeErrorCode(15993));
}

TEST_F(ErrorTexts, FileErrorWithStoredArgument) {
  // Set once and quoted by three of the loads below: loading a text of this kind does not use the
  // argument up.
  SetErrorArgument("x");
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {15952, "No such file or directory 'x'"},
      {15963, "Permission denied 'x'"},
      {15974, "Too many open files 'x'"},
      {15977, "File too large"},  // no argument for this one
  };
  for (const Case& c : cases) {
    // LoadMessageText takes the code by reference and may replace it, so the const case value
    // needs a copy.
    int code = c.code;
    std::string text;
    const char* word = LoadMessageText(text, code, nullptr);
    EXPECT_EQ(text, c.text);
    ASSERT_NE(word, nullptr);
    EXPECT_STREQ(word, "Error");
  }
  // While a message is being composed the reporter supplies the name.
  ScopedMessageComposing composing;
  int code = 15952;
  std::string text;
  LoadMessageText(text, code, nullptr);
  EXPECT_EQ(text, "No such file or directory '%s'");
}

TEST_F(ErrorTexts, BufferFormTruncatesAndSkipsArgumentThatDoesNotFit) {
  SetErrorArgument("a-long-file-name.cir");
  char buffer[32];
  int code = 15952;
  LoadMessageText(buffer, sizeof buffer, code);
  // The text has 25 characters and the quoted name would add 23, more than the 31 that fit, so the
  // argument is dropped whole instead of being cut.
  EXPECT_STREQ(buffer, "No such file or directory");
  char tiny[8];
  code = 15100;
  LoadMessageText(tiny, sizeof tiny, code);
  // Seven characters and the terminating zero fill the eight bytes.
  EXPECT_STREQ(tiny, "Invalid");
}

TEST_F(ErrorTexts, StoredMessagesAreLiteralAndConsumed) {
  ErrorContext context;
  // The "#W" selects the word "Warning" and is removed. The "%s" must survive: literal comes back
  // true to say that this text is not a format.
  context.ErrorText = "#Wnode 5 floats 100%s";
  // The lambda below captures nothing, so it can only reach a variable with static storage.
  static ErrorContext* current = nullptr;
  current = &context;
  SetCurrentContextLookup([] { return current; });
  int code = 15060;
  bool literal = false;
  std::string text;
  const char* word = LoadMessageText(text, code, &literal);
  EXPECT_TRUE(literal);
  EXPECT_EQ(text, "node 5 floats 100%s");
  EXPECT_STREQ(word, "Warning");

  // 15061 (and 15060 with no context text): the thread's argument, whose
  // stored code replaces the code.
  SetErrorArgument("#Ebad.lib");
  GetThreadMathRecord()->storedCode = 15952;
  code = 15061;
  word = LoadMessageText(text, code, &literal);
  EXPECT_EQ(text, "bad.lib");
  EXPECT_STREQ(word, "Error");
  EXPECT_EQ(code, 15952);
  // Loading this message empties the record, so an old argument or code cannot turn up in a later
  // error.
  EXPECT_EQ(GetThreadMathRecord()->argument, "");
  EXPECT_EQ(GetThreadMathRecord()->storedCode, 0);
  // The context is local to this test; a lookup left in place would hand out a pointer to a dead
  // object.
  SetCurrentContextLookup(nullptr);
}

TEST_F(ErrorTexts, MarksAndWords) {
  doubles::MapStrings strings;
  // Strings 27 and 28 stand in for "Error" and "Warning". They take effect through LoadErrorWords,
  // which therefore runs after the service is set.
  strings.texts = {{27, "Fehler"}, {28, "Warnung"}, {500, "%Wcheck the value"}, {501, "plain text"}};
  Services::SetStrings(&strings);
  LoadErrorWords();

  std::string out;
  // The last argument chooses between keeping the mark, in its "#" form, and replacing it with the
  // loaded word.
  ErrorCodeText(out, 500, "", false);
  EXPECT_EQ(out, "#Wcheck the value");
  ErrorCodeText(out, 500, "", true);
  EXPECT_EQ(out, "Warnung: check the value");
  ErrorCodeText(out, 15952, "a.cir", false);
  EXPECT_EQ(out, "No such file or directory 'a.cir'");
  ErrorCodeText(out, 15055, "a.cir", true);
  EXPECT_EQ(out, "");
  // With code 0 the text already in out is used, and just its mark changes form.
  out = "%Eown";
  ErrorCodeText(out, 0, "", false);
  EXPECT_EQ(out, "#Eown");

  // An unmarked text gets the error word unless only_marked is set. "#X" is not a known mark, so
  // it counts as unmarked and stays in the text.
  struct Case {
    const char* in;
    bool only_marked;
    const char* out;
  } cases[] = {
      {"plain", true, "plain"},
      {"plain", false, "Fehler: plain"},
      {"#Wsoft", true, "Warnung: soft"},
      {"%Ehard", true, "Fehler: hard"},
      {"#Xno mark", false, "Fehler: #Xno mark"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    PrefixErrorWord(text, c.only_marked);
    EXPECT_EQ(text, c.out);
  }
  std::string empty;
  PrefixErrorWordStr(empty, false);
  EXPECT_EQ(empty, "");

  std::string text = "%Wlanguage";
  StripErrorMarkStr(text);  // only "#" marks
  EXPECT_EQ(text, "%Wlanguage");
  std::string word;
  EXPECT_TRUE(StripErrorMark(text, &word));
  EXPECT_EQ(text, "language");
  EXPECT_EQ(word, "Warnung");
  char raw[] = "#Eraw";
  const char* raw_word = nullptr;
  StripErrorMark(raw, &raw_word);
  EXPECT_STREQ(raw, "raw");
  EXPECT_STREQ(raw_word, "Fehler");

  // A known word is matched in any letter case, loses the "OV11" in front and takes its loaded
  // spelling; an unknown word leaves the caption whole.
  EXPECT_EQ(NormalizeCaption("ov11 WARNUNG"), "Warnung");
  EXPECT_EQ(NormalizeCaption("OV11 Fehler"), "Fehler");
  EXPECT_EQ(NormalizeCaption("OV11 Note"), "OV11 Note");
}

TEST_F(ErrorTexts, StringsUseOnlyTheirOwnPlaceholder) {
  EXPECT_EQ(FormatWithOneString("Math library error: %s", "log(0)"), "Math library error: log(0)");
  // The first "%s" is filled, later placeholders stay and "%%" becomes "%". The inserted "a%n" is
  // not scanned again, so a name holding a percent sign cannot act as a format.
  EXPECT_EQ(FormatWithOneString("%s %s %d 100%%", "a%n"), "a%n %s %d 100%");
}

TEST_F(ErrorTexts, CheckWritablePath) {
  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  auto dir = orvx::testing::MakePrivateFolder("orvx_cwp");
  std::filesystem::create_directories(dir);
  std::string missing = (dir / "nofolder" / "a.cir").string();
  EXPECT_EQ(CheckWritablePath(nullptr, missing), 1);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "No such file or directory '" + missing + "'");
  EXPECT_EQ(messages.messages[0].caption, "OV11 Error");

  // A bare extension and an empty name are refused too, each with its own message, which makes
  // three in total.
  EXPECT_EQ(CheckWritablePath(nullptr, (dir / ".cir").string()), 1);
  EXPECT_EQ(CheckWritablePath(nullptr, ""), 1);
  ASSERT_EQ(messages.messages.size(), 3u);
  EXPECT_EQ(messages.messages[2].text, "Please enter a file name.");

  std::string fine = (dir / "new.cir").string();
  EXPECT_EQ(CheckWritablePath(nullptr, fine), 0);
  { std::ofstream(fine) << "keep"; }
  EXPECT_EQ(CheckWritablePath(nullptr, fine), 0);
  std::ifstream in(fine);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");  // the check never truncates
  std::filesystem::remove_all(dir);
}

TEST_F(ErrorTexts, CheckWritablePathRefusesAPipe) {
  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  auto dir = orvx::testing::MakePrivateFolder("orvx_cwp_pipe");
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "pipe").string();
  // Opening a pipe for writing normally blocks until a reader appears, so a check that simply
  // opened the path would hang this test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(CheckWritablePath(nullptr, fifo), 1);  // refused at once, never waiting for a reader
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find(fifo), std::string::npos);
  std::filesystem::remove_all(dir);
}
