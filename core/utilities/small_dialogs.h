// The logic of the two reusable small dialogs: a multi-selection list
// (template 12207 and derived ones) and a one- or two-field text dialog
// driven by a request record. The windows themselves belong to the window
// layer, which runs them through the dialog service; this part holds what
// the dialogs decide, so it is the same with or without a screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/profile/font_faces.h"
#include "core/utilities/small_texts.h"

namespace orvx {

class CWnd;  // a window of the window layer


// Flags of an InputRequest.
inline constexpr int kInputOwnFont = 0x0001;
inline constexpr int kInputSecondField = 0x0040;
inline constexpr int kInputRememberPosition = 0x0080;
inline constexpr int kInputCaption = 0x0100;
inline constexpr int kInputReadOnly = 0x0200;
inline constexpr int kInputFocusField = 0x0400;
inline constexpr int kInputHelpId = 0x0800;
// The dialog's button that ends it with 25 (a pin dialog's Delete) is hidden.
inline constexpr int kInputNoEndWith25 = 0x1000;

// Control ids of the text dialog.
inline constexpr int kInputField1 = 116;
inline constexpr int kInputField2 = 118;
inline constexpr int kInputRadio1 = 3115;
inline constexpr int kInputRadio2 = 3116;
inline constexpr int kInputRadio3 = 3117;
inline constexpr int kInputEndWith25 = 25;

// Argument block of RunEditTextDialog.
struct InputRequest {
  std::string text;  // first field; read back on OK
  int textSize = 0;  // the field takes at most textSize - 1 characters; 0 no limit
  std::string text2;
  int text2Size = 0;
  const char* caption = nullptr;  // with kInputCaption; not owned
  FontDesc font;                  // with kInputOwnFont
  int flags = 0;
  int choice = 0;                  // 'a'/'d' (3109), 'i'/'o' (3111), 'e'/'r' (3112 to 3114)
  CWnd* owner = nullptr;           // null: the main window
  int templateId = 0;              // 3113/3114 also carry the radio mode
  POINT* positionStore = nullptr;  // with kInputRememberPosition; not owned
  int helpId = 0;                  // with kInputHelpId

  static void Init(InputRequest* request);
  // Frees the texts and forgets owner, position store and caption.
  static void Free(InputRequest* request);
};

// What the text dialog does, step by step, for the window that shows it.
namespace input_dialog {

// On opening: clears the font's rotation bits (kInputOwnFont) and returns the
// radio button to check (0 for templates without radio buttons).
int Open(InputRequest& request);
// Field texts as shown: each cut to its size - 1 characters when it has one.
std::string LimitField(const std::string& text, int size);
// A radio button was checked: switches between the modes 3113 (second field
// shown) and 3114 (hidden). Returns 1 when the second field is to be shown,
// 0 when hidden, -1 when it stays as it is.
int RadioChecked(InputRequest& request, int radioId);
// OK: reads the fields back (not the first with kInputReadOnly) and the
// choice from the checked radio button.
void Accept(InputRequest& request, const std::string& field1, const std::string& field2, int checkedRadio);
// Help context of the dialog.
int HelpContext(const InputRequest& request);

}  // namespace input_dialog

// Runs the text dialog modally; IDOK (1), IDCANCEL (2) or 25. Headless (no
// window layer): IDCANCEL and the request unchanged.
int RunEditTextDialog(InputRequest* request);

// Flags of a list selection.
inline constexpr int kListSelectItemIndexes = 0x1;  // selection holds item indexes, not list positions
inline constexpr int kListSelectMiddleTab = 0x2;    // one tab stop in the middle of the list

// Argument block of the multi-selection list dialog.
struct ListSelectRequest {
  int templateId = 12207;
  const char* caption = nullptr;  // not owned
  std::vector<std::string> items;
  int initialIndex = -1;
  int selectAll = 0;
  int flags = 0;
  int helpId = 0;
  std::vector<int> selection;  // filled on OK
};

namespace list_select_dialog {

// One list entry: its text and its item data (the index in items).
struct Entry {
  std::string text;
  int itemData = 0;
};
// Entries in the order they are added to the list.
std::vector<Entry> Entries(const ListSelectRequest& request);
// List positions selected when the dialog opens (with the list's order given
// as the item data of each position).
std::vector<int> InitialSelection(const ListSelectRequest& request,
                                  const std::vector<int>& itemDataByPosition);
// Tab stop (dialog units) in the middle of a list of that width (pixels),
// with kListSelectMiddleTab; 0 without a usable base unit.
int MiddleTabStop(int listWidthPixels, int horizontalBaseUnit);
// OK: the selected positions, or their item data with kListSelectItemIndexes.
void Accept(ListSelectRequest& request, const std::vector<int>& selectedPositions,
            const std::vector<int>& itemDataByPosition);

}  // namespace list_select_dialog

// Runs the list dialog modally; IDOK or IDCANCEL. Headless: IDCANCEL.
int RunListSelectDialog(ListSelectRequest* request);

}  // namespace orvx
