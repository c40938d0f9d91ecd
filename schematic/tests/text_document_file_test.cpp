/*
 * Checks that a text document survives the way from disk to the editor and back, with its display
 * settings kept in comment lines after the text. ReloadText fills the editor and the target,
 * SaveText writes them out, and the tests compare the raw bytes. The fixture gives each test an
 * emptied folder of its own and a recording message service, so reports can be counted.
 */
#include "schematic/ctwindow/txtedit/text_document_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/files/spice_dialect.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

class TextDocumentFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = orvx::testing::MakePrivateFolder("orvx_textdoc");
    // Files left by a run that broke off would upset the entry count in the failure test.
    fs::remove_all(folder);
    fs::create_directories(folder);
    Services::SetMessages(&messages);
    SetTextPageDefaults(&settings);
    target.settings = &settings;
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string Path(const char* name) const { return (folder / name).string(); }
  static void Write(const std::string& path, const std::string& bytes) {
    // Binary mode keeps CR LF as given. The unnamed stream closes at the end of the statement, so
    // the bytes are in the file before a test loads it.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  ScopedServicesReset reset;
  doubles::RecordingMessages messages;
  fs::path folder;
  TextDisplaySettings settings;
  TextLoadTarget target;
  TextBuffer editor;
};

TEST_F(TextDocumentFile, SavedTrailerReloadsTheColourScheme) {
  const std::string deck = Path("a.cir");
  Write(deck, "R1 1 0 1k");
  std::int64_t fileTime = 0;
  ASSERT_EQ(ReloadText(deck, nullptr, editor, target, &fileTime), 0);
  EXPECT_GT(fileTime, 0);
  settings.background = 0x102030;  // shown as #302010
  ASSERT_EQ(SaveText(deck, editor, settings, true, kPSpice, &fileTime), 0);
  const std::string saved = Read(deck);
  // The deck was written without a line end, so saving puts a CR LF before the trailer: 9 + 2 + 14
  // + 2 = 27 characters.
  EXPECT_EQ(saved.substr(0, 27), "R1 1 0 1k\r\n;$version=9.00\r\n");
  EXPECT_NE(saved.find("\r\n;$bgcolor=#302010\r\n"), std::string::npos);
  EXPECT_EQ(saved.substr(saved.size() - 20), ";$SpiceType=PSPICE\r\n");

  // Fresh settings and a fresh target: the values checked below must come from the file.
  TextDisplaySettings reloaded;
  TextLoadTarget again;
  again.settings = &reloaded;
  CDoc document;
  ASSERT_EQ(ReloadText(deck, &document, editor, again, nullptr), 0);
  EXPECT_EQ(editor.Text(), "R1 1 0 1k\r\n");
  EXPECT_EQ(reloaded.background, 0x102030u);
  EXPECT_TRUE(again.trailerFlag);
  EXPECT_EQ(again.spiceType, kPSpice);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(TextDocumentFile, PlainDocumentIsWrittenAsItsText) {
  const std::string deck = Path("b.cir");
  Write(deck, "* title\r\nV1 1 0 1");
  ASSERT_EQ(ReloadText(deck, nullptr, editor, target, nullptr), 0);
  const std::string out = Path("copy.cir");
  // With no trailer wanted and no type stated, saving adds nothing, not even a final line end.
  ASSERT_EQ(SaveText(out, editor, settings, false, kSpiceTypeNotStated, nullptr), 0);
  EXPECT_EQ(Read(out), "* title\r\nV1 1 0 1");
}

TEST_F(TextDocumentFile, FailuresAreReportedWithThePathAndLeaveNoTemporaryFile) {
  Write(Path("text"), "x");
  // Gives the editor a known text, which the failed reload at the end must leave alone.
  ASSERT_EQ(ReloadText(Path("text"), nullptr, editor, target, nullptr), 0);
  // A folder in the way: the new text cannot replace it.
  fs::create_directories(folder / "dir.cir" / "inner");
  EXPECT_EQ(SaveText(Path("dir.cir"), editor, settings, false, kSpiceTypeNotStated, nullptr), 15055);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find("dir.cir"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(folder / "dir.cir" / "inner"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 2);  // "text" and the folder: no temporary file left

  EXPECT_EQ(ReloadText(Path("missing.cir"), nullptr, editor, target, nullptr), 15055);
  ASSERT_EQ(messages.messages.size(), 2u);
  EXPECT_NE(messages.messages[1].text.find("missing.cir"), std::string::npos);
  EXPECT_EQ(editor.Text(), "x");  // the editor keeps its text
}

}  // namespace
}  // namespace orvx
