// The windows of saving in an older version (template 1554) and of the
// password of a protected document (template 262) over their headless
// logic, and the runners that let the documents show them.
#pragma once

#include "circuit/file/old_save.h"
#include "circuit/file/password_protection.h"
#include "desktop/gui/dialog2.h"

namespace orvx {

class CSaveAsOldWindow : public CDialog2 {
 public:
  CSaveAsOldWindow(QWidget* parent, CSaveAsOldDlg& logic);
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CSaveAsOldDlg& logic_;
};

class CFilePasswordWindow : public CDialog2 {
 public:
  CFilePasswordWindow(QWidget* parent, CFilePassword& logic);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CFilePassword& logic_;
};

// Registers both dialogs with the documents (and removes them again).
void InstallOldFileDialogs();
void UninstallOldFileDialogs();

}  // namespace orvx
