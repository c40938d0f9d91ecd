// The command builder dialog: one page per dot-command (.MEASURE, .WARNING,
// .DEFINE, .HELP, .PARAMETERS) over the fields of plots/limits/
// command_builder.h, a live preview, and on OK the command text handed back
// to the caller. BUILD_COMMAND of the circuit window opens it and puts the
// command at the caret of a Text page or as a grid text on a schematic page.
#pragma once

#include <QRect>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "desktop/gui/dialog2.h"
#include "plots/limits/command_builder.h"
#include "desktop/schematic_render/grid_text_sheet.h"  // kCmdBuildCommand

class QComboBox;
class QLineEdit;
class QScrollBar;

namespace orvx {

class CBuildCommandDlg;
class CCirHostView;
class CRichEdit2;

inline constexpr const char* kBuildCommandPositionKey = "BuildCommand";
// Control ids of the host and of every page.
inline constexpr int kIdCommandList = 24401, kIdCommandPreview = 24402, kIdCommandBold = 24403;

// The base of the pages: the command list and the link to the host.
class CBCCommandDlg : public CDialog2 {
 public:
  CBCCommandDlg(int row, CBuildCommandDlg* host);
  int Row() const { return row_; }
  CommandBuilderPage& Model();
  // The user chose this page's command (its fields stay from before).
  void Activate();
  // Shows the page with its controls brought up to date.
  void ShowPage();
  // The fields into the controls, then the preview.
  virtual void UpdateControls() = 0;
  void UpdatePreview();

 protected:
  bool OnInitDialog() override;
  // Lists filled once, the first time the page is shown.
  virtual void FillLists() {}
  QLineEdit* EditOf(int id) const;
  QComboBox* ComboOf(int id) const;
  // The user's typing into an edit sets a field.
  void BindEdit(int id, std::function<void(const std::string&)> set);
  // The user's choice in a list.
  void BindChoice(int id, std::function<void(int index, const std::string& text)> chosen);
  void SetEditText(int id, const std::string& text);
  void FillCombo(int id, const std::vector<std::string>& entries);
  // Selects the entry (any case); false (first entry selected) when absent.
  bool SelectEntry(int id, const std::string& text);
  void ShowControls(std::initializer_list<int> ids, bool show);
  void EnableControls(std::initializer_list<int> ids, bool enable);

  CBuildCommandDlg* host_;
  int row_;
  bool listsFilled_ = false;
};

class CBuildMeasureDlg : public CBCCommandDlg {
 public:
  explicit CBuildMeasureDlg(CBuildCommandDlg* host);
  void UpdateControls() override;

 protected:
  bool OnInitDialog() override;
  void FillLists() override;

 private:
  MeasureCommandBuilder& M();
  void UpdateLayout();
  std::array<QRect, 5> whenRects_;  // 24425, 24417, 24433, 24426, 24421 as laid out
};

class CBuildWarningDlg : public CBCCommandDlg {
 public:
  explicit CBuildWarningDlg(CBuildCommandDlg* host);
  void UpdateControls() override;

 protected:
  bool OnInitDialog() override;
  void FillLists() override;

 private:
  WarningCommandBuilder& W();
};

class CBuildDefineDlg : public CBCCommandDlg {
 public:
  explicit CBuildDefineDlg(CBuildCommandDlg* host);
  void UpdateControls() override;
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void FillLists() override;

 private:
  DefineCommandBuilder& D();
};

class CBuildHelpDlg : public CBCCommandDlg {
 public:
  explicit CBuildHelpDlg(CBuildCommandDlg* host);
  void UpdateControls() override;

 protected:
  bool OnInitDialog() override;

 private:
  HelpCommandBuilder& H();
};

// The name=value rows: seven at a time with a scroll bar; the row after the
// last pair keeps its insert button for appending.
class CBuildParametersDlg : public CBCCommandDlg {
 public:
  static constexpr int kRows = 7;
  explicit CBuildParametersDlg(CBuildCommandDlg* host);
  void UpdateControls() override;
  bool OnCommand(int id) override;
  int ScrollPosition() const { return scroll_; }
  void ScrollTo(int position);

 protected:
  bool OnInitDialog() override;

 private:
  ParametersCommandBuilder& P();
  int PairCount();
  QScrollBar* bar_ = nullptr;
  int scroll_ = 0;
};

class CBuildCommandDlg : public CDialog2 {
 public:
  // text: in, the start text (may be empty); out, the command, on OK only.
  // gridTexts: the texts of the grid texts on the circuit's current page
  // (the .HELP page offers the names of the first .PARAMETERS among them).
  // In rich mode the text is RTF in and out, and the bold button acts.
  CBuildCommandDlg(QWidget* parent, std::string* text, CThread* context, std::vector<std::string> gridTexts,
                   int richMode = 0);
  ~CBuildCommandDlg() override;

  CommandBuilder& Builder() { return builder_; }
  CBCCommandDlg* Page(int row) const { return pages_[static_cast<std::size_t>(row)]; }
  CBCCommandDlg* CurrentPage() const { return Page(builder_.CurrentRow()); }
  // Shows that page and hides the others.
  void ShowBuilder(int row);
  // A page's command list chose the command with that keyword index.
  void ChooseCommand(int keywordIndex, const std::string& keywordText);
  void UpdatePreview();
  std::string PreviewText() const;
  // Previews are not built while the start text is read.
  bool busy = false;
  // 1 once the bold button was pressed (read by the caller after OK).
  int formattingApplied = 0;
  int RichMode() const { return richMode_; }
  // Rich mode: the hidden control the command is assembled in.
  CRichEdit2* WorkControl() const { return work_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void KeepPosition();
  std::string* text_;
  int richMode_;
  CRichEdit2* work_ = nullptr;
  CommandBuilder builder_;
  std::array<CBCCommandDlg*, kCommandBuilderCount> pages_{};
};

// BUILD_COMMAND over a circuit window: the builder with an empty start
// text, its command written where the window stands. IDOK, IDCANCEL.
int RunBuildCommand(CCirHostView& view);

// BUILD_COMMAND of a grid text's text page: the builder in rich mode on the
// text as RTF; on OK `rtf` holds the command and `formatted` tells whether
// the bold button was used. False when cancelled.
bool RunBuildCommandOnText(CCirHostView& view, QWidget* parent, std::string& rtf, bool& formatted);

}  // namespace orvx
