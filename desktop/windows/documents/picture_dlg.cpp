#include "desktop/windows/documents/picture_dlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

#include "circuit/cir_thread.h"
#include "circuit/picture_object.h"
#include "core/errors/error_texts.h"
#include "core/files/document_files.h"
#include "core/files/path_groups.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/plot_waveform.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/dialog_placement.h"
#include "desktop/gui/file_dialogs.h"
#include "shell/documents/schematic_run.h"

namespace orvx {

namespace {

constexpr int kPictureFolderKind = 2;
constexpr unsigned kYesNoCancelQuestion = 0x23;
constexpr int kAnswerYes = 6, kAnswerCancel = 2;
constexpr int kMaxPictureName = 260;

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

std::string FirstPictureFolder(const std::string& fallback) {
  const std::optional<std::string> folders = SearchPathsOfKind(kPictureFolderKind);
  if (!folders || folders->empty()) return fallback;
  return folders->substr(0, folders->find(';'));
}

std::string RelativePictureName(std::string name) {
  MakeRelativePath(name, kPictureFolderKind);
  return name;
}

// What the dialog may change of an item, kept to put it back.
struct PictureItemState {
  std::int32_t x, y, endX, endY;
  ItemStyle style;
  std::uint8_t keepAspectRatio, autoCreatePic;
  std::int32_t windowId;
  PictureRecord picture;

  explicit PictureItemState(const GraphicObjectItem& item)
      : x(item.x),
        y(item.y),
        endX(item.endX),
        endY(item.endY),
        style(item.style),
        keepAspectRatio(item.keepAspectRatio),
        autoCreatePic(item.autoCreatePic),
        windowId(item.windowId) {
    if (item.picture) CopyPictureFrom(picture, *item.picture);
  }
  ~PictureItemState() { ReleasePicture(picture); }
  void Restore(GraphicObjectItem& item, const std::string& folder) const {
    item.x = x, item.y = y, item.endX = endX, item.endY = endY;
    item.style = style;
    item.keepAspectRatio = keepAspectRatio;
    item.autoCreatePic = autoCreatePic;
    item.windowId = windowId;
    if (!item.picture) item.picture = new PictureRecord;
    CopyPictureFrom(*item.picture, picture);
    LoadPicture(*item.picture, folder);
    item.boundsDirty = 1;
  }
};

int CurrentKind() { return CurrentAnalysis().currentKind; }

}  // namespace

CMetaDlg::CMetaDlg(int templateId, const char* positionRecord, const PictureRecord& picture,
                   std::uint32_t lineColour, std::uint32_t fillColour, int width, bool keepAspect,
                   const std::string& folder, QWidget* parent)
    : CDialog2(templateId, DialogPositionRecord(positionRecord), parent),
      folder_(folder),
      lineColour_(lineColour),
      fillColour_(fillColour),
      width_(width),
      keepAspect_(keepAspect) {
  CopyPictureFrom(picture_, picture);
  LoadPicture(picture_, folder_);
}

CMetaDlg::~CMetaDlg() { ReleasePicture(picture_); }

std::string CMetaDlg::EditText() const {
  auto* edit = Item<QLineEdit>(kMetaFileName);
  return edit ? edit->text().toStdString() : std::string();
}

void CMetaDlg::SetEditText(const std::string& text) {
  if (auto* edit = Item<QLineEdit>(kMetaFileName)) edit->setText(QString::fromStdString(text));
}

bool CMetaDlg::Checked(int id) const {
  auto* box = Item<QAbstractButton>(id);
  return box && box->isChecked();
}

void CMetaDlg::SetChecked(int id, bool on) {
  if (auto* box = Item<QAbstractButton>(id)) box->setChecked(on);
}

int CMetaDlg::ChosenWidth() const {
  auto* widths = Item<QComboBox>(kMetaLineWidth);
  return widths && widths->currentIndex() >= 0 ? widths->currentIndex() + 1 : width_;
}

bool CMetaDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* edit = Item<QLineEdit>(kMetaFileName)) {
    edit->setMaxLength(kMaxPictureName);
    if (!picture_.embedded) {
      edit->setText(QString::fromStdString(picture_.sourceName));
      edit->setFocus();
    }
  }
  SetChecked(kMetaEmbed, picture_.embedded);
  OnEmbedChanged();
  if (auto* widths = Item<QComboBox>(kMetaLineWidth)) {
    widths->setEditable(false);
    for (int w = 1; w <= 10; ++w) widths->addItem(QString::number(w), w);
    widths->setCurrentIndex(std::clamp(width_, 1, 10) - 1);
  }
  SetChecked(kMetaKeepAspect, keepAspect_);
  return false;
}

