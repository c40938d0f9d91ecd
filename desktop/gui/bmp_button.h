// Push buttons that show a bitmap: the tool-button picture of a command,
// or a bitmap of the program's own, with a matching disabled picture.
#pragma once

#include <QImage>
#include <QPushButton>

namespace orvx {

// Where the pictures come from. Their owner registers the real source; the
// default knows no command and no bitmap.
class IButtonBitmaps {
 public:
  virtual ~IButtonBitmaps() = default;
  virtual bool IsCommand(int /*id*/) { return false; }
  // The command's tool-button picture.
  virtual QImage CommandBitmap(int /*id*/) { return {}; }
  // The program's bitmap resource of that id.
  virtual QImage ResourceBitmap(int /*id*/) { return {}; }
};
IButtonBitmaps& ButtonBitmaps();
void SetButtonBitmaps(IButtonBitmaps* bitmaps);  // null: the empty default

class CBmpButton : public QPushButton {
 public:
  explicit CBmpButton(QWidget* parent = nullptr) : QPushButton(parent) {}
  int bitmapId = 0;
  QImage normalImage;
  QImage disabledImage;

  void SetBitmapID(int id);
  void RebuildImages();
  // Returns the state before.
  bool EnableButton(bool enable);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ShowImage();
};

// The button of the folder-path dialogs; it behaves as its base.
class CPathsButton : public CBmpButton {
 public:
  using CBmpButton::CBmpButton;
};

}  // namespace orvx
