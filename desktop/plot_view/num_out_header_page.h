// The 2D plot sheet's page for how the numeric output file starts: three
// header texts (which may hold the title-block macros) and the column
// separator, with a list of the macros and a preview of the header as the
// file prints it. The separator changes in the document at once; the texts
// on OK; Cancel puts both back as they were at opening.
#pragma once

#include <string>

#include "desktop/gui/property_sheet2.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace orvx {

class CG2DDoc;
class CG2DPropSheet;

inline constexpr int kNumOutHeaderTemplate = 15501;
inline constexpr int kNumOutHeaderEdits[3] = {15502, 15503, 15504};
// The separator radios: tab, ";", ",", space, other (typed in 15510).
inline constexpr int kSeparatorTab = 15505, kSeparatorSemicolon = 15506, kSeparatorComma = 15507;
inline constexpr int kSeparatorSpace = 15508, kSeparatorOther = 15509, kSeparatorOtherEdit = 15510;
inline constexpr int kNumOutMacroHelp = 15512, kNumOutHeaderPreview = 15514;

// The separator a radio button stands for (the other one: the first
// character of the box, a space when it is empty).
char SeparatorFromRadio(int radioId, const QLineEdit* other);
// Checks the radio of the separator in the dialog, or puts the character
// into the one-character box and checks the other radio.
void ShowSeparatorRadio(QWidget* dialog, char separator, QLineEdit* other);

// The preview of the three header texts at the line width: a row of width
// asterisks, every wrapped line of each text as "*** %-*s ***" in
// width - 8, the row again; lines end with CR LF.
std::string HeaderPreviewText(const std::string (&texts)[3], CG2DDoc* document, int width);

class CG2DNumOutHeaderPage : public CPropertyPage2 {
 public:
  explicit CG2DNumOutHeaderPage(CG2DPropSheet* sheet);
  // The handlers, callable by tests.
  void OnSeparatorRadio(int id);
  void OnOtherSeparator();
  void OnHeaderChanged();
  QLineEdit* Edit(int id) const;
  QPlainTextEdit* Preview() const { return preview_; }
  QPlainTextEdit* MacroHelp() const { return help_; }
  // The numeric output's line width of the plot's circuit (80 without one).
  int LineWidth() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ShowMacroHelp();
  void UpdatePreview();
  CG2DPropSheet* sheet_;
  CG2DDoc* doc_ = nullptr;
  std::string saved_[3];
  char savedSeparator_ = ' ';
  QPlainTextEdit* help_ = nullptr;
  QPlainTextEdit* preview_ = nullptr;
};

}  // namespace orvx
