// Names and preparation of the NEW command's untitled documents.
#include "shell/documents/untitled_documents.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "core/commands/command_ids.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

// The name form depends on document type and extension together: "ckt" under kNewText gives a
// circuit name, and "txt" under kNewCircuit gives an empty string.
TEST(UntitledDocumentsTest, NameFormsAndSharedCounters) {
  const struct {
    int type;
    const char* extension;
    const char* form;
  } table[] = {{kNewCircuit, "cir", "circuit%i.cir"},
               {kNewCircuit, "mac", "circuit%i.mac"},
               {kNewText, "txt", "text%i.txt"},
               {kNewText, "ckt", "circuit%i.ckt"},
               {kNewText, "lib", "library%i.lib"},
               {kNewText, "bat", "script%i.bat"},
               {kNewModelLibrary, "lbr", "library%i.lbr"},
               {kNewModelProgram, "mdl", "mdl%i.mdl"}};
  for (const auto& row : table) EXPECT_EQ(UntitledNameForm(row.type, row.extension), row.form);
  EXPECT_EQ(UntitledNameForm(kNewCircuit, "txt"), "");

  // The process id in the folder name keeps test runs that share the temporary folder apart.
  const fs::path dir = fs::temp_directory_path() / ("orvx_untitled_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so circuit1.cir is on disk before
  // the first name is asked for.
  std::ofstream(dir / "circuit1.cir") << "*";
  // The counters outlive a single call, so the exact numbers below hold only from a reset.
  ResetUntitledCounters();
  // An existing file is skipped; two names in a row differ even unsaved.
  EXPECT_EQ(NextUntitledName(kNewCircuit, "cir", dir.string()), (dir / "circuit2.cir").string());
  EXPECT_EQ(NextUntitledName(kNewCircuit, "cir", dir.string()), (dir / "circuit3.cir").string());
  // Text and script names count together; the macro form on its own.
  EXPECT_EQ(NextUntitledName(kNewText, "txt", dir.string()), (dir / "text1.txt").string());
  // The script gets 2 although no script1.bat exists, because text1.txt has already used 1 from
  // the same counter.
  EXPECT_EQ(NextUntitledName(kNewText, "bat", dir.string()), (dir / "script2.bat").string());
  EXPECT_EQ(NextUntitledName(kNewCircuit, "mac", dir.string()), (dir / "circuit1.mac").string());
  // A type without a name form yields an empty string, not a path.
  EXPECT_EQ(NextUntitledName(7, "cir", dir.string()), "");
  fs::remove_all(dir);
}

// Stands in for the application's windows: it records what CreateUntitledDocument asks for and
// opens nothing. Its view pointer is a made-up non-null address that must never be dereferenced.
struct FakeOpener : IUntitledDocumentHost {
  CThread context;
  std::vector<std::string> opened;
  std::vector<int> commands;
  int maximised = 0, programs = 0;
  bool fail = false;
  CMDIView* Open(int, const std::string& path) override {
    opened.push_back(path);
    return fail ? nullptr : reinterpret_cast<CMDIView*>(std::uintptr_t{0x1000});
  }
  // One context serves whatever view is passed, so a test can read the dialect back from the
  // opener.
  CThread* FirstContext(CMDIView*) override { return &context; }
  void ShowMaximised(CMDIView*) override { ++maximised; }
  void ModelProgramOpened(CMDIView*) override { ++programs; }
  void RunViewCommand(CMDIView*, int command) override { commands.push_back(command); }
};

TEST(UntitledDocumentsTest, TextAndScriptContextsGetThePlainTextMode) {
  FakeOpener opener;
  SetUntitledDocumentHost(&opener);
  for (const char* ext : {"txt", "bat", "ckt", "cir"}) {
    // Reset in each pass, so a mode set for the previous extension cannot satisfy this one.
    opener.context.spiceDialect = 0;
    ASSERT_NE(CreateUntitledDocument(std::string_view(ext) == "cir" ? kNewCircuit : kNewText, ext), nullptr);
    const bool plain = std::string_view(ext) == "txt" || std::string_view(ext) == "bat";
    EXPECT_EQ(opener.context.spiceDialect, plain ? kPlainTextMode : 0) << ext;
  }
  EXPECT_EQ(opener.maximised, 4);
  ASSERT_NE(CreateUntitledDocument(kNewModelProgram, "mdl"), nullptr);
  EXPECT_EQ(opener.programs, 1);
  EXPECT_EQ(opener.commands, std::vector<int>{kCmdMdlUser});
  // A failed open stops there.
  opener.fail = true;
  EXPECT_EQ(CreateUntitledDocument(kNewCircuit, "cir"), nullptr);
  // Four views from the loop and one model program make 5; the failed open adds none.
  EXPECT_EQ(opener.maximised, 5);
  EXPECT_EQ(CreateUntitledDocument(kNewCircuit, "xyz"), nullptr);
  // The host is a local object, so it is unregistered before it goes out of scope.
  SetUntitledDocumentHost(nullptr);
}

}  // namespace
}  // namespace orvx
