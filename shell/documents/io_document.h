// The base of every document the user opens, edits and saves as a file
// (circuits, text, model libraries, model programs): the modified flag and
// its time stamp, the never-saved state, the file time, Save, Save As and
// Revert, the question before a modified document closes, the default names
// of new documents and the routine that finds and opens, or re-activates,
// the document of a file. Headless: the questions, dialogs and window steps
// go through IIODocumentHost, whose default asks nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/lists/doc_list.h"
#include "core/profile/edit_command_ids.h"
#include "core/source_names/source_names.h"

namespace orvx {

class CIODoc;
class CThread;

// Answers of the close question.
inline constexpr int kAnswerNotAsked = -1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYesToAll = 32;
inline constexpr int kAnswerNoToAll = 33;

// Flags of OpenIODocument.
inline constexpr unsigned kOpenQuiet = 0x80;          // failures are not reported
inline constexpr unsigned kOpenAsGiven = 0x200;       // no search, no existence check, no recent file
inline constexpr unsigned kOpenNoRecent = 0x800;      // not added to the recent files
inline constexpr unsigned kOpenMacroSearch = 0x2000;  // also the owner's macro instances; not activated

inline constexpr int kMsgSaveChanges = 13556;
inline constexpr int kMsgRevert = 13511;
inline constexpr int kErrEmptyName = 264;

// What the documents need of the window layer and the preferences. The
// default reads the preferences, the batch and the demonstration player,
// and asks through ReportMessage; the window steps do nothing.
class IIODocumentHost {
 public:
  virtual ~IIODocumentHost() = default;
  virtual bool FileWarning();  // the "File Warning" preference
  virtual bool RevertWarning();
  virtual bool AutoRunBatch();
  virtual bool DemoRunning();
  // Asks the message (13556 with the file name, 13511) with Yes/No(/Cancel)
  // buttons, the five-button form when several; the button pressed. The
  // question carries a box for not asking again, bound to the preference.
  virtual int Ask(CIODoc*, int message, const std::string& argument, bool several);
  virtual void BringToFront(CIODoc*) {}
  virtual void DropKeyboardFocus() {}
  // The Save As dialog with the filter and kind; name is in/out, emptied on cancel.
  virtual void SaveAsDialog(CIODoc*, std::string& name, const std::string& /*filter*/, int /*kind*/) {
    name.clear();
  }
  virtual void AddRecentFile(const std::string& path);
  virtual void ShowAndActivate(CDoc*) {}
  virtual void RedrawMainWindow() {}
  virtual void ClearErrorWindowOnEdit();
  // The document of a macro instance of the owner whose source file is path.
  virtual CDoc* MacroInstanceDocument(CThread*, const std::string& /*path*/) { return nullptr; }
};
void SetIODocumentHost(IIODocumentHost* host);
IIODocumentHost& IODocumentHost();

class CIODoc : public CDoc {
 public:
  CIODoc();
  ~CIODoc() override;

  int untitled = 1;    // no file name the user chose yet
  int indexDirty = 0;  // the library index must be rebuilt for this file
  int writable = 1;
  ScrambledText password;
  int modified = 0;
  std::int64_t changeTime = 0;  // when modified was last written
  std::int64_t fileTime = 0;    // the file's time when last read or written

  bool OnNewDocument() override;
  // Writes the document to path: 0 or a result code.
  virtual int WriteToFile(const char* path);
  // Re-reads the document; the document that now shows it, or null.
  virtual CIODoc* Reload();

  int IsModified() const { return modified; }
  void SetModified(int modified, int change);
  std::int64_t UpdateFileTime();
  // 1 with a chosen name in name, 2 when cancelled.
  int AskSaveAsName(std::string& name);
  // 0, or 15055 after a reported failure; null: the document's own path.
  int SaveToPath(const char* path);
  int Save();
  int QuerySaveChanges(int several);
  // 1 aborts the closing pass; answer carries the pass's previous answer.
  int QueryCloseInSequence(int* answer, int count);
  // The REVERT command: 0, or the reported failure code.
  int Revert();
  bool CanRevert() const { return !untitled; }
};

// What else decides whether REVERT is enabled for a view of the document.
struct RevertConditions {
  bool modelProgramBusy = false;         // its inputs are locked while it fits
  bool pathDelayDialogOpen = false;      // it holds a generated circuit
  bool dynamicAnalysis = false;          // a live analysis display is shown
  bool textViewOutsideAnalysis = false;  // a text view that is not the current analysis's view
};
bool RevertEnabled(const CIODoc& document, const RevertConditions& conditions);


// Opens (or finds open) the document of a file; see the .cpp.
CDoc* OpenIODocument(std::string& path, const char* name, unsigned flags, int kind, int* result,
                     CThread* owner);

// The next free default name of a document kind as a full path in the
// kind's default folder (counters and SetNewDocumentNumbering shared with
// the NEW command's names).
void NewDocumentName(std::string& out, int kind, const char* extension);

}  // namespace orvx
