// The colour and font page of circuit texts: a list of named texts, each
// with its own font descriptor (whose first word is the text's colour),
// edited one at a time with the font chooser; Cancel puts every listed
// descriptor back. The attribute variant lists a part's attribute texts,
// and its sheet wraps it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "desktop/gui/font_page.h"

class QListWidget;

namespace orvx {

class CCirView;
struct DrawingItem;

inline constexpr int kColorFontAttTemplate = 17220;
inline constexpr int kColorFontEntryList = 1010;
inline constexpr int kColorFontColourButton = 1007;
inline constexpr int kColorFontPageDefault = 1348;
inline constexpr int kColorFontPaletteFirst = 19800;

class CColorFontPage : public CFontPage {
 public:
  explicit CColorFontPage(int templateId);

  struct Entry {
    std::string name;
    FontDesc* font = nullptr;
    FontDesc found;
    bool marked = false;
  };
  void AddEntry(const std::string& name, FontDesc* font);
  const std::vector<Entry>& Entries() const { return entries_; }
  int CurrentEntry() const { return current_; }
  // Keeps the edits of the entry shown and shows another.
  void SelectEntry(int index);
  void MarkEntry(int index, bool marked);
  // The chosen colour of the entry shown.
  void SetColour(ColorValue colour);
  // The chooser of the colour button; nothing when cancelled.
  std::function<std::optional<ColorValue>(ColorValue)> chooseColour;
  // The default of the page applied to the marked entries (button 1348).
  virtual void OnPageDefault() {}

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void RefreshEntry(int index);
  // The list shows the entries again with entry select (clamped) chosen;
  // the entry shown before is not stored.
  void ReloadEntries(int select);
  QListWidget* EntryList() const { return list_; }
  std::vector<Entry> entries_;
  int select_ = 0;

 private:
  QListWidget* list_ = nullptr;
  int current_ = -1;
};

// The attribute texts of one part (or a single text object without a part).
class CColorFontPageAtt : public CColorFontPage {
 public:
  CColorFontPageAtt(CCirView* view, DrawingItem* item, AttributeId attribute, FontDesc* singleText = nullptr);
  // The attribute font of the circuit page shown, which the page-default
  // step gives the marked entries; none leaves them.
  std::function<std::optional<FontDesc>()> pageAttributeFont;
  void OnPageDefault() override;

 protected:
  bool OnInitDialog() override;

 private:
  CCirView* view_;
  DrawingItem* item_;
  AttributeId attribute_;
  FontDesc* singleText_;
};

// The sheet of the attribute texts' fonts and colours; no Apply button.
class CColorFontSheet : public CPropertySheet2 {
 public:
  CColorFontSheet(const std::string& caption, QWidget* parentView, CCirView* view, DrawingItem* item,
                  AttributeId attribute, FontDesc* singleText = nullptr);
  CColorFontPageAtt* Page() const { return page_; }

 private:
  CColorFontPageAtt* page_;
};

}  // namespace orvx
