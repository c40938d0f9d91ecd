// clang-format off
#include "desktop/windows/tools/mdl_prop_sheet.h"
#include "desktop/windows/dialogs/default_properties_sheet.h"
// clang-format on

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "circuit/title_block_defaults.h"
#include "core/files/spice_dialect.h"
#include "core/lists/doc_list.h"
#include "core/numbers/evaluate_text.h"
#include "core/resources/resource_texts.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/spin_edit.h"
#include "plots/limits/limits_dialog.h"
#include "desktop/plot_view/fft_page.h"
#include "desktop/plot_view/mc_plot_sheet.h"
#include "desktop/plot_view/numeric_output_page.h"
#include "desktop/plot_view/plot_sheet.h"
#include "desktop/schematic_render/cir_color_font_page.h"
#include "desktop/schematic_render/cir_settings_pages.h"
#include "desktop/schematic_render/graphic_defaults_dlg.h"
#include "desktop/schematic_render/title_block_dlg.h"
#include "shell/bars/toolbar_ids.h"
#include "shell/prefs/default_records.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/analysis/graph3d_sheet.h"
#include "desktop/windows/dialogs/preference_dialog.h"
#include "desktop/windows/frame/tool_bar_customise.h"

namespace orvx {
namespace {

// What each of the eight slots means for a kind, by slot: the record, or
// null where the kind has no such format.
FormatSpec* SlotRecord(int kind, int slot) {
  // Slots 0 to 2 are the scale formats of X, Y and Z, 3 to 5 the value formats in the same order,
  // 6 and 7 the optimize and watch formats. The pointer leads into the live default records, so
  // writing through it changes the defaults at once.
  DefaultRecords& d = Defaults();
  if (kind == kKindPlot3D) {
    if (slot < 3) return &d.g3dScale[static_cast<std::size_t>(slot)];
    // Slot 4 of the 3D plots, for example, gives g3dValue[1], the value format of Y.
    if (slot < 6) return &d.g3dValue[static_cast<std::size_t>(slot - 3)];
    return nullptr;
  }
  // The kinds with a PlotFormat differ here only in which record holds it; a kind without one
  // leaves at the null check and so has no slots.
  PlotFormat* f = kind == kKindPlot2D      ? &d.g2d.format
                  : kind == kKindPerformance ? &d.performance
                  : kind == kKindFFT         ? &d.fftWindow.format
                                             : nullptr;
  if (!f) return nullptr;
  switch (slot) {
    case 0:
    case 1:
      return &f->axis.formats.first[slot];
    // There are two axes here, so slots 2 and 5, the Z formats, end in the default case. Slot 4
    // becomes second[1], the value format of Y.
    case 3:
    case 4:
      return &f->axis.formats.second[slot - 3];
    case 6:
      return kind == kKindPlot2D ? &d.optimize : nullptr;
    case 7:
      return kind == kKindPlot2D ? &d.watch : nullptr;
    default:
      return nullptr;
  }
}

// Null for the 3D plots too. The page takes that answer as the sign that scale factors, units,
// scaling switches and grid counts do not exist for its kind.
PlotFormat* FormatOf(int kind) {
  DefaultRecords& d = Defaults();
  switch (kind) {
    case kKindPlot2D:
      return &d.g2d.format;
    case kKindPerformance:
      return &d.performance;
    case kKindFFT:
      return &d.fftWindow.format;
    default:
      return nullptr;
  }
}

// Indexed by slot, in step with SlotRecord, slots_, labels_ and the two id arrays of the header; a
// new order has to be made in all of them.
const char* const kSlotTexts[8] = {"Scale Format X", "Scale Format Y", "Scale Format Z", "Value Format X",
                                   "Value Format Y", "Value Format Z", "Optimize Format", "Watch Format"};

// The resource text wins; the fallback serves only when the buffer comes back empty.
std::string Caption(int id, const char* fallback) {
  char text[100];
  LoadResText(text, sizeof text, id);
  return *text ? std::string(text) : std::string(fallback);
}

}  // namespace

// ---- format page

CDefaultFormatPage::CDefaultFormatPage(int templateId, int kind)
    : CPropertyPage2(templateId, "Format"), kind_(kind) {}

bool CDefaultFormatPage::HasSlot(int i) const { return SlotRecord(kind_, i) != nullptr; }

// Controls are made only for the kinds that have them; the pointers of the others stay null.
// LoadControls and OnOK rely on the same conditions before they touch a control, so a condition
// changed here must change there too.
bool CDefaultFormatPage::OnInitDialog() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  for (int i = 0; i < 8; ++i) {
    // The row advances only for slots that exist, so skipped ones leave no gap: 2D and 3D plots
    // show six buttons, performance plots and FFT four.
    if (!HasSlot(i)) continue;
    auto* button = new QPushButton(QString::fromLatin1(kSlotTexts[i]) + "...", this);
    button->setObjectName(QString::number(kDefaultFormatButtons[i]));
    // In a Qt dialog a focused auto-default button takes the Enter key; switched off, Enter does
    // not open the format dialog.
    button->setAutoDefault(false);
    labels_[static_cast<std::size_t>(i)] = new QLabel(this);
    labels_[static_cast<std::size_t>(i)]->setObjectName(QString::number(kDefaultFormatLabels[i]));
    grid->addWidget(button, row, 0);
    grid->addWidget(labels_[static_cast<std::size_t>(i)], row, 1);
    ++row;
    connect(button, &QPushButton::clicked, this, [this, i] { OnFormatButton(kDefaultFormatButtons[i]); });
  }
  if (kind_ == kKindPlot2D || kind_ == kKindPlot3D) {
    slope_ = new QComboBox(this);
    slope_->setObjectName(QString::number(kSlopeCombo));
    slope_->addItems({QStringLiteral("Normal"), QStringLiteral("dB/Octave"), QStringLiteral("dB/Decade")});
    grid->addWidget(new QLabel(QStringLiteral("Slope"), this), row, 0);
    grid->addWidget(slope_, row++, 1);
  }
  if (FormatOf(kind_)) {
    const int ids[4] = {kScaleFactorXCombo, kScaleFactorYCombo, kScaleUnitXCombo, kScaleUnitYCombo};
    const char* texts[4] = {"Scale Factor X", "Scale Factor Y", "Scale Units X", "Scale Units Y"};
    for (int i = 0; i < 4; ++i) {
      auto* combo = new QComboBox(this);
      // Editable because the factor and the unit are stored as plain text; Auto and None are just
      // ready-made entries.
      combo->setEditable(true);
      combo->setObjectName(QString::number(ids[i]));
      combo->addItems({QStringLiteral("Auto"), QStringLiteral("None")});
      scaleTexts_[static_cast<std::size_t>(i)] = combo;
      grid->addWidget(new QLabel(QString::fromLatin1(texts[i]), this), row, 0);
      grid->addWidget(combo, row++, 1);
    }
    // Box i stands for scaling.values[i] in LoadControls and OnOK, so these ids and texts must
    // keep the order of those values.
    const int checkIds[5] = {kSameYScalesCheck, kEnableXScalingCheck, kEnableYScalingCheck, kKeepXScalesCheck,
                             kStaticGridsCheck};
    const char* checkTexts[5] = {"Same Y Scales", "Enable X Scaling", "Enable Y Scaling", "Keep X Scales The Same",
                                 "Static Grids"};
    for (int i = 0; i < 5; ++i) {
      auto* box = new QCheckBox(QString::fromLatin1(checkTexts[i]), this);
      box->setObjectName(QString::number(checkIds[i]));
      scaling_[static_cast<std::size_t>(i)] = box;
      grid->addWidget(box, row++, 0, 1, 2);
      connect(box, &QCheckBox::clicked, this, [this] { setWindowModified(true); });
    }
    const int gridIds[2] = {kGridsXEdit, kGridsYEdit};
    const char* gridTexts[2] = {"Number of X grids", "Number of Y grids"};
    for (int i = 0; i < 2; ++i) {
      grids_[i] = new QLineEdit(this);
      grids_[i]->setObjectName(QString::number(gridIds[i]));
      grid->addWidget(new QLabel(QString::fromLatin1(gridTexts[i]), this), row, 0);
      grid->addWidget(grids_[i], row++, 1);
      // Qt sends textEdited for typing but not for setText, so filling the boxes from LoadControls
      // does not mark the page as modified.
      connect(grids_[i], &QLineEdit::textEdited, this, [this] { setWindowModified(true); });
    }
  }
  if (kind_ == kKindPlot2D) {
    saveForFuture_ = new QCheckBox(QStringLiteral("Save For Future"), this);
    saveForFuture_->setObjectName(QString::number(kSaveForFutureCheck));
    grid->addWidget(saveForFuture_, row++, 0, 1, 2);
  }
  auto* restore = new QPushButton(QStringLiteral("Defaults"), this);
  restore->setObjectName(QString::number(kDefaultFormatRestore));
  restore->setAutoDefault(false);
  connect(restore, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });
  grid->addWidget(restore, row++, 0);
  // This is the first unused row; giving it the stretch keeps the controls together at the top.
  grid->setRowStretch(row, 1);
  // The controls must exist by now, and the order counts: LoadControls fills slots_, from which
  // ShowFormatLabels takes its texts.
  LoadControls();
  ShowFormatLabels();
  return true;
}