void CMetaDlg::EnableControls() {
  const bool embedded = Checked(kMetaEmbed);
  for (int id : {kMetaFileName, kMetaBrowse})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(!embedded);
}

void CMetaDlg::OnEmbedChanged() {
  const bool box = Checked(kMetaEmbed);
  bool editSet = false;
  if (picture_.embedded && !box) {
    if (picture_.imageRow >= 0) {
      const int answer = Services::Questions().Ask({}, kUnembedQuestion, kYesNoCancelQuestion);
      if (answer == kAnswerCancel) {
        SetChecked(kMetaEmbed, true);
        return;
      }
      std::string name = Trimmed(EditText());
      if (name.empty()) name = picture_.sourceName;
      name = GetFileName(name);
      if (answer == kAnswerYes) {
        std::string chosen = name;
        const std::string start = FirstPictureFolder(folder_);
        if (RunFileDialog(0, this, start.c_str(), chosen, kFilterPictureSave, nullptr, "Save Picture", 1,
                          nullptr) != 1 ||
            chosen.empty()) {
          SetChecked(kMetaEmbed, true);
          return;
        }
        // The bytes are what they are: the name keeps their extension.
        SetFileExtension(chosen, GetExtension(name));
        SetEditText(chosen);
        if (const int code = WriteEmbeddedData(picture_, chosen); code != 0) {
          // Not written: the picture keeps its bytes and stays embedded.
          ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), code, chosen.c_str());
          SetChecked(kMetaEmbed, true);
          return;
        }
        name = chosen;
      }
      ReleasePicture(picture_);
      if (!name.empty()) {
        picture_.sourceName = name;
        if (QWidget* w = GetDlgItem(kMetaFileName)) w->setEnabled(true);
        SetEditText(RelativePictureName(name));
        editSet = true;
      }
    }
  } else if (!picture_.embedded && box) {
    newFile_ = true;
  }
  picture_.embedded = box;
  EnableControls();
  if (!picture_.embedded && !editSet) SetEditText(picture_.sourceName);
}

void CMetaDlg::Browse() {
  std::string name = Trimmed(EditText());
  if (!name.empty()) name = ResolvePictureName(name, folder_);
  std::string folder;
  GetFileTypeDirectory(folder, kPictureFolderKind);
  if (RunFileDialog(1, this, folder.c_str(), name, kFilterPictureOpen, nullptr, "Open Picture", 0, nullptr) !=
          1 ||
      name.empty())
    return;
  if (std::string* remembered = GetRememberedFolder(kPictureFolderKind)) *remembered = GetFolder(name);
  SetEditText(RelativePictureName(name));
}

void CMetaDlg::ApplyPictureChoice(bool live) {
  const bool embedded = Checked(kMetaEmbed), fileMode = !embedded && !live;
  std::string name = Trimmed(EditText());
  if (name.empty()) name = picture_.sourceName;
  std::string full;
  if (!name.empty()) {
    full = ResolvePictureName(name, folder_);
    const std::string relative = RelativePictureName(full);
    if (fileMode || newFile_) picture_.sourceName = relative;
    SetEditText(fileMode ? relative : std::string());
  }
  if (fileMode) {
    ReleasePicture(picture_);
    picture_.embedded = false;
  } else if (newFile_ && !live) {
    SetPictureFile(picture_, folder_, full, false);
    newFile_ = false;
  }
  width_ = ChosenWidth();
  keepAspect_ = Checked(kMetaKeepAspect);
}

