/*
 * Keeps the program, root and temporary folders and supplies the path and file helpers around
 * them. SetProgramFolders takes "/ROOT:" out of the command line and passes its folder to
 * SetFolders, which stores it or the default data root; names are then joined to the stored
 * folders, giving an empty path while a folder is not set. InitTempFolder makes the temporary
 * folder, and TempFolder checks it again whenever it is asked, since it can vanish or be replaced
 * during a run. One mutex guards the three strings, getters return copies, and folders are created
 * without holding it. The other helpers keep no state.
 */
#include "core/folders/folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/errors/error_texts.h"
#include "core/str/str.h"

namespace orvx {
// The cast matters: isalpha is undefined for a negative char, which bytes above 127 can be.
bool HasDrive(std::string_view path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

namespace {

std::mutex g_folder_mutex;  // guards the three folder strings
std::string g_program_folder;
std::string g_root_folder;
// Ends in '/' when set, so names are appended to it directly; JoinFolder adds the '/' for the
// other two.
std::string g_temp_folder;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::size_t LastSeparator(std::string_view path) {
  std::size_t pos = path.find_last_of("/\\");
  return pos;
}

// Index where the file name starts (after drive and folder).
std::size_t NameStart(std::string_view path) {
  // "C:\x\a.cir" gives 5 and "C:a.cir" gives 2; a path ending in a separator gives its own length,
  // hence an empty name.
  std::size_t sep = LastSeparator(path);
  if (sep != std::string_view::npos) return sep + 1;
  return HasDrive(path) ? 2 : 0;
}

std::string JoinFolder(const std::string& folder, std::string_view name) {
  // A folder not set is no folder: never the file system's root.
  if (folder.empty()) return {};
  std::string out = folder;
  out += '/';
  out.append(name);
  return out;
}

std::string ExecutableFolder() {
  char buffer[PATH_MAX + 1];
  // readlink writes no closing NUL, so the string below is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0) return ".";
  std::string exe(buffer, static_cast<std::size_t>(n));
  std::size_t sep = exe.rfind('/');
  if (sep == std::string::npos) return ".";
  // A program directly in the root has its separator at 0, where cutting would leave an empty
  // folder.
  return sep == 0 ? "/" : exe.substr(0, sep);
}

// The folder of the program's own files (its libraries, limits, help): beside
// the program in a build folder; <prefix>/share/orvx for a program installed
// in <prefix>/bin, which holds only programs. The factory limits file is
// always among them and marks the folder.
std::string ProgramFilesFolder(const std::string& executableFolder) {
  static constexpr const char* kMarker = "/default.san";
  if (::access((executableFolder + kMarker).c_str(), F_OK) == 0) return executableFolder;
  const std::size_t sep = executableFolder.rfind('/');
  if (sep != std::string::npos) {
    // "/usr/bin" becomes "/usr/share/orvx".
    const std::string shared = executableFolder.substr(0, sep) + "/share/orvx";
    if (::access((shared + kMarker).c_str(), F_OK) == 0) return shared;
  }
  // With the marker in neither place the executable's folder still stands in, so the result is not
  // empty.
  return executableFolder;
}

int MakeFolder(const std::string& path, mode_t mode = 0777) {
  if (::mkdir(path.c_str(), mode) == 0) return 0;
  return FileErrorCode(errno);
}

// access follows links, so a link whose target is gone counts as absent.
bool PathExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A folder (not a link to one) of this user that no one else can enter.
bool IsPrivateFolder(std::string folder) {
  // A trailing separator would make lstat follow a link.
  while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  // lstat looks at the name itself, so a link fails S_ISDIR even when it leads to a private
  // folder. Mode 0700 passes the 077 mask; 0755 leaves 055 and fails.
  struct stat st {};
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// Makes (or checks) folder as a folder only this user can enter.
bool MakePrivateFolder(const std::string& folder) {
  // An existing name is let through here because the checks below decide whether it can be used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // This has to come before chmod, which follows links and would change the folder a link leads
  // to.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
  // Looked at once more, because the name may have changed hands between the check and chmod.
  return IsPrivateFolder(folder);
}

// Unset and empty read alike. The text is copied because a later change of the environment may
// overwrite getenv's storage.
std::string EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

std::string DataRootFrom(std::string_view xdg_data_home, std::string_view home) {
  std::string xdg(xdg_data_home);
  // A relative XDG_DATA_HOME is passed over and the home folder is tried; "/data/" gives
  // "/data/orvx".
  if (!xdg.empty() && xdg[0] == '/') {
    while (xdg.size() > 1 && xdg.back() == '/') xdg.pop_back();
    return xdg + "/orvx";
  }
  // Without a home of its own the user's settings have no place: a shared
  // folder such as /tmp would let others plant or read them.
  std::string folder(home);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || folder[0] != '/' || folder == "/") return {};
  return folder + "/.local/share/orvx";
}

std::string DefaultDataRoot() {
  std::string home = EnvValue("HOME");
  if (home.empty() || home[0] != '/') {
    const passwd* pw = ::getpwuid(::getuid());
    // The entry may be null, and it lies in storage that a later getpwuid call may overwrite, so
    // the folder is copied at once.
    home = pw && pw->pw_dir ? pw->pw_dir : "";
  }
  return DataRootFrom(EnvValue("XDG_DATA_HOME"), home);
}

namespace {

int SetFolders(std::string root) {
  // The size test keeps "/" itself from becoming empty, which would select the default root.
  if (root.size() > 1 && IsSeparator(root.back())) root.pop_back();
  const bool default_root = root.empty();
  if (default_root) root = DefaultDataRoot();
  {
    std::lock_guard<std::mutex> lock(g_folder_mutex);
    g_program_folder = ProgramFilesFolder(ExecutableFolder());
    g_root_folder = root;
  }
  // The program folder is already stored at this point, so ProgramFolderPath works even when no
  // root could be found.
  if (root.empty()) return kErrNoSuchFile;
  // The default data root is ours to make; a folder named with "/ROOT:" is
  // used as given.
  if (default_root) CreateFolderPath(root);
  // Zero means that a root is set, not that its folder exists.
  return 0;
}

}  // namespace

int SetProgramFolders(CommandArgs* args) {
  std::string root;
  if (args) {
    static constexpr std::string_view kSwitch = "/ROOT:";
    for (std::size_t i = 0; i < args->size(); ++i) {
      if (!str_starts_nocase((*args)[i], kSwitch)) continue;
      // The rest of the argument is the folder, blanks included, so no quotes are needed. Only the
      // first match is taken and removed.
      root = (*args)[i].substr(kSwitch.size());
      args->erase(args->begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  return SetFolders(std::move(root));
}

int SetProgramFolders(std::string* command_line) {
  std::string root;
  if (command_line) {
    std::string& text = *command_line;
    static constexpr std::string_view kSwitch = "/ROOT:";
    // The sum on the left keeps a text shorter than the switch from wrapping an unsigned
    // difference.
    for (std::size_t pos = 0; pos + kSwitch.size() <= text.size(); ++pos) {
      // A switch starts a token; "/x/root:y" inside a path is no switch.
      if (pos > 0 && text[pos - 1] != ' ' && text[pos - 1] != '\t' && text[pos - 1] != '"') continue;
      if (!str_starts_nocase(std::string_view(text).substr(pos), kSwitch)) continue;
      std::size_t value_start = pos + kSwitch.size();
      std::size_t value_end;
      if (value_start < text.size() && text[value_start] == '"') {
        // A quoted folder keeps its blanks.
        const std::size_t close = text.find('"', value_start + 1);
        // Without a closing quote the folder runs to the end of the text.
        value_end = close == std::string::npos ? text.size() : close + 1;
        root = text.substr(value_start + 1,
                           (close == std::string::npos ? text.size() : close) - value_start - 1);
      } else {
        value_end = text.find_first_of(" \t", value_start);
        if (value_end == std::string::npos) value_end = text.size();
        root = text.substr(value_start, value_end - value_start);
      }
      // In x.cir /ROOT:"/my data" /T the switch is at 6 and the quotes at 12 and 21, so value_end
      // is 22; 16 characters go, and the blanks on both sides stay.
      text.erase(pos, value_end - pos);
      break;
    }
  }
  return SetFolders(std::move(root));
}

// The temporary folder is kept, so temporary names can still be made afterwards.
void FreeProgramFolders() {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  g_program_folder.clear();
  g_root_folder.clear();
}

// A copy made under the lock stays valid when another thread sets or frees the folders.
std::string ProgramFolder() {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  return g_program_folder;
}

std::string RootFolder() {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  return g_root_folder;
}

std::string ProgramFolderPath(std::string_view name) { return JoinFolder(ProgramFolder(), name); }
std::string RootFolderPath(std::string_view name) { return JoinFolder(RootFolder(), name); }

void InitTempFolder() {
  std::string base = EnvValue("TMPDIR");
  if (base.empty()) {
    base = EnvValue("TEMP");
    if (base.empty()) base = EnvValue("TMP");
    // TEMP and TMP may hold a list of folders: the first one counts.
    std::size_t semicolon = base.find(';');
    // A list that starts with ';' becomes empty here and falls through to "/tmp".
    if (semicolon != std::string::npos) base.resize(semicolon);
  }
  if (base.empty()) base = "/tmp";
  // base cannot be empty after the line above, which back() needs.
  if (!IsSeparator(base.back())) base += '/';

  // The system's temporary folder is shared between users: everything goes
  // into a folder of our own that no one else can enter or replace.
  CreateFolderPath(base);
  // The effective user id gives each user a name of their own, for example "/tmp/ov11-1000".
  std::string folder = base + "ov11-" + std::to_string(::geteuid());
  std::string result;
  if (MakePrivateFolder(folder)) {
    result = folder + '/';
  } else {
    // Reached when the fixed name is taken by something that is not ours or cannot be made
    // private. mkdtemp writes the name it made into pattern, with mode 0700.
    std::string pattern = folder + "-XXXXXX";
    if (::mkdtemp(pattern.data()) && IsPrivateFolder(pattern)) result = pattern + '/';
  }
  // No private folder: none at all, never the shared base folder itself.
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  g_temp_folder = std::move(result);  // built completely before readers see it
}

namespace {

std::string CurrentTempFolder() {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  return g_temp_folder;
}

}  // namespace

std::string TempFolder() {
  std::string folder = CurrentTempFolder();
  // An empty folder is returned as it is; callers that need one run InitTempFolder first. After
  // one attempt to renew a lost folder, the result is a private folder or empty.
  if (folder.empty() || IsPrivateFolder(folder)) return folder;
  // Removed, or replaced by a link or another user's folder since it was
  // made: a fresh private folder, or none.
  InitTempFolder();
  folder = CurrentTempFolder();
  return folder.empty() || IsPrivateFolder(folder) ? folder : std::string();
}

void EnsureTempFolder(std::string_view path) {
  const std::string folder = CurrentTempFolder();
  // A path elsewhere causes no check of an existing folder; one inside it, such as
  // "/tmp/ov11-1000/a.tmp", has the folder renewed if it is no longer private.
  if (folder.empty() || (str_starts_nocase(path, folder) && !IsPrivateFolder(folder))) InitTempFolder();
}

// Builds a name only and creates no file; two calls with the same name give the same path while
// the folder stays.
std::string TempFilePath(std::string_view name) {
  if (CurrentTempFolder().empty()) InitTempFolder();
  std::string out = TempFolder();
  if (out.empty()) return out;  // no private folder: no name, so nothing is opened
  out.append(name);
  return out;
}

int CreateUniqueTempFile(std::string_view prefix, std::string_view suffix, std::string& path) {
  if (CurrentTempFolder().empty()) InitTempFolder();
  std::string pattern = TempFolder();
  if (pattern.empty()) return kErrAccessDenied;
  pattern.append(prefix);
  pattern += "XXXXXX";
  pattern.append(suffix);
  // mkstemps needs the suffix length to find the six X before it. It creates the file exclusively,
  // so two callers cannot get the same name.
  int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return FileErrorCode(errno);
  ::close(fd);
  // The empty file stays on disk to hold the name, and removing it is up to the caller. On failure
  // path is untouched.
  path = std::move(pattern);
  return 0;
}

int CreateFolderPath(std::string_view folder) {
  std::string path(folder);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (IsFolder(path)) return 0;
  // For "/a/b/c" the prefixes are "", "/a" and "/a/b"; the empty one is the root and is skipped,
  // and the last part is made after the loop.
  for (std::size_t pos = path.find('/'); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    std::string prefix = path.substr(0, pos);
    if (prefix.empty() || IsFolder(prefix)) continue;
    int rc = MakeFolder(prefix);
    // Another process may make the folder between the test and MakeFolder, so an existing name is
    // no failure yet; the next test tells a folder from a file of that name.
    if (rc != 0 && rc != kErrFileExists) return rc;
    if (!IsFolder(prefix)) return kErrNoSuchFile;
  }
  int rc = MakeFolder(path);
  if (rc != 0 && rc != kErrFileExists) return rc;
  return IsFolder(path) ? 0 : kErrNoSuchFile;
}

bool IsFolder(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
  // stat follows links, so a link to a folder counts as one, unlike in IsPrivateFolder. The copy
  // supplies the closing NUL that a string_view may lack.
  if (::stat(std::string(path).c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode);
}

// Tests existence alone; a file that exists but cannot be read also gives 0.
int FileAccessError(std::string_view path) {
  if (::access(std::string(path).c_str(), F_OK) == 0) return 0;
  return FileErrorCode(errno);
}

int RegularFileError(std::string_view path) {
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return FileErrorCode(errno);
  // Folders get their own code before the general test, which covers pipes, sockets and devices.
  if (S_ISDIR(st.st_mode)) return FileErrorCode(EISDIR);
  return S_ISREG(st.st_mode) ? 0 : kErrNotRegularFile;
}

namespace {

// rename(2) replaces an existing target silently; a rename here never does.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL and ENOSYS mean the flag is not supported; any other error, such as EEXIST for a taken
  // target, is final. The result is an errno value, not a program code.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the flag: link and unlink never replace either.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  // Both names now lead to the same file. If the old one cannot be removed, the new one is taken
  // back so that the file keeps a single name.
  if (::unlink(from.c_str()) != 0) {
    // Saved first, since the unlink below may change errno.
    int error = errno;
    ::unlink(to.c_str());
    return error;
  }
  return 0;
}

}  // namespace

int RenameFileRetry(std::string_view old_path, std::string_view new_path, int* attempts) {
  std::string from(old_path), to(new_path);
  int tries = 1;
  int error = RenameNoReplace(from, to);
  while (error != 0) {
    int code = FileErrorCode(error);
    // Trying again makes sense only while the source is there and the target is free. A taken
    // target therefore ends after attempt 1, and a lasting error after attempt 22; attempts gets
    // that count.
    if (!PathExists(from) || PathExists(to) || tries >= 22) {
      if (attempts) *attempts = tries;
      return code;
    }
    ++tries;
    error = RenameNoReplace(from, to);
  }
  if (attempts) *attempts = tries;
  return 0;
}

std::string& NumberedExtension(std::string& path, std::string_view extension) {
  // Copied before the loop, since path and its extension change on each turn.
  std::string base = extension.empty() ? GetExtension(path) : std::string(extension);
  for (long n = 0; n < LONG_MAX; ++n) {
    // For "a.cir" the names tried are "a.cir0", "a.cir1" and so on, each replacing the last. The
    // name is free when tested but not reserved.
    SetFileExtension(path, base + std::to_string(n));
    if (!PathExists(path)) break;
  }
  return path;
}

std::string MakeNumberedCopyName(std::string_view path) {
  std::string out(path);
  NumberedExtension(out, GetExtension(path));
  return out;
}

std::string& SetFileExtension(std::string& path, std::string_view extension) {
  if (!extension.empty() && extension[0] == '.') extension.remove_prefix(1);
  std::string current = GetExtension(path);
  if (!current.empty()) current.erase(0, 1);
  // Case is ignored, so "a.CIR" asked for "cir" keeps its spelling.
  if (str_equal_nocase(current, extension)) return path;
  std::size_t dot = path.rfind('.');
  std::size_t sep = LastSeparator(path);
  // A dot before the last separator belongs to a folder: "/x.d/name" becomes "/x.d/name.cir".
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) path.resize(dot);
  path += '.';
  path.append(extension);
  return path;
}

// The dot is part of the result, so "a." gives "." while "a" gives an empty text; "a.b.cir" gives
// ".cir".
std::string GetExtension(std::string_view path) {
  std::string_view name = path.substr(NameStart(path));
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

// The result views the caller's text and must not outlive it. "<grp>a.cir" gives "a.cir"; a '<'
// without '>' stays.
std::string_view StripGroupPrefix(std::string_view path) {
  while (!path.empty() && (path.front() == ' ' || path.front() == '\t')) path.remove_prefix(1);
  while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.remove_suffix(1);
  if (!path.empty() && path.front() == '<') {
    std::size_t close = path.find('>');
    if (close != std::string_view::npos) path.remove_prefix(close + 1);
  }
  return path;
}

std::string GetFileName(std::string_view path) {
  // The group goes first because it may hold a separator: "<a/b>c.cir" would otherwise give
  // "b>c.cir".
  path = StripGroupPrefix(path);
  return std::string(path.substr(NameStart(path)));
}

std::string GetFileTitle(std::string_view path) {
  std::string name = GetFileName(path);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string GetFolder(std::string_view path) {
  std::size_t sep = LastSeparator(path);
  // The separator is kept, so a file name can be appended directly: "/x/a.cir" gives "/x/".
  if (sep != std::string_view::npos) return std::string(path.substr(0, sep + 1));
  return HasDrive(path) ? std::string(path.substr(0, 2)) : std::string();
}

std::size_t FindExtensionDot(std::string_view path) {
  std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return dot;
  std::size_t sep = LastSeparator(path);
  // In "/x.d/name" the dot at 2 lies before the separator at 5, so there is no extension.
  return (sep != std::string_view::npos && sep > dot) ? std::string_view::npos : dot;
}

bool SplitExtension(std::string& path, std::string* extension) {
  std::size_t dot = FindExtensionDot(path);
  if (dot == std::string::npos) return false;
  // Without the dot, unlike GetExtension: "a.cir" splits into "a" and "cir". When there is no dot,
  // extension is left alone.
  if (extension) *extension = path.substr(dot + 1);
  path.resize(dot);
  return true;
}

bool AddMacExtension(std::string& path) {
  // A name ending in a dot counts as having an extension and is not changed.
  if (FindExtensionDot(path) != std::string::npos) return false;
  path += ".MAC";
  return true;
}

void SanitizeFileName(std::string& path, bool whole_path) {
  auto remove = [](std::string& text, std::string_view bad) {
    std::string out;
    for (char c : text)
      if (bad.find(c) == std::string_view::npos) out += c;
    text = std::move(out);
  };
  if (!whole_path) {
    // Separators go too, since the text is a single name: "a/b?.cir" becomes "ab.cir".
    remove(path, "\"*/:<>?\\|");
    return;
  }
  std::size_t sep = LastSeparator(path);
  std::string folder = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
  std::string name = GetFileName(path);
  remove(name, "\"*/:<>?\\|");
  std::string drive;
  // The drive is set aside because its colon would be removed with the other bad characters.
  // "C:\x?\a*b.cir" ends as "C:\x\ab.cir".
  if (HasDrive(folder)) {
    drive = folder.substr(0, 2);
    folder.erase(0, 2);
  }
  remove(folder, "\"*:<>?|");
  path = drive + folder + name;
}

}  // namespace orvx
