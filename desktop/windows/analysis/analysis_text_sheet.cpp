// The documents come before any Qt header (whose "slots" macro they would
// meet).
#include "desktop/windows/analysis/analysis_text_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/stability_markers.h"
#include "desktop/plot_view/text_tags.h"

namespace orvx {

namespace {

// One position for all Analysis Text sheets: both constructors hand its address to the base class.
PointI g_analysisTextSheetPosition{-1, -1};

// Controls made in code take their id, written as a number, as object name, which is how findChild
// finds them.
QString Id(int id) { return QString::number(id); }

// A std::string must not be built from a null pointer. Where null and empty differ, as for rich
// text, the caller keeps the difference in a flag of its own.
const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

// ---- the text page

CAnalysisTextPage::CAnalysisTextPage(CAnalysisTextSheet* sheet)
    : CTextPage(sheet, kAnalysisTextTemplate), analysisSheet_(sheet) {}

// The base page comes first, because the position box is appended to the layout it has made.
bool CAnalysisTextPage::OnInitDialog() {
  CTextPage::OnInitDialog();
  // What belongs to the schematic's texts only.
  for (int id : {kTextEnableCheck, kTextGridSnapCheck, kTextPinItCheck})
    if (QWidget* w = findChild<QWidget*>(Id(id))) w->hide();
  auto* box = new QGroupBox(QStringLiteral("Position"), this);
  auto* row = new QHBoxLayout(box);
  area_ = new QRadioButton(QStringLiteral("In the plot area"), box);
  area_->setObjectName(Id(kTextInPlotArea));
  curve_ = new QRadioButton(QStringLiteral("On the curve"), box);
  curve_->setObjectName(Id(kTextOnCurve));
  combo_ = new QComboBox(box);
  combo_->setObjectName(Id(kTextCurveCombo));
  combo_->setMinimumContentsLength(24);
  row->addWidget(area_);
  row->addWidget(curve_);
  row->addWidget(combo_, 1);
  if (auto* column = qobject_cast<QVBoxLayout*>(layout())) column->addWidget(box);
  // The starting state is set before the connections. The signals used, clicked and activated,
  // come from the user and not from setChecked or setCurrentIndex, so opening the page does not
  // mark it as modified.
  InitCurveControls();
  connect(area_, &QRadioButton::clicked, this, [this] { OnPlotArea(); });
  connect(curve_, &QRadioButton::clicked, this, [this] { OnCurve(); });
  connect(combo_, &QComboBox::activated, this, [this] { setWindowModified(true); });
  return true;
}

// Sets the controls from the object's curve and from the curve under the text. An object counts as
// attached when its recordIndex lies inside the document's records; otherwise it is in plot-area
// units, for which -1 stands in the conversions. When the text is not attached and no curve lies
// under it, there is nothing to choose and the whole group is disabled.
void CAnalysisTextPage::InitCurveControls() {
  PlotGraphicObject& object = *analysisSheet_->Object();
  if (!analysisSheet_->Window()) {
    // No curves to put the text on: it stays in plot-area units.
    area_->setChecked(true);
    curveControls_ = false;
    area_->setEnabled(false);
    curve_->setEnabled(false);
    combo_->setEnabled(false);
    return;
  }
  CPlotViewWnd& window = *analysisSheet_->Window();
  CAPDoc* doc = window.view.doc;
  const bool attached = doc && object.recordIndex >= 0 && object.recordIndex < doc->recordCount;
  (attached ? curve_ : area_)->setChecked(true);
  // The text's place on the screen is kept in device pixels, because its x and y change their
  // meaning with the curve. OnOK converts it back in the units then chosen.
  pixel_ = window.view.ObjectToDevice(attached ? object.recordIndex : -1, object.x1, object.y1);
  curveUnder_ = window.curveAt(QPoint(pixel_.x, pixel_.y));
  const bool data = doc && doc->HasPointData();
  if (data) {
    // The curve that decides which plot's curves are offered: the text's own, else the one under
    // it. With neither, the combo stays empty.
    const int reference = attached ? object.recordIndex : curveUnder_;
    if (reference >= 0 && reference < doc->recordCount) {
      // The curves of the reference curve's plot on the view's page.
      const PlotWaveform& r = doc->plotRecords[reference];
      for (int i = 0; i < doc->recordCount; ++i) {
        const PlotWaveform& c = doc->plotRecords[i];
        // Skipped records make rows and records differ, so the record index travels as item data:
        // with record 1 of 0, 1 and 2 hidden, row 1 stands for record 2.
        if (c.hidden || c.pageIndex != r.pageIndex || c.compactPlot != r.compactPlot) continue;
        combo_->addItem(QString::fromStdString(c.expressionText[1]), i);
      }
      // If the reference curve is itself hidden, findData gives -1 and no row is chosen.
      combo_->setCurrentIndex(combo_->findData(reference));
    }
  }
  if (curveUnder_ >= 0 || (data && attached)) {
    combo_->setEnabled(attached);
    return;
  }
  if (!attached) {
    // Neither mode can be offered.
    curveControls_ = false;
    area_->setEnabled(false);
    curve_->setEnabled(false);
    combo_->setEnabled(false);
  }
}

// Changes the controls alone; the object gets its -1 from ApplyCurveChoice. Emptying the combo
// also means that a later OnCurve falls back on the object's own curve.
void CAnalysisTextPage::OnPlotArea() {
  combo_->setEnabled(false);
  combo_->setCurrentIndex(-1);
  setWindowModified(true);
}

// Settles on a curve in this order: the one chosen in the combo, the object's own, the one under
// the text, the first record. The combo is then made to show it.
void CAnalysisTextPage::OnCurve() {
  if (!analysisSheet_->Window()) return;
  CAPDoc* doc = analysisSheet_->Window()->view.doc;
  if (!doc || !doc->HasPointData()) return;
  combo_->setEnabled(true);
  PlotGraphicObject& object = *analysisSheet_->Object();
  ApplyCurveChoice();
  if (object.recordIndex < 0) {
    // The curve under the text, else the first one.
    object.recordIndex = object.recordIndex2 = curveUnder_ >= 0 ? curveUnder_ : 0;
    object.curveId = object.curveId2 = doc->CurveIdOfIndex(object.recordIndex);
  }
  int at = combo_->findData(object.recordIndex);
  // A hidden curve was left out by InitCurveControls, so its row is added here before it can be
  // selected.
  if (at < 0) {
    combo_->addItem(QString::fromStdString(doc->plotRecords[object.recordIndex].expressionText[1]),
                    object.recordIndex);
    at = combo_->count() - 1;
  }
  combo_->setCurrentIndex(at);
  setWindowModified(true);
}

// Turns the controls into the object's curve. Index and id are set in pairs for both ends of the
// object, and -1 in all four means plot-area units. When "On the curve" is checked but no usable
// choice exists, the object keeps the curve it had.
void CAnalysisTextPage::ApplyCurveChoice() {
  PlotGraphicObject& object = *analysisSheet_->Object();
  CAPDoc* doc = analysisSheet_->Window() ? analysisSheet_->Window()->view.doc : nullptr;
  if (area_->isChecked()) {
    object.recordIndex = object.recordIndex2 = -1;
    object.curveId = object.curveId2 = -1;
    return;
  }
  if (!doc || !doc->HasPointData() || !curveControls_ || combo_->currentIndex() < 0) return;
  const int curve = combo_->currentData().toInt();
  object.recordIndex = object.recordIndex2 = curve;
  object.curveId = object.curveId2 = doc->CurveIdOfIndex(curve);
}

// The curve has to be settled first, because DeviceToObject converts the remembered pixel into the
// units of the object's recordIndex. Converting earlier would give coordinates of the old curve,
// and the text would jump.
void CAnalysisTextPage::OnOK() {
  CTextPage::OnOK();
  ApplyCurveChoice();
  // The text stays where it was on the screen, in its new curve's units.
  if (!analysisSheet_->Window()) return;
  PlotGraphicObject& object = *analysisSheet_->Object();
  analysisSheet_->Window()->view.DeviceToObject(object.recordIndex, pixel_, &object.x1, &object.y1);
  // A text has a single anchor, so its second point follows the first.
  object.x2 = object.x1, object.y2 = object.y1;
}

// ---- the sheet

CAnalysisTextSheet::CAnalysisTextSheet(CPlotViewWnd& window, PlotGraphicObject* object, bool isNew)
    : CTextSheet("Analysis Text", &g_analysisTextSheetPosition, &window,
                 [this](CTextSheet*) { return new CAnalysisTextPage(this); }),
      window_(&window),
      document_(window.view.doc),
      refresh_([&window] { window.update(); }),
      object_(object),
      isNew_(isNew) {
  adding = isNew ? 1 : 0;
  // Fills the settings from the object, with defaults for what it leaves unset, so the pages start
  // from usable values.
  LoadFields(*object);
  // The copy takes every text of its own (one that fails frees them).
  if (CopyGraphicObject(window.view.doc, &backup_, *object, 0, 0, object->recordIndex, object->plotGroup,
                        object->panel, 0) != 0)
    backup_ = PlotGraphicObject{};
  // A new text has no Apply.
  if (isNew)
    if (QPushButton* apply = Button(kSheetApplyId)) apply->hide();
}

// A null window_ is what sets this form apart: the page then disables its position controls, and
// Repaint skips the formulas and just calls refresh. The object is an existing one, so Apply and
// its undo step are available.
CAnalysisTextSheet::CAnalysisTextSheet(CANDoc& document, PlotGraphicObject* object, QWidget* owner,
                                       std::function<void()> refresh)
    : CTextSheet("Analysis Text", &g_analysisTextSheetPosition, owner,
                 [this](CTextSheet*) { return new CAnalysisTextPage(this); }),
      window_(nullptr),
      document_(&document),
      refresh_(std::move(refresh)),
      object_(object),
      isNew_(false) {
  LoadFields(*object);
  // The copy must own its strings. StoreFields replaces those of the object, and shared pointers
  // would be left dangling when OnCancel or OriginalTexts reads them.
  if (CopyGraphicObject(&document, &backup_, *object, 0, 0, object->recordIndex, object->plotGroup,
                        object->panel, 0) != 0)
    backup_ = PlotGraphicObject{};
}

// A negative run branch is taken as branch 0. The evaluation comes before the refresh so that the
// window paints the new result.
void CAnalysisTextSheet::Repaint() {
  // A text's formulas are evaluated against the plot's run; elsewhere the
  // text shows as typed.
  if (window_ && window_->view.doc)
    EvaluateTextObject(*window_->view.doc, *object_, std::max(0, window_->RunBranch()));
  if (refresh_) refresh_();
}

// Releases the strings of the copy; the object itself belongs to the caller.
CAnalysisTextSheet::~CAnalysisTextSheet() { FreePlotGraphicObject(&backup_); }

// Also used by OnCancel, with the copy as its source. Values of 0 count as unset: a width of 0
// becomes 1, and the justifications become 2 and 1.
void CAnalysisTextSheet::LoadFields(const PlotGraphicObject& object) {
  settings = TextSettings{};
  settings.font = object.font;
  settings.weight = std::max(1, object.width);
  settings.text = OrEmpty(object.text);
  // Kept apart from the string, since missing rich text and empty rich text both read as "" but
  // are stored differently.
  settings.hasRtf = object.richText != nullptr;
  settings.rtf = OrEmpty(object.richText);
  settings.borderColour = object.lineColour;
  settings.fillColour = object.fillColour;
  settings.angle = object.angle;
  settings.formula = (object.flags2 & kObjEvaluateFormulas) ? 1 : 0;
  settings.justifyHorizontal = object.justifyH ? object.justifyH : 2;
  settings.justifyVertical = object.justifyV ? object.justifyV : 1;
  // Both delimiters hang on the first one, so they are replaced as a pair: an empty bracket gives
  // [ and ], while < and > stay as they are.
  settings.delimiters[0] = object.bracket[0] ? object.bracket[0] : '[';
  settings.delimiters[1] = object.bracket[0] ? object.bracket[1] : ']';
}

// The counterpart of LoadFields. It covers the text and its looks; the curve and the coordinates
// are not part of the settings and are handled by the page.
void CAnalysisTextSheet::StoreFields(PlotGraphicObject& object) {
  object.width = settings.weight;
  object.lineColour = settings.borderColour;
  object.fillColour = settings.fillColour;
  object.angle = settings.angle;
  object.font = settings.font;
  object.font.lineHeight = 0;  // measured again
  object.bracket[0] = settings.delimiters[0];
  object.bracket[1] = settings.delimiters[1];
  // Ends the two delimiters as a string.
  object.bracket[2] = 0;
  // Sets or clears the formula bit alone and keeps the other bits of flags2.
  object.flags2 = settings.formula ? object.flags2 | kObjEvaluateFormulas : object.flags2 & ~kObjEvaluateFormulas;
  SetTextObjectText(object, settings.text.c_str());
  // Without rich text the pointer has to become null rather than an empty string, or the next
  // LoadFields would report rich text.
  if (settings.hasRtf)
    str_pcpy(&object.richText, settings.rtf.c_str());
  else
    str_free(&object.richText);
  object.justifyH = static_cast<std::uint8_t>(settings.justifyHorizontal);
  object.justifyV = static_cast<std::uint8_t>(settings.justifyVertical);
}

// Reads the copy and not the object, so the answer stays the same after an Apply.
void CAnalysisTextSheet::OriginalTexts(std::string* text, std::string* rtf, bool* hasRtf) const {
  *text = OrEmpty(backup_.text);
  *rtf = OrEmpty(backup_.richText);
  *hasRtf = backup_.richText != nullptr;
}

void CAnalysisTextSheet::ApplyToObject() {
  if (!document_) return;
  // Comes before StoreFields, which overwrites the old text. firstApply_ makes later Applies share
  // this step, and a new text takes none here.
  if (firstApply_ && !isNew_) document_->SaveObjectUndo(object_, "Text change");
  firstApply_ = false;
  StoreFields(*object_);
  if (isNew_) {
    if (refresh_) refresh_();
  } else {
    Repaint();
  }
}

// The base class runs first, so that the settings are up to date when StoreFields reads them.
void CAnalysisTextSheet::OnApplyNow() {
  if (isNew_) return;
  CPropertySheet2::OnApplyNow();
  ApplyToObject();
}

void CAnalysisTextSheet::OnOK() {
  CPropertySheet2::OnOK();
  // Any other result means that the sheet was not accepted, and then neither the object nor the
  // document's font for new texts is touched.
  if (result() != 1) return;
  ApplyToObject();
  // The next text starts in this one's font.
  if (document_ && document_->ownerDoc) document_->ownerDoc->objectFont = object_->font;
}

void CAnalysisTextSheet::OnCancel() {
  CPropertySheet2::OnCancel();
  if (isNew_ || firstApply_) return;
  // Back to what the object was when the sheet opened; the undo step of
  // the first Apply stays the only one.
  LoadFields(backup_);
  StoreFields(*object_);
  // StoreFields does not cover the curve and the points, so they are copied back one by one. They
  // belong together, since the coordinates are in the units of that curve.
  object_->recordIndex = backup_.recordIndex;
  object_->recordIndex2 = backup_.recordIndex2;
  object_->curveId = backup_.curveId;
  object_->curveId2 = backup_.curveId2;
  object_->x1 = backup_.x1, object_->y1 = backup_.y1, object_->x2 = backup_.x2, object_->y2 = backup_.y2;
  Repaint();
}

// The sheet is modal and lives on the stack, so object and window need to last until this returns.
// Its result 1 becomes kIdOk and anything else kIdCancel.
int RunAnalysisTextSheet(CPlotViewWnd& window, PlotGraphicObject* object, bool isNew) {
  if (!object || IsMarginText(*object)) return kIdCancel;
  CAnalysisTextSheet sheet(window, object, isNew);
  return sheet.DoModal() == 1 ? kIdOk : kIdCancel;
}

int RunAnalysisTextSheet(CANDoc& document, PlotGraphicObject* object, QWidget* owner,
                         std::function<void()> refresh) {
  if (!object || IsMarginText(*object)) return kIdCancel;
  CAnalysisTextSheet sheet(document, object, owner, std::move(refresh));
  return sheet.DoModal() == 1 ? kIdOk : kIdCancel;
}

void InstallAnalysisTextSheet() {
  // The cast picks the overload that takes a plot window; the bare name would be ambiguous.
  CPlotViewWnd::SetTextSheetRunner(
      static_cast<int (*)(CPlotViewWnd&, PlotGraphicObject*, bool)>(&RunAnalysisTextSheet));
}

}  // namespace orvx
