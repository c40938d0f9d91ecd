// The main window's file commands that hold without a window: the check of
// documents whose files changed on disk, and the help commands.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

inline constexpr int kCmdCheckDiskChanges = 2697;
inline constexpr int kMsgFileChanged = 13516;
inline constexpr int kMsgModifiedFileChanged = 13517;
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
// Every help command, in the Help menu's order of ids.
std::span<const HelpCommand> HelpCommands();

// The save-changes step for every document with a window (FILECLOSEALL with
// closing false, the main window's close with closing true).
class SaveChangesHost {
 public:
  virtual ~SaveChangesHost() = default;
  // No question: an update pending, a demonstration playing, AutoRun, or the
  // save prompt switched off.
  virtual bool PromptsOff() = 0;
  struct Document {
    void* id;
    std::string path;
    bool modified;
  };
  // The documents that have a window.
  virtual std::vector<Document> DocumentsWithWindow() = 0;
  // The save-changes dialog on the names (caption word "File"), each ticked
  // on entry; false for Cancel, else ticked holds the user's choice.
  virtual bool ChooseDocumentsToSave(const std::string& captionWord, const std::vector<std::string>& names,
                                     std::vector<bool>& ticked) = 0;
  // Saves one document (told how many are modified); false on failure or
  // cancel.
  virtual bool Save(void* document, int modifiedCount) = 0;
  // Closes a document's window without asking again.
  virtual void Close(void* document) = 0;
};
// 1 when every document was closed, 0 when the user cancelled or a save
// failed (nothing closed then).
int SaveChangesOfAll(SaveChangesHost& host, bool closing);

// Recent-file commands 18600 to 18648: the list index, -1 for other ids.
int RecentFileIndex(int id);

}  // namespace orvx
