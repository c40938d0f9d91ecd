// The attribute dialog of a placed part: its attribute rows, the name and
// value of the selected row, the row's and the part's display check boxes,
// its colours, the model's parameter grid area, and OK, Cancel and the four
// go-to buttons. The dialog binds its controls to an AttributeEditSession,
// which owns the working copy and every rule; only OK and the go-to buttons
// write the copy back into the schematic.
//
// Also here: the colour button (a swatch of a colour, default colour or
// fill pattern on the right of a push button), the blue label, and the
// expanded attribute text dialog with its zoom.
//
// Written in attribute_dlg.cpp (building, laying out, the rows, OK and the
// go-to steps), attribute_dlg_widgets.cpp (the controls above),
// attribute_dlg_model.cpp (the model grid and list),
// attribute_dlg_device_plot.cpp and attribute_dlg_sources.cpp (a source's
// waveform tabs and a stimulus's presets).
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/profile/palette.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/draw_context.h"
#include "plots/device_plot/device_plot_setup.h"
#include "schematic/model_dialogs/attribute_edit_session.h"
#include "schematic/model_dialogs/source_waveforms.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QScrollBar;
class QTabWidget;
class QTextEdit;

namespace orvx {

class CCirAttChangeDlg;
class CLEDColorDlg;
class CCirDoc;
class CDevicePlotDlg;
class CAttLimitsDlg;

// Template and control ids of the attribute dialog.
// The colour popups of the line and fill buttons: None, Default and More
// Colors, the line's in line mode, the fill's with its None caption.
inline constexpr int kAttrLinePopup = 0x2D, kAttrFillPopup = 0x1D;
inline constexpr int kAttributeDialog = 3001;
inline constexpr int kAttrLineColour = 1368, kAttrFillColour = 1369, kAttrLedColour = 1616,
                     kAttrNameEdit = 3002, kAttrValueBox = 3003, kAttrShowNameCheck = 3004,
                     kAttrShowValueCheck = 3005, kAttrModelList = 3007, kAttrList = 3008,
                     kAttrPrevSame = 3013, kAttrNextSame = 3014, kAttrSourceLine = 3015, kAttrAdd = 3016,
                     kAttrDelete = 3017, kAttrFont = 3018, kAttrExpand = 3019, kAttrGridScroll = 3020,
                     kAttrNextType = 3028, kAttrPrevType = 3029, kAttrHelp = 3030, kAttrHintBar = 3056,
                     kAttrBrowse = 3059, kAttrNewModel = 1226, kAttrLevelButton = 999,
                     kAttrModelTypeLabel = 1790, kAttrModelFilter = 2999, kAttrFilterButton = 3000,
                     kAttrGridName = 1000, kAttrGridValue = 2000, kAttrFitCombination = 1853,
                     kAttrFitSingle = 1854, kAttrChangeOthers = 3040, kAttrPlay = 3027, kAttrPlayHint = 3037,
                     kAttrStatementText = 3039, kAttrFindParameter = 1378, kAttrLineSetSecond = 3011,
                     kAttrLineSetFirst = 3012, kAttrSwitchSetFirst = 3170, kAttrSwitchSetSecond = 3171,
                     kAttrShowEveryParameter = 3010, kAttrPlotList = 3021, kAttrPlotButton = 3022,
                     kAttrSavePreset = 1614, kAttrStimulusButton = 1371;
// The text area's height in dialog units.
inline constexpr int kAttrStatementTextHeight = 118;
// The hint line the hint bar shows (no id of the template).
inline constexpr int kAttrHintLine = 3991;
inline constexpr int kAttrGridFields = 60;
inline constexpr int kAttrDialogIcon = 378;
// The dialog's size in dialog units: with the model area, and the height
// without it.
inline constexpr int kAttrDialogWidth = 370, kAttrDialogHeight = 292, kAttrDialogHeightNoModel = 170;
// The template width of the model grid's name controls (dialog units).
inline constexpr int kAttrGridNameWidth = 34;

// ---- the colour button
// What the swatch of a colour shows: a picture of the default-colour strip
// (its x in the strip), a fill pattern, or a filled rectangle.
struct ColorSwatch {
  enum Kind { kNone, kPicture, kPattern, kColour } kind = kNone;
  int pictureX = 0;  // 16 default line colour, 0 default fill colour
};
ColorSwatch ColorSwatchOf(const ColorValue* colour, bool enabled);
// The swatch rectangle of a button: e = height / 4, from (right - 3e,
// top + e) to (right - e, bottom - e).
RectI SwatchRect(const RectI& button);

class CColorButton : public QPushButton {
 public:
  explicit CColorButton(const QString& text, QWidget* parent = nullptr) : QPushButton(text, parent) {}
  // The colour shown; null: no swatch.
  ColorValue* colour = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A static text drawn blue on the dialog's background; made a link it is
// underlined, shows the hand and runs clicked.
class CBlueLabel : public QLabel {
 public:
  explicit CBlueLabel(const QString& text, QWidget* parent = nullptr);
  static constexpr ColorValue kColour = 0xEE0000;
  void MakeLink(std::function<void()> onClick);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> clicked_;

