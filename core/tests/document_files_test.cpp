// Known document extensions, the document-file lookup, the filters and the
// name checks of the file dialogs.
#include "core/files/document_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files/search_paths.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

TEST(DocumentFilesTest, KnownExtensionRows) {
  const struct {
    const char* ext;
    int kind, rule, folder, primary;
  } rows[] = {{"CIR", 1, 2, 0, 1}, {"MAC", 1, 2, 1, 1}, {"LBR", 3, 1, 1, 0}, {"CKT", 2, 0, 0, 1},
              {"LIB", 2, 0, 1, 0}, {"STM", 2, 0, 0, 0}, {"IBS", 2, 0, 1, 1}, {"MDL", 4, 1, 1, 1},
              {"RES", 2, 0, 1, 0}, {"CAP", 2, 0, 1, 0}, {"IND", 2, 0, 1, 0}, {"BAT", 2, 0, 3, 0}};
  ASSERT_EQ(std::size(rows), KnownExtensions.size());
  for (std::size_t i = 0; i < KnownExtensions.size(); ++i) {
    const KnownExtension& k = KnownExtensions[i];
    EXPECT_STREQ(k.extension, rows[i].ext);
    EXPECT_EQ(k.kind, rows[i].kind) << i;
    EXPECT_EQ(k.saveRule, rows[i].rule) << i;
    EXPECT_EQ(k.folderType, rows[i].folder) << i;
    EXPECT_EQ(k.primary, rows[i].primary) << i;
  }
  EXPECT_EQ(DocumentKindOfFile("/a/amp.Mdl"), 4);
  EXPECT_EQ(KnownExtensionIndex("x.bat"), 11);
  EXPECT_EQ(DocumentKindOfFile("amp"), -1);
  EXPECT_EQ(DocumentKindOfPath("amp.txt"), -1);
}

TEST(DocumentFilesTest, ExtensionListFromFilter) {
  EXPECT_EQ(ExtensionListFromFilter("Circuits (*.cir;*.CIR;*.mac)|*.cir;*.mac|All (*.*)|*.*|"),
            (V{"cir", "mac", "*"}));
  // Four and five letters when the letters go on; digits stop at three.
  EXPECT_EQ(ExtensionListFromFilter("*.jpeg;*.tiff;*.s2p;*.htmlx;*.ab"), (V{"jpeg", "tiff", "s2p", "htmlx"}));
  std::string many;
  for (int i = 0; i < 60; ++i) many += std::string("*.x") + char('a' + i / 26) + char('a' + i % 26) + ";";
  EXPECT_EQ(ExtensionListFromFilter(many).size(), 40u);
}

TEST(DocumentFilesTest, SingleFileNameCheckNamesTheAcceptedExtensions) {
  std::string message;
  EXPECT_TRUE(CheckNameExtension("a.CIR", {"cir", "mac"}, &message));
  EXPECT_TRUE(CheckNameExtension("a", {"cir"}, &message));
  EXPECT_TRUE(CheckNameExtension("a*.x", {"cir"}, &message));
  EXPECT_TRUE(CheckNameExtension("a.x", {"cir", "*"}, &message));
  EXPECT_TRUE(CheckNameExtension("a.x", {}, &message));
  EXPECT_FALSE(CheckNameExtension("a.x", {"cir", "mac", "ckt"}, &message));
  EXPECT_EQ(message, "File name must have an 'cir', 'mac' or 'ckt' extension.");
  EXPECT_FALSE(CheckNameExtension("a.x", {"cir"}, &message));
  EXPECT_EQ(message, "File name must have an 'cir' extension.");
}

