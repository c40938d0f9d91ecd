/*
 * Runs the modal find and replace dialogs of the text pages, and the repeated search without a
 * dialog. RunFindText and RunReplaceText build a TextFindSession from the target, take the
 * selected text as the text to find, and lend the session to the dialog. The dialog's controls are
 * copied into the shared TextSearch state before each count or search, so the state outlives the
 * dialog and serves the next one. Counting an empty text removes the highlighting, which is why it
 * is done on leaving.
 */
#include "desktop/windows/dialogs/text_find_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "catalog/program_globals.h"
#include "desktop/gui/draw_context.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"

namespace orvx {

namespace {

inline constexpr int kIdFindNext = 5730, kIdFindPrevious = 5734, kIdReplace = 5731;

// The dialogs' places, kept in the program's placement table.
PointI* PositionStore(int templateId) {
  // One static place per dialog, so the pointer handed to CDialog2 stays valid after this returns.
  // A placement kept in the table overwrites it at each call; without one the former value stays.
  static PointI find{-1, -1}, replace{-1, -1};
  PointI* store = templateId == kReplaceDialogTemplate ? &replace : &find;
  const char* key = templateId == kReplaceDialogTemplate ? kReplaceDialogPositionKey : kFindDialogPositionKey;
  if (std::int32_t* kept = GetProgramGlobals().FindPlacement(key)) *store = PointI{kept[0], kept[1]};
  return store;
}

void KeepPosition(int templateId, const PointI& at) {
  const char* key = templateId == kReplaceDialogTemplate ? kReplaceDialogPositionKey : kFindDialogPositionKey;
  if (std::int32_t* kept = GetProgramGlobals().FindPlacement(key)) {
    kept[0] = at.x;
    kept[1] = at.y;
  }
}

// Clearing and filling an editable combo changes its edit text as well. For the find combo this
// emits editTextChanged, which runs UpdateMatchCount and so rewrites the shared search state;
// callers keep what they need beforehand and set the text again afterwards.
void FillCombo(QComboBox* combo, int list) {
  combo->clear();
  const CRecentList& recent = GetProgramGlobals().RecentList(list);
  for (int i = 0; i < recent.size && i < static_cast<int>(recent.entries.size()); ++i)
    if (recent.entries[static_cast<std::size_t>(i)] && *recent.entries[static_cast<std::size_t>(i)])
      combo->addItem(QString::fromStdString(recent.entries[static_cast<std::size_t>(i)]));
}

std::string ComboText(const QComboBox* combo) {
  return combo ? LimitFindText(combo->currentText().toStdString()) : std::string();
}

// A find dialog open while it runs: the editors' painting consults it.
struct OpenFindDialog {
  // Tied to a scope, so the flag falls however the scope is left. Declared before the dialog, it
  // is destroyed after it, and the dialog's last CountMatches still runs with the flag up.
  OpenFindDialog() { TextSearch().dialogOpen = true; }
  ~OpenFindDialog() { TextSearch().dialogOpen = false; }
};

}  // namespace

// The template decides between two forms. In the plain find form the replacement combo and both
// replace buttons are not made and stay null, so the other methods test them before use.
CTextFindDlg::CTextFindDlg(int templateId, TextFindSession& session, QWidget* parent)
    : CDialog2(PositionStore(templateId)), templateKind_(templateId), session_(session) {
  if (parent) setParent(parent, Qt::Dialog);
  const bool withReplace = templateId == kReplaceDialogTemplate;
  setWindowTitle(withReplace ? "Find and Replace" : "Find");
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Find what:"), 0, 0);
  find_ = new QComboBox;
  find_->setEditable(true);
  find_->lineEdit()->setMaxLength(kFindTextLimit);
  find_->setMinimumWidth(220);
  grid->addWidget(find_, 0, 1);
  if (withReplace) {
    grid->addWidget(new QLabel("Replace with:"), 1, 0);
    replace_ = new QComboBox;
    replace_->setEditable(true);
    replace_->lineEdit()->setMaxLength(kFindTextLimit);
    grid->addWidget(replace_, 1, 1);
  }
  wholeWord_ = new QCheckBox("Whole Word");
  allPages_ = new QCheckBox("All Text Pages");
  grid->addWidget(wholeWord_, 2, 1);
  grid->addWidget(allPages_, 3, 1);
  count_ = new QLabel;
  grid->addWidget(count_, 4, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  next_ = new QPushButton("Find Next");
  previous_ = new QPushButton("Find Previous");
  buttons->addWidget(next_);
  buttons->addWidget(previous_);
  if (withReplace) {
    replaceOne_ = new QPushButton("Replace");
    replaceAll_ = new QPushButton("Replace All");
    buttons->addWidget(replaceOne_);
    buttons->addWidget(replaceAll_);
  } else {
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    buttons->addWidget(ok);
    // OK ends with Accepted, upon which RunFindText searches once more after the dialog is gone;
    // Close ends with Rejected and leaves it at that.
    connect(ok, &QPushButton::clicked, this, [this] { EndDialog(QDialog::Accepted); });
  }
  auto* close = new QPushButton("Close");
  buttons->addWidget(close);
  buttons->addStretch();
  auto* top = new QHBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(buttons);
  connect(close, &QPushButton::clicked, this, [this] { EndDialog(QDialog::Rejected); });
  connect(next_, &QPushButton::clicked, this, [this] { OnFindCommand(kIdFindNext); });
  connect(previous_, &QPushButton::clicked, this, [this] { OnFindCommand(kIdFindPrevious); });
  if (replaceOne_) connect(replaceOne_, &QPushButton::clicked, this, [this] { OnFindCommand(kIdReplace); });
  if (replaceAll_) connect(replaceAll_, &QPushButton::clicked, this, [this] { OnReplaceAll(); });
  connect(find_, &QComboBox::editTextChanged, this, [this] { UpdateMatchCount(); });
  connect(find_, &QComboBox::activated, this, [this](int index) {
    find_->setEditText(find_->itemText(index));  // the chosen entry into the edit field first
    UpdateMatchCount();
  });
  connect(wholeWord_, &QCheckBox::toggled, this, [this] { UpdateMatchCount(); });
  connect(allPages_, &QCheckBox::toggled, this, [this] { UpdateMatchCount(); });
}

CTextFindDlg::~CTextFindDlg() {
  KeepPosition(templateKind_, PointI{pos().x(), pos().y()});
  // Leaving, the highlighting goes.
  session_.CountMatches("");
}

void CTextFindDlg::FillHistories() {
  FillCombo(find_, kRecentTextAreaSearch);
  if (replace_) FillCombo(replace_, kRecentTextAreaReplace);
}

bool CTextFindDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // A copy, not a reference: filling the combos and setting the first check box trigger
  // UpdateMatchCount, which overwrites the shared state with half-filled controls.
  const TextSearchState s = TextSearch();
  FillHistories();
  find_->setEditText(QString::fromStdString(s.findText));
  wholeWord_->setChecked(s.wholeWord != 0);
  allPages_->setChecked(s.allTextPages != 0);
  if (replace_) {
    if (session_.CurrentReadOnly()) {
      replace_->setEnabled(false);
    } else {
      replace_->setEditText(QString::fromStdString(s.replaceText));
    }
  }
  find_->setFocus();
  find_->lineEdit()->selectAll();
  UpdateMatchCount();
  return false;
}

// Without a replacement combo the stored replacement is left alone, so using the find dialog does
// not lose it.
void CTextFindDlg::ReadControls() {
  TextSearchState& s = TextSearch();
  s.wholeWord = wholeWord_->isChecked() ? 1 : 0;
  s.allTextPages = allPages_->isChecked() ? 1 : 0;
  s.findText = ComboText(find_);
  if (replace_) s.replaceText = ComboText(replace_);
}

// Reads the controls before counting, which keeps the shared state current with each edit.
// Replacing needs a match and a page that can be written: with 3 matches on a read-only page, the
// find buttons are enabled and the replace buttons greyed.
void CTextFindDlg::UpdateMatchCount() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ReadControls();
  const int count = session_.CountMatches(TextSearch().findText);
  QApplication::restoreOverrideCursor();
  count_->setText(QString::fromStdString(FormatMatchCount(count)));
  next_->setEnabled(count != 0);
  previous_->setEnabled(count != 0);
  const bool replaceable = count != 0 && !session_.CurrentReadOnly();
  if (replaceOne_) replaceOne_->setEnabled(replaceable);
  if (replaceAll_) replaceAll_->setEnabled(replaceable);
}

