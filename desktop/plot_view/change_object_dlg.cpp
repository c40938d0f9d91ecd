/*
 * Changes a performance tag by way of a working copy. EditPerformanceTag makes two copies of the
 * tag, one for the controls to edit and one as a backup, and runs the dialog on the first.
 * ReadControls moves the control values into the working copy, and Apply replaces the tag's
 * contents with it. The changed flag gathers differences over the whole run of the dialog and
 * decides on the undo step and the result.
 */
#include "desktop/plot_view/change_object_dlg.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "catalog/program_globals.h"
#include "circuit/file/performance_functions.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/spin_edit.h"
#include "desktop/gui/style_combos.h"
#include "plots/performance/live_value_text.h"
#include "plots/performance/performance_call.h"
#include "desktop/plot_view/analysis_view.h"
#include "desktop/plot_view/plot_pages.h"

namespace orvx {
namespace {

constexpr int kMaxWidth = 10;
constexpr std::uint32_t kMadeByTool = 0x10;
constexpr std::uint32_t kLineEndBits = 0xF;

// The dialog's place, kept in the program's placement table.
PointI* PositionStore() {
  // Static, so the pointer handed to the dialog's base stays valid after the return; a placement
  // entry, when there is one, overwrites it at each call.
  static PointI at{-1, -1};
  if (std::int32_t* kept = GetProgramGlobals().FindPlacement(kChangeObjectPositionKey))
    at = PointI{kept[0], kept[1]};
  return &at;
}

void KeepPosition(const QPoint& at) {
  if (std::int32_t* kept = GetProgramGlobals().FindPlacement(kChangeObjectPositionKey)) {
    kept[0] = at.x();
    kept[1] = at.y();
  }
}

// Decides whether OnFont counts as a change; a difference in a field not compared here goes
// unnoticed.
bool SameFont(const FontDesc& a, const FontDesc& b) {
  return a.colour == b.colour && a.height == b.height && a.face == b.face && a.lineHeight == b.lineHeight &&
         a.style == b.style;
}

// A copy of an object with its own texts (0, or 15002 when memory runs
// out).
int CopyOf(CAPDoc* doc, PlotGraphicObject* dst, const PlotGraphicObject& src) {
  return CopyGraphicObject(doc, dst, src, 0, 0, src.recordIndex, src.plotGroup, src.panel, 0);
}

}  // namespace

CChangeObjectDlg::CChangeObjectDlg(QWidget* parent, PlotGraphicObject* working, PlotGraphicObject* tag,
                                   CAPDoc* doc)
    : CDialog2(kChangeObjectTemplate, PositionStore(), parent), working_(working), tag_(tag), doc_(doc) {
  // ReadControls compares with this value at its end, since it writes the line-end bits without a
  // comparison of their own.
  flagsAtOpen_ = working_->flags2;
}

void CChangeObjectDlg::DoDataExchange() {
  penStyle_ = ReplaceDlgCombo<CPenStyleCombo>(*this, kIdTagPenStyle);
  lineEnds_ = ReplaceDlgCombo<CLineEndCombo>(*this, kIdTagLineEnds);
  width_ = ReplaceDlgCombo<CNumberCombo>(*this, kIdTagWidth);
}

bool CChangeObjectDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // The fills below need the combo pointers, which are null until this has run.
  DoDataExchange();
  textColour_ = working_->font.colour;
  lineColour_ = working_->lineColour;
  fillColour_ = working_->fillColour;
  // Each grid gets the address of a colour member and not of the working copy's field, so a picked
  // colour waits there until ReadControls takes it.
  textGrid_.Attach(this, &textColour_, kIdTagTextColour, false);
  lineGrid_.Attach(this, &lineColour_, kIdTagLineColour, false);
  fillGrid_.Attach(this, &fillColour_, kIdTagFillColour, true);
  FillLineEndCombo(lineEnds_, static_cast<int>(working_->flags2 & kLineEndBits));
  // A width outside 1 to 10 is offered as the nearest end: 25 as 10, 0 as 1.
  ComboFillNumbers(width_, kMaxWidth, std::clamp(working_->width, 1, kMaxWidth));
  // Connected after the fill, so that filling the list does not call OnWidthChange.
  QObject::connect(width_, &QComboBox::currentIndexChanged, this, [this] { OnWidthChange(); });
  FillStyleCombo(penStyle_, working_->style[1]);
  if (auto* edit = Item<QLineEdit>(kIdTagExpression)) {
    edit->setText(QString::fromStdString(working_->expression ? working_->expression : ""));
    edit->setFocus();
  }
  return false;
}

