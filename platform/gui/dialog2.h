// The dialog base on Qt: built from one of the program's dialog templates,
// with controls found by their numeric ids and the initialise / OK / Cancel
// steps that derived dialogs extend.
#pragma once

#include <QDialog>

namespace orvx {

class CDialog2 : public QDialog {
 public:
  CDialog2(int templateId, QWidget* parent);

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
  int DoModal() { return exec(); }

  // Dialog units to pixels with the dialog font.
  int UnitsToPixelsX(int units) const;
  int UnitsToPixelsY(int units) const;

 protected:
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { QDialog::accept(); }
  virtual void OnCancel() { QDialog::reject(); }

  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  int templateId_;
  bool initialized_ = false;
};

}  // namespace orvx