bool CMetaDlg::OnCommand(int id) {
  switch (id) {
    case kMetaApply:
    case kMetaSizeToPicture: {
      const bool kept = sizeToPicture_;
      if (id == kMetaSizeToPicture) sizeToPicture_ = true;
      RecordUndo();
      applied_ = true;
      ApplyChanges();
      sizeToPicture_ = kept;
      if (refresh) refresh();
      return true;
    }
    case kMetaEmbed:
      OnEmbedChanged();
      return true;
    case kMetaBrowse:
      Browse();
      return true;
    case kMetaLineColour:
    case kMetaFillColour: {
      std::uint32_t& c = id == kMetaLineColour ? lineColour_ : fillColour_;
      ColorValue chosen = c;
      if (ShowColorPopupUnder(this, &chosen, Item<QWidget>(id),
                              id == kMetaLineColour ? kColorPopupTextColour : kColorPopupFillColour))
        c = chosen;
      return true;
    }
    default:
      return CDialog2::OnCommand(id);
  }
}

void CMetaDlg::OnOK() {
  RecordUndo();
  ApplyChanges();
  CDialog2::OnOK();
}

CCirMetaDlg::CCirMetaDlg(CCirDoc& document, GraphicObjectItem& item, const std::string& folder,
                         QWidget* parent)
    : CMetaDlg(kCirMetaTemplate, "CirMeta", item.picture ? *item.picture : PictureRecord{},
               item.style.borderColour, item.style.fillColour, item.style.weight, item.keepAspectRatio != 0,
               folder, parent),
      document_(document),
      item_(item) {
  if (!item_.picture) item_.picture = new PictureRecord;
  // A picture just placed (its corners together) takes the picture's size.
  sizeToPicture_ = item_.x == item_.endX && item_.y == item_.endY;
  if (const CSchematicRunDoc* run = ExistingSchematicRunDocument(document_))
    windows_ = LiveWindowList(*run, CurrentKind());
}

bool CCirMetaDlg::OnInitDialog() {
  CMetaDlg::OnInitDialog();
  if (auto* combo = Item<QComboBox>(kMetaWindowList)) {
    combo->setEditable(false);
    for (const LiveWindowEntry& e : windows_) combo->addItem(QString::fromStdString(e.text), e.windowNumber);
    combo->setCurrentIndex(LiveWindowSelection(windows_, item_.windowId, picture_.sourceName));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  }
  SetChecked(kMetaLive, item_.autoCreatePic != 0);
  EnableControls();
  return false;
}

void CCirMetaDlg::EnableControls() {
  const bool live = Checked(kMetaLive), embedded = Checked(kMetaEmbed);
  if (QWidget* w = GetDlgItem(kMetaWindowList)) w->setEnabled(live);
  if (QWidget* w = GetDlgItem(kMetaEmbed)) w->setEnabled(!live);
  for (int id : {kMetaFileName, kMetaBrowse})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(!live && !embedded);
}

void CCirMetaDlg::RecordUndo() {
  if (undoRecorded_) return;
  document_.SaveObjectUndo(&item_, "Change Picture");
  undoRecorded_ = true;
}

bool CCirMetaDlg::OnCommand(int id) {
  if (id == kMetaLive) {
    EnableControls();
    return true;
  }
  return CMetaDlg::OnCommand(id);
}

