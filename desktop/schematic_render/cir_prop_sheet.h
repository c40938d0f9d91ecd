// The property sheet of a circuit or text document: colours and fonts of
// its pages, the grid-text defaults, the SPICE dialect, the number formats,
// the view options, the Info page's sections and the window's tool bar (a
// text document has the colour, SPICE type, Info and tool-bar pages). OK
// marks the document changed; Cancel puts back what every opened page
// changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "circuit/info_page.h"
#include "desktop/gui/property_sheet2.h"

class QWidget;

namespace orvx {

class CCirDoc;
class CCirThread;
class CCirColorFontPage;
class CCirGridTextPage;
class CSpiceTypePage;
class CCirFormatPage;
class CCirViewPage;
class CCTInfoPage;
class CToolBarPage;

// What a text document's sheet edits: the pages of its context, its
// dialect and Info switches, and how it is marked changed.
struct CirSheetText {
  CCirThread* circuit = nullptr;
  std::string path;
  std::int32_t* dialect = nullptr;
  InfoPageFlags* info = nullptr;
  // Whether the file carries the text's colours and font.
  std::int32_t* saveOptions = nullptr;
  std::function<void()> markChanged;
};

class CCirPropSheet : public CPropertySheet2 {
 public:
  // A circuit (or a circuit document of the text kind) and its window.
  CCirPropSheet(CCirDoc* document, QWidget* parent);
  // A SPICE text window's document.
  CCirPropSheet(const CirSheetText& text, QWidget* parent);

  int DocumentKind() const { return kind_; }
  CCirColorFontPage* ColourPage() const { return colour_; }
  CCirGridTextPage* GridTextPage() const { return grid_; }
  CSpiceTypePage* SpiceTypePage() const { return spice_; }
  CCirFormatPage* FormatPage() const { return format_; }
  CCirViewPage* ViewPage() const { return view_; }
  CCTInfoPage* InfoPage() const { return info_; }
  CToolBarPage* ToolBarPage() const { return toolBar_; }
  // Some colour or grid-text setting differs from what the pages held.
  bool Changed() const;
  bool ViewPageOpened() const;

  void OnOK() override;
  void OnApplyNow() override;
  void OnCancel() override;

 private:
  // Shapes, formulas and the view after stored values (circuits).
  void AfterStore();
  CCirDoc* document_ = nullptr;
  CCirThread* circuit_ = nullptr;
  int kind_ = 1;
  std::function<void()> markChanged_;
  CCirColorFontPage* colour_ = nullptr;
  CCirGridTextPage* grid_ = nullptr;
  CSpiceTypePage* spice_ = nullptr;
  CCirFormatPage* format_ = nullptr;
  CCirViewPage* view_ = nullptr;
  CCTInfoPage* info_ = nullptr;
  CToolBarPage* toolBar_ = nullptr;
};

// Runs the document's sheet modally over the window; afterwards a circuit
// whose View page was opened lets its parts choose their shapes again by
// the group order and has its items' rectangles worked out again.
// Returns the sheet's result.
int OpenCircuitPropertySheet(CCirDoc* document, QWidget* parent);

}  // namespace orvx
