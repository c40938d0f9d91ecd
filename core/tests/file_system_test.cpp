/*
 * Checks path lookup, writability probes, name tables, a short-text holder and the search through
 * open documents. The path tests build real files in a scratch folder, pass paths in the wrong
 * case or with backslashes, and compare what comes back. The open-document test works on a
 * program-wide list and swaps in recording services, so its entries must stay alive until its last
 * check.
 */
#include "core/files/file_system.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "core/files/string_lists.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"

using namespace orvx;
using orvx::testing::ReadBytes;
using orvx::testing::ScratchFolder;

TEST(FileSystem, LengthAndTime) {
  ScratchFolder dir;
  const std::string path = dir.Write("f.txt", "12345");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FileLength(f), 5);
  std::fclose(f);
  EXPECT_GT(FileModTime(path.c_str()), 0);
  EXPECT_EQ(FileModTime(dir.Path("missing").c_str()), 0);
  EXPECT_EQ(SourceModTime(dir.Path("missing").c_str()), 0);
}

TEST(FileSystem, IsFileWritableNeverChangesTheFile) {
  ScratchFolder dir;
  const std::string existing = dir.Write("keep.txt", "precious");
  const std::string readOnly = dir.Write("ro.txt", "r");
  chmod(readOnly.c_str(), 0444);
  EXPECT_EQ(IsFileWritable(existing.c_str()), 1);
  EXPECT_EQ(ReadBytes(existing), "precious");
  EXPECT_EQ(IsFileWritable(dir.Path("new.txt").c_str()), 1);
  // The probe must answer for a name not yet there without leaving a file behind: it said 1 above,
  // yet the name still does not exist.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("new.txt")));
  EXPECT_EQ(IsFileWritable(dir.Path("missing/new.txt").c_str()), 0);
  // Mode 0444 stops an ordinary user but not root, so the expected refusal depends on who runs the
  // test.
  if (geteuid() != 0) {
    EXPECT_EQ(IsFileWritable(readOnly.c_str()), 0);
  } else if (std::filesystem::exists("/sys/kernel/notes")) {
    // Root may write any plain file; a read-only kernel file still refuses.
    EXPECT_EQ(IsFileWritable("/sys/kernel/notes"), 0);
  }
}

TEST(FileSystem, FixPathCaseFindsTheSpellingOnDisk) {
  ScratchFolder dir;
  std::filesystem::create_directories(dir.Path("Sub"));
  dir.Write("Sub/Mixed.CIR", "");
  const std::string base = dir.Path("");
  // A wildcard or a name that is not on disk leaves the whole path as given, folder included:
  // sub/other.cir keeps sub although the disk has Sub. Separators are kept too.
  const struct {
    std::string in, out;
  } cases[] = {
      {base + "sub/mixed.cir", base + "Sub/Mixed.CIR"},
      {base + "SUB\\MIXED.cir", base + "Sub\\Mixed.CIR"},
      {base + "sub/*.cir", base + "sub/*.cir"},
      {base + "sub/other.cir", base + "sub/other.cir"},
      // The folder as on disk: only the name is looked for, separators kept.
      {base + "Sub/mixed.cir", base + "Sub/Mixed.CIR"},
      {base + "Sub\\MIXED.cir", base + "Sub\\Mixed.CIR"},
      {base + "Sub/Mixed.CIR/x", base + "Sub/Mixed.CIR/x"},
  };
  for (const auto& c : cases) {
    char buffer[kMaxPath];
    std::strcpy(buffer, c.in.c_str());
    FixPathCase(buffer);
    EXPECT_EQ(std::string(buffer), c.out);
  }
}

TEST(FileSystem, InputPathsFromOtherSystemsAreFound) {
  ScratchFolder dir;
  std::filesystem::create_directories(dir.Path("Models"));
  dir.Write("Models/Diode.lib", "D\r\n");
  const std::string base = dir.Path("");
  // Unlike FixPathCase, this also turns backslashes into slashes, because the result has to open
  // on this system. A path that leads to no file comes back unchanged, as none.lib shows below.
  EXPECT_EQ(ResolveInputPath((base + "models\\DIODE.LIB").c_str()), base + "Models/Diode.lib");
  EXPECT_EQ(ResolveInputPath((base + "Models/Diode.lib").c_str()), base + "Models/Diode.lib");
  EXPECT_EQ(ResolveInputPath((base + "models\\none.lib").c_str()), base + "models\\none.lib");

  // Paths longer than the old 260-byte buffers are found and spelled too.
  const std::string deep = "Models/" + std::string(200, 'L') + "/" + std::string(120, 'M');
  std::filesystem::create_directories(dir.Path(deep));
  dir.Write(deep + "/Deep.lib", "D\r\n");
  const std::string asked = base + "models\\" + std::string(200, 'l') + "\\" + std::string(120, 'M');
  EXPECT_EQ(ResolveInputPath((asked + "\\DEEP.LIB").c_str()), base + deep + "/Deep.lib");
  // The output file need not exist: its folder is respelled from disk and new.lib is kept as
  // asked.
  EXPECT_EQ(ResolveOutputPath((asked + "\\new.lib").c_str()), base + deep + "/new.lib");
}

