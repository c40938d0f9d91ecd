// The attribute dialog's sources: a SPICE source's waveform tabs with
// their fields and presets, a stimulus's preset buttons and saved
// presets, and the colour of an animated LED.

#include <strings.h>

#include <QLineEdit>
#include <QTabWidget>
#include <cctype>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/zoom_edit_dlg.h"
#include "schematic/model_dialogs/attribute_presets.h"
#include "schematic/model_dialogs/statement_text.h"
#include "desktop/schematic_render/attribute_dlg.h"
#include "desktop/schematic_render/attribute_dlg_parts.h"
#include "desktop/schematic_render/attribute_preset_dlgs.h"
#include "desktop/schematic_render/led_color_dlg.h"

namespace orvx {

using namespace attribute_dlg;

// A stimulus text as one COMMAND: a leading ".define NAME" dropped, its
// continuation lines ("+...") joined, comment lines left out.
std::string attribute_dlg::StimulusBody(const std::string& text) {
  // Works line by line, trimming each line before testing it, so an indented comment or "+" line
  // counts too. For example ".define CLK 0s 0", "* note" and "+ 1us 1" give "0s 0 1us 1". A line
  // without "+" is joined just the same.
  std::string body;
  std::size_t from = 0;
  // The bound is "<=" because from moves one past each line end: a text ending in "\n" yields one
  // last empty line, which is skipped, and from then passes size() and ends the loop.
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    from = end + 1;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    line = line.substr(first);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line[0] == '*' || line[0] == ';') continue;
    if (line[0] == '+') line.erase(0, 1);
    // Tested while nothing has been collected, so a ".define" further down stays part of the text.
    // The keyword must be followed by a blank, which keeps a longer word such as ".defined" from
    // matching.
    if (body.empty() && line.size() > 7 && str_equal_nocase(line.substr(0, 7).c_str(), ".define") &&
        (line[7] == ' ' || line[7] == '\t')) {
      // The name after the keyword goes with it.
      std::size_t name = line.find_first_not_of(" \t", 7);
      std::size_t after = name == std::string::npos ? std::string::npos : line.find_first_of(" \t", name);
      // With nothing after the name the line becomes empty and is skipped below, so the body can
      // start on the next continuation line.
      line = after == std::string::npos ? std::string() : line.substr(after + 1);
    }
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    if (!body.empty()) body += ' ';
    body += line.substr(start);
  }
  return body;
}


namespace {

// The stretch of the model row a stimulus's preset buttons share (dialog
// units; no plot list shows there for a stimulus).
constexpr int kStimulusRowLeft = 248, kStimulusRowWidth = 115;

// The stimulus kind of a stimulus generator: its pin count.
int StimulusWidth(const ComponentItem& part) {
  // A part without a definition counts as 0 pins, and that 0 goes to the preset lookup as it is.
  return part.definition ? part.definition->GetPinCount() : 0;
}

}  // namespace

// Lays out the preset buttons afresh from the record for the part's pin count. For another
// component type, or when no record is found, the captions are empty and all six buttons are
// hidden.
void CGetParametersDlg::ShowStimulusButtons() {
  const bool stimulus = session_->ComponentType() == kRowStim;
  const StimulusPreset* record = stimulus ? FindStimulusPreset(StimulusWidth(session_->Work())) : nullptr;
  int shown = 0;
  // Counted before placing, because the width depends on how many captions are filled. Three
  // buttons get (115 - 2) / 3 = 37 units and start at 248, 286 and 324, ending at 361 within the
  // stretch's 363. With none shown the width is 0, which avoids dividing by zero.
  for (int n = 0; n < 6; ++n) shown += record && !record->name[n].empty();
  // The buttons shown share the row's free stretch.
  const int width = shown ? (kStimulusRowWidth - (shown - 1)) / shown : 0;
  for (int n = 0, x = kStimulusRowLeft; n < 6; ++n) {
    const std::string caption = record ? record->name[n] : std::string();
    QPushButton* b = stimulusButtons_[n];
    b->setText(Q(caption));
    b->setToolTip(Q(caption));
    b->setVisible(!caption.empty());
    if (caption.empty()) continue;
    PlaceControl(this, b, kAttrStimulusButton + n, x, 151, width, 12);
    x += width + 1;
  }
}