 public:
};

// ---- the expanded attribute text
inline constexpr int kExpandAttTextDialog = 3101;
inline constexpr int kExpandAttTextEdit = 116;
inline constexpr int kZoomInButton = 1380, kZoomOutButton = 1379, kExpandFontButton = 18022;
inline constexpr int kExpandSmallestSize = 8, kExpandLargestSize = 80;

// The zoom rule of the zoom dialogs: a font size (negative: a character
// height) and its limits; the factor is process-wide (CZoomEditDlg's).
struct ZoomSizeRule {
  int size = 0;
  int smallest = kExpandSmallestSize, largest = kExpandLargestSize;
  // True when the factor changed.
  bool ZoomIn(double* factor) const;
  bool ZoomOut(double* factor) const;
  void SetBaseFontHeight(int height, double* factor);
  // The size shown: trunc(|size| z), with the size's sign.
  int Shown(double factor) const;
};

class CExpandAttTextDlg : public CDialog2 {
 public:
  CExpandAttTextDlg(QWidget* parent, CCirDoc* document, AttributeNode* node, const std::string& text);
  // After OK: the edit box's text.
  const std::string& Text() const { return text_; }
  const ZoomSizeRule& Zoom() const { return zoom_; }
  QTextEdit* Editor() const { return edit_; }
  void OnZoomIn();
  void OnZoomOut();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ApplyZoom();
  void OnFontAndColor();
  CCirDoc* document_;
  AttributeNode* node_;
  std::string text_;
  FontDesc savedFont_{};
  std::uint16_t savedFlags_ = 0;
  ZoomSizeRule zoom_;
  QTextEdit* edit_ = nullptr;
};

// ---- the dialog
class CGetParametersDlg : public CDialog2 {
 public:
  CGetParametersDlg(CCirDoc* document, ComponentItem* item, const AttributeNode* select = nullptr,
                    int redrawMode = 0, bool noUndo = false, QWidget* parent = nullptr);
  ~CGetParametersDlg() override;

  AttributeEditSession& Session() { return *session_; }
  int SelectedRow() const;
  void SelectRow(int row);
  // Is an analysis running (go-to steps and value checks wait for it)?
  std::function<bool()> runInProgress;
  // After a go-to step: bring the new part into view in the circuit window.
  std::function<void(ComponentItem*)> showItemInView;
  // What the package libraries tell of a part.
  PackageLookup packages;
  // What the waveform files tell of a user or WAV file source.
  WaveformFileLookup waveformFiles;
  // A meter written back takes its display values again.
  std::function<void(ComponentItem& meter)> meterWrittenBack;
  // The web search pattern of the preferences (one "%s"), and the shell's
  // opening of a link; without them the model type's link does nothing.
  std::function<std::string()> webSearchPattern;
  std::function<void(const std::string& link)> openLink;
  // Plays a WAV file source's file (its FILE text); none: no Play button.
  std::function<void(const std::string& file)> playWavFile;
  // Repaints the circuit window after other parts were changed.
  std::function<void()> refreshCircuit;
  // Runs the change-on-other-parts dialog instead of its modal loop
  // (tests); its result.
  std::function<int(CCirAttChangeDlg& dialog)> runChangeDialog;
  // Shows a standard-value fit's report; true takes the fit. None: a
  // question box.
  std::function<bool(const std::string& report)> askFitReport;
  // The part's shape can be filled (its Fill button is live); none: always.
  std::function<bool(const ComponentItem&)> shapeTakesFill;
  // The model names of a model type in the libraries (model type, section).
  std::function<std::vector<std::string>(int, int)> libraryModelNames;
  // The model context of a section, for the parameter grid.
  std::function<void(int, const std::function<void(CThread&)>&)> withModelContext;
  // The find model parameter dialog over a model type: the parameter
  // chosen, -1 none; without it there is no Find button.
  std::function<int(QWidget* parent, int modelType)> findModelParameter;
  // The op-amp supplies OK adds (preference, message).
  OpampSupplyServices opampSupplies;
  // The IBIS model chooser of an IBIS buffer part (its pin set 1 to 4):
  // false when cancelled; none leaves the button hidden.
  std::function<bool(QWidget* parent, int pinSet, IbisModelChoice* choice)> chooseIbisModel;
  // The colour chooser of the colour buttons; none keeps the colour.
  std::function<bool(ColorValue* colour, bool fill)> chooseColour;

