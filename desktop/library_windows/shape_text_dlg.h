// The text dialog of the shape and title-block editors: a text object's
// text, its font (the text is typed in it), and which way it reads; a
// title block's text instead offers the standard fields, one click
// inserting a field's name at the caret.
#pragma once

#include <functional>
#include <string>

#include "core/profile/font_faces.h"
#include "desktop/gui/dialog2.h"

namespace orvx {

inline constexpr int kShapeTextTemplate = 12136, kTitleBlockTextTemplate = 12850;
inline constexpr int kShapeTextEdit = 116, kShapeTextFontButton = 18022, kShapeTextFieldList = 114,
                     kShapeTextDirection = 12137;

// What the dialog edits of a text object.
struct ShapeTextRecord {
  std::string text;
  FontDesc font;
  int direction = 0;  // 0 across, 1 upwards
};

class CShpTextDlg : public CDialog2 {
 public:
  CShpTextDlg(QWidget* parent, ShapeTextRecord* record, bool titleBlock);
  // The font chooser of the font button; false when cancelled.
  std::function<bool(FontDesc&)> chooseFont;
  const FontDesc& Font() const { return font_; }
  // Inserts the name of the field in that row of the list at the caret.
  void InsertField(int row);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id) override;

 private:
  void ShowFont();
  ShapeTextRecord* record_;
  bool titleBlock_;
  FontDesc font_;
};

// Runs the dialog on a text object's text, font and direction; false when
// cancelled.
bool AskShapeText(QWidget* parent, bool titleBlock, std::string& text, FontDesc& font, std::uint8_t& up);

}  // namespace orvx