// Next and Previous set the direction; Replace leaves it, so it moves on the way the last search
// went.
void CTextFindDlg::OnFindCommand(int id) {
  TextSearchState& s = TextSearch();
  if (id == kIdFindNext) s.searchUp = 0;
  if (id == kIdFindPrevious) s.searchUp = 1;
  ReadControls();
  AddToFindHistory(replace_ != nullptr);
  // Taken before the refill, which puts other text into the edit field.
  const QString findShown = find_->currentText();
  FillHistories();
  find_->setEditText(findShown);
  if (replace_) replace_->setEditText(QString::fromStdString(s.replaceText));
  const std::string replacement = s.replaceText;
  session_.FindNext(s.findText, id == kIdReplace ? &replacement : nullptr, true, true, s.searchUp != 0);
  UpdateMatchCount();
}

void CTextFindDlg::OnReplaceAll() {
  ReadControls();
  AddToFindHistory(true);
  // Copied after ReadControls and before the refill, so both the fields and the replacement work
  // with the texts as the user left them.
  const TextSearchState s = TextSearch();
  FillHistories();
  find_->setEditText(QString::fromStdString(s.findText));
  replace_->setEditText(QString::fromStdString(s.replaceText));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int replaced = session_.ReplaceAll(s.findText, s.replaceText);
  QApplication::restoreOverrideCursor();
  UpdateMatchCount();
  // Written after UpdateMatchCount, which would otherwise replace it with the number of matches
  // left.
  count_->setText(QString::fromStdString(FormatReplaceCount(replaced)));
}

