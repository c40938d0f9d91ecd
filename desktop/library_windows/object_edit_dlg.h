// The shape editor's object list (Edit Objects): every object of the shape
// in a list, the selected one's coordinates in rows of x and y fields
// (polygon points and block pins scroll through eight rows), its line and
// fill through the colour popups, Delete, and a tool bar adding objects of
// every kind. The result tells whether the shape changed.
#pragma once

#include <QIcon>
#include <string>
#include <vector>

#include "desktop/gui/dialog2.h"
#include "schematic/library/shape_object_list.h"
#include "desktop/library_windows/shape_text_dlg.h"

class QListWidget;
class QScrollBar;
class QToolButton;
class QMenu;

namespace orvx {

struct ComponentGroup;

inline constexpr int kObjectListTemplate = 17315;
inline constexpr int kTitleBlockObjectListTemplate = 17324;
inline constexpr int kObjectListBox = 12212;
inline constexpr int kObjectRowScroll = 12225;
inline constexpr int kObjectRowPicture = 12214;
inline constexpr int kObjectRowLabel = 12244;
inline constexpr int kObjectLineButton = 17878;
inline constexpr int kObjectFillButton = 17877;
inline constexpr int kObjectDeleteButton = 25;
inline constexpr int kObjectCloseButton = 23;
inline constexpr int kCmdInsertPoint = 12253;
inline constexpr int kCmdDeletePoint = 12252;
inline constexpr int kCmdPinStyleFirst = 13387;  // to 13391: None, Clock, Inv, InvClock, Line

inline constexpr int kBlockPinsTemplate = 12051;
inline constexpr int kBlockPinsEdit = 12053;

// The pin count of a block placed by a click (preset 16).
class CShapeBlockDlg : public CDialog2 {
 public:
  explicit CShapeBlockDlg(QWidget* parent);
  int pinCount = 16;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

// A picture fill through the pictures-only fill dialog: true with the fill
// (a picture entry of the fill table) when one was chosen; when the dialog
// asks for the picture's own size (or the rectangle is empty), the
// rectangle takes it from its corner.
bool ChoosePictureFill(QWidget* owner, std::int32_t& fill, Rect& rect);

class CObjectEditDlg : public CDialog2 {
 public:
  CObjectEditDlg(ShapeDef& shape, ShapeObject* initialObject, bool titleBlockMode, const ComponentGroup* group,
                 QWidget* parent);

  bool OnCommand(int id) override;
  // Whether the shape changed (the modal result too).
  bool modified = false;
  QListWidget* List() const { return list_; }
  QToolButton* ToolButton(int command) const;
  QToolButton* RowPicture(int row) const;
  QScrollBar* RowScroll() const { return scroll_; }
  int CurrentIndex() const { return current_; }
  int ScrollRow() const { return scrollRow_; }
  // The tool-bar commands offered, in order.
  static std::vector<int> ToolCommands(bool titleBlockMode);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;  // Enter applies the field being typed in
  void OnCancel() override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SelectObject(int index);
  void ApplyPending();
  void FinishGeometry();
  void SetRows();
  void FillFields();
  void RefreshButtons();
  void AddLine(int index);
  void RowClicked(int row);
  void LineButton();
  void FillButton();
  void DeleteObject();
  void AddObject(int command);
  void Close();
  ShapeObject* Current() const;

  ShapeDef& shape_;
  int initial_ = -1;
  bool titleBlockMode_;
  const ComponentGroup* group_;
  QListWidget* list_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  std::vector<QToolButton*> rowPictures_;
  // The five pin-style pictures cut from the program's strip; empty when
  // the strip cannot be had (the rows then name the style).
  std::vector<QIcon> styleIcons_;
  std::vector<std::pair<int, QToolButton*>> tools_;
  int current_ = -1;
  bool geometryChanged_ = false;
  bool fieldsLive_ = false;
  int focusedField_ = 0;
  int scrollRow_ = 0;
  int rowCount_ = kObjectListRows;
  int clickedRow_ = 0;
  bool closed_ = false;
  std::uint32_t savedFill_ = 0, savedLine_ = 0;
  std::uint8_t savedWeight_ = 0, savedPattern_ = 0;
  std::uint16_t savedEnds_ = 0;
};

}  // namespace orvx