void CChangeObjectDlg::ReadControls() {
  // Takes the focus from the control that has it, so one that finishes its edit on losing the
  // focus has done so before it is read.
  setFocus();
  // Only the low four bits are replaced: flags 0x35 with choice 2 become 0x32.
  working_->flags2 = (working_->flags2 & ~kLineEndBits) |
                     (static_cast<std::uint32_t>(ComboGetSelData(lineEnds_)) & kLineEndBits);
  if (auto* edit = Item<QLineEdit>(kIdTagExpression)) {
    const std::string text = edit->text().toStdString();
    if (!str_equal_nocase(text, working_->expression ? working_->expression : "")) {
      str_pcpy(&working_->expression, text.c_str());
      changed = true;
    }
  }
  // Sets changed but never clears it, so a difference found by an earlier Apply still counts at
  // OK.
  auto take = [this](auto& field, auto value) {
    if (field == value) return;
    field = value;
    changed = true;
  };
  // A combo without a selection leaves its field as it was.
  if (penStyle_ && penStyle_->currentIndex() >= 0)
    take(working_->style[1], static_cast<std::uint8_t>(ComboGetSelData(penStyle_)));
  if (const int width = ComboGetSelIndex1(width_); width > 0) take(working_->width, width);
  take(working_->font.colour, textColour_);
  take(working_->lineColour, lineColour_);
  take(working_->fillColour, fillColour_);
  if (working_->flags2 != flagsAtOpen_) changed = true;
}

void CChangeObjectDlg::Apply(bool skip) {
  if (!doc_ || !tag_) return;
  ILiveTagViews& views = LiveTagViews();
  // Comes first, while the tag still has the place and look it was drawn with; after the copy
  // below the old area could no longer be told from it.
  views.InvalidateObject(*doc_, *tag_);
  if (doc_->ownerDoc) doc_->ownerDoc->NotifyChanged();
  // The tag's own texts go; the copy's are its new ones.
  FreePlotGraphicObject(tag_);
  // A copy with texts of its own, so the working copy stays usable for another Apply and both can
  // be freed separately.
  CopyOf(doc_, tag_, *working_);
  if (!skip) UpdateLiveValueText(*doc_, *tag_, false, true);
  // The tag may have moved to another curve or panel: both are drawn again.
  views.DrawObject(*doc_, *tag_);
}

// Leaves the tag alone: EditPerformanceTag calls Apply once the dialog has closed, after it has
// saved the undo step.
void CChangeObjectDlg::OnOK() {
  ReadControls();
  // New tags start as this one ends.
  SetDefaultObjectFlags(kObjPointTag, working_->flags2);
  if (doc_ && doc_->ownerDoc) doc_->ownerDoc->objectFont = working_->font;
  KeepPosition(pos());
  EndDialog(QDialog::Accepted);
}

void CChangeObjectDlg::OnApply() {
  // Tells the Cancel branch of EditPerformanceTag that the backup has to be put back.
  applied = true;
  ReadControls();
  Apply(false);
}

void CChangeObjectDlg::OnFont() {
  const FontDesc before = working_->font;
  if (!DialogHost().EditFont(this, &working_->font)) return;
  // The text colour exists twice, in the font and in the grid's member. Without this line
  // ReadControls would write the grid's older colour over the one just chosen with the font.
  textColour_ = working_->font.colour;
  if (!SameFont(before, working_->font)) changed = true;
}

void CChangeObjectDlg::OnFormat() {
  // The dialog works on copies, so leaving it without OK drops them. After OK each format is taken
  // by itself, and only when its text differs.
  FormatSpec formats[2] = {working_->formats[0], working_->formats[1]};
  CSpinEditDlg2 dialog(this, formats);
  if (dialog.DoModal() != QDialog::Accepted) return;
  for (int i = 0; i < 2; ++i)
    if (std::string(formats[i].text) != working_->formats[i].text) {
      working_->formats[i] = formats[i];
      changed = true;
    }
}

