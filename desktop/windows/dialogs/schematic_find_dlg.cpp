/*
 * Finds and replaces text in the circuit whose window is active, through one modeless dialog. The
 * dialog keeps no document: its actions ask TopCircuit anew, so it follows the user from window to
 * window and searches nothing while another kind of window is active. Typed text, a recent search
 * and a picked name all end in FindInSchematic, followed by a repaint of the view. FindState
 * carries the last search over to REPEAT, which can run without the dialog. Code that sets the
 * find text itself raises filling_ first, so the edit signal does not start a count halfway
 * through.
 */
#include "desktop/windows/dialogs/schematic_find_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "catalog/program_globals.h"
#include "catalog/program_globals_records.h"
#include "circuit/cir_thread.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_placement.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"
#include "desktop/gui/window_management.h"
#include "schematic/ctwindow/schematic_find.h"
#include "schematic/ctwindow/text_find.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/documents/document_window_service.h"

namespace orvx {
namespace {

// Set before the new dialog is initialised and cleared in Close, so a second FIND raises the open
// dialog instead of making another.
CSchematicFindDlg* g_open = nullptr;
// After Replace All, and after a Replace that deleted a grid text.
constexpr int kReplaceAllHints = 66616;
constexpr int kDeleteHints = 1049112;

// Null when the active view is not a circuit view; callers test for that before using it.
CCirHostView* TopCircuitView() { return dynamic_cast<CCirHostView*>(GetActiveView()); }

CRecentList& SearchList() { return GetProgramGlobals().RecentList(kRecentSchematicSearch); }
CRecentList& ReplaceList() { return GetProgramGlobals().RecentList(kRecentSchematicReplace); }

// Refills the list but keeps what is typed in the edit field. Blank entries are skipped, so a row
// may differ from its slot in the recent list; the slot therefore goes along as item data. With
// entries "R1", "" and "C2", row 1 is "C2" and carries slot 2.
void FillCombo(CComboBox2* combo, const CRecentList& list) {
  const QString text = combo->currentText();
  combo->clear();
  for (int i = 0; i < list.size; ++i)
    if (list.entries[i] && *list.entries[i]) combo->addItem(QString::fromUtf8(list.entries[i]), i);
  combo->setEditText(text);
}

}  // namespace

// Left and Right move one row and then run onStep. At an end the row stays, but onStep still runs
// and the same name is searched again. With no row chosen (-1), Right gives 0, the first name,
// while Left gives -2 and selects nothing.
void CFindListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
    CListBoxSort::keyPressEvent(event);
    return;
  }
  const int step = event->key() == Qt::Key_Left ? -1 : 1;
  const int row = currentRow() + step;
  if (row >= 0 && row < count()) setCurrentRow(row);
  if (onStep) onStep();
}

CSchematicFindDlg* CSchematicFindDlg::Current() { return g_open; }

CSchematicFindDlg::CSchematicFindDlg(QWidget* parent)
    : CDialog2(kSchematicFindTemplate, DialogPositionRecord("Find"), parent) {}

CSchematicFindDlg::~CSchematicFindDlg() {
  // Close has already cleared g_open, and a newer dialog may have taken its place by the time this
  // one is destroyed; the comparison keeps that pointer intact.
  if (g_open == this) g_open = nullptr;
}

CCirDoc* CSchematicFindDlg::TopCircuit() {
  CCirHostView* view = TopCircuitView();
  return view ? view->CircuitDocument() : nullptr;
}

void CSchematicFindDlg::OnFindCommand(CCirHostView& view, bool showDialog) {
  SchematicFindState& state = FindState();
  if (state.dialogKind == 0) state.dialogKind = kFindComponentNames;
  CCirDoc* doc = view.CircuitDocument();
  if (!doc) return;
  // REPEAT searches with the stored text and kind. With no text stored yet it falls through and
  // opens the dialog as FIND does.
  if (!showDialog && !state.lastText.empty()) {
    FindInSchematic(*doc, state.lastText.c_str(), state.dialogKind, false, false, state.wholeWord, nullptr);
    if (view.Window()) view.Window()->RefreshView(kHintRefreshAll);
    return;
  }
  // An open dialog is brought forward as it stands, with its typed text and chosen kind; it is not
  // initialised again.
  if (g_open) {
    g_open->show();
    g_open->raise();
    g_open->activateWindow();
    return;
  }
  auto* dialog = new CSchematicFindDlg(&view);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  g_open = dialog;
  dialog->Initialize();
  dialog->show();
  ClearFindMarks(*doc);
  if (view.Window()) view.Window()->RefreshView(kHintRefreshAll);
}

