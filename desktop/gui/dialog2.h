// The dialog base on Qt: built from one of the program's dialog templates,
// with controls found by their numeric ids and the initialise / OK / Cancel
// steps that derived dialogs extend. It opens where it was last closed (a
// caller-owned corner or rectangle store), never moves off the screen, is
// listed among the open dialogs while it runs, anchors its controls when
// resizable, translates the program's dialog accelerators and may carry a
// hint line along its bottom edge.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

#include "desktop/gui/anchor_layout.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_placement.h"

class QKeyEvent;

namespace orvx {

inline constexpr int kDialogIconId = 128;

class CDialog2 : public QDialog {
 public:
  CDialog2(int templateId, QWidget* parent);
  // A store holds (-1, -1) while nothing is stored.
  CDialog2(int templateId, PointI* positionStore, QWidget* parent);
  CDialog2(int templateId, QWidget* parent, RectI* rectStore);
  // Without a template: the derived dialog makes its own controls.
  explicit CDialog2(PointI* positionStore);
  explicit CDialog2(RectI* rectStore);
  ~CDialog2() override;

  int TemplateId() const { return templateId_; }
  // The help topic of the dialog; the template id unless set.
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int context) { helpContext_ = context; }
  // Non-zero: the Run command's accelerators work in the dialog too.
  void SetExtraAccelerators(int on) { extraAccelerators_ = on; }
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
  // Places the dialog by the rectangle and keeps it as the rectangle store.
  void SetRectStore(RectI* rectStore);
  // Closes a modeless dialog (one made on the heap: it is deleted once
  // control returns to the event loop), optionally bringing the main window
  // to the top.
  void CloseModeless(bool reactivateMainWindow);

  // The command an accelerator gives for the key (virtual key with modifier
  // bits) in the dialog's present state, 0 for none.
  int TranslateAccelerator(std::uint16_t key) const;
  // Runs a command of the dialog; false when the dialog has no handler.
  virtual bool OnCommand(int id);

  // Dialog units to pixels with the dialog font.
  int UnitsToPixelsX(int units) const;
  int UnitsToPixelsY(int units) const;

  // OK and Cancel run the dialog's own steps.
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }

  AnchorLayout& Anchors() { return anchors_; }
  CGripper* Grip() const { return grip_.get(); }
  CHintBar* HintBar() const { return hintBar_.get(); }

 protected:
  // Registers the dialog among the open ones and restores its place.
  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // For resizable dialogs: the size grip and anchors that follow the frame.
  void CreateGrip();
  // For dialogs that want a hint line (there is none without a status bar).
  void CreateHintBar();

  bool OnHelp();
  // OK, then the main window starts the analysis unless one runs already.
  bool OnStart();
  bool OnEditSelectAll();
  bool OnUpperCase() { return ConvertSelectionCase(true); }
  bool OnLowerCase() { return ConvertSelectionCase(false); }

  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Accelerators are translated before the focused control sees the key.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Initialize(bool showing);
  void BuildControls();
  bool IsChildDialog() const;
  int HintHeight() const;
  void Place(const PointI* position, const RectI* rect);
  bool ConvertSelectionCase(bool upper);
  int templateId_;
  int helpContext_;
  int extraAccelerators_ = 0;
  bool initialized_ = false;
  bool restoringMove_ = false;
  PointI* positionStore_ = nullptr;
  RectI* rectStore_ = nullptr;
  AnchorLayout anchors_;
  std::unique_ptr<CGripper> grip_;
  std::unique_ptr<CHintBar> hintBar_;
};

// Every open top-level program dialog and sheet, in the order they opened.
void RegisterOpenDialog(QWidget* window);
void UnregisterOpenDialog(QWidget* window);  // every entry of the window
QWidget* TopOpenDialog();
// Modal program dialogs and sheets now running.
int ModalDialogCount();
void RegisterModalLoop(int delta);

// The modeless tool dialog the main loop serves first; null when none.
QWidget* CurrentToolDialog();
void SetCurrentToolDialog(QWidget* dialog);
// Closes the calculator and find-and-replace dialogs when they are open
// (the main window closes, a demonstration or a batch starts).
void CloseToolDialogs();

}  // namespace orvx
