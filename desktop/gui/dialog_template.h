// The program's own dialog resource descriptions: per template id a caption,
// a size and the controls (id, kind, position and size in dialog units,
// text), so that control ids stay what the dialog code names them.
#pragma once

#include <span>

namespace orvx {

enum class ControlKind {
  Static,
  Edit,
  SpinButton,
  Radio,
  GroupBox,
  Button,
  DefaultButton,
  CheckBox,
  MultiLineEdit,  // read-only, scrolls
  RichEdit,       // read-only, word-wrapped, keeps its selection
  ListBox,        // several entries may be selected
  SortedListBox,  // one entry selected; filled in natural order (CListBoxSort)
  ComboBox,       // drop-down list whose text may also be typed
  ListControl,    // rows of columns under a header; several rows may be selected
};

struct DialogControl {
  int id;
  ControlKind kind;
  int x, y, width, height;  // dialog units
  const char* text;
};

struct DialogTemplate {
  int id;
  const char* caption;
  int width, height;  // dialog units
  std::span<const DialogControl> controls;
};

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// The template, or null when the program has none with that id.
const DialogTemplate* FindDialogTemplate(int id);

}  // namespace orvx