bool CSchematicFindDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Find");
  resize(UnitsToPixelsX(300), UnitsToPixelsY(176));
  PlaceControl(this, new QLabel("Find what:", this), 0, 7, 9, 50, 9);
  findText_ = new CComboBox2(this);
  findText_->setEditable(true);
  PlaceControl(this, findText_, kFindTextBox, 60, 7, 160, 13);
  PlaceControl(this, new QLabel("Replace with:", this), 0, 7, 25, 50, 9);
  replaceText_ = new CComboBox2(this);
  replaceText_->setEditable(true);
  PlaceControl(this, replaceText_, kFindReplaceBox, 60, 23, 160, 13);
  wholeWord_ = new QCheckBox("Match whole word only", this);
  PlaceControl(this, wholeWord_, kFindWholeWord, 7, 40, 110, 10);
  count_ = new QLabel(this);
  PlaceControl(this, count_, kFindMatchCount, 120, 40, 100, 10);
  const char* kindTexts[6] = {"Part names",      "Node names", "Attribute text",
                              "Component names", "Grid text",  "All"};
  // The index of a button is its search kind: Kind returns it and SetKind checks by it, so the
  // order of the texts must match the kind numbers.
  for (int i = 0; i < 6; ++i) {
    kinds_[i] = new QRadioButton(kindTexts[i], this);
    PlaceControl(this, kinds_[i], kFindFirstKindButton + i, 7, 56 + 12 * i, 80, 10);
    connect(kinds_[i], &QRadioButton::clicked, this, [this] { KindChanged(); });
  }
  list_ = new CFindListBox(this);
  PlaceControl(this, list_, kFindNameList, 92, 56, 128, 112);
  find_ = new QPushButton("Find", this);
  replace_ = new QPushButton("Replace", this);
  replaceAll_ = new QPushButton("Replace All", this);
  close_ = new QPushButton("Close", this);
  find_->setDefault(true);
  PlaceControl(this, find_, kFindNext, 228, 7, 64, 14);
  PlaceControl(this, replace_, kFindReplace, 228, 25, 64, 14);
  PlaceControl(this, replaceAll_, kFindReplaceAll, 228, 43, 64, 14);
  PlaceControl(this, close_, kFindClose, 228, 61, 64, 14);
  connect(find_, &QPushButton::clicked, this, [this] { OnCommand(kFindNext); });
  connect(replace_, &QPushButton::clicked, this, [this] { OnCommand(kFindReplace); });
  connect(replaceAll_, &QPushButton::clicked, this, [this] { OnCommand(kFindReplaceAll); });
  connect(close_, &QPushButton::clicked, this, [this] { Close(); });
  // Counts on each change the user makes; changes made by the code run with filling_ set and count
  // once at their end.
  connect(findText_, &QComboBox::editTextChanged, this, [this] {
    if (!filling_) UpdateMatchCount();
  });
  connect(findText_, QOverload<int>::of(&QComboBox::activated), this,
          [this](int index) { RecentChosen(index); });
  connect(wholeWord_, &QCheckBox::clicked, this, [this] { UpdateMatchCount(); });
  connect(list_, &QListWidget::itemClicked, this, [this] { ListChosen(); });
  // itemClicked comes from the mouse alone, so the arrow keys need this second way into
  // ListChosen.
  list_->onStep = [this] { ListChosen(); };
  // Moving to another window changes the focus, which is the cue to grey or enable the controls
  // for the view now active. With the dialog as context, the connection ends when the dialog is
  // destroyed.
  connect(qApp, &QApplication::focusChanged, this, [this] { EnableFindControls(); });

  const SchematicFindState& state = FindState();
  wholeWord_->setChecked(state.wholeWord);
  // The lists are filled before the last text is set, and RecentChosen comes after both: with a
  // history, its newest entry replaces the last text; without one, the last text stays and the
  // kind becomes All.
  FillRecentLists();
  filling_ = true;
  findText_->setEditText(QString::fromStdString(state.lastText));
  filling_ = false;
  // The newest recent search, in its kind, is found at once (quietly).
  RecentChosen(findText_->count() > 0 ? 0 : -1);
  if (findText_->lineEdit()) findText_->lineEdit()->selectAll();
  findText_->setFocus();
  EnableFindControls();
  return true;
}

