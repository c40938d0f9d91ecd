// Writing model statements and circuit pieces into a circuit, and keeping
// the remembered places of text lines (model statements, definitions, parts
// and grid texts read from text, macro instances) in step with the lines
// that moved. Localize, the model-library window and back-annotation share
// these.
#pragma once

#include <string_view>
#include <vector>

namespace orvx {

class CCirThread;
class CThread;
struct DrawingItem;

// The comment lines written above an inserted statement.
inline constexpr const char* kDefaultModelComment = "*** Using default model";
inline constexpr const char* kModelFileComment = "*** From file %s";
inline constexpr const char* kModelNoteComment = "*** %s";

// CThread::PageInsertionLine: in a text document the line of the last
// ".end" line of the page (not ".ends"), searched from the end; otherwise,
// or without one, the page's last line.
int PageInsertionLine(CThread& context, int section, int page);

// The insertion line of every text page, remembered before an insertion
// (by section, then page; -1 for a page that is no text page).
using InsertionLines = std::vector<std::vector<int>>;
InsertionLines SetInsertionLines(CThread& context);
// CThread::RestoreTextPageScroll: a text page whose insertion line moved
// since it was remembered scrolls the remembered line to its top, so the
// inserted text is in view.
void RestoreTextPageScroll(CThread& context, const InsertionLines& remembered);

// CThread::InsertModelText: the .MODEL statement of the name (the text up
// to its first blank) goes into the section's Models page above its
// insertion line, with the comments saying where it came from. A model the
// list does not know yet is read from there; one it knows only moves to the
// new statement, so inserting twice gives no duplicate.
void InsertModelText(CThread& context, int section, std::string_view modelName, int modelType,
                     DrawingItem* part);

// CThread::ShiftTextPlaces: the places in one source, section and page that
// lie after `line` move by lineDelta (model statements, definitions, parts
// and grid texts); macro instances of the page move their first line by
// lineDelta and their header and end positions after `position` by
// positionDelta.
void ShiftTextPlaces(CThread& context, int sourceIndex, int section, int page, int line, int lineDelta,
                     long long position, long long positionDelta);

// CThread::CopyPageFrom: a page of the same kind and name appended to the
// section, with its record and, for Text and Info pages, its text. 0, or
// the page's error.
int CopyPageFrom(CThread& context, int section, CCirThread& other, int otherSection, int page);
// CThread::CopySectionFrom: every page but Info pages (or, for a section
// without pages, its layout numbers), then every part and grid text of the
// other section. With renameMacroFiles a macro call's FILE attribute
// becomes the title of the file it named. The first error.
int CopySectionFrom(CThread& context, int section, CCirThread& other, int otherSection, bool renameMacroFiles);

// The options of the Localize command, remembered between uses.
inline constexpr int kLocalizeKeepExisting = 16603;
inline constexpr int kLocalizeReplaceExisting = 16604;
struct LocalizeOptions {
  bool LocalizeModels = true;               // 16601
  bool LocalizeSubcircuits = true;          // 16602
  bool LocalizeMacros = true;               // 16606
  int LocalizeMode = kLocalizeKeepExisting;  // 16603 or 16604
};
LocalizeOptions& LocalizeSettings();

// LocalizeDlg's data exchange over the controls' states: filling sets the
// radio pair from the choice and disables 16605 without a selection;
// reading takes the checked radio button and the switches back.
struct LocalizeDialogState {
  bool checked[8] = {};  // 16600 + n for n 1 to 6
  bool selectedEnabled = true;
  bool Checked(int id) const { return id > 16600 && id <= 16606 && checked[id - 16600]; }
  void Check(int id, bool on) {
    if (id > 16600 && id <= 16606) checked[id - 16600] = on;
  }
};
// The selected-only switch (16605) belongs to one use, not to the options.
void FillLocalizeDialog(const LocalizeOptions& options, bool haveSelection, bool selectedOnly,
                        LocalizeDialogState& state);
void ReadLocalizeDialog(const LocalizeDialogState& state, LocalizeOptions& options, bool* selectedOnly);

}  // namespace orvx
