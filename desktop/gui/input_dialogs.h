// The two small reusable dialogs on screen: the one- or two-field text
// dialog of an InputRequest (CInputDlg) and the multi-selection list
// (CListSelectDlg), and the dialog service that runs them for the core.
// What they decide is core/utilities/small_dialogs.h; here are the windows.
#pragma once

#include <string>

#include "core/services/services.h"
#include "core/utilities/small_dialogs.h"
#include "desktop/gui/dialog2.h"

class QButtonGroup;
class QLineEdit;
class QListWidget;

namespace orvx {

inline constexpr int kListSelectTemplate = 12207;
inline constexpr int kListSelectList = 109;
inline constexpr int kListSelectAllCommand = 1435;
inline constexpr int kInputSecondLabel = 3118;
inline constexpr int kInputSecondNote = 3119;
inline constexpr int kInputShowSecondCheck = 3120;
inline constexpr int kInputSecondCheckLabel = 3121;
inline constexpr int kInputColourCommand = 31;
inline constexpr int kInputFontCommand = 18022;

class CInputDlg : public CDialog2 {
 public:
  // The request's position store is used with kInputRememberPosition.
  CInputDlg(InputRequest* request, QWidget* owner);
  ~CInputDlg() override;

  InputRequest* Request() const { return request_; }
  QLineEdit* Field1() const { return field1_; }
  QLineEdit* Field2() const { return field2_; }
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void ApplyFont();
  void ShowSecondField(bool show, int extraControl);
  int CheckedRadio() const;

  InputRequest* request_;
  PointI position_;
  QLineEdit* field1_ = nullptr;
  QLineEdit* field2_ = nullptr;
  QButtonGroup* radios_ = nullptr;  // owned by the dialog
};

class CListSelectDlg : public CDialog2 {
 public:
  CListSelectDlg(int templateId, QWidget* parent);

  // Caption, items, initial index, select-all and flags are set before the
  // dialog runs; the selection is there after OK.
  ListSelectRequest& Request() { return request_; }
  QListWidget* List() const { return list_; }
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::vector<int> ItemDataByPosition() const;
  ListSelectRequest request_;
  QListWidget* list_ = nullptr;
};

// The dialog service of the window layer: runs both dialogs modally and
// reads and writes control texts of open dialogs.
class WindowSmallDialogs : public ISmallDialogs {
 public:
  int RunEditText(InputRequest& request) override;
  int RunListSelect(ListSelectRequest& request) override;
  int RunReduceData(ReduceDataRequest& request) override;
  int RunTolerance(IToleranceDialogLogic& logic) override;
  int RunToleranceName(ToleranceNameRequest& request) override;
  int RunToleranceModelName(ToleranceModelNameRequest& request) override;
  int RunFormatEdit(FormatSpec& format) override;
  std::string GetItemText(CWnd* dialog, int controlId) override;
  void SetItemText(CWnd* dialog, int controlId, const std::string& text) override;
};

// Asks for the password of a protected file (the typed characters are not
// shown). 1 and the password when the user confirmed with OK, else 0.
int AskFilePassword(const char* fileName, std::string* password);

}  // namespace orvx
