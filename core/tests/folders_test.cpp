/*
 * Checks how the root, program and temporary folders are chosen, how paths are split, changed and
 * created, and how switches are taken out of a command line. The folder functions read environment
 * variables and keep their result program-wide, so tests first set the environment through a guard
 * that restores it, then call SetProgramFolders or InitTempFolder, and then ask for folders. The
 * switch functions edit the text or list they are given, so the tests compare both the result and
 * what is left.
 */
#include "core/folders/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/errors/result_codes.h"
#include "core/folders/command_switches.h"
#include "core/tests/file_test_util.h"

using namespace orvx;
namespace fs = std::filesystem;

namespace {

// Sets (or unsets) an environment variable for the scope of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied at once, because setenv or unsetenv may make the pointer from getenv invalid.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  // Empty when the variable was not set before, in which case the destructor unsets it instead of
  // leaving an empty text.
  std::optional<std::string> old_;
};

class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = orvx::testing::MakePrivateFolder("orvx_folders");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    FreeProgramFolders();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The file holds its own name, so a test can tell after a rename whose content it reads. The
  // stream closes at the end of the statement.
  void Touch(const std::string& name) const { std::ofstream(Path(name)) << name; }
  fs::path dir_;
};

}  // namespace

TEST_F(Folders, RootFolderFromCommandLine) {
  std::string line = "x.cir /root:/data/Work/ /T";
  SetProgramFolders(&line);
  // Just the switch is cut out, so the blanks on both sides of it stay. The root loses its
  // trailing separator.
  EXPECT_EQ(line, "x.cir  /T");
  EXPECT_EQ(RootFolder(), "/data/Work");
  EXPECT_EQ(RootFolderPath("orvx.dat"), "/data/Work/orvx.dat");
  EXPECT_EQ(ProgramFolder(), fs::canonical("/proc/self/exe").parent_path().string());

  line = "x.cir /ROOT:D:\\Work\\";
  SetProgramFolders(&line);
  EXPECT_EQ(RootFolder(), "D:\\Work");
  EXPECT_EQ(line, "x.cir ");

  // Inside a path it is no switch; without the switch the data root is used and made.
  ScopedEnv xdg("XDG_DATA_HOME", Path("xdg").c_str());
  line = "/home/me/root:x/a.cir";
  SetProgramFolders(&line);
  EXPECT_EQ(line, "/home/me/root:x/a.cir");
  EXPECT_EQ(RootFolder(), Path("xdg") + "/orvx");
  EXPECT_TRUE(IsFolder(RootFolder()));
  // The cast picks the text overload; a plain nullptr would fit the argument-list overload equally
  // well. A null line means no switch, so the data root is used.
  SetProgramFolders(static_cast<std::string*>(nullptr));
  EXPECT_EQ(RootFolder(), Path("xdg") + "/orvx");
}