TEST(DocumentFilesTest, FiltersOfKindsAndTouchstone) {
  std::string all, circuit, text;
  FilterTextOfKind(all, -2);
  FilterTextOfKind(circuit, 1);
  FilterTextOfKind(text, 2);
  EXPECT_EQ(circuit.find("*.cir"), circuit.find("(*.cir)") + 1);
  EXPECT_NE(circuit.find("*.mac"), std::string::npos);
  EXPECT_NE(text.find("*.ckt"), std::string::npos);  // string 10120 + kind
  EXPECT_EQ(all.rfind("All Files (*.*)|*.*|"), all.size() - 20);
  // Every pattern keeps its place: texts and patterns alternate.
  EXPECT_EQ(std::count(all.begin(), all.end(), '|') % 2, 0);

  EXPECT_EQ(TouchstoneFilterText(2),
            "Touchstone File "
            "(*.s2p;*.z2p;*.y2p;*.g2p;*.h2p;*.t2p;*.a2p)|*.s2p;*.z2p;*.y2p;*.g2p;*.h2p;*.t2p;*.a2p|");
  EXPECT_EQ(TouchstoneFilterText(3), "Touchstone File (*.s3p;*.z3p;*.y3p)|*.s3p;*.z3p;*.y3p|");
  EXPECT_LE(TouchstoneFilterText(2147483647).size(), 200u);

  // The component browser: filter and folders by component type.
  const struct {
    int type;
    bool model;
    const char* pattern;
    int folder;
  } browse[] = {{2, true, "*.res", 1},   {16, false, "*.usr", 0},  {22, false, "*.cir", 1},
                {105, true, "*.jed", 0}, {136, false, "*.s3p", 0}, {7, true, "*.lib", 1},
                {7, false, "*.*", 0}};
  for (const auto& b : browse) {
    std::string filter;
    EXPECT_EQ(ComponentFileFilter(b.type, b.model, 3, filter), b.folder) << b.type;
    EXPECT_NE(filter.find(b.pattern), std::string::npos) << b.type << " " << filter;
  }
}

TEST(DocumentFilesTest, FilterExtensionsTypesAndTheNameOnAFilterChange) {
  const std::string filter =
      "Circuit (*.cir)|*.cir|Macro (*.mac)|*.mac|Touchstone (*.s2p)|*.S2P|Any (*.*)|*.*|";
  EXPECT_EQ(FilterExtension(filter, 1), "CIR");
  EXPECT_EQ(FilterExtension(filter, 2), "MAC");
  EXPECT_EQ(FilterExtension(filter, 0), "");
  EXPECT_EQ(FilterFileType(filter, 2), 1);
  EXPECT_EQ(FilterFileType(filter, 3), 0);
  EXPECT_EQ(FilterFileType(filter, 4), -1);
  const V list = {"cir", "mac"};
  EXPECT_EQ(NameForNewFilter("amp.cir", "MAC", list), "amp.mac");
  EXPECT_EQ(NameForNewFilter("amp.CIR", "MAC", list), "amp.MAC");
  EXPECT_EQ(NameForNewFilter("/d/amp.Cir", "MAC", list), "/d/amp.Mac");
  EXPECT_EQ(NameForNewFilter("amp.x", "MAC", list), "amp.x.mac");
  EXPECT_EQ(NameForNewFilter("amp.mac", "MAC", list), "amp.mac");
  EXPECT_EQ(NameForNewFilter("/d/", "MAC", list), "/d/");
}

TEST(DocumentFilesTest, SaveNamesFollowTheKindsRule) {
  struct {
    const char* typed;
    int kind;
    bool accepted;
    const char* result;
    const char* message;
  } cases[] = {
      {"x.txt", 1, false, "x.CIR", "File name must have an 'CIR' or 'MAC' extension."},
      {"amp", 1, true, "amp.CIR", ""},
      {"amp.mac", 1, true, "amp.mac", ""},
      {"lib", 3, true, "lib.LBR", ""},
      {"lib.dat", 3, false, "lib.LBR", "File name must have an 'LBR' extension."},
      {"net.any", 2, true, "net.any", ""},
      {"fit", 4, true, "fit.MDL", ""},
  };
  for (const auto& c : cases) {
    std::string name = c.typed, message;
    EXPECT_EQ(ValidateSaveName(name, c.kind, &message), c.accepted) << c.typed;
    EXPECT_EQ(name, c.result) << c.typed;
    EXPECT_EQ(message, c.message) << c.typed;
  }
}

TEST(DocumentFilesTest, InvalidCharactersAndTheSpacedExtension) {
  EXPECT_EQ(CleanInvalidNameChars("C:/my fo?lder/a<b>|c\".cir"), "C:/my folder/abc.cir");
  EXPECT_EQ(CleanInvalidNameChars("a*b:c"), "abc");
  std::string name = "amp. cir";
  FixSpacedExtension(name);
  EXPECT_EQ(name, "amp.cir ");
  name = "amp. txt";
  FixSpacedExtension(name);
  EXPECT_EQ(name, "amp. txt");
}

TEST(DocumentFilesTest, NameBoxSearchShortensTheTextUntilAnItemMatches) {
  const V items = {"Amp.cir", "amplifier.cir", "bias.cir"};
  EXPECT_EQ(NamePrefixMatch("AMPL", items), 1);
  EXPECT_EQ(NamePrefixMatch("ampx", items), 0);
  EXPECT_EQ(NamePrefixMatch("bz", items), 2);
  EXPECT_EQ(NamePrefixMatch("zz", items), -1);
  EXPECT_EQ(NamePrefixMatch("", items), -1);
}