void CCirMetaDlg::ApplyChanges() {
  const bool live = Checked(kMetaLive);
  ApplyPictureChoice(live);
  std::int32_t windowId = item_.windowId;
  if (live) {
    auto* combo = Item<QComboBox>(kMetaWindowList);
    const int at = combo ? combo->currentIndex() : -1;
    const bool chosen = at >= 0 && at < static_cast<int>(windows_.size());
    picture_.sourceName = chosen ? windows_[static_cast<std::size_t>(at)].text : std::string();
    const std::int32_t chosenId = chosen ? windows_[static_cast<std::size_t>(at)].windowNumber : 0;
    if (chosenId != item_.windowId || chosenId == 0 || !item_.autoCreatePic) ReleasePicture(picture_);
    windowId = chosenId;
  }
  // Style and shape.
  const std::uint16_t selection = item_.style.flags & kStyleSelected;
  item_.style.weight = static_cast<std::uint8_t>(width_);
  item_.style.borderColour = lineColour_;
  item_.style.fillColour = fillColour_;
  item_.style.flags = static_cast<std::uint16_t>((item_.style.flags & ~kStyleSelected) | selection);
  item_.keepAspectRatio = keepAspect_ ? 1 : 0;
  item_.autoCreatePic = live ? 1 : 0;
  item_.windowId = windowId;
  CopyPictureFrom(*item_.picture, picture_);
  if (live) {
    // A live picture drawn as a point gets a size to paint the window at.
    const int w = std::abs(item_.endX - item_.x), h = std::abs(item_.endY - item_.y);
    if (w == 0) item_.endX = item_.x + (h ? h : 500);
    if (h == 0) item_.endY = item_.y + (w ? w : 400);
    UpdateLivePlotPictures(document_, CurrentKind(), &item_);
    if (item_.picture->imageRow >= 0) LoadPicture(*item_.picture, folder_);
  } else {
    LoadPicture(*item_.picture, folder_);
  }
  if (sizeToPicture_ && item_.picture->image) {
    int w = 0, h = 0;
    GetPictureSize(*item_.picture, &w, &h);
    if (item_.rotation & 1) std::swap(w, h);
    item_.endX = item_.x + w, item_.endY = item_.y + h;
  }
  item_.boundsDirty = 1;
}

CANMetaDlg::CANMetaDlg(CANDoc& document, PlotGraphicObject& object, const PlotPictureAccess& access,
                       const std::string& folder, QWidget* parent)
    : CMetaDlg(kPlotMetaTemplate, "ANMeta", object.picture ? *object.picture : PictureRecord{},
               object.lineColour, object.fillColour, object.width, object.keepAspectRatio != 0, folder,
               parent),
      document_(document),
      object_(object),
      access_(access) {
  sizeToPicture_ = object_.x1 == object_.x2 && object_.y1 == object_.y2;
  for (int i = 0; i < document_.recordCount && document_.plotRecords; ++i)
    curves_.emplace_back(document_.plotRecords[i].expressionText[1], document_.plotRecords[i].plotGroup);
}

bool CANMetaDlg::OnInitDialog() {
  CMetaDlg::OnInitDialog();
  // A plot picture is always drawn in the scales of a curve (the first when
  // it names none), so the choice is which curve, not whether.
  SetChecked(kMetaTied, !curves_.empty());
  SetChecked(kMetaNotTied, false);
  if (QWidget* w = GetDlgItem(kMetaNotTied)) w->setEnabled(false);
  if (QWidget* w = GetDlgItem(kMetaTied)) w->setEnabled(!curves_.empty());
  if (auto* combo = Item<QComboBox>(kMetaCurveList)) {
    combo->setEditable(false);
    for (const auto& [name, group] : curves_) combo->addItem(QString::fromStdString(name));
    const int shown = object_.recordIndex >= 0 && object_.recordIndex < static_cast<int>(curves_.size())
                          ? object_.recordIndex
                          : (curves_.empty() ? -1 : 0);
    combo->setCurrentIndex(shown);
    combo->setEnabled(!curves_.empty());
  }
  EnableControls();
  return false;
}

int CANMetaDlg::ChosenCurve() const {
  auto* combo = Item<QComboBox>(kMetaCurveList);
  const int at = combo ? combo->currentIndex() : -1;
  return at >= 0 && at < static_cast<int>(curves_.size()) ? at : object_.recordIndex;
}

void CANMetaDlg::RecordUndo() {
  if (undoRecorded_) return;
  document_.SaveObjectUndo(&object_, "Change Picture");
  undoRecorded_ = true;
}