// Copies the records into slots_ and the controls, dropping edits not yet stored. The format
// buttons work on these copies, so the records keep their formats until OnOK.
void CDefaultFormatPage::LoadControls() {
  for (int i = 0; i < 8; ++i)
    if (FormatSpec* record = SlotRecord(kind_, i)) slots_[static_cast<std::size_t>(i)] = *record;
  const DefaultRecords& d = Defaults();
  // Only 2D and 3D plots have the slope list, so two cases are enough. The stored mode is the list
  // index: 0 Normal, 1 dB/Octave, 2 dB/Decade.
  if (slope_) slope_->setCurrentIndex(kind_ == kKindPlot2D ? d.g2dSlopeMode : d.g3dSlopeMode);
  if (saveForFuture_) saveForFuture_->setChecked(d.g2d.format.scaling.values[kScalingSpare] != 0);
  if (const PlotFormat* f = FormatOf(kind_)) {
    const std::string* texts[4] = {&f->axis.scaleFactor[0], &f->axis.scaleFactor[1], &f->axis.scaleUnit[0],
                                   &f->axis.scaleUnit[1]};
    for (int i = 0; i < 4; ++i) scaleTexts_[static_cast<std::size_t>(i)]->setCurrentText(QString::fromStdString(*texts[i]));
    // Any nonzero value shows as checked, and OnOK writes it back as 1.
    for (int i = 0; i < 5; ++i) scaling_[static_cast<std::size_t>(i)]->setChecked(f->scaling.values[static_cast<std::size_t>(i)] != 0);
    grids_[0]->setText(QString::number(f->scaling.values[kGridsX]));
    grids_[1]->setText(QString::number(f->scaling.values[kGridsY]));
  }
}

