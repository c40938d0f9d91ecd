// Find in files over a scratch folder: which files the patterns take, the
// result line of each kind of match in a circuit and a text file, the
// messages for a missing search text or definition, bounded reading of a
// file without line breaks, links left alone, and stopping.
#include "schematic/find_in_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "circuit/tests/circuit_fixture.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

using testing::ScratchFolder;

class FindInFilesTest : public testing_support::CircuitTest {
 protected:
  FindInFilesTest() {
    reports_.mainWindow = true;
    Services::SetReportHost(&reports_);
    circuit_ = folder_.Write("amp.cir", testing::ReadBytes(CircuitFixture()));
  }
  static std::string CircuitFixture() {
    return std::string(ORVX_TEST_DATA) + "/../../../circuit/tests/data/roundtrip.cir";
  }

  FindInFilesResult Run(int kind, const std::string& text, const std::string& patterns,
                        bool subfolders = false) {
    FindInFilesRequest request;
    request.kind = kind;
    request.text = text;
    request.patterns = patterns;
    request.folders = folder_.Dir().string();
    request.subfolders = subfolders;
    return FindInFiles(request, nullptr);
  }
  static std::vector<std::string> Texts(const FindInFilesResult& result) {
    std::vector<std::string> texts;
    for (const FindInFilesLine& line : result.lines) texts.push_back(line.text);
    return texts;
  }

  ScratchFolder folder_;
  doubles::RecordingReportHost reports_;
  std::string circuit_;
};

TEST(FindInFilesPattern, ExtensionWithoutWildcardMustBeEqual) {
  EXPECT_TRUE(FileFitsPattern("x.cir", "*.cir"));
  EXPECT_TRUE(FileFitsPattern("X.CIR", "*.cir"));
  EXPECT_FALSE(FileFitsPattern("x.cirx", "*.cir"));
  EXPECT_TRUE(FileFitsPattern("x.cirx", "*.cir*"));
  EXPECT_TRUE(FileFitsPattern("amp1.lib", "amp?.*"));
  EXPECT_FALSE(FileFitsPattern("amp12.lib", "amp?.*"));
  EXPECT_EQ(FindInFilesLinePath("/a/b.cir  \tPage=Main"), "/a/b.cir");
}

TEST_F(FindInFilesTest, CircuitLinesFollowTheKindOfMatch) {
  ASSERT_FALSE(testing::ReadBytes(CircuitFixture()).empty());
  folder_.Write("amp.cirx", "Hello\n");
  // The text page wins over the grid text: one line for the file.
  FindInFilesResult result = Run(kFindFilesText, "e", "*.cir");
  EXPECT_EQ(Texts(result), (std::vector<std::string>{circuit_ + "\tSection=amp Page=Text"}));
  EXPECT_EQ(result.filesSearched, 1);  // not amp.cirx
  ASSERT_EQ(result.places.size(), 1u);
  EXPECT_TRUE(result.places[0].inText);
  EXPECT_EQ(result.places[0].offset, 13);  // "* second line" after ".tran 1m" and CR LF

  result = Run(kFindFilesText, "hello", "*.cir");
  EXPECT_EQ(Texts(result), (std::vector<std::string>{circuit_ + "\tPage=Main"}));

  // Every kind adds its own first match: the text page's ".tran 1m" and
  // the attribute R1 (no shape or component is named "1").
  result = Run(kFindFilesAll, "1", "*.cir");
  EXPECT_EQ(Texts(result),
            (std::vector<std::string>{circuit_ + "\tSection=amp Page=Text", circuit_ + "\tPage=Main"}));
  EXPECT_EQ(result.filesFound, 2);
  EXPECT_EQ(Texts(Run(kFindFilesComponent, "resistor", "*.cir")),
            (std::vector<std::string>{circuit_ + "\tPage=Main"}));
  EXPECT_TRUE(reports_.dialogs.empty());
}

