#include "ui/shell/file_commands.h"

namespace orvx {

bool CheckDocumentsChangedOnDisk(DiskCheckFlags& flags, DiskCheckHost& host) {
  if (flags.checking || flags.postponed) return false;
  if (host.MustWait()) {
    flags.postponed = true;
    return false;
  }
  flags.checking = true;
  for (const DiskCheckHost::Document& doc : host.DocumentsWithFileAndWindow()) {
    std::int64_t time = 0;
    if (!host.FileTime(doc.path, &time)) continue;
    host.SetWritable(doc.id, host.Writable(doc.path));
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

const HelpCommand* FindHelpCommand(int id) {
  static constexpr HelpCommand kHelp[] = {
      {17751, HelpCommand::kContents, nullptr},    {17752, HelpCommand::kSearch, nullptr},
      {17753, HelpCommand::kContext, nullptr},     {17755, HelpCommand::kContext, nullptr},
      {17851, HelpCommand::kDocument, "ug11.pdf"}, {17852, HelpCommand::kDocument, "rm11.pdf"},
      {17853, HelpCommand::kWebPage, nullptr},     {17754, HelpCommand::kTip, nullptr},
      {17850, HelpCommand::kUpdates, nullptr},
  };
  for (const HelpCommand& h : kHelp)
    if (h.id == id) return &h;
  return nullptr;
}

int RecentFileIndex(int id) {
  return id >= kFirstRecentFile && id <= kLastRecentFile ? id - kFirstRecentFile : -1;
}

}  // namespace orvx