TEST(DocumentFilesTest, DialogViewNames) {
  for (const char* name : {"Thumbnails", "Tiles", "Icons", "List", "Details"})
    EXPECT_STREQ(FileDialogViewName(FileDialogViewFromName(name)), name);
  EXPECT_EQ(FileDialogViewFromName("Thumbnails"), 28717);
  EXPECT_EQ(FileDialogViewFromName("Icons"), 28713);
  EXPECT_EQ(FileDialogViewFromName("Huge"), 0);
}

class DocumentLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = scratch.Path("data");
    library = scratch.Path("library");
    fs::create_directories(data);
    fs::create_directories(library);
    SetPathSetting(kPathData, data);
    SetPathSetting(kPathLibrary, library);
  }
  void TearDown() override {
    SetPathSetting(kPathData, "");
    SetPathSetting(kPathLibrary, "");
    SetInitialPathOption(kInitialPathDefined);
    SetActiveDocumentFolderSource(nullptr);
    for (int t : {0, 1, 2, 5}) GetRememberedFolder(t)->clear();
  }
  void Touch(const std::string& folder, const std::string& name) {
    std::ofstream(folder + "/" + name) << "*\n";
  }
  testing::ScratchFolder scratch;
  ScopedServicesReset services;
  std::string data, library;
};

TEST_F(DocumentLookupTest, BareNamesTryTheKnownExtensionsInTableOrder) {
  Touch(library, "amp.mac");
  std::string path = "amp";
  EXPECT_EQ(FindDocumentFile(path, kLookupOpen, -1, 0), 1);
  EXPECT_EQ(path, library + "/amp.mac");
  Touch(data, "amp.cir");
  path = "amp";
  EXPECT_EQ(FindDocumentFile(path, kLookupOpen, -1, 0), 1);
  EXPECT_EQ(path, data + "/amp.cir");
  // A CIR in the Library folders is not searched for there.
  Touch(library, "filt.cir");
  path = "filt";
  EXPECT_EQ(FindDocumentFile(path, kLookupOpen, -1, 0), 2);
  EXPECT_EQ(path, "filt");
  // Kinds restrict the rows; primaryOnly skips LIB.
  Touch(library, "mods.lib");
  path = "mods";
  EXPECT_EQ(FindDocumentFile(path, kLookupOpen, 2, 1), 2);
  EXPECT_EQ(path, "mods");
  EXPECT_EQ(FindDocumentFile(path, kLookupOpen, 2, 0), 2);
  EXPECT_EQ(path, library + "/mods.lib");
  // An extension names its kind and its folders; an unknown one opens as text.
  path = "amp.MAC";
  EXPECT_EQ(FindDocumentFile(path, kLookupOpen, -1, 0), 1);
  EXPECT_EQ(path, library + "/amp.mac");
  path = "none";
  EXPECT_EQ(FindDocumentFile(path, kLookupOpen, -1, 0), 2);
  EXPECT_EQ(path, "none");
}

TEST_F(DocumentLookupTest, InitialFoldersByOption) {
  fs::create_directories(scratch.Path("last"));
  std::string out;
  GetFileTypeDirectory(out, kFileTypeLibrary);
  EXPECT_EQ(out, library + "/");
  EXPECT_EQ(*GetRememberedFolder(kFileTypeLibrary), library);  // filled with the default
  EXPECT_EQ(GetRememberedFolder(kFileTypeNone), nullptr);
  EXPECT_EQ(GetRememberedFolder(9), GetRememberedFolder(kFileTypeDocument));

  *GetRememberedFolder(kFileTypeData) = scratch.Path("last");
  SetInitialPathOption(kInitialPathLast);
  GetFileTypeDirectory(out, kFileTypeData);
  EXPECT_EQ(out, scratch.Path("last") + "/");
  SetInitialPathOption(kInitialPathCurrent);
  GetFileTypeDirectory(out, kFileTypeData);  // no active document: the default
  EXPECT_EQ(out, data + "/");
  SetActiveDocumentFolderSource([] { return std::string("/elsewhere/"); });
  GetFileTypeDirectory(out, kFileTypeData);
  EXPECT_EQ(out, "/elsewhere/");
}

}  // namespace
}  // namespace orvx
