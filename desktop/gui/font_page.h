// The program's font chooser page (template 15686): face, style and size
// lists for the screen's resolution, optional underline and strike-out,
// and a sample. It edits one font descriptor through a log font and writes
// it back on OK; Cancel restores the descriptor as it was attached.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/profile/font_page_rules.h"
#include "core/profile/palette.h"
#include "desktop/gui/property_sheet2.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPainter;
class QRect;
class QWidget;
class QString;

namespace orvx {

inline constexpr int kFontPageTemplate = 15686;
inline constexpr int kFontStyleList = 10203;
inline constexpr int kFontExtraButtons[2] = {1349, 1348};

// A named text style the font pages' style list offers.
struct NamedFontStyle {
  std::string name;
  FontDesc font;
};
// The program's named text styles, registered by the settings layer; the
// headless default has none.
using NamedFontStyleSource = std::function<std::vector<NamedFontStyle>()>;
void SetNamedFontStyleSource(NamedFontStyleSource source);
std::vector<NamedFontStyle> NamedFontStyles();
inline constexpr int kFontFaceCombo = 1001, kFontStyleCombo = 1002, kFontSizeCombo = 1003,
                     kFontStrikeOutBox = 1004, kFontUnderlineBox = 1005, kFontSample = 1006;

// What the face list marks before a name: an outline (scalable) face, a
// bitmap face, or nothing; the kind is each face entry's data in this role.
inline constexpr int kFaceOutline = 4, kFaceBitmap = 1;
inline constexpr int kFaceKindRole = 0x0100 + 1;  // after Qt::UserRole
inline constexpr int kFaceNameIndent = 22;
int FaceKindOf(const QString& family);

class CFontPage : public CPropertyPage2 {
 public:
  CFontPage(int templateId = kFontPageTemplate, bool allowEffects = true);
  // Attaches the descriptor to edit (none disables the font controls).
  void SetFontRecord(FontDesc* record, unsigned faceFilter);
  void StoreFont(FontDesc& record) const;
  const LogFont& EditFont() const { return editFont_; }
  int CurrentStyle() const { return currentStyle_; }
  int PixelsPerInch() const { return pixelsPerInch_; }
  QComboBox* Combo(int id) const;
  // The handlers of the controls, callable by tests.
  void OnFaceChosen();
  void OnStyleChosen();
  void OnSizeEntered();
  void OnEffectClicked();
  // A named style picked in the style list (0 is "<Select Style>").
  void OnNamedStyleChosen(int index);
  // Pages whose template has the named-style list say so before opening.
  void SetHasStyleList(bool on) { hasStyleList_ = on; }
  bool HasStyleList() const { return hasStyleList_; }
  // Derived templates' extra buttons 1348 and 1349 are hidden on opening.
  void SetHideExtraButtons(bool on) { hideExtraButtons_ = on; }
  bool HideExtraButtons() const { return hideExtraButtons_; }
  // A page that paints its own sample into the sample control's rectangle
  // sets this before opening; the sample then shows whether or not the font
  // controls are enabled.
  std::function<void(QPainter&, const QRect&)> paintSample;
  // Paints the sample again.
  void RepaintSample();
  QWidget* SampleControl() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // Shows the attached descriptor again (after a derived page changed it).
  void UpdateControls();

 private:
  void FillFaces();
  void FillStylesAndSizes();
  void SetSize(int height);
  void UpdateSample();

  FontDesc* record_ = nullptr;
  FontDesc saved_;
  LogFont editFont_;
  unsigned faceFilter_ = kFaceFilterAll;
  int currentStyle_ = kStyleRegular;
  int currentHeight_ = 0;
  int pixelsPerInch_ = 96;
  bool allowEffects_;
  QComboBox* face_ = nullptr;
  QComboBox* style_ = nullptr;
  QComboBox* size_ = nullptr;
  QCheckBox* strikeOut_ = nullptr;
  QCheckBox* underline_ = nullptr;
  QLabel* sample_ = nullptr;
  bool hasStyleList_ = false;
  bool hideExtraButtons_ = false;
  QComboBox* styleList_ = nullptr;
  std::vector<NamedFontStyle> namedStyles_;
};

class CColorPage;

// The font and/or colour of one object: the font page with a descriptor,
// the colour page with a colour, captioned after what it edits; no Apply
// button.
class CFontProp : public CPropertySheet2 {
 public:
  CFontProp(QWidget* parent, FontDesc* record, unsigned faceFilter, ColorValue* colour,
            PointI* positionStore = nullptr, bool hideExtraButtons = false);
  CFontPage* FontPage() const { return font_; }
  CColorPage* ColorPage() const { return colour_; }

 private:
  CFontPage* font_ = nullptr;
  CColorPage* colour_ = nullptr;
};

}  // namespace orvx
