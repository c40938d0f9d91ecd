/*
 * Edits a graphic item's picture, style and shape through a working copy, so the controls can
 * change freely before the item does. A picture comes from one of three places: a named file,
 * bytes embedded in the document, or a live plot window. ApplyChanges turns the controls into one
 * of these and writes the item; Apply, the size button and OK go through it, with RecordUndo
 * called first. EditPicture wraps the dialog: it takes a snapshot of the item before the dialog
 * exists, and on Cancel puts it back and drops the undo step.
 */
#include "ui/windows/picture_dlg.h"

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
#include "engine/documents/run_lifecycle.h"
#include "platform/gui/color_popup.h"
#include "platform/gui/dialog_placement.h"
#include "platform/gui/file_dialogs.h"
#include "ui/documents/schematic_run.h"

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

// The first entry of the semicolon-separated search list: "a;b" gives "a". With no semicolon, find
// returns npos and substr keeps the whole string.
std::string FirstPictureFolder(const std::string& fallback) {
  const std::optional<std::string> folders = SearchPathsOfKind(kPictureFolderKind);
  if (!folders || folders->empty()) return fallback;
  return folders->substr(0, folders->find(';'));
}

// Takes the name by value because MakeRelativePath rewrites its argument in place.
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

  // The picture is copied into a record of its own, so edits to the item's record can't reach the
  // snapshot. An item without a picture leaves the default record here.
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
    // The item may have lost its record or never had one, and the copy below needs a target.
    if (!item.picture) item.picture = new PictureRecord;
    CopyPictureFrom(*item.picture, picture);
    LoadPicture(*item.picture, folder);
    item.boundsDirty = 1;
  }
};

int CurrentKind() { return CurrentAnalysis().currentKind; }

}  // namespace

CCirMetaDlg::CCirMetaDlg(CCirDoc& document, GraphicObjectItem& item, const std::string& folder, QWidget* parent)
    : CDialog2(kCirMetaTemplate, DialogPositionRecord("CirMeta"), parent),
      document_(document),
      item_(item),
      folder_(folder),
      style_(item.style) {
  // The rest of the dialog dereferences item_.picture unchecked, so the record is created here,
  // before any control is used.
  if (!item_.picture) item_.picture = new PictureRecord;
  CopyPictureFrom(picture_, *item_.picture);
  LoadPicture(picture_, folder_);
  // A picture just placed (its corners together) takes the picture's size.
  sizeToPicture_ = item_.x == item_.endX && item_.y == item_.endY;
  // Without a run document the list stays empty, and ApplyChanges then finds no window chosen.
  if (const CSchematicRunDoc* run = ExistingSchematicRunDocument(document_))
    windows_ = LiveWindowList(*run, CurrentKind());
}

CCirMetaDlg::~CCirMetaDlg() { ReleasePicture(picture_); }

std::string CCirMetaDlg::EditText() const {
  auto* edit = Item<QLineEdit>(kMetaFileName);
  return edit ? edit->text().toStdString() : std::string();
}

void CCirMetaDlg::SetEditText(const std::string& text) {
  if (auto* edit = Item<QLineEdit>(kMetaFileName)) edit->setText(QString::fromStdString(text));
}

bool CCirMetaDlg::Checked(int id) const {
  auto* box = Item<QAbstractButton>(id);
  return box && box->isChecked();
}

void CCirMetaDlg::SetChecked(int id, bool on) {
  if (auto* box = Item<QAbstractButton>(id)) box->setChecked(on);
}

bool CCirMetaDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* edit = Item<QLineEdit>(kMetaFileName)) {
    edit->setMaxLength(kMaxPictureName);
    if (!picture_.embedded) {
      edit->setText(QString::fromStdString(picture_.sourceName));
      edit->setFocus();
    }
  }
  SetChecked(kMetaEmbed, picture_.embedded);
  // The box was just set from picture_.embedded, so no change is seen here; the call only enables
  // the controls and fills in the name of a picture that is not embedded.
  OnEmbedChanged();
  if (auto* combo = Item<QComboBox>(kMetaWindowList)) {
    combo->setEditable(false);
    for (const LiveWindowEntry& e : windows_) combo->addItem(QString::fromStdString(e.text), e.windowNumber);
    combo->setCurrentIndex(LiveWindowSelection(windows_, item_.windowId, picture_.sourceName));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  }
  SetChecked(kMetaLive, item_.autoCreatePic != 0);
  if (auto* widths = Item<QComboBox>(kMetaLineWidth)) {
    widths->setEditable(false);
    for (int w = 1; w <= 10; ++w) widths->addItem(QString::number(w), w);
    // Entry 0 is width 1, so a weight of 3 selects index 2. Weights outside the list go to its
    // nearest end: 0 shows as 1, 12 as 10.
    widths->setCurrentIndex(std::clamp<int>(style_.weight, 1, 10) - 1);
  }
  SetChecked(kMetaKeepAspect, item_.keepAspectRatio != 0);
  EnableControls();
  return false;
}