void CDefaultFormatPage::ShowFormatLabels() {
  for (int i = 0; i < 8; ++i)
    if (QLabel* label = labels_[static_cast<std::size_t>(i)])
      label->setText(QString::fromStdString(slots_[static_cast<std::size_t>(i)].GetLabel()));
}

// Finds the slot from the button's id and lets the dialog edit the page's copy of the format, not
// the default record.
void CDefaultFormatPage::OnFormatButton(int id) {
  for (int i = 0; i < 8; ++i) {
    if (kDefaultFormatButtons[i] != id || !HasSlot(i)) continue;
    CSpinEditDlg dialog(this, &slots_[static_cast<std::size_t>(i)], kSpinEditTemplate);
    dialog.DoModal();
    // The result of DoModal is not looked at; Changed alone decides whether the page counts as
    // modified and the labels are refreshed.
    if (dialog.Changed) {
      setWindowModified(true);
      ShowFormatLabels();
    }
  }
}

void CDefaultFormatPage::OnOK() {
  DefaultRecords& d = Defaults();
  // The 3D plots leave early because FormatOf has nothing for them. Slots 0 to 5 all have a record
  // for this kind, so the pointer needs no test.
  if (kind_ == kKindPlot3D) {
    for (int i = 0; i < 6; ++i) *SlotRecord(kind_, i) = slots_[static_cast<std::size_t>(i)];
    d.g3dSlopeMode = slope_->currentIndex();
    return;
  }
  // These four exist for 2D plots only; the axis and scaling part further down is shared with
  // performance plots and FFT.
  if (kind_ == kKindPlot2D) {
    d.g2dSlopeMode = slope_->currentIndex();
    d.optimize = slots_[6];
    d.watch = slots_[7];
    d.g2d.format.scaling.values[kScalingSpare] = saveForFuture_->isChecked() ? 1 : 0;
  }
  PlotFormat* f = FormatOf(kind_);
  if (!f) return;
  // Slots 2 and 5 are left out because SlotRecord returns null for them here, and a plain loop
  // would write through that null.
  for (int i : {0, 1, 3, 4}) *SlotRecord(kind_, i) = slots_[static_cast<std::size_t>(i)];
  f->axis.scaleFactor[0] = scaleTexts_[0]->currentText().toStdString();
  f->axis.scaleFactor[1] = scaleTexts_[1]->currentText().toStdString();
  f->axis.scaleUnit[0] = scaleTexts_[2]->currentText().toStdString();
  f->axis.scaleUnit[1] = scaleTexts_[3]->currentText().toStdString();
  for (int i = 0; i < 5; ++i) f->scaling.values[static_cast<std::size_t>(i)] = scaling_[static_cast<std::size_t>(i)]->isChecked() ? 1 : 0;
  // A grid count is taken only as a number from 2 to 100; otherwise the
  // count stays and the box shows it again.
  for (int i = 0; i < 2; ++i) {
    // Reaching the Y count as kGridsX + 1 requires it to follow the X count directly in the array.
    std::int32_t& count = f->scaling.values[static_cast<std::size_t>(kGridsX + i)];
    std::string error;
    const double value = EvaluateTextDefault(grids_[i]->text().toStdString().c_str(), &error);
    // The range is tested before the fraction is cut off: 12.7 is stored as 12, while 1.9 and
    // 100.5 are refused.
    if (error.empty() && value >= 2 && value <= 100) count = static_cast<std::int32_t>(value);
    grids_[i]->setText(QString::number(count));
  }
}