// Replaces the part's stimulus definition with preset n: the format attribute is set first, then a
// ".define" text is put together and handed to the session as an edit. The index must lie in 0 to
// 5, since it addresses the record's arrays directly.
void CGetParametersDlg::OnStimulusButton(int n) {
  AttributeEditSession& s = *session_;
  if (s.ComponentType() != kRowStim || n < 0 || n >= 6) return;
  const StimulusPreset* record = FindStimulusPreset(StimulusWidth(s.Work()));
  if (!record) return;
  // Pending typing in the value box is stored first, so that it cannot be committed later over
  // what the preset sets.
  CommitValueBox();
  SetAttribute(&s.Work(), kAttrIdStimulusFormat, record->format[n].c_str());
  // The definition is named after the button: blanks become "_", and a
  // name that cannot start an identifier gets "_" in front.
  std::string name = record->name[n];
  // For example "1 MHz" becomes "1_MHz" and then, as it starts with a digit, "_1_MHz". An empty
  // name becomes "_".
  std::replace(name.begin(), name.end(), ' ', '_');
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) name = "_" + name;
  const bool onTextPage = !s.DefineInGridText();
  std::string text = ".define " + name + " ";
  const std::string& stored = record->value[n];
  // A preset that begins with "\r" brings its own line break; any other text gets one here, with
  // the "+" that marks a continuation on the text page.
  if (stored.empty() || stored[0] != '\r') text += onTextPage ? "\r\n+" : "\r\n";
  text += stored;
  // The grid's text holds continuation lines without "+", so the sign after each line break is
  // removed. The search resumes behind the "\r\n" just handled. OnSavePreset puts the signs back
  // when it stores a preset.
  if (!onTextPage)
    for (std::size_t at = text.find("\r\n+"); at != std::string::npos; at = text.find("\r\n+", at + 2))
      text.erase(at + 2, 1);
  // The text goes in as if typed, so that OK writes it and COMMAND takes
  // its name.
  s.EditStatementText(text);
  ShowStatementText();
  FillAttributeList(true);
  ShowSelectedAttribute();
}

// Serves two kinds of part: a SPICE source saves its value attribute under the current tab, a
// stimulus its statement text under its pin count. The preset buttons are refreshed only after OK,
// as a cancelled dialog gives them nothing new to show.
void CGetParametersDlg::OnSavePreset() {
  AttributeEditSession& s = *session_;
  if (IsSpiceSource()) {
    const int tab = WaveformTab();
    // The first tab (0) and a missing tab control (-1) have no preset to save; ShowWaveformPage
    // disables the button by the same test.
    if (tab <= 0) return;
    CAttSaveSettingsDlg dialog(this, PresetBlockOf(s.ComponentType()), tab,
                               GetAttributeText(&s.Work(), kAttrIdValue));
    // runSaveDialog, when set, runs the dialog in place of the modal loop and its result is
    // treated alike.
    const int result = runSaveDialog ? runSaveDialog(dialog) : dialog.DoModal();
    if (result == kIdOk) ShowPresetButtons(tab);
    return;
  }
  if (s.ComponentType() != kRowStim) return;
  // Must come before the reads below, so that text still being typed in the value box is part of
  // what is saved.
  CommitValueBox();
  // Line ends as the settings file keeps them (the text area gives "\n").
  std::string body;
  for (const char c : StimulusBody(s.StatementText(), 1)) {
    if (c == '\n' && (body.empty() || body.back() != '\r')) body += '\r';
    body += c;
  }
  // Kept in the text-page form: every continuation line starts with "+".
  if (s.DefineInGridText())
    for (std::size_t at = body.find("\r\n"); at != std::string::npos; at = body.find("\r\n", at + 3))
      body.insert(at + 2, "+");
  CAttSaveStimSettingsDlg dialog(this, GetAttributeText(&s.Work(), kAttrIdCommand), body,
                                 GetAttributeText(&s.Work(), kAttrIdStimulusFormat), StimulusWidth(s.Work()));
  const int result = runSaveDialog ? runSaveDialog(dialog) : dialog.DoModal();
  if (result == kIdOk) ShowStimulusButtons();
}

// ---- a SPICE source's waveform tabs

bool CGetParametersDlg::IsSpiceSource() const { return HasWaveformPages(session_->ComponentType()); }