  // The plot button (3022): the chosen characteristic's test circuit run
  // and shown in the plot dialog beside this one (made on the first plot).
  void OnPlot();
  CDevicePlotDlg* PlotFrame() const;

  // The hint line's text (the hint bar on), "" when off.
  std::string HintText() const;
  // The buttons' actions, as their clicks run them.
  void OnGoTo(int goTo);
  void OnAdd();
  void OnDelete();
  void OnExpand();
  void OnFit(int mode);
  // The selected row's value to other parts of the type (not for PART).
  void OnChangeOthers();
  // The model type's link: the part's web search or its own link opened.
  void OnWebLink();
  std::string WebLink() const;
  // A stimulus generator's presets: the six buttons of the presets saved
  // for its pin count (a button without a name stays hidden), a button's
  // stimulus taken into FORMAT, COMMAND and the text area, and the part's
  // stimulus saved as a preset (1614).
  void ShowStimulusButtons();
  void OnStimulusButton(int n);
  void OnSavePreset();
  // Runs the save dialog instead of its modal loop (tests); its result.
  std::function<int(CDialog2& dialog)> runSaveDialog;
  // The LED button (1616): the LED type dialog over the part; its
  // display colour shown again afterwards.
  void OnLedColour();
  std::function<int(CLEDColorDlg& dialog)> runLedDialog;
  // Restore the built-in presets (1615): a source's of the selected tab,
  // a stimulus's of its pin count.
  void OnRestorePresets();

  // ---- a SPICE source's waveform tabs (1370)
  QTabWidget* WaveformTabs() const { return waveformTabs_; }
  int WaveformTab() const;
  // A page's field (3036, 3032, 3034, 3048-3054, 3055, 3031) of a tab.
  QLineEdit* WaveformField(int tab, int id) const;
  QLabel* WaveformLabel(int tab, int field) const;
  QPushButton* WaveformPresetButton(int tab, int n) const;
  // A page field left: VALUE built from the page.
  void OnWaveformFieldLeft();
  // A preset button of the selected tab (n 0 to 5).
  void OnSourcePreset(int n);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void OnBrowse();
  void ShowHint(const std::string& text);
  void SetHintBar(bool on);
  void SetupForItem();
  void FillAttributeList(bool keepSelection);
  void ShowSelectedAttribute();
  void ShowItemFlags();
  void UpdateRowButtons();
  void FillValueChoices();
  void OnRowSelected();
  void FillModelList(int modelType);
  void OnModelPicked();
  // The filter button (3000): the list narrowed to the models that satisfy
  // the filter box's condition.
  void OnFilterModels();
  // Find a model parameter (1378): the chosen parameter's field shown and
  // focused.
  void OnFindParameter();
  void ShowGridParameter(int index);
  // A parameter-set radio button of a line or switch.
  void OnParameterSet(bool second);
  // PgUp / PgDn page the grid, Up / Down move one row; true when taken.
  bool GridKey(int field, int key);
  // The radio buttons show the grid's parameter sets (lines, switches).
  void ShowParameterSets();
  // The grid's scroll bar shows when the rows do not hold every parameter.
  void UpdateGridScrollBar();
  // The show-every-parameter box (3010).
  void OnShowEveryParameter();
  // The parameter a grid line shows (-1 none), and the line of a parameter
  // (-1 when the grid leaves it out).
  int ParamAt(int line) const;
  int LineOf(int parameter) const;
  // The text area (3039) shows the part's statement text, for a stimulus
  // only while COMMAND is selected.
  void ShowStatementText();
  void OnIbisModel();
  void CommitValueBox();
  void OnColour(bool fill);
  void LayoutGrid();
  // The grid's scroll bar at its distance from the right edge and the grid
  // area up to it.
  void FitGridToWidth();
  // The dialog widened, its right edge kept, so that value fields keep the
  // width they have beside the template's name column.
  void WidenForNames(int nameWidth);
  // The narrowest the dialog may be for the model shown.
  int MinimumWidth() const;
  // Shows the grid's model texts in the fields from the scroll position.
  void FillGridValues();
  // A grid value field left: its text goes into the model.
  void OnGridFieldLeft(int field);
  // New model (1226): a free "NewModeln" name into the model row.
  void OnNewModel();
  // LEVEL (999): the menu of the model's levels; a choice goes into the
  // grid's LEVEL field as if typed there.
  void OnLevelButton();
  void KeepOnScreen();
  void BuildWaveformTabs();
  bool IsSpiceSource() const;
  // A tab selected: the page left is stored, the new tab's remembered value
  // comes back, and VALUE follows the page.
  void OnWaveformTabChanged(int tab);
  void ShowWaveformPage();
  void BuildSourceValueFromPage(int tab);
  // The pages from VALUE; keepDefine keeps the Define tab selected.
  void ParseSourceValueIntoPages(bool keepDefine);
  void SetWaveformLabels();
  void ShowPresetButtons(int tab);
  WaveformPage PageFields(int tab) const;
  void ShowPageFields(int tab, const WaveformPage& page);
  // The plot list (3021) offers the part's characteristics while no
  // analysis kind is current; the button plots those a test circuit can
  // run here.
  void FillPlotKinds();
  void UpdatePlotButton();
  // The part as the plot's set-up reads it; `substituted`: its value with
  // the circuit's definitions put in, as the test circuit's copy gets it.
  DevicePlotPart PlotPart(bool substituted = false) const;
  // Another plot kind picked while the plot shows: its kept limits come
  // back, and an open limits dialog closes and opens again for it.
  void OnPlotKindChange();
  // The limit texts of the frame's plot document of the analysis kind,
  // which the limits dialog edits (null before the kind's first run).
  std::string* PlotLimitStrings(int analysis) const;
  // Builds the selected kind's test circuit, runs it and shows the curves.
  void RefreshDevicePlot();
  // The plot's limits dialog (command 16071 or F9 of the plot), modal.
  void OnPlotLimits();
  bool Running() const { return runInProgress && runInProgress(); }