// Resets the records themselves and then reloads the page from them. 2D plots are tested first
// because FormatOf accepts them too, and the last branch would leave their slope, optimize and
// watch settings alone.
void CDefaultFormatPage::OnRestoreDefaults() {
  DefaultRecords& d = Defaults();
  if (kind_ == kKindPlot2D) {
    d.g2dSlopeMode = 0;
    SetFormatSpec(&d.optimize, "6");
    SetFormatSpec(&d.watch, "3");
    PlotFormat::SetDefaultScaling(d.g2d.format);
  } else if (kind_ == kKindPlot3D) {
    ResetG3DFormats();
  } else if (PlotFormat* f = FormatOf(kind_)) {
    PlotFormat::SetDefaultScaling(*f);
  }
  // The reset reaches the defaults at once; a later Cancel keeps it.
  setWindowModified(true);
  // The reload also throws away pending edits in fields the reset did not change, since each
  // control is set from its record again.
  LoadControls();
  ShowFormatLabels();
}

// ---- sheet

namespace {

// One group of the tree: the resource id of its caption, the text used when that resource is
// empty, and the kind that picks its pages and tool bar.
struct GroupPlan {
  int caption;
  const char* fallback;
  int kind;
};
// The sheet adds its pages in this order. Kind -1 belongs to no document kind: it gets no tool bar
// page and takes the default branch of the constructor's switch.
constexpr GroupPlan kGroups[9] = {{791, "Circuit", 1},          {792, "Text", 2},
                                  {794, "2D Plots", 5},         {795, "3D Plots", 7},
                                  {796, "Monte Carlo", 6},      {797, "Performance Plots", 12},
                                  {960, "FFT Windows", 13},     {15324, "Model Program", 4},
                                  {858, "Objects", -1}};

// Handed to the sheet by address, so it has to outlive each sheet object.
int g_defaultSheetPage = 0;

// The dialect texts that state none are read in.
class CDefaultSpiceTypePage : public CSpiceTypePage {
 public:
  // The base receives the address of a member that is not initialised yet, so at this point it is
  // good only for keeping, not for reading.
  CDefaultSpiceTypePage() : CSpiceTypePage(&value_) {}

 protected:
  bool OnInitDialog() override {
    // Fetched before the base handler runs, because that handler knows value_ only through the
    // pointer and would otherwise meet the initial value.
    value_ = DefaultSpiceType();
    return CSpiceTypePage::OnInitDialog();
  }
  void OnOK() override {
    // The base goes first so that whatever it puts into value_ is included when the default is
    // set.
    CSpiceTypePage::OnOK();
    SetDefaultSpiceType(value_);
  }
  // Cancel also writes value_ back, after the base handler, so the default ends as that handler
  // leaves value_.
  void OnCancel() override {
    CSpiceTypePage::OnCancel();
    SetDefaultSpiceType(value_);
  }

 private:
  std::int32_t value_ = kSpiceTypeNotStated;
};

// A dialog shown as the body of a page: its own OK and Cancel removed.
template <class Dialog>
Dialog* Embed(CPropertyPage2* page, Dialog* dialog) {
  // A dialog is a top-level window by default; as a plain widget it can sit in the page's layout,
  // which also makes the page its parent and owner.
  dialog->setWindowFlags(Qt::Widget);
  dialog->Initialize();
  // Must follow Initialize, which has to make the buttons before they can be found. Deleting a
  // null result is harmless.
  for (int id : {kIdOk, kIdCancel}) delete dialog->GetDlgItem(id);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dialog);
  layout->addStretch();
  // Qt hides a widget when its window flags change, so it is shown explicitly.
  dialog->show();
  return dialog;
}