// Creates every page once, hidden. Controls a page does not have are not assigned, so code that
// works on all pages has to test the pointers, as PageFields and ShowPageFields do.
void CGetParametersDlg::BuildWaveformTabs() {
  waveformTabs_ = new QTabWidget(this);
  PlaceControl(this, waveformTabs_, kWaveformTabControl, kTabsLeft, kTabsTop, kTabsWidth, kTabsHeight);
  waveformTabs_->setUsesScrollButtons(false);
  waveformTabs_->setStyleSheet("QTabBar::tab { min-width: 0px; padding-left: 4px; padding-right: 4px; }");
  const auto edit = [this](QWidget* page, int id, int x, int y, int width) {
    auto* line = new QLineEdit(page);
    PlaceControl(this, line, id, x, y, width, 12);
    // Leaving a field or pressing Enter in it rebuilds the source value, so no separate apply step
    // is needed.
    connect(line, &QLineEdit::editingFinished, this, [this] { OnWaveformFieldLeft(); });
    return line;
  };
  const auto label = [this](QWidget* page, const char* text, int x, int y, int width) {
    auto* l = new QLabel(text, page);
    PlaceControl(this, l, 0, x, y, width, 9);
    return l;
  };
  for (int tab = 0; tab < kWaveformTabCount; ++tab) {
    WaveformPageControls& c = waveformPages_[tab];
    const WaveformKind& row = WaveformTabRow(tab);
    c.page = new QWidget;
    c.page->setObjectName(QString::number(row.pageTemplate));
    if (tab == kWaveformTabDefine) {
      label(c.page, "Value:", 4, 6, 40);
      c.define = edit(c.page, kWaveformDefine, 46, 4, 296);
    } else {
      label(c.page, "DC:", 4, 6, 20);
      c.dc = edit(c.page, kWaveformDc, 26, 4, 50);
      label(c.page, "AC:", 84, 6, 18);
      c.acMagnitude = edit(c.page, kWaveformAcMagnitude, 104, 4, 40);
      label(c.page, "Phase:", 152, 6, 26);
      c.acPhase = edit(c.page, kWaveformAcPhase, 180, 4, 40);
      for (int i = 0; i < row.parameters; ++i) {
        // Two columns filled row by row: parameter 5 lands at x 172 in the right column and y 21 +
        // 2 * 14 = 49, the third row.
        const int x = (i % 2) * 172, y = 21 + (i / 2) * 14;
        c.labels[i] = label(c.page, "", 4 + x, y + 2, 40);
        c.labels[i]->setObjectName(QString::number(kWaveformFirstLabel + i));
        c.parameters[i] = edit(c.page, kWaveformFirstParameter + i, 46 + x, y, 120);
        c.parameters[i]->installEventFilter(this);
      }
      if (tab == kWaveformTabPwl) {
        label(c.page, "Points:", 4, 23, 40);
        c.points = edit(c.page, kWaveformPoints, 46, 21, 296);
      }
      for (int n = 0; n < 6; ++n) {
        auto* b = new QPushButton(c.page);
        // In a Qt dialog an auto-default button can be pressed by Enter, which would overwrite the
        // source value with a preset while a field is being typed in.
        b->setAutoDefault(false);
        PlaceControl(this, b, kWaveformFixedPreset + n, 4 + n * 57, 76, 54, 12);
        b->hide();
        connect(b, &QPushButton::clicked, this, [this, n] { OnSourcePreset(n); });
        c.presets[n] = b;
      }
    }
    waveformTabs_->addTab(c.page, row.label);
  }
  waveformTabs_->hide();
  // Connected after the pages are added, because adding the first tab already emits
  // currentChanged. tabsBusy_ mutes the handler while ParseSourceValueIntoPages selects a tab
  // itself.
  connect(waveformTabs_, &QTabWidget::currentChanged, this, [this](int tab) {
    if (!tabsBusy_) OnWaveformTabChanged(tab);
  });
}

int CGetParametersDlg::WaveformTab() const { return waveformTabs_ ? waveformTabs_->currentIndex() : -1; }

// Returns null for a tab out of range, an unknown id, or a control that the tab's page does not
// have, so callers must test the result.
QLineEdit* CGetParametersDlg::WaveformField(int tab, int id) const {
  if (tab < 0 || tab >= kWaveformTabCount) return nullptr;
  const WaveformPageControls& c = waveformPages_[tab];
  if (id == kWaveformDc) return c.dc;
  if (id == kWaveformAcMagnitude) return c.acMagnitude;
  if (id == kWaveformAcPhase) return c.acPhase;
  if (id == kWaveformPoints) return c.points;
  if (id == kWaveformDefine) return c.define;
  if (id >= kWaveformFirstParameter && id < kWaveformFirstParameter + kWaveformParameters)
    return c.parameters[id - kWaveformFirstParameter];
  return nullptr;
}