namespace {

TextFindSession MakeSession(const TextFindTarget& target) {
  TextFindSession session(target.document, target.pages, target.current);
  session.showPage = target.showPage;
  session.repaint = target.repaint;
  return session;
}

}  // namespace

// With the dialog, selected text takes precedence over the stored find text. A repeat uses the
// selection just when nothing is stored: with "R1" stored and "C2" selected, it searches for "R1".
// If there is still no text, the dialog opens after all. Without a current editor nothing happens.
void RunFindText(TextFindTarget target, bool withDialog) {
  TextFindSession session = MakeSession(target);
  TextPageEditor* editor = session.CurrentEditor();
  if (!editor) return;
  TextSearchState& s = TextSearch();
  if (withDialog || s.findText.empty()) {
    const std::string selected = SelectedFindText(*editor);
    if (!selected.empty()) s.findText = selected;
  }
  if (!withDialog && !s.findText.empty()) {
    session.FindNext(s.findText, nullptr, true, true, s.searchUp != 0);
    return;
  }
  int result = 0;
  {
    // The block ends before the search below, so that search runs with the dialog destroyed and
    // its open flag cleared.
    OpenFindDialog open;
    CTextFindDlg dialog(kFindDialogTemplate, session, target.parent);
    result = dialog.DoModal();
  }
  if (result == QDialog::Accepted) session.FindNext(s.findText, nullptr, true, true, s.searchUp != 0);
  session.CountMatches("");
}

// Returns whether the session changed any text. The dialog's own result is ignored, because
// replacements are made while it is open and closing it does not undo them.
bool RunReplaceText(TextFindTarget target) {
  TextFindSession session = MakeSession(target);
  TextPageEditor* editor = session.CurrentEditor();
  if (!editor) return false;
  const std::string selected = SelectedFindText(*editor);
  if (!selected.empty()) TextSearch().findText = selected;
  {
    OpenFindDialog open;
    CTextFindDlg dialog(kReplaceDialogTemplate, session, target.parent);
    dialog.DoModal();
  }
  session.CountMatches("");
  return session.changed;
}

}  // namespace orvx
