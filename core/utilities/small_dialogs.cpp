/*
 * Holds the decisions of a text-entry dialog and a multi-selection list, each working on a request
 * record owned by the caller. A window calls the opening step first, reports radio changes while
 * it is shown, and calls the accepting step on OK to write the results back. For the text dialog
 * the template id selects the meaning of the radio buttons, and it can change while the dialog is
 * open. The run functions answer 2 (cancel) for a null request and otherwise hand over to the
 * dialog service.
 */
#include "core/utilities/small_dialogs.h"

#include "core/services/services.h"

namespace orvx {

void InputRequest::Init(InputRequest* request) {
  if (request) *request = InputRequest{};
}

void InputRequest::Free(InputRequest* request) {
  if (!request) return;
  request->text.clear();
  // Clearing alone normally keeps the capacity; this asks the string to release it.
  request->text.shrink_to_fit();
  request->text2.clear();
  request->text2.shrink_to_fit();
  request->owner = nullptr;
  request->positionStore = nullptr;
  request->caption = nullptr;
}

namespace input_dialog {

namespace {
std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
}  // namespace

int Open(InputRequest& request) {
  if (request.flags & kInputOwnFont) request.font.style &= static_cast<std::uint8_t>(~kFontRotationBits);
  switch (request.templateId) {
    case 3109:
      // An unset or unknown choice falls to the other button, so these templates open with one
      // checked.
      return request.choice == 'd' ? kInputRadio2 : kInputRadio1;
    case 3111:
      return request.choice == 'o' ? kInputRadio2 : kInputRadio1;
    case 3112:
      return request.choice == 'e' ? kInputRadio1 : kInputRadio2;
    case 3114:
      return request.choice == 'e' ? kInputRadio2 : kInputRadio3;
    default:
      return 0;
  }
}

std::string LimitField(const std::string& text, int size) {
  // The size counts a terminator: with size 10, a text of 9 characters passes whole and one of 10
  // is cut to 9. A size of 1 leaves an empty text.
  if (size <= 0 || text.size() < static_cast<std::size_t>(size)) return text;
  return text.substr(0, static_cast<std::size_t>(size - 1));
}

int RadioChecked(InputRequest& request, int radioId) {
  // The mode is kept in templateId itself, so a later Accept or HelpContext sees the switched
  // value.
  if (request.templateId == 3114 && radioId == kInputRadio1) {
    request.templateId = 3113;
    return 1;
  }
  if (request.templateId == 3113 && (radioId == kInputRadio2 || radioId == kInputRadio3)) {
    request.templateId = 3114;
    return 0;
  }
  // Checking a button of the current mode again, or using another template, changes nothing.
  return -1;
}

void Accept(InputRequest& request, const std::string& field1, const std::string& field2, int checkedRadio) {
  if (!(request.flags & kInputReadOnly)) request.text = LimitField(field1, request.textSize);
  if (request.flags & kInputSecondField) request.text2 = LimitField(field2, request.text2Size);
  switch (request.templateId) {
    case 3109:
      request.choice = checkedRadio == kInputRadio2 ? 'd' : 'a';
      // Trimming follows the length limit, so leading blanks use up part of the allowed size.
      request.text2 = TrimBlanks(request.text2);
      break;
    case 3111:
      request.choice = checkedRadio == kInputRadio1 ? 'i' : 'o';
      break;
    case 3112:
      // With neither button reported, the earlier choice stays.
      if (checkedRadio == kInputRadio1) request.choice = 'e';
      if (checkedRadio == kInputRadio2) request.choice = 'r';
      break;
    case 3114:
      if (checkedRadio == kInputRadio2) request.choice = 'e';
      if (checkedRadio == kInputRadio3) request.choice = 'r';
      break;
    // Mode 3113 lands here and leaves choice untouched.
    default:
      break;
  }
}

int HelpContext(const InputRequest& request) {
  return (request.flags & kInputHelpId) ? request.helpId : request.templateId;
}

}  // namespace input_dialog

int RunEditTextDialog(InputRequest* request) {
  if (!request) return 2;
  return Services::Dialogs().RunEditText(*request);
}

namespace list_select_dialog {

std::vector<Entry> Entries(const ListSelectRequest& request) {
  std::vector<Entry> entries;
  entries.reserve(request.items.size());
  // The index travels with the text, so an item can still be identified if the list shows another
  // order.
  for (std::size_t i = 0; i < request.items.size(); ++i)
    entries.push_back({request.items[i], static_cast<int>(i)});
  return entries;
}

std::vector<int> InitialSelection(const ListSelectRequest& request,
                                  const std::vector<int>& itemDataByPosition) {
  std::vector<int> selected;
  for (std::size_t pos = 0; pos < itemDataByPosition.size(); ++pos) {
    // The initial index is compared with the list position, not the item data, and selectAll
    // overrides it.
    bool on =
        request.selectAll || (request.initialIndex != -1 && static_cast<int>(pos) == request.initialIndex);
    if (on) selected.push_back(static_cast<int>(pos));
  }
  return selected;
}

int MiddleTabStop(int listWidthPixels, int horizontalBaseUnit) {
  if (horizontalBaseUnit <= 0) return 0;
  // A horizontal dialog unit is a quarter of the base unit, so half the width is width * 4 / 2 /
  // base. A 300-pixel list with base 6 gives 100.
  return listWidthPixels * 2 / horizontalBaseUnit;
}

void Accept(ListSelectRequest& request, const std::vector<int>& selectedPositions,
            const std::vector<int>& itemDataByPosition) {
  // Earlier results are dropped first, so accepting with nothing selected leaves an empty
  // selection.
  request.selection.clear();
  for (int pos : selectedPositions) {
    int value = pos;
    // A position without item data is stored as the position itself. With item data {2, 0, 1},
    // selecting position 0 stores 2 under the flag and 0 without it.
    if ((request.flags & kListSelectItemIndexes) && pos >= 0 &&
        static_cast<std::size_t>(pos) < itemDataByPosition.size())
      value = itemDataByPosition[static_cast<std::size_t>(pos)];
    request.selection.push_back(value);
  }
}

}  // namespace list_select_dialog

int RunListSelectDialog(ListSelectRequest* request) {
  if (!request) return 2;
  return Services::Dialogs().RunListSelect(*request);
}

}  // namespace orvx
