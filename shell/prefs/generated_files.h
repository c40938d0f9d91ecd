// The clean-up of generated files: the 33 kinds of files analyses and tools
// leave beside the circuits (numeric output, Monte Carlo statistics, saved
// states, index files, worst-case output, backups), found by extension in
// the Data and Library folders and in the index folder, listed or deleted;
// the kinds marked for deletion when the program ends, kept in the settings
// file's "Cleanup" section. Only regular files are touched, never a link,
// and only inside the folders searched.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

inline constexpr int kGeneratedFileKindCount = 33;
inline constexpr int kIndexFileKind = 23;  // "INX*", searched only in the index folder

// The kinds in order: the first word is the extension pattern ("*" and "?"
// as in file searches) and the settings key, the rest the description.
extern const std::array<const char*, kGeneratedFileKindCount> kGeneratedFileKinds;
// The pattern word of a kind ("TNO", "INX*", "???_BAK").
std::string GeneratedFilePattern(int kind);

// Flags 0 to 32: the kind is deleted at exit; flag 33: "ShowAll".
struct CleanupFlagSet {
  std::array<std::int32_t, kGeneratedFileKindCount> deleteAtExit{};
  std::int32_t showAll = 0;
};
CleanupFlagSet& CleanupFlags();

// Whether a file name's extension (after its last ".") matches the pattern,
// without regard to case: "?" is one character, "*" any run; the whole
// extension must match ("TNO" matches "a.tno", not "a.tnox").
bool MatchesGeneratedPattern(std::string_view fileName, std::string_view pattern);

enum class ScanMode { kTest, kList, kDelete };
struct GeneratedFile {
  std::string path;
  std::int64_t size = -1;  // -1 when its status cannot be read
};

// Walks the searched folders (Data, Library, then the index folder, each
// with its subfolders when "LookInSubfolders" is on) for the kinds. Test:
// 1 at the first file found, else 0. List: every file to found. Delete:
// every matching regular file is deleted (one that cannot be is left) and
// those deleted go to found.
int ScanGeneratedFiles(const std::vector<int>& kinds, ScanMode mode,
                       std::vector<GeneratedFile>* found = nullptr);
// The folder lists searched (Data, Library, the index folder); tests may
// replace them.
struct CleanupFolders {
  std::string data, library, index;
};
void SetCleanupFoldersForTest(const CleanupFolders* folders);

// The exit pass: nothing while an update is to be installed; else deletes
// every file of the marked kinds. The number of files deleted.
int CleanupAtExit(bool updatePending);

// Registers the "Cleanup" section: one True/False key per marked kind and
// "ShowAll" when writing; all 33 keys and "ShowAll" when reading.
void RegisterCleanupSettings();

// The total line: count and byte sum with thousands separators in the
// dialog's format ("%1" the count, "%2" the bytes).
std::string CleanupTotalText(std::string_view format, std::size_t count, std::int64_t bytes);

}  // namespace orvx
