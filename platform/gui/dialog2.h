// The dialog base on Qt: built from one of the program's dialog templates,
// with controls found by their numeric ids and the initialise / OK / Cancel
// steps that derived dialogs extend. It opens where it was last closed (a
// caller-owned corner or rectangle store), never moves off the screen, is
// listed among the open dialogs while it runs, and anchors its controls
// when resizable.
#pragma once

#include <QDialog>
#include <memory>

#include "platform/gui/anchor_layout.h"
#include "platform/gui/dialog_placement.h"

namespace orvx {

inline constexpr int kDialogIconId = 128;

class CDialog2 : public QDialog {
 public:
  CDialog2(int templateId, QWidget* parent);
  // A store holds (-1, -1) while nothing is stored.
  CDialog2(int templateId, PointI* positionStore, QWidget* parent);
  CDialog2(int templateId, QWidget* parent, RectI* rectStore);
  ~CDialog2() override;

  int TemplateId() const { return templateId_; }
  // The control with that id, null when the template has none.
  QWidget* GetDlgItem(int id) const;
  template <typename T>
  T* Item(int id) const {
    return dynamic_cast<T*>(GetDlgItem(id));
  }

  // Makes the controls (once) and runs OnInitDialog; exec() and show() do it
  // on their own.
  void Initialize();
  // Counts the modal loop and leaves the open-dialog list afterwards.
  int DoModal();
  // Ends the dialog with a result, keeping its place.
  void EndDialog(int result);
  void SavePosition();
  void RestorePosition();

  // Dialog units to pixels with the dialog font.
  int UnitsToPixelsX(int units) const;
  int UnitsToPixelsY(int units) const;

  // OK and Cancel run the dialog's own steps.
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }

  AnchorLayout& Anchors() { return anchors_; }
  CGripper* Grip() const { return grip_.get(); }

 protected:
  // Registers the dialog among the open ones and restores its place.
  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // For resizable dialogs: the size grip and anchors that follow the frame.
  void CreateGrip();

  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  bool IsChildDialog() const;
  int templateId_;
  bool initialized_ = false;
  bool restoringMove_ = false;
  PointI* positionStore_ = nullptr;
  RectI* rectStore_ = nullptr;
  AnchorLayout anchors_;
  std::unique_ptr<CGripper> grip_;
};

// Every open top-level program dialog and sheet, in the order they opened.
void RegisterOpenDialog(QWidget* window);
void UnregisterOpenDialog(QWidget* window);  // every entry of the window
QWidget* TopOpenDialog();
// Modal program dialogs and sheets now running.
int ModalDialogCount();
void RegisterModalLoop(int delta);

}  // namespace orvx