void CChangeObjectDlg::OnInsertFunction() {
  // The performance functions by name; the chosen one is inserted as a
  // call on the tag's curve with its default parameters.
  auto* edit = Item<QLineEdit>(kIdTagExpression);
  auto* button = Item<QPushButton>(kIdTagInsertFunction);
  if (!edit || !button) return;
  // The desktop's performance-function sheet when it is there: the call
  // it returns replaces the selection.
  if (auto* plot = dynamic_cast<CG2DDoc*>(doc_); plot && CPlotPage::DefaultFunctionChooser()) {
    const std::string text = CPlotPage::DefaultFunctionChooser()(plot, edit->selectedText().toStdString());
    if (text.empty()) return;
    edit->insert(QString::fromStdString(text));
    edit->setFocus();
    return;
  }
  QMenu menu(this);
  // The action carries the table index, which becomes the call's code below.
  for (int f = 0; f < kPerformanceFunctionCount; ++f)
    menu.addAction(QString::fromLatin1(PerformanceFunctionTable[f].name))->setData(f);
  QAction* chosen = menu.exec(button->mapToGlobal(QPoint(0, button->height())));
  if (!chosen) return;
  PerformanceFunctionCall call;
  call.Init();
  call.code = chosen->data().toInt();
  call.curve = working_->recordIndex;
  // With a curve number outside the records, the name stays as Init left it.
  if (doc_ && call.curve >= 0 && call.curve < doc_->recordCount && doc_->plotRecords)
    call.curveName = doc_->plotRecords[call.curve].expressionText[1];
  DefaultPerformanceParameters(doc_, call.condition, call.text[0], call.text[1], call.text[2], call.code,
                               call.curve);
  std::string text;
  PerformanceFunctionCall::Format(call, text, nullptr);
  if (text.empty()) return;
  // Goes into the edit field only; the working copy gets it at the next ReadControls.
  edit->insert(QString::fromStdString(text));
  edit->setFocus();
}

// Repaints the pen style combo and stores nothing: ReadControls takes the width itself.
void CChangeObjectDlg::OnWidthChange() {
  if (penStyle_) penStyle_->update();
}

// The three grids' ids start 66 apart, at 19800, 19866 and 19932, so one range test covers them
// all.
bool CChangeObjectDlg::OnCommand(int id) {
  // The grids have set their colour already.
  if (id >= kIdTagTextColour && id < kIdTagFillColour + kColorGridButtons) return true;
  switch (id) {
    case kIdTagApply:
      OnApply();
      return true;
    case kIdTagFont:
      OnFont();
      return true;
    case kIdTagFormat:
      OnFormat();
      return true;
    case kIdTagInsertFunction:
      OnInsertFunction();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

bool EditPerformanceTag(CANView* view, PlotGraphicObject* tag, bool isNew) {
  auto* doc = view ? dynamic_cast<CAPDoc*>(view->AnalysisDoc()) : nullptr;
  if (!doc || !tag) return false;
  PlotGraphicObject working{}, backup{};
  if (CopyOf(doc, &working, *tag) || CopyOf(doc, &backup, *tag)) {
    FreePlotGraphicObject(&working);
    return false;
  }
  bool result = false;
  {
    // The dialog keeps a pointer to working, so the inner block ends its life before working is
    // freed.
    CChangeObjectDlg dialog(dynamic_cast<QWidget*>(view), &working, tag, doc);
    const int answer = dialog.DoModal();
    working.flags2 &= ~kMadeByTool;
    if (answer == QDialog::Accepted) {
      // Must stay ahead of Apply, which frees the tag's texts and overwrites its fields.
      if (dialog.changed) doc->SaveObjectUndo(tag, "Change Object");
      dialog.Apply(false);
      result = dialog.changed;
    } else {
      if (dialog.applied) {
        // After an Apply the working copy holds the edited fields. Its texts are freed before the
        // backup is copied over them, and the Apply below then carries the backup's fields to the
        // tag.
        FreePlotGraphicObject(&working);
        CopyOf(doc, &working, backup);
      }
      // The kind 0 reaches the tag through Apply, which for a new tag also skips the refresh of
      // its value text.
      if (isNew) working.objectKind = 0;
      dialog.Apply(isNew);
    }
  }
  FreePlotGraphicObject(&working);
  FreePlotGraphicObject(&backup);
  return result;
}

}  // namespace orvx
