// The in-place text editor of a schematic view: a rich-edit box over a grid
// text or a part's shown attribute, in the text's font at the view's zoom,
// that grows while the user types and on leaving writes the text back as
// one undo step "Text change". Esc leaves without writing; Enter ends a
// single-line edit. Every command that must not run while a text is being
// edited ends the edit first (EndInPlaceTextEdit), which commits it.
#pragma once

#include <QRect>
#include <string>

#include "desktop/gui/rich_edit2.h"

namespace orvx {

struct AttributeNode;
struct DrawingItem;
struct GridTextItem;
class CCirWindowView;

inline constexpr int kInPlaceEditId = 116;

class CInPlaceTextEdit : public CRichEditCtrl2 {
 public:
  explicit CInPlaceTextEdit(CCirWindowView* view);
  ~CInPlaceTextEdit() override;

  // Opens on an attribute of a part or graphic object; multi-line for the
  // SPICE sources and the stimulus generator.
  void BeginAttributeEdit(DrawingItem* item, AttributeNode* attribute, bool multiLine);
  // Opens on a grid text, always multi-line.
  void BeginTextEdit(GridTextItem* text);
  // The box's place in the view's client pixels for a text.
  QRect ComputeEditRect(const std::string& text);
  // Enlarges the box when the text needs more room.
  void GrowToFitText();
  // Ends the edit as losing the focus does (commit unless Esc was pressed);
  // does nothing while no edit is open.
  void EndEdit();
  bool IsActive() const { return isActive_ != 0; }
  bool IsMultiLine() const { return isMultiLine_ != 0; }
  // The edited objects (null when not of that kind).
  GridTextItem* EditedText() const { return editText_; }
  AttributeNode* EditedAttribute() const { return editAttr_; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Open(const QRect& rect);
  // The view's zoom: drawing units a pixel.
  double Zoom() const;
  QRect DrawingToClient(int left, int top, int right, int bottom) const;

  int isRichText_ = 0;
  DrawingItem* editItem_ = nullptr;
  AttributeNode* editAttr_ = nullptr;
  GridTextItem* editText_ = nullptr;
  int commitOnEnd_ = 1;
  CCirWindowView* editView_ = nullptr;
  int isActive_ = 0;
  int isMultiLine_ = 0;
  ColorValue textColor_ = 0;
  ColorValue backColor_ = kRichDefaultColour;
  double pointSize_ = 10;
  bool ownMenu_ = false;
};

// Ends the box's edit when it is open (the text written back unless it was
// cancelled or unchanged); nothing otherwise.
void EndInPlaceTextEdit(CInPlaceTextEdit* box);

}  // namespace orvx