int CSchematicFindDlg::Kind() const {
  for (int i = 0; i < 6; ++i)
    if (kinds_[i]->isChecked()) return i;
  return kFindAll;
}

// A kind out of range becomes All. Checking a button from code does not emit clicked, so
// KindChanged does not run and the caller must refill the list and enable the controls itself.
void CSchematicFindDlg::SetKind(int kind) {
  if (kind < 0 || kind >= kFindKindCount) kind = kFindAll;
  kinds_[kind]->setChecked(true);
}

void CSchematicFindDlg::KindChanged() {
  FillFindList();
  EnableFindControls();
  UpdateMatchCount();
}

void CSchematicFindDlg::FillRecentLists() {
  filling_ = true;
  FillCombo(findText_, SearchList());
  FillCombo(replaceText_, ReplaceList());
  filling_ = false;
}

// Does nothing when the list already holds this kind, which spares collecting the names again.
// Whoever changes the names must set listKind_ to -1 first, as Replace All does. Each name carries
// its kind as data for ListChosen.
void CSchematicFindDlg::FillFindList() {
  CCirDoc* doc = TopCircuit();
  const int kind = Kind();
  if (!doc || kind == listKind_) return;
  listKind_ = kind;
  const std::vector<std::string> names = FindListNames(*doc, kind);
  list_->BeginFill(static_cast<int>(names.size()));
  for (const std::string& name : names) list_->AddStringData(name, kind);
  list_->Flush();
  list_->setCurrentRow(-1);
}

// Takes a row of the find combo, or -1 for no history. The row's data leads to the slot in the
// recent list, whose companion integer holds the letter of the kind used then. The kind is
// restored before the text, since both the count and the search depend on it. For -1 the kind is
// All and nothing is searched.
void CSchematicFindDlg::RecentChosen(int index) {
  const CRecentList& list = SearchList();
  int kind = kFindAll;
  const int slot = index >= 0 ? findText_->itemData(index).toInt() : -1;
  if (slot >= 0 && slot < list.size) kind = FindKindOfLetter(static_cast<char>(list.companionIntegers[slot]));
  SetKind(kind);
  FillFindList();
  EnableFindControls();
  if (index < 0) {
    UpdateMatchCount();
    return;
  }
  filling_ = true;
  findText_->setEditText(findText_->itemText(index));
  filling_ = false;
  UpdateMatchCount();
  if (CCirDoc* doc = TopCircuit()) {
    const std::string text = findText_->currentText().toStdString();
    FindInSchematic(*doc, text.c_str(), kind, false, true, wholeWord_->isChecked(), nullptr);
    Repaint(kHintRefreshAll);
  }
  findText_->setFocus();
}

// Searches for the current name in the kind it was listed under, quietly if nothing is found. The
// focus goes back to the list so that the arrow keys can step on from there.
void CSchematicFindDlg::ListChosen() {
  QListWidgetItem* item = list_->currentItem();
  if (!item) return;
  filling_ = true;
  findText_->setEditText(item->text());
  filling_ = false;
  UpdateMatchCount();
  if (CCirDoc* doc = TopCircuit()) {
    const std::string text = item->text().toStdString();
    const int kind = static_cast<int>(item->data(Qt::UserRole).toLongLong());
    FindInSchematic(*doc, text.c_str(), kind, false, true, wholeWord_->isChecked(), nullptr);
    Repaint(kHintRefreshAll);
  }
  list_->setFocus();
}

void CSchematicFindDlg::UpdateMatchCount() {
  CCirDoc* doc = TopCircuit();
  const std::string text = findText_->currentText().toStdString();
  const int count = doc ? CountMatches(*doc, text.c_str(), Kind(), wholeWord_->isChecked()) : 0;
  count_->setText(QString::fromStdString(MatchCountText(count)));
}