// Live takes precedence over the other two sources: it locks the embed box, and the file name
// opens only when both boxes are clear.
void CCirMetaDlg::EnableControls() {
  const bool live = Checked(kMetaLive), embedded = Checked(kMetaEmbed);
  if (QWidget* w = GetDlgItem(kMetaWindowList)) w->setEnabled(live);
  if (QWidget* w = GetDlgItem(kMetaEmbed)) w->setEnabled(!live);
  for (int id : {kMetaFileName, kMetaBrowse})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(!live && !embedded);
}

// Compares the box with picture_.embedded to see which way it went. picture_.embedded changes only
// near the end, so each early return must first check the box again, or the two would disagree.
void CCirMetaDlg::OnEmbedChanged() {
  const bool box = Checked(kMetaEmbed);
  bool editSet = false;
  if (picture_.embedded && !box) {
    // Unembedding would drop the held image, so the user is asked first whether to save it.
    // Without an image row the question is skipped.
    if (picture_.imageRow >= 0) {
      const int answer = Services::Questions().Ask({}, kUnembedQuestion, kYesNoCancelQuestion);
      if (answer == kAnswerCancel) {
        SetChecked(kMetaEmbed, true);
        return;
      }
      std::string name = Trimmed(EditText());
      if (name.empty()) name = picture_.sourceName;
      // Only the file name is kept, without its folder. It is the suggestion in the save dialog,
      // and after a No it becomes the picture's source name.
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
      // Reached after a No, or after the bytes were written. The name is a separate string, so it
      // can be put back into the record after the release.
      ReleasePicture(picture_);
      if (!name.empty()) {
        picture_.sourceName = name;
        if (QWidget* w = GetDlgItem(kMetaFileName)) w->setEnabled(true);
        SetEditText(RelativePictureName(name));
        editSet = true;
      }
    }
  } else if (!picture_.embedded && box) {
    // Nothing is read yet; the flag makes the next ApplyChanges load the file named in the edit.
    newFile_ = true;
  }
  picture_.embedded = box;
  EnableControls();
  // When a name was set above, the edit already shows its relative form, and writing sourceName
  // would replace it with the longer one.
  if (!picture_.embedded && !editSet) SetEditText(picture_.sourceName);
}

// Changes only the edit and the remembered folder; picture_ follows at the next ApplyChanges.
// Cancelling leaves both as they were.
void CCirMetaDlg::Browse() {
  std::string name = Trimmed(EditText());
  if (!name.empty()) name = ResolvePictureName(name, folder_);
  std::string folder;
  GetFileTypeDirectory(folder, kPictureFolderKind);
  if (RunFileDialog(1, this, folder.c_str(), name, kFilterPictureOpen, nullptr, "Open Picture", 0, nullptr) != 1 ||
      name.empty())
    return;
  if (std::string* remembered = GetRememberedFolder(kPictureFolderKind)) *remembered = GetFolder(name);
  SetEditText(RelativePictureName(name));
}

// Must run before the item is changed. However often Apply is pressed, one step is recorded, which
// is why a single DropLastUndo in EditPicture is enough on Cancel.
void CCirMetaDlg::RecordUndo() {
  if (undoRecorded_) return;
  document_.SaveObjectUndo(&item_, "Change Picture");
  undoRecorded_ = true;
}