QLabel* CGetParametersDlg::WaveformLabel(int tab, int field) const {
  if (tab < 0 || tab >= kWaveformTabCount || field < 0 || field >= kWaveformParameters) return nullptr;
  return waveformPages_[tab].labels[field];
}

QPushButton* CGetParametersDlg::WaveformPresetButton(int tab, int n) const {
  if (tab < 0 || tab >= kWaveformTabCount || n < 0 || n >= 6) return nullptr;
  return waveformPages_[tab].presets[n];
}

// Reads the page as it stands on screen; a field the page lacks gives an empty string. The tab is
// not checked here, so it must be a valid index.
WaveformPage CGetParametersDlg::PageFields(int tab) const {
  WaveformPage page;
  const WaveformPageControls& c = waveformPages_[tab];
  const auto text = [](const QLineEdit* e) { return e ? e->text().toStdString() : std::string(); };
  page.dc = text(c.dc);
  page.acMagnitude = text(c.acMagnitude);
  page.acPhase = text(c.acPhase);
  for (int i = 0; i < kWaveformParameters; ++i) page.parameters[i] = text(c.parameters[i]);
  page.points = text(c.points);
  page.define = text(c.define);
  return page;
}

void CGetParametersDlg::ShowPageFields(int tab, const WaveformPage& page) {
  const WaveformPageControls& c = waveformPages_[tab];
  const auto show = [](QLineEdit* e, const std::string& text) {
    // Setting the same text again would still move the cursor and clear the field's undo history,
    // so unchanged fields are left alone.
    if (e && e->text().toStdString() != text) e->setText(Q(text));
  };
  show(c.dc, page.dc);
  show(c.acMagnitude, page.acMagnitude);
  show(c.acPhase, page.acPhase);
  for (int i = 0; i < kWaveformParameters; ++i) show(c.parameters[i], page.parameters[i]);
  show(c.points, page.points);
  show(c.define, page.define);
}

// Carries the page's fields into the part's value, the opposite way to ParseSourceValueIntoPages.
// BuildSourceValue may change the page it is given, which is why the fields are shown again
// afterwards. Without a value attribute nothing happens.
void CGetParametersDlg::BuildSourceValueFromPage(int tab) {
  if (!IsSpiceSource() || tab < 0 || !FindAttribute(&session_->Work(), kAttrIdValue)) return;
  WaveformPage page = PageFields(tab);
  const std::string value = BuildSourceValue(tab, page);
  // The fields show the normalised parameters.
  ShowPageFields(tab, page);
  session_->StoreSourceValue(tab, value);
}

// Selects the tab that fits the stored value and fills its fields. tabsBusy_ stays set throughout,
// so that selecting the tab and showing the page do not write half-filled fields back into the
// value.
void CGetParametersDlg::ParseSourceValueIntoPages(bool keepDefine) {
  tabsBusy_ = true;
  const std::string value = GetAttributeText(&session_->Work(), kAttrIdValue);
  WaveformPage page;
  int tab = ParseSourceValueText(value, &session_->Work(), page);
  // The parser may assign the text to a waveform tab; with keepDefine a user who is on the Define
  // tab stays there.
  if (keepDefine && WaveformTab() == kWaveformTabDefine) tab = kWaveformTabDefine;
  waveformTabs_->setCurrentIndex(tab);
  shownTab_ = tab;
  ShowWaveformPage();
  // The Define page shows the value text as stored, not its parsed parts.
  if (tab == kWaveformTabDefine) {
    WaveformPage define = PageFields(tab);
    define.define = value;
    ShowPageFields(tab, define);
  } else {
    ShowPageFields(tab, page);
  }
  SetWaveformLabels();
  tabsBusy_ = false;
}

void CGetParametersDlg::SetWaveformLabels() {
  const int tab = WaveformTab();
  if (tab < 0) return;
  const bool current = session_->ComponentType() == kTypeCurrentSourceSpice;
  for (int i = 0; i < kWaveformParameters; ++i)
    if (QLabel* l = waveformPages_[tab].labels[i]) l->setText(Q(WaveformFieldLabel(tab, i, current)));
}

