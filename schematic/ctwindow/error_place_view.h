// The circuit window's side of showing the place of an error: the page
// selected in the document's circuit view and the item brought into view,
// or, in a Text page, its editor focused and scrolled to the place with the
// caret there or the place's statement selected. Frames, file opening and
// the limits dialog are not this layer's: those members keep their
// defaults here, for the window framework to supply.
#pragma once

#include "engine/analysis/documents/error_place.h"

namespace orvx {

class CTxtEdit;

class CircuitErrorPlaceWindows : public IErrorPlaceWindows {
 public:
  void SelectTextPage(CCTDoc& document, int section, int page) override;
  void ScrollText(CCTDoc& document, int firstLine, std::int64_t caret) override;
  void SelectTextLines(CCTDoc& document, int firstLine, int lastLine) override;
  void ShowItem(CCTDoc& document, int section, int page, const void* item, bool inFocusPane) override;
  void RepaintView(CCTDoc& document) override;

 private:
  // The editor of the Text page selected last (null when it has none).
  CTxtEdit* editor_ = nullptr;
};

}  // namespace orvx
