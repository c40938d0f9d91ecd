/*
 * Gives a line edit a context menu and shortcuts that all end in one command handler, OnCommand.
 * The menu is built anew at each opening from the field's current state. Its actions carry command
 * ids, and a chosen id comes back through the `run` callback. Clipboard-list texts come from a
 * registered list behind a global pointer, which is asked for names when the menu is built and for
 * a text once an entry is chosen. The property-page variant handles Esc first and passes other
 * keys on.
 */
#include "desktop/gui/edit2.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "core/profile/edit_command_ids.h"
#include "core/text/rich_text.h"
#include "desktop/gui/property_sheet2.h"

namespace orvx {
namespace {

ITextEntryList g_emptyList;
// Not owned, and never null: SetTextEntryList puts the empty default in place of null, so
// TextEntryList can dereference it unchecked.
ITextEntryList* g_list = &g_emptyList;

// A rich-text entry goes into a plain field as its plain text.
void Replace(CEdit2* edit, const std::string& text) {
  // insert() changes a read-only field too when called from code, so the check has to be here.
  if (edit->isReadOnly()) return;
  RichText rich;
  // Text that has the RTF prefix but fails to load falls through and goes in as it stands.
  if (text.compare(0, 5, "{\\rtf") == 0 && rich.Load(text)) {
    edit->insert(QString::fromStdString(rich.Plain()));
    return;
  }
  edit->insert(QString::fromStdString(text));
}

QAction* AddCommand(QMenu* menu, const std::function<void(int)>& run, const QString& label, int id,
                    bool enabled) {
  // The menu is the connection's context object and the lambda holds its own copy of `run`, so the
  // caller's function object may be gone by the time an entry is chosen.
  QAction* action = menu->addAction(label, menu, [run, id] { run(id); });
  action->setData(id);
  action->setEnabled(enabled);
  return action;
}

}  // namespace

ITextEntryList& TextEntryList() { return *g_list; }
void SetTextEntryList(ITextEntryList* list) { g_list = list ? list : &g_emptyList; }

bool CEdit2::OnCommand(int id) {
  if (id == kCmdPasteFromList) {
    Replace(this, TextEntryList().PickText(this));
  } else if (id >= kCmdFirstListEntry && id <= kCmdLastListEntry) {
    // The id's offset is the entry's position: 12155 asks for entry 3. NthText must therefore
    // count in the same order as EntryNames.
    Replace(this, TextEntryList().NthText(id - kCmdFirstListEntry));
  } else if (id == kCmdCopyToList) {
    if (hasSelectedText()) TextEntryList().AddText(this, selectedText().toStdString());
  } else if (id == kCmdClear) {
    if (!isReadOnly()) del();
  } else if (id == kCmdCut) {
    cut();
  } else if (id == kCmdCopy) {
    copy();
  } else if (id == kCmdPaste) {
    paste();
  } else if (id == kCmdUndo) {
    undo();
  } else if (id == kCmdSelectAll) {
    selectAll();  // the field keeps its caret in view itself
  } else if (id == kCmdUpperCase || id == kCmdLowerCase) {
    // The selection changes case in the user's locale and stays selected;
    // nothing happens without one.
    if (!hasSelectedText() || isReadOnly()) return true;
    // Read before insert(), which replaces the selection and moves the caret. The new length is
    // used for reselecting because case changes can alter it: "straße" has 6 characters, "STRASSE"
    // 7.
    const int start = selectionStart();
    const QString changed = id == kCmdUpperCase ? selectedText().toUpper() : selectedText().toLower();
    insert(changed);
    setSelection(start, static_cast<int>(changed.size()));
  } else {
    return false;
  }
  return true;
}

void AddEditMenuEntries(QMenu* menu, const EditFieldMenuState& state, const std::function<void(int)>& run) {
  const bool editable = state.editable, selected = state.selected;
  AddCommand(menu, run, QObject::tr("&Undo"), kCmdUndo, editable && state.canUndo);
  if (state.withRedo) AddCommand(menu, run, QObject::tr("&Redo"), kCmdRedo, editable && state.canRedo);
  menu->addSeparator();
  AddCommand(menu, run, QObject::tr("Cu&t"), kCmdCut, editable && selected);
  AddCommand(menu, run, QObject::tr("&Copy"), kCmdCopy, selected);
  AddCommand(menu, run, QObject::tr("Copy to Clipboard &List"), kCmdCopyToList, selected);
  AddCommand(menu, run, QObject::tr("&Paste"), kCmdPaste, editable);
  const std::vector<std::string> names = TextEntryList().EntryNames();
  const bool listUsable = editable && !names.empty();
  // The id range 12152 to 12173 holds 22 entries, so the last one in the submenu (index 21) gets
  // 12173. A 23rd would run past the range OnCommand recognises.
  if (static_cast<int>(names.size()) > kMaxListEntriesInMenu) {
    AddCommand(menu, run, QObject::tr("Paste from List..."), kCmdPasteFromList, listUsable);
  } else {
    QMenu* entries = menu->addMenu(QObject::tr("Paste from List"));
    for (std::size_t i = 0; i < names.size(); ++i)
      AddCommand(entries, run, QString::fromStdString(names[i]), kCmdFirstListEntry + static_cast<int>(i),
                 true);
    // An empty list also comes this way and shows as a greyed, empty submenu.
    entries->setEnabled(listUsable);
  }
  AddCommand(menu, run, QObject::tr("&Delete"), kCmdClear, editable && selected);
  menu->addSeparator();
  AddCommand(menu, run, QObject::tr("Select &All"), kCmdSelectAll, true);
}

QMenu* CEdit2::BuildContextMenu() {
  auto* menu = new QMenu(this);
  // withRedo stays false because OnCommand has no branch for kCmdRedo.
  EditFieldMenuState state;
  state.editable = !isReadOnly();
  state.selected = hasSelectedText();
  state.canUndo = isUndoAvailable();
  AddEditMenuEntries(menu, state, [this](int id) { OnCommand(id); });
  return menu;
}

void CEdit2::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = BuildContextMenu();
  // From the keyboard the menu opens at the caret.
  const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(cursorRect().center())
                                                                   : event->globalPos();
  // popup() returns at once, so the menu has to outlive this function and delete itself on
  // closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(at);
}

void CEdit2::keyPressEvent(QKeyEvent* event) {
  // The edit fields' own shortcuts: Ctrl+U upper-case, Ctrl+L lower-case.
  if (event->modifiers() == Qt::ControlModifier && (event->key() == Qt::Key_U || event->key() == Qt::Key_L)) {
    OnCommand(event->key() == Qt::Key_U ? kCmdUpperCase : kCmdLowerCase);
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CPageEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
      if (auto* page = dynamic_cast<CPropertyPage2*>(w)) {
        if (CPropertySheet2* sheet = page->GetParentSheet()) {
          sheet->OnCancel();
          return;
        }
        // The search stops at the nearest page. If that page has no sheet, Esc gets the field's
        // ordinary handling.
        break;
      }
  }
  CEdit2::keyPressEvent(event);
}

}  // namespace orvx