  std::unique_ptr<AttributeEditSession> session_;
  bool filling_ = false;
  int gridFields_ = 0;
  int listedModelType_ = -1;
  int listedSection_ = -1;
  QListWidget* list_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QComboBox* valueBox_ = nullptr;
  QCheckBox* showName_ = nullptr;
  QCheckBox* showValue_ = nullptr;
  CColorButton* lineColour_ = nullptr;
  CColorButton* fillColour_ = nullptr;
  QListWidget* modelList_ = nullptr;
  QLineEdit* modelFilter_ = nullptr;
  CBlueLabel* modelTypeLabel_ = nullptr;
  QScrollBar* gridScroll_ = nullptr;
  QLabel* sourceLine_ = nullptr;
  QTextEdit* statementText_ = nullptr;
  // Set while the dialog itself puts a text into the text area.
  bool textUpdating_ = false;
  // The grid field typed into and not yet left (OK stores it), -1 none.
  int editedField_ = -1;
  // The parameters the grid lines show, in order.
  std::vector<int> gridLines_;
  QLabel* hintLine_ = nullptr;
  bool ready_ = false;
  int initialHeight_ = 0;
  // The width the grid's names need beyond the template's (0 when none).
  int namesMinimumWidth_ = 0;
  QWidget* gridArea_ = nullptr;
  QComboBox* plotKinds_ = nullptr;
  QPushButton* plotButton_ = nullptr;
  QPointer<CDevicePlotDlg> plotFrame_;
  DevicePlotSlots plotSlots_;
  QPointer<CAttLimitsDlg> limitsDialog_;
  bool plotBusy_ = false;
  QPushButton* stimulusButtons_[6] = {};
  QPushButton* savePreset_ = nullptr;
  QPushButton* restorePresets_ = nullptr;
  CColorButton* ledColour_ = nullptr;
  ColorValue ledDisplayColour_ = 0;
  QTabWidget* waveformTabs_ = nullptr;
  struct WaveformPageControls {
    QWidget* page = nullptr;
    QLineEdit* dc = nullptr;
    QLineEdit* acMagnitude = nullptr;
    QLineEdit* acPhase = nullptr;
    QLineEdit* parameters[kWaveformParameters] = {};
    QLabel* labels[kWaveformParameters] = {};
    QLineEdit* points = nullptr;
    QLineEdit* define = nullptr;
    QPushButton* presets[6] = {};
  };
  WaveformPageControls waveformPages_[kWaveformTabCount];
  // Set while the pages are filled from VALUE: their own handlers then do
  // not build VALUE again.
  bool tabsBusy_ = false;
  int shownTab_ = -1;
  QLabel* gridNames_[kAttrGridFields] = {};
  QLineEdit* gridValues_[kAttrGridFields] = {};
};

}  // namespace orvx
