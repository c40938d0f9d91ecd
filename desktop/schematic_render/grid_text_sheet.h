// The text property sheet of grid texts and flags: the text page (the text
// in one font, its format bar with the font, style, colour, clipboard-list
// and symbol commands, justification, angle, formula and check boxes), the
// colour page (border colour and line weight) and, for a new grid text, the
// step page that places a whole array of numbered texts. The sheet edits
// its own copy of the settings (schematic/grid_text_settings.h); OK or Apply
// writes them back into the grid text with one undo step per opening, and
// Cancel after Apply puts the text back as it was when the sheet opened.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/commands/command_ids.h"
#include "desktop/gui/property_sheet2.h"
#include "schematic/grid_text_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class QMenu;

namespace orvx {

class CRichEditCtrl2;

// Templates and controls.
inline constexpr int kTextPageTemplate = 18200, kTextColorPageTemplate = 18201, kStepPageTemplate = 18208;
inline constexpr int kTextRichEdit = 2348;
inline constexpr int kTextPlainEdit = 116, kTextFormattedCheck = 18234, kTextFormulaCheck = 18231,
                     kTextDelimiterEdit = 18232, kTextDelimiterLabel = 18233, kTextAngleEdit = 18221,
                     kTextAngleLabel = 18222, kTextJustifyVertical = 18237, kTextJustifyHorizontal = 18238,
                     kTextEnableCheck = 1780, kTextGridSnapCheck = 18239, kTextPinItCheck = 18230,
                     kTextFormatBar = 18223;
inline constexpr int kTextStyleCombo = 10203, kTextFaceCombo = 1001, kTextSizeCombo = 1003;
inline constexpr int kTextWeightCombo = 18202;
inline constexpr int kTextColourNoneButton = 19865, kTextColourOtherButton = 19864;
inline constexpr int kStepColumns = 18209, kStepXStep = 18210, kStepRows = 18211, kStepYStep = 18212;
// Format-bar commands.
// The format bar's command list: 0 hosts the three combos and a separator.
inline constexpr int kFormatBarCommands[17] = {0, 0,    0,    5900, 5901,  5902,  5903,  5904, 5905,
                                               0, 5906, 5907, 5908, 12205, 12151, 18235, 18213};
inline constexpr int kTextSheetStyleBits = static_cast<int>(0x90CC00C4u);
inline constexpr int kGridTextTip = 6801;
inline constexpr int kMsgBadTextArray = 15140;

class CTextSheet;

class CTextPage : public CPropertyPage2 {
 public:
  explicit CTextPage(CTextSheet* sheet, int templateId = kTextPageTemplate);
  QToolBar* FormatBar() const { return bar_; }
  // Runs a format-bar command as its button does.
  void OnCommand(int id);
  // The symbol menu as the insert-character button opens it (caller owns).
  QMenu* BuildSymbolMenu();
  // The colours the format bar shows under 5906, 5907 and 5908.
  std::uint32_t BarColour(int command) const;
  // Gives the text editor the focus.
  void FocusEditor();
  // Formatted text (the rich editor) or plain text (the plain editor).
  bool FormattedMode() const { return formattedMode_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  CTextSheet* Sheet() const { return sheet_; }

 private:
  void UpdateFormatBar();
  void ApplyPlainFont();
  void PaintColourButtons();
  void InsertSymbol(int command);
  void OnSwitchEditor(bool formatted);
  void ToggleRichEffect(int command);
  void RunCommandBuilder();
  CTextSheet* sheet_;
  QPlainTextEdit* plain_ = nullptr;
  CRichEditCtrl2* rich_ = nullptr;
  QCheckBox* formatted_ = nullptr;
  bool formattedMode_ = false;
  bool switching_ = false;  // no format-bar updates while the editor changes
  QToolBar* bar_ = nullptr;
  QComboBox* style_ = nullptr;
  QComboBox* face_ = nullptr;
  QComboBox* size_ = nullptr;
  QCheckBox* formula_ = nullptr;
  QLineEdit* delimiters_ = nullptr;
  QLineEdit* angle_ = nullptr;
  QComboBox* vertical_ = nullptr;
  QComboBox* horizontal_ = nullptr;
  QCheckBox* enable_ = nullptr;
  QCheckBox* gridSnap_ = nullptr;
  QCheckBox* pinIt_ = nullptr;
  std::uint32_t textColour_ = 0, fillColour_ = 0, highlightColour_ = 0;
  int pixelsPerInch_ = 96;
};

class CTextColorPage : public CPropertyPage2 {
 public:
  explicit CTextColorPage(CTextSheet* sheet);
  std::uint32_t Colour() const { return colour_; }
  void SetColour(std::uint32_t colour) { colour_ = colour; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CTextSheet* sheet_;
  std::uint32_t colour_ = 0;
  QComboBox* weight_ = nullptr;
};

class CStepPage : public CPropertyPage2 {
 public:
  CStepPage();
  TextArraySteps steps;

 protected:
  bool OnInitDialog() override;

 public:
  // Reads the four fields into `steps`.
  void OnOK() override;
};

class CTextSheet : public CPropertySheet2 {
 public:
  // makeTextPage: a text page of the caller's (the plain text page without).
  CTextSheet(const std::string& caption, PointI* positionStore, QWidget* parent,
             const std::function<CTextPage*(CTextSheet*)>& makeTextPage = {});
  TextSettings settings;
  int adding = 0;
  // The texts the object had when the sheet opened (an emptied editor
  // keeps them); none for a new object.
  virtual void OriginalTexts(std::string* text, std::string* rtf, bool* hasRtf) const;
  CTextPage* TextPage() const { return textPage_; }
  // The colour chooser of the pages (the platform's colour dialog unless a
  // caller sets another); nothing when cancelled.
  std::function<std::optional<std::uint32_t>(std::uint32_t)> chooseColour;
  // The format bar's colour buttons: the colour popup (text or fill
  // colour) at the button's lower-left corner, in screen coordinates.
  std::function<std::optional<std::uint32_t>(std::uint32_t old, int mode, QPoint at)> choosePopupColour;
  // The command builder of BUILD_COMMAND: edits the text given as RTF;
  // true on OK, with `formatted` set when the builder formatted it (its
  // bold button). Unset: the command is greyed.
  std::function<bool(QWidget* parent, std::string& rtf, bool& formatted)> buildCommand;
  CTextColorPage* ColourPage() const { return colourPage_; }

 protected:
  void showEvent(QShowEvent* event) override;
  CTextPage* textPage_;
  CTextColorPage* colourPage_;
};

class CCirDoc;

class CGridTextSheet : public CTextSheet {
 public:
  // `text` null and `adding` set for a new text at drawing position (x, y)
  // of `pane` in scope `level`.
  CGridTextSheet(QWidget* view, CCirDoc* document, GridTextItem* text, bool adding, int x, int y, bool flag,
                 int pane, int level);
  ~CGridTextSheet() override;
  CStepPage* StepPage() const { return stepPage_; }
  // After OK of an add sheet: the texts (none for an empty text).
  int AddTexts(const std::function<void(int* x, int* y)>& snap);
  void ApplyChanges();
  void OriginalTexts(std::string* text, std::string* rtf, bool* hasRtf) const override;

  void OnOK() override;
  void OnCancel() override;
  void OnApplyNow() override;

 private:
  CCirDoc* document_;
  GridTextItem* text_;
  GridTextItem backup_{};
  int x_, y_, pane_, level_;
  int firstApply_ = 1;
  CStepPage* stepPage_ = nullptr;
};

}  // namespace orvx
