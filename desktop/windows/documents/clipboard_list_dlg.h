// The user's side of the named clipboard list: the naming dialog, the list
// dialog (browse with a preview, rename, delete, edit a text, choose an
// entry), the copy-to-list operations and the list as the edit fields and
// rich-edit controls use it.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "core/commands/command_ids.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/edit2.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace orvx {

class CAnalysisLimitsDoc;
struct ClipCircuit;
struct LimitsSnapshot;

// The naming dialog: OK gives the edited text (as typed), Cancel empties it.
class CClipboardNameDlg : public QDialog {
 public:
  CClipboardNameDlg(QWidget* parent, const std::string& name);
  std::string Name() const;

 private:
  QLineEdit* edit_;
};
bool AskClipboardEntryName(QWidget* parent, std::string* name);

// The list dialog over the entries of the kind mask (-1: every entry, and
// Text entries may be edited). Changes stand only with OK; Cancel gives the
// list back as it was. It opens with the place and size it had when it last
// closed in this run of the program.
class CClipboardDlg : public CDialog2 {
 public:
  CClipboardDlg(QWidget* parent, int mask);
  ~CClipboardDlg() override;
  // The list index chosen with OK; -1 when none.
  int Chosen() const { return chosen_; }
  QTreeWidget* List() const { return list_; }
  QPlainTextEdit* Preview() const { return text_; }
  // Where the dialog last closed; (-1, -1, -1, -1) before its first close.
  static RectI& PositionStore();

  void done(int result) override;

 private:
  void Fill(int select);
  void SelectionChanged();
  void UpdateButtons();
  void DeleteEntry();
  void RenameEntry();
  int SelectedIndex() const;

  int mask_;
  bool editMode_;
  int chosen_ = -1;
  QTreeWidget* list_;
  QPlainTextEdit* text_;
  QLabel* summary_;
  QPushButton* delete_;
  QPushButton* rename_;
};

// Runs the list dialog over the mask; on OK saves the list and gives the
// chosen entry's list index, else -1.
int PickClipboardEntry(QWidget* parent, int mask);
// EDITCLIPB: the whole list, saved on OK.
void EditClipboardList(QWidget* parent);

// Copy operations: a proposed name, the naming dialog, then the entry added
// and the list saved. Nothing happens for an empty content, an empty name
// or Cancel. True when an entry was added.
bool AddTextEntry(QWidget* parent, const std::string& text);
bool AddRtfEntry(QWidget* parent, const std::string& rtf);
bool AddCircuitEntry(QWidget* parent, const std::string& documentPath, const ClipCircuit& fragment);

// COPYIMAGECLIPB: the picture on the system clipboard (or the picture file
// it names) as an Image entry; whether the clipboard holds one.
bool ClipboardHoldsPicture();
bool AddImageFromClipboard(QWidget* parent);

// The limits dialog's Store: the document's limits as a Limits entry of its
// analysis (default name "Limit"); nothing for an analysis outside 0 to 5.
bool AddLimitsEntry(QWidget* parent, const CAnalysisLimitsDoc& doc);
// Recall: an entry of the document's analysis chosen in the list dialog is
// applied to it; false on Cancel or when none was chosen.
bool RecallLimitsEntry(QWidget* parent, CAnalysisLimitsDoc& doc);
void TakeLimitsSnapshot(const CAnalysisLimitsDoc& doc, LimitsSnapshot* snapshot);
void ApplyLimitsSnapshot(CAnalysisLimitsDoc& doc, const LimitsSnapshot& snapshot);
// The limit field names the list's file uses, from the limits' tables.
void InstallClipboardLimitFields();

// The list as the edit fields use it: Text and RTF entries.
class CClipboardTextList : public ITextEntryList {
 public:
  std::vector<std::string> EntryNames() override;
  // RTF entries give their source (the rich-edit control inserts it rich).
  std::string NthText(int n) override;
  std::string PickText(QWidget* parent) override;
  // Rich-text source makes an RTF entry, any other text a Text entry.
  void AddText(QWidget* parent, const std::string& text) override;
  int PickEntry(QWidget* parent, int mask) override { return PickClipboardEntry(parent, mask); }
};

}  // namespace orvx
