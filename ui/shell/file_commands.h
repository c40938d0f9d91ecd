// The main window's file commands that hold without a window: the check of
// documents whose files changed on disk, and the help commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

inline constexpr int kCmdCheckDiskChanges = 2697;
inline constexpr int kMsgFileChanged = 13516;
inline constexpr int kMsgModifiedFileChanged = 13517;
inline constexpr int kCmdFileCloseAll = 18650;
inline constexpr int kFirstRecentFile = 18600;
inline constexpr int kLastRecentFile = 18648;

struct DiskCheckFlags {
  bool postponed = false;
  bool checking = false;
};

class DiskCheckHost {
 public:
  virtual ~DiskCheckHost() = default;
  // Something that makes the check wait: an analysis shown, a dialog open,
  // a current analysis document, AutoRun.
  virtual bool MustWait() = 0;
  struct Document {
    void* id;
    std::string path;
    bool modified;
    std::int64_t rememberedTime;
  };
  virtual std::vector<Document> DocumentsWithFileAndWindow() = 0;
  // The file's time; false when it cannot be read.
  virtual bool FileTime(const std::string& path, std::int64_t* time) = 0;
  virtual bool Writable(const std::string& path) = 0;
  virtual void SetWritable(void* document, bool writable) = 0;
  // Yes/No question (letters "SE", style 36) with the path: true for Yes.
  virtual bool Ask(int message, const std::string& path) = 0;
  virtual void Reload(void* document) = 0;
  virtual void RememberTime(void* document, std::int64_t time) = 0;
  // Circuits and texts whose file did not change refresh their file state.
  virtual void Refresh(void* document) = 0;
};

// Command 2697. Returns false when it did not run (already running or
// postponed now).
bool CheckDocumentsChangedOnDisk(DiskCheckFlags& flags, DiskCheckHost& host);

// The help commands: a help-file context or page, or a document of the
// documents folder (kind 5).
struct HelpCommand {
  int id;
  enum Kind { kContents, kSearch, kContext, kDocument, kWebPage, kTip, kUpdates } kind;
  const char* document;  // for kDocument
};
const HelpCommand* FindHelpCommand(int id);

// Recent-file commands 18600 to 18648: the list index, -1 for other ids.
int RecentFileIndex(int id);

}  // namespace orvx
