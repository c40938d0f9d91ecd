// Where to take the user after a failed analysis start or run: the first
// error's place (a part, wire or graphic object, a grid text, a position in
// a text page, a field of the analysis limits) and the steps that show it.
// The window work (opening a file, activating a frame, selecting a page,
// scrolling, focusing an editor) goes through IErrorPlaceWindows; the
// default does none of it, and the selection marks of the circuit's items
// are set here, in the model.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

class CCTDoc;
class CG2DDoc;
struct TextErrorPlace;

// Kinds of error place.
inline constexpr int kErrorPlaceNone = 0;
inline constexpr int kErrorPlaceItem = 1;
inline constexpr int kErrorPlaceGridText = 2;
inline constexpr int kErrorPlaceText = 3;
inline constexpr int kErrorPlaceLimitsField = 4;
inline constexpr int kErrorPlaceOtherItem = 5;

class IErrorPlaceWindows {
 public:
  virtual ~IErrorPlaceWindows() = default;
  virtual void WaitCursor(bool /*on*/) {}
  virtual void ActivateFrame(CCTDoc& /*document*/) {}
  // Opens a circuit file with the open flags; null when it cannot be opened.
  virtual CCTDoc* OpenCircuitFile(const std::string& /*path*/, int /*flags*/) { return nullptr; }
  // Shows the analysis-limits dialog with the row and field selected.
  virtual void ShowLimitsField(CG2DDoc& /*plot*/, int /*row*/, int /*field*/) {}
  // Selects a Text page in the document's view and focuses its editor.
  virtual void SelectTextPage(CCTDoc& /*document*/, int /*section*/, int /*page*/) {}
  // Scrolls the focused editor to a first visible line and puts the caret
  // at a character offset.
  virtual void ScrollText(CCTDoc& /*document*/, int /*firstLine*/, std::int64_t /*caret*/) {}
  // Selects the lines first..last (from 0) in the focused editor.
  virtual void SelectTextLines(CCTDoc& /*document*/, int /*firstLine*/, int /*lastLine*/) {}
  // Shows the page (in the focus pane when inFocusPane, else by selecting
  // it) and scrolls the item into view.
  virtual void ShowItem(CCTDoc& /*document*/, int /*section*/, int /*page*/, const void* /*item*/,
                        bool /*inFocusPane*/) {}
  // Repaints, updates and focuses the view.
  virtual void RepaintView(CCTDoc& /*document*/) {}
};
void SetErrorPlaceWindows(IErrorPlaceWindows* windows);  // null: the headless default

struct ErrorPlace {
  std::int32_t kind = kErrorPlaceNone;
  const void* item = nullptr;      // kinds 1 and 5: the drawing item
  const void* gridText = nullptr;  // kind 2
  std::int64_t position = 0;       // kind 3: offset or line; kind 4: field
  CCTDoc* document = nullptr;      // null: open the file
  std::int32_t fileIndex = -1;     // source-name index of the file to open
  std::int32_t openFlags = 0;      // kind 3: open flags; kind 4: the limits row
  std::int32_t offsetFlag = 0;     // kind 3: position is a character offset
  std::int32_t section = 0, page = 0;
  std::int32_t paneFlag = 0;  // show in the focus pane instead of selecting the page

  // The program's place (one instance, user-interface thread only).
  static ErrorPlace& Current();
  void Clear() { *this = ErrorPlace{}; }
  bool Filled() const { return kind != kErrorPlaceNone; }
  // The file to open ("" without one).
  std::string GetFileName() const;
  // Takes the user to the place, then clears it.
  void Show();
  // The place of a message recorded while reading text or generating
  // (kind 1 an object, kind 2 a text line), for the document whose
  // circuit it lies in.
  void TakeTextPlace(const TextErrorPlace& place, CCTDoc* document);
};

}  // namespace orvx