// The properties new graphic objects of every document start from; Defaults
// puts the built-in ones back at once, Cancel what the page found.
struct ObjectDefaultsMirror {
  // Held in a base class and not in a member of the page: bases are built in the order listed, so
  // this exists before CObjPropFontPage receives its address.
  GraphicDefaults working = ToGraphicDefaults(Defaults().object);
};
// Resets a local style, so the built-in values can be had without touching the current defaults.
DefaultObjectStyle BuiltInObjectStyle() {
  DefaultObjectStyle builtIn;
  ResetObjectDefaults(builtIn);
  return builtIn;
}
class CObjPropDefaultsPage : private ObjectDefaultsMirror, public CObjPropFontPage {
 public:
  CObjPropDefaultsPage()
      : CObjPropFontPage(&working, &Defaults().object.font, ToGraphicDefaults(BuiltInObjectStyle()),
                         BuiltInObjectStyle().font) {
    // The page edits the mirror, so the record itself is reset here as well.
    afterDefaults = [] { ResetObjectDefaults(Defaults().object); };
  }

 protected:
  void OnOK() override {
    CObjPropFontPage::OnOK();
    // The font was passed as a pointer into the record, but the other properties live in the
    // mirror and have to be copied over, after the base handler has finished with them.
    FromGraphicDefaults(working, &Defaults().object);
  }
  void OnCancel() override {
    CObjPropFontPage::OnCancel();
    FromGraphicDefaults(working, &Defaults().object);
  }
};

// The title block a newly drawn one starts from.
class CTitleBlockPage : public CPropertyPage2 {
 public:
  CTitleBlockPage() : CPropertyPage2(kTitleBlockTemplate, "Title Block") {}
  ~CTitleBlockPage() override {
    // The item exists only once OnInitDialog has run; a page that was never initialised has
    // nothing to destroy.
    if (keptMade_) DestroyStandAloneItem(&kept_.item);
  }

 protected:
  bool OnInitDialog() override {
    // The dialog is given the live record, so the settings are copied into kept_ before it is
    // made; OnCancel restores from that copy. The item has to be initialised before settings can
    // be copied into it.
    const TitleBlockDefaults& record = TitleBlockDefaultsRecord();
    kept_.borderMode = record.borderMode;
    kept_.titleBlockShown = record.titleBlockShown;
    InitStandAloneItem(&kept_.item, kItemGraphicObject);
    kept_.item.objectType = kObjectTitleBlock;
    keptMade_ = true;
    CopyTitleBlockSettings(&kept_.item, record.item);
    dialog_ = Embed(this, new CTitleBlockPropDlg(&TitleBlockDefaultsRecord().item, TitleBlockLibraryShapes(),
                                                 this, true));
    return true;
  }
  void OnOK() override {
    // A page that was never initialised has no dialog and leaves the record as it is.
    if (dialog_) dialog_->Store();
  }
  void OnCancel() override {
    // Without this test a page that was never opened would overwrite the record with the empty
    // kept_.
    if (!dialog_) return;
    TitleBlockDefaults& record = TitleBlockDefaultsRecord();
    CopyTitleBlockSettings(&record.item, kept_.item);
    record.borderMode = kept_.borderMode;
    record.titleBlockShown = kept_.titleBlockShown;
  }

 private:
  TitleBlockDefaults kept_{};
  bool keptMade_ = false;
  CTitleBlockPropDlg* dialog_ = nullptr;
};

// Returns the page so that the caption can be set inside the call that adds it.
CPropertyPage2* Captioned(CPropertyPage2* page, const char* caption) {
  page->SetCaption(caption);
  return page;
}
PointI g_defaultSheetPosition{-1, -1};

}  // namespace