TEST_F(FindInFilesTest, TextFilesAreReadInBoundedPiecesAndLinksAreNotFollowed) {
  folder_.Write("notes.txt", "first\r\nsecond\r\nsay Hello there\r\nHello again\r\n");
  std::string longLine(4500, 'x');
  longLine += "NEEDLE";
  longLine += std::string(3, '\0') + "\xff\xfe";
  folder_.Write("blob.txt", longLine);
  FindInFilesResult result = Run(kFindFilesText, "hello", "*.txt");
  EXPECT_EQ(Texts(result), (std::vector<std::string>{folder_.Path("notes.txt")}));
  ASSERT_EQ(result.places.size(), 1u);
  EXPECT_EQ(result.places[0].line, 3);
  EXPECT_EQ(result.places[0].offset, 4);
  EXPECT_EQ(result.filesSearched, 2);

  result = Run(kFindFilesText, "needle", "*.txt");
  ASSERT_EQ(result.places.size(), 1u);
  EXPECT_EQ(result.places[0].offset, 4500);

  // A link to a folder or a file outside is left alone, with or without
  // sub-folders.
  ScratchFolder outside;
  outside.Write("secret.txt", "Hello\n");
  std::filesystem::create_directory_symlink(outside.Dir(), folder_.Dir() / "linked");
  std::filesystem::create_symlink(outside.Dir() / "secret.txt", folder_.Dir() / "secret.txt");
  std::filesystem::create_directory(folder_.Dir() / "sub");
  folder_.Write("sub/deep.txt", "Hello\n");
  result = Run(kFindFilesText, "hello", "*.txt", true);
  EXPECT_EQ(Texts(result),
            (std::vector<std::string>{folder_.Path("notes.txt"), folder_.Path("sub/deep.txt")}));
}

TEST_F(FindInFilesTest, MissingInputsAndStopping) {
  FindInFilesResult result = Run(kFindFilesText, "", "*.cir");
  EXPECT_EQ(Texts(result), (std::vector<std::string>{"Missing search string."}));
  FindInFilesRequest request;
  request.kind = kFindFilesDefinition;
  request.patterns = "*.cir";
  request.folders = folder_.Dir().string();
  result = FindInFiles(request, nullptr);
  EXPECT_EQ(Texts(result), (std::vector<std::string>{"Missing definition."}));
  EXPECT_EQ(FindInFilesTotals(result, 0.25), "Total files found=0 Total files searched=0 Time=0.25 seconds");

  folder_.Write("b.txt", "Hello\n");
  folder_.Write("c.txt", "Hello\n");
  request.kind = kFindFilesText;
  request.text = "hello";
  request.patterns = "*.txt";
  int seen = 0;
  result = FindInFiles(request, [&](const std::string&) { return ++seen < 1; });
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(Texts(result), (std::vector<std::string>{folder_.Path("b.txt"), "Find was stopped by user."}));
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// What the layers above give the search: an open document searched as it
// stands, the analysis windows' lines after the grid texts, and the
// readers of model files (counted only when they could read the file).
TEST_F(FindInFilesTest, SourcesOfTheProgramAreSearchedInTheirPlaces) {
  testing_support::DocPtr open = NewCircuit();
  CircuitPage* page = open->circuit.GetPage(0, 1);
  ASSERT_NE(page, nullptr);
  CCirThread::SetPageText(*page, "* not saved yet: UNSAVEDWORD\r\n");
  folder_.Write("models.lbr", "x");
  folder_.Write("broken.mdl", "x");
  FindInFilesRequest request;
  request.kind = kFindFilesText;
  request.patterns = "*.cir;*.lbr;*.mdl";
  request.folders = folder_.Dir().string();
  request.sources.openCircuit = [&](const std::string& path) { return path == circuit_ ? open.get() : nullptr; };
  request.sources.analyses = [](CCirDoc&) {
    FindInFilesAnalysis ac;
    ac.kind = 1;
    ac.limitTexts = {"F", "db(v(out))", "1e6,1", "0,-60"};
    ac.objectTexts = {"Corner at LIMITWORD"};
    return std::vector<FindInFilesAnalysis>{ac};
  };
  request.sources.modelLibrary = [](const std::string&, const std::string& text, FindInFilesEntryHit* hit) {
    if (text == "db(v(out))") *hit = {"Q2N2222", 3};
    return true;
  };
  request.sources.modelProgram = [](const std::string&, const std::string&, FindInFilesEntryHit*) {
    return false;  // could not be read
  };

  request.text = "unsavedword";
  FindInFilesResult result = FindInFiles(request, nullptr);
  EXPECT_EQ(Texts(result), (std::vector<std::string>{circuit_ + "\tSection=Main Page=Text"}));
  ASSERT_EQ(result.places.size(), 1u);
  EXPECT_EQ(result.places[0].length, 11);
  EXPECT_EQ(result.filesSearched, 2);  // the circuit and the library

  request.text = "db(v(out))";
  result = FindInFiles(request, nullptr);
  EXPECT_EQ(Texts(result), (std::vector<std::string>{circuit_ + "\tAC Limits",
                                                     folder_.Dir().string() + "/models.lbr\tQ2N2222"}));
  EXPECT_EQ(result.lines[0].data, kFindFilesNoPlace);
  EXPECT_EQ(result.lines[1].data, 3);
  EXPECT_EQ(result.filesFound, 2);

  request.text = "limitword";
  result = FindInFiles(request, nullptr);
  EXPECT_EQ(Texts(result), (std::vector<std::string>{circuit_ + "\tAC Analysis Text"}));
}

}  // namespace
}  // namespace orvx
