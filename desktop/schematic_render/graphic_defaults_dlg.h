// "Graphic Objects": the properties new lines, shapes and texts of a
// circuit start from (line, fill and text colour on three palettes, width,
// line style, fill pattern, and whether new texts take the border and the
// fill), with a sample drawn from the controls. OK keeps them, Cancel puts
// them back, Defaults takes the program's.
#pragma once

#include <QFont>
#include <cstdint>
#include <functional>

#include "core/commands/command_ids.h"
#include "core/profile/font_faces.h"
#include "core/profile/value_records.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/font_page.h"
#include "shell/prefs/default_records.h"

namespace orvx {

class CCirDoc;

inline constexpr int kGraphicDefaultsTemplate = 299;

struct GraphicDefaults {
  std::int32_t applyBorderToText = 0, applyFillToText = 0;
  GraphicStyle style;
  std::uint32_t textColour = 0;
};

// The program-wide record as the page edits it, and back (the font's other
// fields are the font page's).
GraphicDefaults ToGraphicDefaults(const DefaultObjectStyle& style);
void FromGraphicDefaults(const GraphicDefaults& defaults, DefaultObjectStyle* style);

class CObjPropPage : public CDialog2 {
 public:
  // record: what the dialog edits; defaults: what Defaults gives.
  CObjPropPage(GraphicDefaults* record, GraphicDefaults defaults, QWidget* parent);
  // The record as the controls now say.
  GraphicDefaults Current() const;
  // The controls written into the record (what OK does, without closing).
  void Store() { *record_ = Current(); }
  // Runs after Defaults put the built-in values into the record.
  std::function<void()> afterDefaults;
  // The font the sample writes its texts in (the widget's own when unset).
  std::function<QFont()> sampleFont;
  // Paints the sample again (after the font changed).
  void RepaintSample();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(int id) override;

 private:
  void Load();

  GraphicDefaults* record_;
  GraphicDefaults kept_, defaults_, working_;
  QWidget* sample_ = nullptr;
  // The line, fill and text palettes, each on its colour in working_.
  ColorButtonState palettes_[3];
};

// The graphic-object page: the font of new texts (face, style, size) over
// the controls above. OK keeps both, Cancel puts both back; Defaults gives
// the built-in record and font at once.
class CObjPropFontPage : public CFontPage {
 public:
  CObjPropFontPage(GraphicDefaults* record, FontDesc* font, GraphicDefaults builtIn, FontDesc builtInFont);
  // Runs after Defaults put the built-in values in.
  std::function<void()> afterDefaults;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  GraphicDefaults* record_;
  FontDesc* font_;
  GraphicDefaults kept_, builtIn_, working_;
  FontDesc builtInFont_;
  CObjPropPage* controls_ = nullptr;
};

// The fields of a document's graphic-object defaults.
struct GraphicDefaultsFields {
  std::int32_t* applyBorderToText;
  std::int32_t* applyFillToText;
  GraphicStyle* pen;
  FontDesc* font;
};
// The "Graphic Objects" sheet over a document's defaults, Defaults giving
// the program's; true when they changed.
bool EditGraphicDefaults(const GraphicDefaultsFields& fields, QWidget* parent);

// GRAPHICPROP on a circuit: the dialog over the circuit's own defaults,
// Defaults giving the program's; a change marks the circuit changed.
void EditCircuitGraphicDefaults(CCirDoc& document, QWidget* parent);

}  // namespace orvx
