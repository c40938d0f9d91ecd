/*
 * Runs the disk-change check and the save-and-close step through host interfaces, and maps help
 * and recent-file command ids to their data. The disk check is guarded by two flags the caller
 * owns, so it neither nests nor runs while it has been postponed. The save step asks and saves
 * first and closes windows last.
 */
#include "shell/main_window/file_commands.h"

namespace orvx {

bool CheckDocumentsChangedOnDisk(DiskCheckFlags& flags, DiskCheckHost& host) {
  if (flags.checking || flags.postponed) return false;
  if (host.MustWait()) {
    // Nothing here clears this flag again; until the owner of the flags does, further calls return
    // false at once.
    flags.postponed = true;
    return false;
  }
  flags.checking = true;
  for (const DiskCheckHost::Document& doc : host.DocumentsWithFileAndWindow()) {
    std::int64_t time = 0;
    if (!host.FileTime(doc.path, &time)) continue;
    host.SetWritable(doc.id, host.Writable(doc.path));
    // Any difference counts as a change, an older time included.
    if (time == doc.rememberedTime) {
      host.Refresh(doc.id);
      continue;
    }
    if (host.Ask(doc.modified ? kMsgModifiedFileChanged : kMsgFileChanged, doc.path))
      host.Reload(doc.id);
    else
      host.RememberTime(doc.id, time);
  }
  flags.checking = false;
  return true;
}

namespace {

constexpr HelpCommand kHelp[] = {
    {17751, HelpCommand::kContents, nullptr},    {17752, HelpCommand::kSearch, nullptr},
    {17753, HelpCommand::kContext, nullptr},     {17755, HelpCommand::kContext, nullptr},
    {17851, HelpCommand::kDocument, "ug11.pdf"}, {17852, HelpCommand::kDocument, "rm11.pdf"},
    {17853, HelpCommand::kWebPage, nullptr},     {17754, HelpCommand::kTip, nullptr},
    {17850, HelpCommand::kUpdates, nullptr},
};

}  // namespace

std::span<const HelpCommand> HelpCommands() { return kHelp; }

const HelpCommand* FindHelpCommand(int id) {
  for (const HelpCommand& h : kHelp)
    if (h.id == id) return &h;
  return nullptr;
}

// 18600 gives 0 and 18648 gives 48.
int RecentFileIndex(int id) {
  return id >= kFirstRecentFile && id <= kLastRecentFile ? id - kFirstRecentFile : -1;
}

int SaveChangesOfAll(SaveChangesHost& host, bool /*closing*/) {
  const std::vector<SaveChangesHost::Document> documents = host.DocumentsWithWindow();
  // With prompts off nothing is saved here and the documents go straight to Close.
  if (!host.PromptsOff()) {
    std::vector<const SaveChangesHost::Document*> modified;
    std::vector<std::string> names;
    for (const SaveChangesHost::Document& doc : documents) {
      if (!doc.modified) continue;
      modified.push_back(&doc);
      const std::size_t slash = doc.path.find_last_of("/\\");
      names.push_back(doc.path.empty()             ? std::string("unnamed")
                      : slash == std::string::npos ? doc.path
                                                   : doc.path.substr(slash + 1));
    }
    // Nothing modified: nothing to ask.
    if (!modified.empty()) {
      std::vector<bool> ticked(modified.size(), true);
      if (!host.ChooseDocumentsToSave("File", names, ticked)) return 0;
      // The dialog may hand back a shorter list; missing entries count as unticked and the loop
      // below stays within bounds.
      ticked.resize(modified.size(), false);
      // Counts all modified documents, not just the ticked ones.
      const int count = static_cast<int>(modified.size());
      for (std::size_t i = 0; i < modified.size(); ++i)
        if (ticked[i] && !host.Save(modified[i]->id, count)) return 0;
    }
  }
  // Reached only when no wanted save failed, so a failure leaves every window open, though
  // documents saved before it stay saved.
  for (const SaveChangesHost::Document& doc : documents) host.Close(doc.id);
  return 1;
}

}  // namespace orvx