void CANMetaDlg::ApplyChanges() {
  ApplyPictureChoice(false);
  // Another curve: the object keeps its place on screen, in that curve's
  // scales and plot.
  const int curve = ChosenCurve();
  if (curve >= 0 && curve != object_.recordIndex && access_.deviceRect && access_.setDeviceRect) {
    const QRect rect = access_.deviceRect();
    object_.recordIndex = object_.recordIndex2 = curve;
    object_.plotGroup = curves_[static_cast<std::size_t>(curve)].second;
    access_.setDeviceRect(rect);
  }
  object_.lineColour = lineColour_;
  object_.fillColour = fillColour_;
  object_.width = width_;
  object_.keepAspectRatio = keepAspect_ ? 1 : 0;
  PictureRecord* record = object_.GetPicture();
  if (!record) return;
  CopyPictureFrom(*record, picture_);
  LoadPicture(*record, folder_);
  if (sizeToPicture_ && record->image && access_.deviceRect && access_.setDeviceRect) {
    int w = 0, h = 0;
    GetPictureSize(*record, &w, &h);
    QRect rect = access_.deviceRect().normalized();
    rect.setSize(QSize(w, h));
    access_.setDeviceRect(rect);
  }
}

int EditPlotPicture(CANView& view, PlotGraphicObject& object, const PlotPictureAccess& access) {
  CANDoc* doc = view.AnalysisDoc();
  if (!doc) return kIdCancel;
  return EditPlotPicture(*doc, object, access, &view, [&view] { view.RefreshView(kHintRefreshAll); });
}

int EditPlotPicture(CANDoc& document, PlotGraphicObject& object, const PlotPictureAccess& access,
                    QWidget* parent, const std::function<void()>& refresh) {
  CANDoc* doc = &document;
  std::string folder;
  if (doc->ownerDoc) {
    const std::string& path = doc->ownerDoc->pathName;
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) folder = path.substr(0, slash);
  }
  // What the dialog may change, to put back on Cancel.
  const double x1 = object.x1, y1 = object.y1, x2 = object.x2, y2 = object.y2;
  const std::int32_t record = object.recordIndex, record2 = object.recordIndex2, group = object.plotGroup;
  const std::uint32_t line = object.lineColour, fill = object.fillColour;
  const std::int32_t width = object.width, keep = object.keepAspectRatio;
  PictureRecord saved;
  if (object.picture) CopyPictureFrom(saved, *object.picture);
  const void* before = doc->CurrentUndoRecord();
  CANMetaDlg dialog(*doc, object, access, folder, parent);
  dialog.refresh = refresh;
  const int result = dialog.DoModal();
  if (result == kIdOk) {
    if (doc->ownerDoc) doc->ownerDoc->NotifyChanged();
  } else {
    object.x1 = x1, object.y1 = y1, object.x2 = x2, object.y2 = y2;
    object.recordIndex = record, object.recordIndex2 = record2, object.plotGroup = group;
    object.lineColour = line, object.fillColour = fill;
    object.width = width, object.keepAspectRatio = keep;
    if (PictureRecord* record = object.GetPicture()) {
      CopyPictureFrom(*record, saved);
      LoadPicture(*record, folder);
    }
    if (doc->CurrentUndoRecord() != before) doc->DropLastUndo(0);
  }
  ReleasePicture(saved);
  if ((result == kIdOk || dialog.Applied()) && refresh) refresh();
  return result == kIdOk ? kIdOk : kIdCancel;
}

int EditPicture(CCirDoc& document, GraphicObjectItem& item, const std::string& folder, QWidget* parent,
                const std::function<void()>& refresh) {
  const PictureItemState saved(item);
  const void* before = document.CurrentUndoRecord();
  CCirMetaDlg dialog(document, item, folder, parent);
  dialog.refresh = refresh;
  const int result = dialog.DoModal();
  if (result == kIdOk) {
    document.DocumentChanged();
    if (item.autoCreatePic && item.windowId != saved.windowId) {
      if (UpdateLivePlotPictures(document, CurrentKind(), &item) == 0 && item.picture)
        ReleasePicture(*item.picture);
      if (item.picture) LoadPicture(*item.picture, folder);
    }
    if (refresh) refresh();
    return kIdOk;
  }
  // Cancel: the item as it was, and no step left to undo.
  saved.Restore(item, folder);
  if (document.CurrentUndoRecord() != before) document.DropLastUndo(0);
  if (dialog.Applied() && refresh) refresh();
  return kIdCancel;
}

}  // namespace orvx
