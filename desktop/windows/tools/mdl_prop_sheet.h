// The model program window's property sheet: the colours and fonts its
// graphs and panel are drawn with, the three number formats of the graph
// scales and the parameter values, and the window's tool bar. The colour
// and format pages also edit the program-wide defaults (defaults mode, no
// view), which then hide their make-defaults button.
#pragma once

// clang-format off
#include "tools/model/mdl_document.h"
#include "desktop/gui/draw_context.h"
#include "desktop/gui/property_sheet2.h"
#include "desktop/schematic_render/color_font_page.h"
// clang-format on

#include <functional>
#include <string>

class QLabel;

namespace orvx {

class CMDLView;

inline constexpr int kMdlColorPageTemplate = 17220;
inline constexpr int kMdlFormatPageTemplate = 24160;
inline constexpr int kMdlRestoreDefaults = 1348, kMdlMakeDefaults = 1349;
inline constexpr int kMdlFormatXButton = 19781, kMdlFormatYButton = 19782, kMdlFormatValueButton = 19779;
inline constexpr int kMdlFormatXLabel = 19787, kMdlFormatYLabel = 19788, kMdlFormatValueLabel = 19780;

// The program-wide defaults of the model program (the preferences'
// records, saved with the settings): appearance record r (numbered as the
// document's: window background, curve, data points, grid, graph
// background, scale; its colour the descriptor's), and format i (x scale,
// y scale, parameter values).
FontDesc& MdlDefaultAppearance(int record);
FormatSpec& MdlDefaultFormat(int format);
// The factory defaults: window background the button face, curve navy,
// points red, grid white, graph background silver, scale navy, Arial at
// the program's default height; formats "2", "2" and "3".
void ResetMdlDefaults();
// A new document's appearance and formats (appearance false: the formats
// only, as a document read from a file takes them before its own).
void ApplyMdlDefaults(CMDLDoc& doc, bool appearance);

// The colour page's items in list order: caption, identifier, record
// (numbered as the document's, from 0) and whether its font is edited.
struct MdlColorItem {
  const char* caption;
  int id;
  int record;
  bool font;
};
inline constexpr MdlColorItem kMdlColorItems[6] = {
    {"Grid", 19300, 3, false},  {"Graph Background", 19301, 4, false}, {"Window Background", 19156, 0, false},
    {"Curve", 19302, 1, false}, {"Data Points", 19303, 2, false},      {"Scale", 19304, 5, true}};

// The sample of the colour page: the window background, a plot with its
// grid, an arc of the curve colour, three data points and "40.00" in the
// scale font. labelWidth: the width of "40.00" in the dialog's font.
void DrawMdlColorSample(CDC& dc, const RectI& area, const FontDesc records[6], int labelWidth);

class CMDLColorPage : public CColorFontPage {
 public:
  // view: the window served; null edits the program-wide defaults.
  explicit CMDLColorPage(CMDLView* view);
  bool DefaultsMode() const { return view_ == nullptr; }
  // Restore defaults (1348) and make defaults (1349).
  void OnPageDefault() override;
  void MakeDefaults();
  // Item k's colour and font as the target holds them, and written back
  // (the font only for items that edit it).
  FontDesc ReadTarget(int item) const;
  void WriteTarget(int item, const FontDesc& value, bool withFont);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ShowItemControls();
  CMDLView* view_;
  FontDesc working_[6];
  FontDesc opened_[6];
  QWidget* sample_ = nullptr;
};

class CMDLFormatPage : public CPropertyPage2 {
 public:
  explicit CMDLFormatPage(CMDLView* view);
  bool DefaultsMode() const { return view_ == nullptr; }
  void RestoreDefaults();
  void MakeDefaults();
  // Button 19781, 19782 or 19779: the format dialog on that working copy.
  void EditFormat(int button);
  // The format dialog (the spin-edit dialog by default): true on a change.
  std::function<bool(QWidget*, FormatSpec&)> editFormat;
  const FormatSpec& Working(int i) const { return working_[i]; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  FormatSpec* Target(int i) const;
  void ShowLabels();
  CMDLView* view_;
  FormatSpec working_[3];
  FormatSpec opened_[3];
  QLabel* labels_[3] = {};
};

class CMDLPropSheet : public CPropertySheet2 {
 public:
  explicit CMDLPropSheet(CMDLView* view);
  CMDLColorPage* ColorPage() const { return color_; }
  CMDLFormatPage* FormatPage() const { return format_; }

  void OnOK() override;
  void OnCancel() override;
  void OnApplyNow() override;

 protected:
  // With the status bar's control hints shown, a hint line under the sheet.
  bool OnInitDialog() override;

 private:
  CMDLView* view_;
  CMDLColorPage* color_;
  CMDLFormatPage* format_;
};

}  // namespace orvx