void CGetParametersDlg::ShowPresetButtons(int tab) {
  // The Define tab has no preset buttons, and the presets table is indexed by tab without a
  // further check.
  if (tab < 0 || tab >= kWaveformTabDefine) return;
  const int block = PresetBlockOf(session_->ComponentType());
  for (int n = 0; n < 6; ++n) {
    QPushButton* b = waveformPages_[tab].presets[n];
    if (!b) continue;
    const std::string& caption = WaveformPresets().entries[block][tab][n].name;
    b->setText(Q(caption));
    b->setToolTip(Q(WaveformPresets().entries[block][tab][n].value));
    b->setVisible(!caption.empty());
  }
}

void CGetParametersDlg::ShowWaveformPage() {
  const int tab = WaveformTab();
  ShowPresetButtons(tab);
  // During a parse only the buttons are refreshed. Otherwise showing a page also makes it the
  // source's value: the value is rebuilt from its fields and the attribute list follows.
  if (!tabsBusy_) {
    BuildSourceValueFromPage(WaveformTab());
    SetWaveformLabels();
    FillAttributeList(true);
    ShowSelectedAttribute();
  }
  savePreset_->setEnabled(tab > 0);
  restorePresets_->setEnabled(tab > 0);
}

// Stores the old page, brings back the value last saved for the new tab if it differs in more than
// letter case, then builds the value from the page now shown. Parsing the saved value can select
// another tab, so the later steps ask WaveformTab() instead of using the argument.
void CGetParametersDlg::OnWaveformTabChanged(int tab) {
  AttributeEditSession& s = *session_;
  // The page being left keeps what it shows.
  if (shownTab_ >= 0 && shownTab_ != tab) BuildSourceValueFromPage(shownTab_);
  // Set after the old page is stored, since that step still needs the previous index.
  shownTab_ = tab;
  const std::string saved = s.SavedSourceValue(tab);
  if (!saved.empty() && strcasecmp(saved.c_str(), GetAttributeText(&s.Work(), kAttrIdValue)) != 0) {
    SetAttribute(&s.Work(), kAttrIdValue, saved.c_str());
    ParseSourceValueIntoPages(true);
  }
  OnWaveformFieldLeft();
  ShowWaveformPage();
}

void CGetParametersDlg::OnWaveformFieldLeft() {
  // Also reached when tabs change, so it does nothing while the fields are being filled by a
  // parse.
  if (tabsBusy_ || WaveformTab() < 0 || !IsSpiceSource()) return;
  BuildSourceValueFromPage(WaveformTab());
  FillAttributeList(true);
  ShowSelectedAttribute();
}

void CGetParametersDlg::OnSourcePreset(int n) {
  AttributeEditSession& s = *session_;
  const int tab = WaveformTab();
  if (!IsSpiceSource() || tab < 0 || tab >= kPresetTabs || n < 0 || n >= kPresetSlots) return;
  const std::string value = WaveformPresets().entries[PresetBlockOf(s.ComponentType())][tab][n].value;
  SetAttribute(&s.Work(), kAttrIdValue, value.c_str());
  ParseSourceValueIntoPages(true);
  FillAttributeList(true);
  ShowSelectedAttribute();
  // The preset's text was parsed into the fields above; building it again from them stores the
  // normalised form, and the list is filled a second time to show it.
  BuildSourceValueFromPage(WaveformTab());
  FillAttributeList(true);
  ShowSelectedAttribute();
}

// Restores the preset tables and their buttons; the part's present value or statement text is not
// changed here. A stimulus is restored by pin count, a source for the current tab alone.
void CGetParametersDlg::OnRestorePresets() {
  AttributeEditSession& s = *session_;
  if (s.ComponentType() == kRowStim) {
    RestoreStimulusPresets(s.Work().definition ? s.Work().definition->GetPinCount() : 0);
    ShowStimulusButtons();
    return;
  }
  if (!IsSpiceSource() || WaveformTab() <= 0) return;
  RestoreSourcePresets(PresetBlockOf(s.ComponentType()), WaveformTab());
  ShowPresetButtons(WaveformTab());
}

void CGetParametersDlg::OnLedColour() {
  AttributeEditSession& s = *session_;
  // Stored first because the dialog works directly on the same part.
  CommitValueBox();
  CLEDColorDlg dialog(this, &s.Work());
  const int result = runLedDialog ? runLedDialog(dialog) : dialog.DoModal();
  // Read back whatever the result, so the colour swatch matches the part even after a cancel; the
  // attribute list is refilled only after OK.
  ledDisplayColour_ = GetLedDisplayColor(&s.Work());
  ledColour_->update();
  if (result != kIdOk) return;
  FillAttributeList(true);
  ShowSelectedAttribute();
}

}  // namespace orvx
