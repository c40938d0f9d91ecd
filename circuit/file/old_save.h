// Saving the circuit of a document as a file that an older release reads:
// the seven target versions, the version the user chose last, the checks of
// the chosen path, and the merge of the text pages for the layouts that hold
// one text page. The save is an export: the document stays as it was.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "core/commands/command_ids.h"

namespace orvx {

class CCirDoc;

inline constexpr int kDlgSaveAsOld = 1554;
inline constexpr int kCtlOldSavePath = 116;
inline constexpr int kCtlOldSaveVersion = 1555;
inline constexpr int kCmdOldSaveBrowse = 1363;
inline constexpr char kOldSaveUndoLabel[] = "FileOldSave";
inline constexpr int kMsgOverwriteFile = 13518;
inline constexpr int kMsgNameUsedByOpenDocument = 13510;

struct OldSaveTarget {
  const char* text;       // the combo-box item
  std::uint32_t version;  // its item data
};
inline constexpr int kOldSaveTargetCount = 7;
// In list order, "OV10" first, "OV5 Version 1" (the old token layout) last.
const OldSaveTarget* OldSaveTargets();
// The version chosen last in this process; 0xa0001 until one is chosen.
std::uint32_t RememberedOldSaveVersion();
void RememberOldSaveVersion(std::uint32_t version);
// Targets whose layout holds one text page.
bool OldSaveMergesTextPages(std::uint32_t version);

// Joins the current section's text pages into one page "Text" (the first
// text page's settings; from the second text on each is preceded by
// "\r\n;***** From page %s \r\n"; each followed by "\r\n"); text and info
// pages go. 0 or kErrOutOfMemory.
int MergeTextPagesForOldSave(CCirDoc* document);

// The dialog's data and its OK check, without a window: the window layer
// shows it (controls 116 and 1555) and calls OnInitDialog and OnOK.
class CSaveAsOldDlg {
 public:
  explicit CSaveAsOldDlg(CCirDoc* document);
  // Fills the seven items and selects the remembered version.
  void OnInitDialog();
  // Accepts the path: 0 (the dialog may end; path is what will be written),
  // or 15055 after message 13510 (another open document has it) or a "No"
  // to 13518 (the file exists). A path without extension takes the
  // document's, and that is the path saved.
  int OnOK();
  // Puts a chosen file into the path field (empty: unchanged).
  void OnBrowse(const std::string& chosen);

  CCirDoc* document;
  std::string path;
  int selected = 0;  // index into OldSaveTargets
  std::uint32_t Version() const;
};

// The dialog runner: 1 OK, 2 Cancel. Registered by the window layer;
// headless: cancelled.
using SaveAsOldDialogRunner = std::function<int(CSaveAsOldDlg&)>;
void SetSaveAsOldDialogRunner(SaveAsOldDialogRunner runner);

// Writes the document's circuit in the target version to path (merging the
// text pages for the one-page layouts and putting them back afterwards).
// The document's modified flag, recent files and own path are untouched.
int SaveCircuitInOlderVersion(CCirDoc* document, const std::string& path, std::uint32_t version);
// The command: runs the dialog, then the save. 0 when cancelled or saved.
int OnFileOldSave(CCirDoc* document);

}  // namespace orvx
