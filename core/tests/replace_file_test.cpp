#include "core/files/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/errors/error_texts.h"
#include "core/files/text_file.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

using orvx::testing::ReadBytes;
using orvx::testing::ScratchFolder;
namespace fs = std::filesystem;

int FilesIn(const ScratchFolder& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Dir())) ++n;
  return n;
}

// The target changes only on commit; a discarded or failed writer leaves
// the old file and no temporary behind.
TEST(PendingFile, TargetChangesOnlyOnCommit) {
  ScratchFolder dir;
  const std::string path = dir.Write("out.TNO", "old");
  PendingFile pending;
  ASSERT_EQ(OpenPendingFile(path, pending), 0);
  std::fputs("new", pending.stream);
  std::fflush(pending.stream);
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(CommitPendingFile(pending), 0);
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(FilesIn(dir), 1);

  ASSERT_EQ(OpenPendingFile(path, pending), 0);
  std::fputs("dropped", pending.stream);
  DiscardPendingFile(pending);
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(FilesIn(dir), 1);
}

// A link planted at the target is replaced by the file; what it pointed at
// is never written.
TEST(PendingFile, LinkAtTheTargetIsReplacedNotFollowed) {
  ScratchFolder dir;
  const std::string victim = dir.Write("victim", "keep");
  const std::string path = dir.Path("out.DOC");
  fs::create_symlink(victim, path);
  CTextFile file;
  PendingFile pending;
  ASSERT_EQ(OpenPendingTextFile(path, file, pending), 0);
  file.WriteText("report\n");
  EXPECT_EQ(CommitPendingTextFile(file, pending), 0);
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(ReadBytes(path), "report\r\n");
  EXPECT_EQ(ReadBytes(victim), "keep");
}

// Refusals and failures carry the reason and are counted; a device is
// written in place (here the full one, whose writes fail at the flush).
TEST(PendingFile, FailuresCarryTheReasonAndAreCounted) {
  ScratchFolder dir;
  fs::create_directory(dir.Path("folder"));
  struct Case {
    std::string path;
    int error;
  } cases[] = {
      {dir.Path("folder"), EISDIR},
      {dir.Path("missing/out.TNO"), ENOENT},
      {dir.Write("plain", "x") + "/out.TNO", ENOTDIR},
  };
  for (const Case& c : cases) {
    const int before = FileWriteFailureCount();
    PendingFile pending;
    EXPECT_EQ(OpenPendingFile(c.path, pending), FileErrorCode(c.error)) << c.path;
    EXPECT_EQ(pending.stream, nullptr);
    EXPECT_EQ(FileWriteFailureCount(), before + 1) << c.path;
  }
  PendingFile full;
  ASSERT_EQ(OpenPendingFile("/dev/full", full), 0);
  EXPECT_TRUE(full.temporary.empty());
  std::fputs("values", full.stream);
  const int before = FileWriteFailureCount();
  EXPECT_EQ(CommitPendingFile(full), FileErrorCode(ENOSPC));
  EXPECT_EQ(FileWriteFailureCount(), before + 1);
}

// A new file gets the mode the umask leaves; a replaced one keeps its own.
TEST(PendingFile, ModeOfNewAndReplacedFiles) {
  ScratchFolder dir;
  const mode_t mask = ::umask(022);
  PendingFile pending;
  ASSERT_EQ(OpenPendingFile(dir.Path("new.TNO"), pending), 0);
  ASSERT_EQ(CommitPendingFile(pending), 0);
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("new.TNO").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ::chmod(dir.Path("new.TNO").c_str(), 0640);
  ASSERT_EQ(OpenPendingFile(dir.Path("new.TNO"), pending), 0);
  ASSERT_EQ(CommitPendingFile(pending), 0);
  ASSERT_EQ(::stat(dir.Path("new.TNO").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ::umask(mask);
}

// A scratch file of a fixed name never writes through what a killed run
// left at its name.
TEST(FreshScratchFile, RemovesALinkLeftAtItsName) {
  ScratchFolder dir;
  const std::string victim = dir.Write("victim", "keep");
  const std::string path = dir.Path("out.TNO2");
  fs::create_symlink(victim, path);
  int code = -1;
  std::FILE* f = OpenFreshScratchFile(path, &code);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(code, 0);
  std::fputs("case", f);
  std::fclose(f);
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(ReadBytes(path), "case");
  EXPECT_EQ(ReadBytes(victim), "keep");
  EXPECT_EQ(OpenFreshScratchFile(dir.Dir().string(), &code), nullptr);
  EXPECT_EQ(code, FileErrorCode(EISDIR));
}

}  // namespace
}  // namespace orvx
