// The number-format controls: a spin edit (four style radios, a digit edit
// with its spin button) bound to a FormatSpec, and the dialogs that edit one
// format (template 454) or a pair of consecutive formats (template 24161)
// while a sample number shows the result.
#pragma once

#include <memory>

#include "core/profile/number_format.h"
#include "desktop/gui/dialog2.h"

class QButtonGroup;

namespace orvx {

class CSpinEdit {
 public:
  virtual ~CSpinEdit();

  // Binds the controls at offset + 5801 .. offset + 5806 of the dialog to the
  // record and shows it.
  void Attach(CDialog2* dialog, FormatSpec* record, int offset);
  void ShowSpec();
  // Reads the controls into a record (digits held to 0..16).
  void ReadSpec(FormatSpec* record) const;
  // Reads into the bound record; whether its text changed.
  bool Apply();
  // Writes the sample number with the format the controls show.
  void ShowSample(int sampleControl) const;

  int Offset() const { return offset_; }
  FormatSpec* Record() const { return record_; }

 private:
  CDialog2* dialog_ = nullptr;
  FormatSpec* record_ = nullptr;
  int offset_ = 0;
  QButtonGroup* radios_ = nullptr;  // owned by the dialog
};

class CSpinEditDlg : public CDialog2 {
 public:
  CSpinEditDlg(QWidget* parent, FormatSpec* record, int templateId = kSpinEditTemplate);

  // After OK: whether a format text changed.
  int Changed = 0;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  // Keeps a spin edit's sample up to date with its controls.
  void WatchSample(CSpinEdit& spin, int sampleControl);

  CSpinEdit spin_;
  FormatSpec* record_;
};

class CSpinEditDlg2 : public CSpinEditDlg {
 public:
  // records[0] and records[1] are edited.
  CSpinEditDlg2(QWidget* parent, FormatSpec* records);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

  CSpinEdit second_;
};

}  // namespace orvx