// The replacement controls need both a circuit and a kind that can be replaced. Close is left out,
// so the dialog can be closed from any window.
void CSchematicFindDlg::EnableFindControls() {
  const bool circuit = TopCircuit() != nullptr;
  const bool replaces = circuit && FindKindReplaces(Kind());
  for (QWidget* w : std::initializer_list<QWidget*>{findText_, list_, find_, wholeWord_, count_})
    w->setEnabled(circuit);
  for (QRadioButton* kind : kinds_) kind->setEnabled(circuit);
  for (QWidget* w : std::initializer_list<QWidget*>{replaceText_, replace_, replaceAll_})
    w->setEnabled(replaces);
}

// Both texts are read before the recent lists are refilled and written back afterwards, so the
// fields show what the search used. The result is the number replaced for Replace All and 0 for a
// plain find, whether or not that found something.
int CSchematicFindDlg::RunFind(bool takeReplacement, bool replaceAll, bool restart) {
  CCirDoc* doc = TopCircuit();
  if (!doc) return 0;
  const std::string replacement = replaceText_->currentText().toStdString();
  if (takeReplacement) {
    if (!replacement.empty()) ReplaceList().Add(replacement.c_str());
  }
  const int kind = Kind();
  SchematicFindState& state = FindState();
  state.dialogKind = kind;
  const std::string text = findText_->currentText().toStdString();
  // The kind's letter is stored beside the text, so choosing the entry later brings back its kind
  // too.
  if (!text.empty()) SearchList().Add(text.c_str(), static_cast<std::uint32_t>(FindKindLetter(kind)));
  FillRecentLists();
  filling_ = true;
  findText_->setEditText(QString::fromStdString(text));
  replaceText_->setEditText(QString::fromStdString(replacement));
  filling_ = false;
  // The search itself goes on from the cursors; restart only decides
  // whether finding nothing is said.
  const int found = FindInSchematic(*doc, text.c_str(), kind, false, !restart, wholeWord_->isChecked(),
                                    replaceAll ? replacement.c_str() : nullptr);
  state.wholeWord = wholeWord_->isChecked();
  Repaint(replaceAll ? kReplaceAllHints : kHintRefreshAll);
  activateWindow();
  if (takeReplacement) UpdateMatchCount();
  return replaceAll ? found : 0;
}

// Replaces the selected match, then goes on to the next. A result of 0 means nothing was replaced,
// and the search that follows may then say that it found nothing; after 1 or 2 it stays quiet. For
// 2 the repaint uses the hints for a deleted grid text.
void CSchematicFindDlg::OnReplace() {
  CCirDoc* doc = TopCircuit();
  if (!doc) return;
  const std::string text = findText_->currentText().toStdString();
  const std::string replacement = replaceText_->currentText().toStdString();
  const int done = ReplaceSelected(*doc, text.c_str(), Kind(), wholeWord_->isChecked(), replacement.c_str());
  if (done) {
    if (CCirHostView* view = TopCircuitView()) ViewHost().OnCircuitEdited(view, 0);
    Repaint(done == 2 ? kDeleteHints : kHintRefreshAll);
  }
  // The next match is selected; after a replacement without a message.
  RunFind(true, false, done == 0);
}

bool CSchematicFindDlg::OnCommand(int id) {
  switch (id) {
    case kFindNext:
      RunFind(false, false, true);
      return true;
    case kFindReplace:
      if (FindKindReplaces(Kind())) OnReplace();
      return true;
    case kFindReplaceAll:
      if (!FindKindReplaces(Kind())) return true;
      {
        const int replaced = RunFind(true, true, true);
        // The replacement may have changed the listed names while the kind stayed the same; -1
        // forces FillFindList to collect them again.
        listKind_ = -1;
        FillFindList();
        UpdateMatchCount();
        // What was changed, as the text window's Replace All says it: the
        // find text's count is usually none now, which is no failure.
        if (replaced > 0) count_->setText(QString::fromStdString(FormatReplaceCount(replaced)));
      }
      return true;
    case kFindClose:
      Close();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CSchematicFindDlg::Repaint(int hints) {
  if (CCirHostView* view = TopCircuitView(); view && view->Window()) view->Window()->RefreshView(hints);
}

void CSchematicFindDlg::OnCancel() { Close(); }

void CSchematicFindDlg::Close() {
  // The position is saved while the window still stands, and g_open is cleared before closing so
  // that a FIND from here on makes a new dialog.
  SavePosition();
  g_open = nullptr;
  Repaint(kHintRefreshAll);
  CloseModeless(false);
}

}  // namespace orvx