TEST(FileSystem, ArchiveExtensionsAndFolders) {
  for (const char* e :
       {"zip", "rar", "tar", "cur", "xls", "exe", "com", "dll", "pdf", "mp3", "mp4", "ZIP", "Mp4"})
    EXPECT_EQ(HasArchiveExtension((std::string("d/a.") + e).c_str()), 1) << e;
  for (const char* p : {"d/a.cir", "d/a.lib", "d/zip", "d/a.zipx", "d.zip/a"})
    EXPECT_EQ(HasArchiveExtension(p), 0) << p;
  ScratchFolder dir;
  EXPECT_EQ(MakeFolder(dir.Path("new").c_str()), 0);
  // Failures are 15950 plus the system error number, so EEXIST (17) gives 15967 and ENOENT (2)
  // gives 15952.
  EXPECT_EQ(MakeFolder(dir.Path("new").c_str()), 15950 + 17);   // exists
  EXPECT_EQ(MakeFolder(dir.Path("a/b/c").c_str()), 15950 + 2);  // parent missing
  EXPECT_EQ(FileAccess(dir.Path("new").c_str(), 0), 0);
  EXPECT_EQ(FileAccess(dir.Path("nothing").c_str(), 0), -1);
}

TEST(FileSystem, NameValueTables) {
  // Two names share the value 1, so the lookup by value must return the first in table order,
  // Dash. The lookup by name ignores case but needs the full name: Dots does not match Dot.
  const NameValuePair table[] = {{"Solid", 0}, {"Dash", 1}, {"Dashed", 1}, {"Dot", 2}};
  EXPECT_STREQ(LookupNameByValue(1, table, 4, "?"), "Dash");
  EXPECT_STREQ(LookupNameByValue(9, table, 4, "?"), "?");
  EXPECT_EQ(LookupValueByName("dOT", table, 4, -1), 2);
  EXPECT_EQ(LookupValueByName("Dots", table, 4, -1), -1);
}

TEST(FileSystem, InlineText12) {
  InlineText12 holder;
  // Eleven characters and the closing zero fill 12 bytes exactly; one character more no longer
  // fits and is kept outside the holder.
  EXPECT_EQ(str_pcpy12(&holder, "12345678901"), 0);
  EXPECT_TRUE(holder.IsInline());
  EXPECT_STREQ(holder.c_str(), "12345678901");
  EXPECT_EQ(str_pcpy12(&holder, "123456789012"), 0);
  EXPECT_FALSE(holder.IsInline());
  EXPECT_STREQ(holder.c_str(), "123456789012");
  EXPECT_EQ(str_pcpy12(&holder, "ab"), 0);
  EXPECT_TRUE(holder.IsInline());
  EXPECT_STREQ(holder.c_str(), "ab");
  str_pcpy12(&holder, nullptr);
  EXPECT_STREQ(holder.c_str(), "");
}

namespace {
// A document in the open-document list for the length of a test.
struct ListedDoc {
  // The list refers to this very doc member, so the object must stay where it is while listed.
  explicit ListedDoc(const char* path, CMDIView* view) {
    doc.pathName = path;
    doc.view = view;
    DocListAdd(&GetOpenDocumentList(), &doc);
  }
  // Without this the program-wide list would keep a pointer to a destroyed document.
  ~ListedDoc() { DocListRemove(&GetOpenDocumentList(), &doc); }
  CDoc doc;
};
// No object lies behind these addresses; they serve to tell views apart and must not be
// dereferenced.
CMDIView* FakeView(int n) { return reinterpret_cast<CMDIView*>(static_cast<std::uintptr_t>(0x1000 * n)); }
}  // namespace

TEST(FileSystem, OpenDocumentsByPath) {
  ScopedServicesReset reset;
  // This entry comes first and matches /W/a.CIR but has no view, so the search must go past it to
  // shown.
  ListedDoc hidden("/w/a.cir", nullptr);
  ListedDoc shown("/w/A.cir", FakeView(1));
  ListedDoc other("/w/b.txt", FakeView(2));
  other.doc.kind = 2;
  EXPECT_EQ(FindOpenDocByPath("/W/a.CIR"), &shown.doc);  // the first one with a view
  EXPECT_EQ(FindOpenDocByPath("\\w\\b.txt"), &other.doc);
  EXPECT_EQ(FindOpenDocByPath("/w/c.cir"), nullptr);
  EXPECT_EQ(FindOpenDocByPath(nullptr), nullptr);

  doubles::RecordingMessages messages;
  doubles::MapStrings strings;
  strings.texts[13510] = "The file %s is open in another window.";
  Services::SetMessages(&messages);
  Services::SetStrings(&strings);
  // The file is open in the asking view itself, which is no conflict; the next call asks for a
  // file that is not open. Neither may show a message.
  EXPECT_EQ(CheckFileNotOpenElsewhere(nullptr, FakeView(1), "/w/a.cir"), 0);
  EXPECT_EQ(CheckFileNotOpenElsewhere(nullptr, FakeView(3), "/w/d.cir"), 0);
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(CheckFileNotOpenElsewhere(nullptr, FakeView(2), "/w/a.cir"), 15055);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text.rfind("The file /w/a.cir is open in another window.", 0), 0u);
  EXPECT_EQ(messages.messages[0].style, 16u);
}

TEST(FileSystem, IsFileWritableRefusesPipesWithoutWaiting) {
  ScratchFolder dir;
  const std::string fifo = dir.Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    // With a reader an open for writing would succeed: still no file to save into.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(IsFileWritable(fifo.c_str()), 0);
    close(reader);
  }
  // Without a reader a plain open for writing would wait forever.
  EXPECT_EQ(IsFileWritable(fifo.c_str()), 0);
  EXPECT_EQ(IsFileWritable(dir.Path("").c_str()), 1);  // the folder itself, named as a folder
  ASSERT_EQ(mkdir(dir.Path("sub").c_str(), 0700), 0);
  // Without a trailing separator a folder is taken as a file name and refused.
  EXPECT_EQ(IsFileWritable(dir.Path("sub").c_str()), 0);
}