CPreferencesDefaultSheet::CPreferencesDefaultSheet(QWidget* parent)
    : CTreePropertySheet(Caption(18438, "Default Properties"), &g_defaultSheetPosition, parent, &g_defaultSheetPage) {
  for (const GroupPlan& g : kGroups) {
    const std::string group = Caption(g.caption, g.fallback);
    const auto add = [&](CPropertyPage2* page) { AddPage(page, group); };
    // The kind's own tool bar, as new windows of the kind show it.
    const auto toolBar = [&] {
      // The test for a positive kind comes first, so the table is not asked about -1; a kind whose
      // table has no entries gets no page.
      if (g.kind > 0 && ToolBarIdTable(g.kind).entries) add(new CWindowToolBarPage(g.kind));
    };
    // The cases mix plain numbers with kind constants, so the numbers in kGroups must equal the
    // constants; a kind that matches none would get the object pages.
    switch (g.kind) {
      case 1: {
        add(Captioned(new CCirColorFontPage(CCirColorFontPage::DefaultsOf{1}), "Colors and Fonts"));
        add(new CCirGridTextPage(CCirColorFontPage::DefaultsOf{1}));
        DefaultRecords& d = Defaults();
        // Static, so the array stays valid after this block while the page may still refer to it.
        // It is filled once, on first use, and therefore needs Defaults() to return the same
        // object every time.
        static FormatSpec* const kFormats[kCirFormatCount] = {&Defaults().nodeVoltage, &Defaults().pathDelay,
                                                             &Defaults().warning, &Defaults().gridTextFormula};
        add(new CCirFormatPage(kFormats[0], kFormats, true));
        // Pointers into the default records, so the page works on the defaults directly and not on
        // copies.
        const CirViewTarget view{&d.userGrid, &d.graphPaper, &d.shapeGroups.items, &d.calcRms,
                                 &d.calcAvg,  &d.calcPeak,   &d.calcVoltage,       &d.measureMode};
        add(new CCirViewPage(view, view, true));
        add(new CTitleBlockPage);
        add(new CCTInfoPage(&CircuitInfoPageDefaults(), 1, true));
        toolBar();
        break;
      }
      case 2:
        add(Captioned(new CCirColorFontPage(CCirColorFontPage::DefaultsOf{2}), "Colors and Fonts"));
        add(new CCTInfoPage(&TextInfoPageDefaults(), 2, true));
        toolBar();
        break;
      case kKindPlot2D:
        add(new CDefaultFormatPage(15689, g.kind));
        add(new CG2DColorPage(nullptr));
        add(new CG2DScopePage(nullptr, nullptr));
        toolBar();
        add(new CFFTPage(nullptr, kKindPlot2D));
        add(new CG2DNumericOutputPage(nullptr, kKindPlot2D));
        break;
      case kKindPlot3D:
        add(new CG3DColorPage(nullptr));
        add(new CG3DFontPage(nullptr));
        add(new CDefaultFormatPage(14590, g.kind));
        toolBar();
        break;
      case kKindMonteCarlo:
        add(new CMCColorPage(nullptr, true));
        add(new CMCFontPage(nullptr, true));
        toolBar();
        break;
      case kKindPerformance:
        add(new CDefaultFormatPage(15687, g.kind));
        add(new CG2DColorPage(nullptr, kKindPerformance));
        toolBar();
        add(new CG2DNumericOutputPage(nullptr, kKindPerformance));
        break;
      case kKindFFT:
        // Shares its template number with the performance plots; the kind argument is what selects
        // the other record.
        add(new CDefaultFormatPage(15687, g.kind));
        add(new CG2DColorPage(nullptr, kKindFFT));
        toolBar();
        add(new CFFTPage(nullptr, kKindFFT));
        add(new CG2DNumericOutputPage(nullptr, kKindFFT));
        break;
      case kKindModelProgram:
        add(Captioned(new CMDLColorPage(nullptr), "Model Colors"));
        add(Captioned(new CMDLFormatPage(nullptr), "Model Formats"));
        toolBar();
        break;
      default:
        add(new CObjPropDefaultsPage);
        add(new CDefaultSpiceTypePage);
        break;
    }
  }
}

bool CPreferencesDefaultSheet::OnInitDialog() {
  // The base sets the sheet up first, since the new size starts from its present one. It can only
  // grow: 700 by 600 becomes 860 by 600.
  CTreePropertySheet::OnInitDialog();
  // Room for the largest page (the plots' colour pages).
  resize(std::max(width(), 860), std::max(height(), 560));
  InstallPreferenceHints(*this);
  return true;
}

void OpenDefaultProperties(QWidget* parent) {
  CloseAnalysisLimitsDlg();
  {
    // The inner block destroys the sheet and its pages before the defaults are published and
    // saved, so nothing a page does on destruction comes too late.
    CPreferencesDefaultSheet sheet(parent);
    sheet.DoModal();
  }
  PublishPageColourDefaults();
  // Kept whether the user confirmed or cancelled.
  SaveSettings();
}

}  // namespace orvx
