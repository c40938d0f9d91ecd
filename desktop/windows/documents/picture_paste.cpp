/*
 * Brings a clipboard picture onto the circuit page in two stages. The first writes the bitmap or
 * enhanced metafile to a temporary file, reads it back into the embedded image store and yields a
 * row number; the second places that row as a selected picture object. When both kinds are on the
 * clipboard, the bitmap is the one taken. The circuit is left alone until the row is known to be
 * valid, so a failed paste adds no undo step and keeps the selection.
 */
#include "desktop/windows/documents/picture_paste.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>
#include <cstdio>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/image_table.h"
#include "circuit/picture_object.h"
#include "core/files/picture_files.h"
#include "core/files/replace_file.h"
#include "core/services/picture_decoder.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/documents/circuit_clipboard_commands.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/documents/picture_export.h"

namespace orvx {

namespace {

constexpr int kErrCantSaveBitmap = 15055;
constexpr int kHintPastedPicture = 0x30438;

// The exclusions matter because TIFF and both metafile types also begin with "image/": "image/png"
// passes, "image/x-emf" does not.
bool IsBitmapFormat(const QString& format) {
  if (format == "application/x-qt-image") return true;
  return format.startsWith("image/") && format != "image/tiff" && format != kEmfMimeType &&
         format != kWmfMimeType;
}

// The bytes of a file (at most the store's limit); empty when unreadable.
std::vector<unsigned char> FileBytes(const std::string& path) {
  // An oversized file gives the same empty result as an unreadable one, and the paste takes empty
  // bytes as failure.
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(kMaxPictureBytes)) return {};
  const QByteArray bytes = file.readAll();
  return {bytes.begin(), bytes.end()};
}

// "Paste Image %s" with the name of the picture object type.
std::string PasteImageLabel() { return std::string("Paste Image ") + DrawnObjectName(kObjectPicture); }

}  // namespace

// The flags are gathered over all formats, so several can be set at once; choosing between them is
// left to the caller.
ClipboardPictures ClipboardPictureFormats() {
  ClipboardPictures found;
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return found;
  for (const QString& format : data->formats()) {
    found.bitmap = found.bitmap || IsBitmapFormat(format);
    found.enhanced = found.enhanced || format == kEmfMimeType;
    found.tiff = found.tiff || format == "image/tiff";
  }
  // Local files alone do not make Any() true, so copying a file without picture data pastes
  // nothing here.
  if (data->hasUrls())
    for (const QUrl& url : data->urls()) found.files = found.files || url.isLocalFile();
  return found;
}

// The image is encoded in memory first, so a failed encoding returns before the pending file is
// opened. The suffix is lowered before the lookup: "Clipboard.BMP" is written as "bmp", and a path
// without a suffix is refused.
int SaveBitmapAsFile(const std::string& path, const QImage& image) {
  const QByteArray format = QFileInfo(QString::fromStdString(path)).suffix().toLower().toLatin1();
  if (image.isNull() || format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
    return kErrCantSaveBitmap;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format.constData())) return kErrCantSaveBitmap;
  PendingFile pending;
  if (OpenPendingFile(path, pending) != 0) return kErrCantSaveBitmap;
  // A short write has to discard the pending file, since only a complete one may go on to the
  // commit.
  if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), pending.stream) !=
      static_cast<std::size_t>(bytes.size())) {
    DiscardPendingFile(pending);
    return kErrCantSaveBitmap;
  }
  return CommitPendingFile(pending) == 0 ? 0 : kErrCantSaveBitmap;
}

// Only tempName is cleared on entry. The other two strings should come in empty: a sourceName left
// from an earlier call would be kept instead of the temporary file's name.
int PasteImageFromClipboard(std::string* tempName, std::string* sourceName, std::string* dataName) {
  tempName->clear();
  const ClipboardPictures found = ClipboardPictureFormats();
  if (!found.Any()) return -1;
  if (found.bitmap)
    *dataName = "Clipboard.bmp";
  else if (found.enhanced)
    *dataName = "Clipboard.emf";
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return -1;
  // A bitmap copied with its file: the file's name, and its format.
  if (found.files && found.bitmap)
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) {
        *dataName = QFileInfo(url.toLocalFile()).fileName().toStdString();
        *sourceName = *dataName;
        break;
      }
  if (found.bitmap) {
    // If the clipboard offers no ready image, each bitmap format is decoded in turn until one
    // loads. When none does, the image stays null and SaveBitmapAsFile refuses it, which ends the
    // paste with -1.
    QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
      for (const QString& format : data->formats())
        if (IsBitmapFormat(format) && image.loadFromData(data->data(format))) break;
    if (MakeUniqueTempFile(tempName, *dataName) < 0 || SaveBitmapAsFile(*tempName, image) != 0) {
      tempName->clear();
      return -1;
    }
  } else if (found.enhanced) {
    // The metafile's bytes go out unchanged. Each failure here empties tempName, and the check
    // after the branches turns that into -1.
    const QByteArray bytes = data->data(kEmfMimeType);
    PendingFile pending;
    if (MakeUniqueTempFile(tempName, *dataName) < 0 || OpenPendingFile(*tempName, pending) != 0) {
      tempName->clear();
    } else if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), pending.stream) !=
               static_cast<std::size_t>(bytes.size())) {
      DiscardPendingFile(pending);
      tempName->clear();
    } else if (CommitPendingFile(pending) != 0) {
      tempName->clear();
    }
  }
  // A TIFF alone writes nothing.
  if (tempName->empty()) return -1;
  // The bytes must be read before the file is removed below. The entry is named after the
  // temporary file, not after the name first put in dataName.
  const std::vector<unsigned char> bytes = FileBytes(*tempName);
  const std::string name = QFileInfo(QString::fromStdString(*tempName)).fileName().toStdString();
  const int row = bytes.empty() ? -1 : AddEmbeddedImage(bytes.data(), bytes.size(), name);
  std::remove(tempName->c_str());
  if (sourceName->empty()) *sourceName = *tempName;
  *dataName = name;
  return row;
}

void PasteImageIntoCircuit(CCirHostView& view) {
  CCirWindowView* window = view.Window();
  CCirDoc* doc = view.CircuitDocument();
  if (!window || !doc) return;
  std::string temp, source, name;
  const int row = PasteImageFromClipboard(&temp, &source, &name);
  if (row < 0) return;
  doc->SetSelection(0, 0, 11, false);
  // Saved before the object is created, so that undo returns to the circuit without the picture.
  doc->SaveUndo(PasteImageLabel().c_str());
  const GridPoint at = CircuitPastePoint(view);
  GraphicObjectItem* object = doc->circuit.NewGraphicObject();
  if (!object) return;
  object->objectType = kObjectPicture;
  object->picture = new PictureRecord;
  object->picture->embedded = true;
  // The row is recorded only if its use could be counted, so a picture never refers to a row it
  // holds no use of.
  if (AddImageUse(row)) object->picture->imageRow = row;
  SetPictureName(*object->picture, EmbeddedImageName(row));
  LoadPicture(*object->picture, window->Painter().options.pictureFolder);
  SetupAnimation(*object->picture, object->picture->sourceName);
  // The size is known only once the picture is loaded. A 64 by 32 picture pasted at (100, 50) ends
  // at (164, 82).
  int w = 0, h = 0;
  GetPictureSize(*object->picture, &w, &h);
  object->x = at.x, object->y = at.y, object->endX = at.x + w, object->endY = at.y + h;
  object->style.flags |= kStyleSelected;
  object->boundsDirty = 1;
  doc->DocumentChanged();
  window->RefreshView(kHintPastedPicture);
}

}  // namespace orvx