// Brings picture_ up to date first, then copies it to the item, and loads or paints the image
// last. File mode means that both the embed and live boxes are clear.
void CCirMetaDlg::ApplyChanges() {
  const bool embedded = Checked(kMetaEmbed), live = Checked(kMetaLive), fileMode = !embedded && !live;
  std::string name = Trimmed(EditText());
  if (name.empty()) name = picture_.sourceName;
  std::string full;
  if (!name.empty()) {
    full = ResolvePictureName(name, folder_);
    const std::string relative = RelativePictureName(full);
    // A picture that was already embedded keeps its source name, whatever the edit holds.
    if (fileMode || newFile_) picture_.sourceName = relative;
    SetEditText(fileMode ? relative : std::string());
  }
  if (fileMode) ReleasePicture(picture_);
  std::int32_t windowId = item_.windowId;
  if (live) {
    auto* combo = Item<QComboBox>(kMetaWindowList);
    const int at = combo ? combo->currentIndex() : -1;
    const bool chosen = at >= 0 && at < static_cast<int>(windows_.size());
    picture_.sourceName = chosen ? windows_[static_cast<std::size_t>(at)].text : std::string();
    const std::int32_t chosenId = chosen ? windows_[static_cast<std::size_t>(at)].windowNumber : 0;
    // The held image survives only if the item was already live on this same window. Another
    // window, no window (0) or a switch to live drops it.
    if (chosenId != item_.windowId || chosenId == 0 || !item_.autoCreatePic) ReleasePicture(picture_);
    windowId = chosenId;
  }
  if (fileMode) {
    picture_.embedded = false;
  } else if (newFile_ && !live) {
    SetPictureFile(picture_, folder_, full, false);
    // Cleared so that a second Apply keeps the embedded bytes instead of reading the file again.
    newFile_ = false;
  }
  // Style and shape.
  const std::uint16_t selection = item_.style.flags & kStyleSelected;
  if (auto* widths = Item<QComboBox>(kMetaLineWidth); widths && widths->currentIndex() >= 0)
    style_.weight = static_cast<std::uint8_t>(widths->currentIndex() + 1);
  item_.style = style_;
  item_.style.flags = static_cast<std::uint16_t>((item_.style.flags & ~kStyleSelected) | selection);
  item_.keepAspectRatio = Checked(kMetaKeepAspect) ? 1 : 0;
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
    // An odd rotation is a quarter turn, so the sides change places: a 200 by 100 picture then
    // takes 100 by 200.
    if (item_.rotation & 1) std::swap(w, h);
    item_.endX = item_.x + w, item_.endY = item_.y + h;
  }
  item_.boundsDirty = 1;
}

bool CCirMetaDlg::OnCommand(int id) {
  switch (id) {
    case kMetaApply:
    case kMetaSizeToPicture: {
      // The size button forces the picture's size for this one apply; the earlier setting returns
      // afterwards, so a later OK does not resize by accident.
      const bool kept = sizeToPicture_;
      if (id == kMetaSizeToPicture) sizeToPicture_ = true;
      RecordUndo();
      // Tells EditPicture that the item has changed on view, so a Cancel must refresh after
      // restoring.
      applied_ = true;
      ApplyChanges();
      sizeToPicture_ = kept;
      if (refresh) refresh();
      return true;
    }
    case kMetaEmbed:
      OnEmbedChanged();
      return true;
    case kMetaLive:
      EnableControls();
      return true;
    case kMetaBrowse:
      Browse();
      return true;
    case kMetaLineColour:
    case kMetaFillColour: {
      // Only the working style takes the colour; the item gets it at the next ApplyChanges.
      std::uint32_t& c = id == kMetaLineColour ? style_.borderColour : style_.fillColour;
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

void CCirMetaDlg::OnOK() {
  RecordUndo();
  ApplyChanges();
  CDialog2::OnOK();
}

int EditPicture(CCirDoc& document, GraphicObjectItem& item, const std::string& folder, QWidget* parent,
                const std::function<void()>& refresh) {
  // Has to come before the dialog, whose constructor may already give the item an empty picture
  // record.
  const PictureItemState saved(item);
  // Used only for comparison: a different record after the dialog means that RecordUndo added a
  // step.
  const void* before = document.CurrentUndoRecord();
  CCirMetaDlg dialog(document, item, folder, parent);
  dialog.refresh = refresh;
  const int result = dialog.DoModal();
  if (result == kIdOk) {
    document.DocumentChanged();
    // The window differs from the one at opening, so the picture is painted again. If no picture
    // was updated, the old window's image is released rather than kept under the new id.
    if (item.autoCreatePic && item.windowId != saved.windowId) {
      if (UpdateLivePlotPictures(document, CurrentKind(), &item) == 0 && item.picture) ReleasePicture(*item.picture);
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