TEST_F(Folders, TempFolderIsPrivatePerUser) {
  std::string own = "ov11-" + std::to_string(::geteuid());
  ScopedEnv tmpdir("TMPDIR", nullptr);
  {
    // With TMPDIR unset TEMP is used, and of its list the entry before the semicolon is taken.
    ScopedEnv temp("TEMP", (Path("t") + ";/other").c_str());
    InitTempFolder();
    EXPECT_EQ(TempFolder(), Path("t") + "/" + own + "/");
    struct stat st {};
    ASSERT_EQ(::stat(TempFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(TempFilePath("T.CIR"), TempFolder() + "T.CIR");

    // Deleted while running: made again before a file in it is used.
    fs::remove_all(TempFolder());
    EnsureTempFolder(TempFolder() + "x.tmp");
    EXPECT_TRUE(IsFolder(TempFolder()));

    std::string a, b;
    ASSERT_EQ(CreateUniqueTempFile("spill", ".dat", a), 0);
    ASSERT_EQ(CreateUniqueTempFile("spill", ".dat", b), 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(GetExtension(a), ".dat");
    EXPECT_EQ(GetFolder(a), TempFolder());
  }
  // Someone else's link in place of our folder is never followed.
  fs::create_directories(Path("u"));
  fs::create_directory_symlink(dir_, Path("u") + "/" + own);
  ScopedEnv set_tmpdir("TMPDIR", Path("u").c_str());
  InitTempFolder();
  // The taken name gets a dash and an ending the test does not fix, so just the beginning is
  // compared.
  EXPECT_EQ(TempFolder().rfind(Path("u") + "/" + own + "-", 0), 0u) << TempFolder();
  EXPECT_TRUE(IsFolder(TempFolder()));
}

TEST_F(Folders, NameSplitting) {
  // A folder keeps its closing separator, which may be a slash, a backslash or the colon of a
  // drive. The extension starts at the last dot of the name, so x.old.txt has the title x.old, and
  // a dot in a folder does not count.
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* title;
    const char* extension;
  } cases[] = {
      {"C:\\a\\b\\x.cir", "C:\\a\\b\\", "x.cir", "x", ".cir"},
      {"/home/me/x.old.txt", "/home/me/", "x.old.txt", "x.old", ".txt"},
      {"x.cir", "", "x.cir", "x", ".cir"},
      {"x", "", "x", "x", ""},
      {"a.b\\x", "a.b\\", "x", "x", ""},
      {"a.b/x", "a.b/", "x", "x", ""},
      {" <Data>sub\\x.cir ", " <Data>sub\\", "x.cir", "x", ".cir"},
      {"C:x.cir", "C:", "x.cir", "x", ".cir"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFolder(c.path), c.folder) << c.path;
    EXPECT_EQ(GetFileName(c.path), c.name) << c.path;
    EXPECT_EQ(GetFileTitle(c.path), c.title) << c.path;
    if (c.path[0] != ' ') {
      EXPECT_EQ(GetExtension(c.path), c.extension) << c.path;
    }
  }
  EXPECT_EQ(GetDocumentFolder(""), "");
}

TEST_F(Folders, ExtensionChanges) {
  // An extension that differs just in case is left alone, its leading dot may be given or not, and
  // the last one is replaced: x.old.txt with dat gives x.old.dat.
  struct Case {
    const char* path;
    const char* extension;
    const char* result;
  } cases[] = {
      {"a.CIR", ".cir", "a.CIR"},
      {"dir.old\\a", "txt", "dir.old\\a.txt"},
      {"dir.old/a", "txt", "dir.old/a.txt"},
      {"x.old.txt", "dat", "x.old.dat"},
      {"a", "", "a"},
      {"a.cir", "..x", "a..x"},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(SetFileExtension(path, c.extension), c.result) << c.path;
  }
  std::string path = "dir.old/a";
  std::string extension;
  EXPECT_FALSE(SplitExtension(path, &extension));
  path = "dir/a.b.c";
  // In dir/a.b.c the dots are at 5 and 7, and the last one counts. SplitExtension cuts there and
  // returns c without its dot, unlike GetExtension, which keeps it.
  EXPECT_EQ(FindExtensionDot(path), 7u);
  EXPECT_TRUE(SplitExtension(path, &extension));
  EXPECT_EQ(path, "dir/a.b");
  EXPECT_EQ(extension, "c");
  path = "sub";
  EXPECT_TRUE(AddMacExtension(path));
  EXPECT_EQ(path, "sub.MAC");
  EXPECT_FALSE(AddMacExtension(path));
}

TEST_F(Folders, NumberedCopyNames) {
  Touch("a.cir");
  Touch("a.cir0");
  // The number goes after the full name and counts from 0: a.cir0 is taken, so a.cir1 is next.
  // NumberedExtension puts it after the new extension instead.
  EXPECT_EQ(MakeNumberedCopyName(Path("a.cir")), Path("a.cir1"));
  std::string path = Path("a.cir");
  EXPECT_EQ(NumberedExtension(path, "bak"), Path("a.bak0"));
}

TEST_F(Folders, SanitizeFileName) {
  // With whole false the text is a bare name, so separators go as well; with whole true they stay,
  // as does the colon of the drive, while the one in my:dir goes.
  struct Case {
    const char* in;
    bool whole;
    const char* out;
  } cases[] = {
      {"a:b*c?.cir", false, "abc.cir"},
      {"\"x|y<z>\\/.cir\"", false, "xyz.cir"},
      {"C:\\my:dir\\a?b.cir", true, "C:\\mydir\\ab.cir"},
      {"/home/a*b/c:d.cir", true, "/home/ab/cd.cir"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    SanitizeFileName(text, c.whole);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST_F(Folders, CreateFolderPath) {
  std::string deep = Path("a") + "/b/c/";
  EXPECT_EQ(CreateFolderPath(deep), 0);
  EXPECT_TRUE(IsFolder(Path("a") + "/b/c"));
  EXPECT_EQ(CreateFolderPath(deep), 0);
  EXPECT_EQ(CreateFolderPath(Path("w") + "\\x\\y\\"), 0);  // names from other systems
  EXPECT_TRUE(IsFolder(Path("w") + "/x/y"));
  Touch("file");
  // A plain file in the way is reported as kErrNoSuchFile, also when it is the last part of the
  // path.
  EXPECT_EQ(CreateFolderPath(Path("file") + "/c"), kErrNoSuchFile);
  EXPECT_EQ(CreateFolderPath(Path("file")), kErrNoSuchFile);
  EXPECT_FALSE(IsFolder(Path("file")));
  EXPECT_FALSE(IsFolder(""));
  EXPECT_EQ(FileAccessError(Path("file")), 0);
  EXPECT_EQ(FileAccessError(Path("none")), kErrNoSuchFile);
  EXPECT_EQ(FileAccessError(std::string(5000, 'n')), kErrNameTooLong);  // rejected, never cut
}

TEST_F(Folders, RenameFileRetry) {
  Touch("old");
  int attempts = 0;
  EXPECT_EQ(RenameFileRetry(Path("old"), Path("new"), &attempts), 0);
  EXPECT_EQ(attempts, 1);

  Touch("other");
  EXPECT_EQ(RenameFileRetry(Path("other"), Path("new"), &attempts), kErrFileExists);
  EXPECT_EQ(attempts, 1);  // the new name exists: stop at once, nothing replaced
  std::ifstream kept(Path("new"));
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "old");

  EXPECT_EQ(RenameFileRetry(Path("other"), Path("nofolder") + "/x", &attempts), kErrNoSuchFile);
  // The source exists here, so the rename is tried 22 times in all before giving up. A missing
  // source gives the same code after one attempt, so the count is what tells them apart.
  EXPECT_EQ(attempts, 22);
  EXPECT_EQ(RenameFileRetry(Path("gone"), Path("x"), &attempts), kErrNoSuchFile);
  EXPECT_EQ(attempts, 1);
}

// Each case prints what the function returned and what is left of the line.
TEST(CommandSwitches, FindAndTakeSwitches) {
  // For find, result is the position of the switch or -1. Case is ignored, but the switch must be
  // a whole word outside quotes; a blank, an equals sign or the next slash may end it. In "a /T"/T
  // x the quoted one is skipped, which gives 6. The line is trimmed even when nothing is found.
  struct Case {
    const char* function;
    const char* line;
    const char* sw;
    std::string result;
    const char* rest;
  } cases[] = {
      {"find", "c:\\a.cir /t", "/T", "9", "c:\\a.cir"},
      {"find", "a.cir /debug", "/DEBUG", "6", "a.cir"},
      {"find", "a.cir /DEBUGEND", "/DEBUG", "-1", "a.cir /DEBUGEND"},
      {"find", "a.cir /DEBUGEND", "/DEBUGEND", "6", "a.cir"},
      {"find", "x /TX", "/T", "-1", "x /TX"},
      {"find", "/T=1", "/T", "0", "=1"},
      {"find", "/T/A x", "/T", "0", "/A x"},
      {"find", "\"/T\" x", "/T", "-1", "\"/T\" x"},
      {"find", "\"a /T\"/T x", "/T", "6", "\"a /T\" x"},
      {"find", "  x  ", "/T", "-1", "x"},
      {"find", "/home/debug/x.cir", "/DEBUG", "-1", "/home/debug/x.cir"},
      {"find", "\"/home/x.cir", "/HOME", "-1", "\"/home/x.cir"},
      {"value", "/POINTS=400 a.cir", "/POINTS", "400", "a.cir"},
      {"value", "a.cir /POINTS \t400", "/POINTS", "400", "a.cir"},
      {"value", "a.cir", "/POINTS", "100", "a.cir"},
      {"value", "/POINTS=\"4 0\"", "/POINTS", "\"4", "0\""},
      {"analysis", "/T /HD file", "", "3", "file"},
      {"analysis", "/T/A file", "", "1", "file"},
      {"analysis", "/STABILITY /D /DYNAMIC_DC /DYNAMIC_AC /ID", "", "5", ""},
      {"analysis", "/DYNAMIC_DC /DYNAMIC_AC x", "", "6", "x"},
      {"analysis", "/t /d", "", "2", ""},
      {"analysis", "file", "", "-1", "file"},
      {"argument", "/S \"my file.cir\" /R", "", "my file.cir", "/S  /R"},
      {"argument", "<a b> rest", "", "<a b>", "rest"},
      {"argument", "/S <a <b c> d>x y", "", "<a <b c> d>x", "/S  y"},
      {"argument", "/home/u/a.cir /R", "", "/home/u/a.cir", "/R"},
      {"argument", "/S /R", "", "", "/S /R"},
      {"argument", "\"open", "", "open", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.line;
    const std::string_view f = c.function;
    std::string result;
    if (f == "find") result = std::to_string(FindSwitch(text, c.sw));
    if (f == "value") result = GetSwitchValue(text, c.sw, "100");
    // Several analysis switches give one number but all are taken out: /t /d returns 2 and leaves
    // nothing.
    if (f == "analysis") result = std::to_string(GetAnalysisSwitch(text));
    // An argument in angle brackets may hold blanks and nested brackets and keeps them, while
    // quotes around one are dropped. Switches before it are passed over and stay in the text.
    if (f == "argument") result = TakeFirstArgument(text);
    EXPECT_EQ(result, c.result) << f << " on " << c.line;
    EXPECT_EQ(text, c.rest) << f << " on " << c.line;
  }

  std::string value = "old";
  std::string text = "/COMPONENT \"R 1\" file";
  EXPECT_EQ(FindSwitch(text, "/COMPONENT", &value), 0);
  EXPECT_EQ(value, "R 1");
  EXPECT_EQ(text, "file");
  // An unquoted value or one without its closing quote is not taken.
  const char* kept[][2] = {{"/OUT=\"x\" rest", "=\"x\" rest"}, {"/OUT \"x rest", "\"x rest"}, {"/OUT x", "x"}};
  for (const auto& k : kept) {
    text = k[0];
    value = "old";
    // The switch itself is found and removed in all three cases; the value is emptied rather than
    // left at old, and the text after the switch stays.
    EXPECT_EQ(FindSwitch(text, "/OUT", &value), 0) << k[0];
    EXPECT_EQ(value, "") << k[0];
    EXPECT_EQ(text, k[1]) << k[0];
  }
  text = "x /q";
  EXPECT_EQ(FindLetterSwitch(text, 'Q'), 2);
  EXPECT_EQ(text, "x");
}

TEST(CommandSwitches, ScannersOfOptionTexts) {
  std::string text = "a\tb\r\nc";
  BlankWhitespace(text);
  EXPECT_EQ(text, "a b  c");

  // The opening quote is at 1 and the closing one at 4, so the scan ends at 5. Without a closing
  // quote it returns 0 and stops at the end of the text.
  std::size_t pos = 1;
  EXPECT_EQ(SkipQuotedText("x\"ab\"y", pos), 1);
  EXPECT_EQ(pos, 5u);
  EXPECT_EQ(SkipQuotedText("x\"ab\"y", pos), 1);  // not at a quote: stays
  EXPECT_EQ(pos, 5u);
  pos = 0;
  EXPECT_EQ(SkipQuotedText("\"open", pos), 0);
  EXPECT_EQ(pos, 5u);

  pos = 1;
  // Underscores belong to an identifier, digits do not: reading stops at the 2, position 8.
  EXPECT_EQ(CopyIdentifier("/RSS_LOW2=", pos, 99), "RSS_LOW");
  EXPECT_EQ(pos, 8u);
  pos = 0;
  EXPECT_EQ(CopyIdentifier("Output", pos, 3), "Out");
  EXPECT_EQ(pos, 3u);
}

TEST_F(Folders, ArgumentsAreTakenAsGiven) {
  // In list form each argument is one element, so a blank in the folder needs no quotes, the
  // switch goes as a whole element, and FindSwitch returns an index: /T is at 2 once the root
  // switch is gone.
  CommandArgs args = {"x.cir", "/root:" + Path("with blank") + "/", "a\"b", "/T"};
  EXPECT_EQ(SetProgramFolders(&args), 0);
  EXPECT_EQ(RootFolder(), Path("with blank"));
  EXPECT_EQ(args, (CommandArgs{"x.cir", "a\"b", "/T"}));
  // A lone quote in one argument hides nothing after it.
  EXPECT_EQ(FindSwitch(args, "/t"), 2);
  EXPECT_EQ(args, (CommandArgs{"x.cir", "a\"b"}));
  std::string value;
  args = {"/OUT=a b.txt", "/OUTX"};
  EXPECT_EQ(FindSwitch(args, "/OUT", &value), 0);
  EXPECT_EQ(value, "a b.txt");
  EXPECT_EQ(FindSwitch(args, "/OUT"), -1);  // "/OUTX" is another word

  // The text form keeps a quoted folder whole.
  std::string line = "x.cir /ROOT:\"" + Path("with blank") + "\" /T";
  EXPECT_EQ(SetProgramFolders(&line), 0);
  EXPECT_EQ(RootFolder(), Path("with blank"));
  EXPECT_EQ(line, "x.cir  /T");
}

TEST(DataRoot, NoHomeMeansNoDataRootRatherThanASharedFolder) {
  // A folder from the environment counts when it is absolute: a relative xdg falls back to home,
  // and a home that is empty, relative or just / gives an empty root. Trailing slashes are
  // dropped.
  const struct {
    const char* xdg;
    const char* home;
    const char* root;
  } cases[] = {
      {"", "/home/me/", "/home/me/.local/share/orvx"},
      {"/data/x/", "/home/me", "/data/x/orvx"},
      {"relative", "/home/me", "/home/me/.local/share/orvx"},
      {"", "", ""},
      {"", "/", ""},
      {"", "relative/home", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DataRootFrom(c.xdg, c.home), c.root) << c.xdg << " | " << c.home;
}

TEST_F(Folders, TempFolderIsCheckedEachTimeItIsHandedOut) {
  ScopedEnv tmpdir("TMPDIR", Path("base").c_str());
  InitTempFolder();
  const std::string first = TempFolder();
  ASSERT_EQ(first, Path("base") + "/ov11-" + std::to_string(::geteuid()) + "/");
  // Replaced by a link to a folder someone else controls.
  fs::remove_all(first);
  fs::create_directories(Path("elsewhere"));
  fs::permissions(Path("elsewhere"), fs::perms::owner_all);  // looks private: still a link
  // The trailing slash must go, since a link cannot be made under a name that ends in one.
  fs::create_directory_symlink(Path("elsewhere"), first.substr(0, first.size() - 1));
  // TempFolder looks at the folder again when called, so the swap is noticed without a new
  // InitTempFolder.
  const std::string second = TempFolder();
  EXPECT_NE(second, first);
  EXPECT_NE(second, Path("base") + "/");
  struct stat st {};
  ASSERT_EQ(::lstat(second.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(TempFilePath("x").rfind(second, 0), 0u);
  // A folder opened to others is not handed out either.
  ASSERT_EQ(::chmod(second.c_str(), 0777), 0);
  EXPECT_NE(TempFolder(), second);
  // No private folder can be made: none at all, never the shared base.
  ScopedEnv none("TMPDIR", "/proc/no-such-base");
  InitTempFolder();
  EXPECT_EQ(TempFolder(), "");
  // No folder gives an empty path; a bare x would land in the current folder.
  EXPECT_EQ(TempFilePath("x"), "");
}
