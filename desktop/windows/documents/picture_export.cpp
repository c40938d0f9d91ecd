#include "desktop/windows/documents/picture_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/picture_object.h"
#include "core/errors/error_texts.h"
#include "core/files/file_search.h"
#include "core/files/picture_files.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/picture_decoder.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/page_bitmap.h"
#include "desktop/schematic_render/picture_animation.h"
#include "desktop/windows/documents/picture_paste.h"

namespace orvx {

namespace {

constexpr int kPictureFolderKind = 2;

// The screen's pixels and millimetres (HORZRES, HORZSIZE and their
// vertical pair); a screen that gives no physical size counts 96 per inch.
EmfReference ScreenReference() {
  EmfReference r;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return r;
  const QSize pixels = screen->size();
  const QSizeF mm = screen->physicalSize();
  if (pixels.width() > 0 && pixels.height() > 0) r.pixelsX = pixels.width(), r.pixelsY = pixels.height();
  r.millimetresX = mm.width() >= 1 ? static_cast<int>(mm.width()) : r.pixelsX * 254 / 960;
  r.millimetresY = mm.height() >= 1 ? static_cast<int>(mm.height()) : r.pixelsY * 254 / 960;
  return r;
}

PixelPicture PixelsOf(const QImage& image) {
  PixelPicture p;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  p.width = rgb.width(), p.height = rgb.height();
  p.pixels.reserve(static_cast<std::size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(line[x] & 0xFFFFFF);
  }
  return p;
}

CCirWindowView* CircuitOf(CMDIView& view) {
  if (!view.IsCircuitView()) return nullptr;
  for (QWidget* child : view.findChildren<QWidget*>())
    if (auto* circuit = dynamic_cast<CCirWindowView*>(child)) return circuit;
  return nullptr;
}

// The picture a metafile of the window holds: a circuit window's current
// page for enhanced metafiles, else the window as it shows.
QImage MetafilePicture(CMDIView& view, bool enhanced) {
  if (enhanced)
    if (CCirWindowView* circuit = CircuitOf(view)) {
      QImage page;
      if (CanRenderPageToBitmap(*circuit) && RenderPageToBitmap(*circuit, &page) == 0) return page;
    }
  return CaptureWindowBitmap(view, false);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ExtensionOf(const std::string& path) {
  return Lower(QFileInfo(QString::fromStdString(path)).suffix().toStdString());
}

// The proposed name of the save dialog: the document's (for analysis
// windows the circuit's) without extension, in the first picture folder.
std::string DefaultPictureName(CMDIView& view) {
  std::string path;
  if (view.kind == kKindCircuit && view.Document())
    path = view.Document()->pathName;
  else if (CurrentAnalysis().circuitDocument)
    path = CurrentAnalysis().circuitDocument->pathName;
  else if (view.Document())
    path = view.Document()->pathName;
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  if (!path.empty()) PathInKindFolder(path, kPictureFolderKind);
  return path;
}

// The first extension of a filter's entry (1-based), without its dot;
// "png" when the entry has none.
std::string FilterEntryExtension(const std::string& filter, int index) {
  std::vector<std::string> fields;
  for (std::size_t at = 0; at < filter.size();) {
    const std::size_t bar = filter.find('|', at);
    fields.push_back(filter.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  const std::size_t pattern = static_cast<std::size_t>(std::max(index, 1)) * 2 - 1;
  if (pattern < fields.size()) {
    const std::string& p = fields[pattern];
    const std::size_t dot = p.find("*.");
    if (dot != std::string::npos) {
      const std::size_t end = p.find(';', dot);
      const std::string ext = p.substr(dot + 2, end == std::string::npos ? std::string::npos : end - dot - 2);
      if (!ext.empty() && ext != "*") return ext;
    }
  }
  return "png";
}

void ReportWriteFailure(const std::string& path) {
  ReportText(nullptr, 0, "Failed to write file '%s'", path.c_str());
}

// The window's enhanced metafile written under a numbered name beside the
// target and renamed over it in one step, so a failure keeps the old file.
bool WriteEnhancedFile(const std::vector<unsigned char>& emf, const std::string& target) {
  std::string temporary = target;
  NumberedExtension(temporary, {});
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f || std::fwrite(emf.data(), 1, emf.size(), f) != emf.size() || std::fclose(f) != 0) {
    const int error = errno ? errno : EIO;
    if (f) std::remove(temporary.c_str());
    ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), FileErrorCode(error), temporary.c_str());
    return false;
  }
  const bool released = ReleaseOpenPicturesOfFile(target);
  int error = 0;
  std::string named = target;
  // A read-only target (no write permission, whoever runs the program) is
  // not replaced.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && (::access(target.c_str(), W_OK) != 0 || !(st.st_mode & S_IWUSR)))
    error = EACCES;
  else if (std::rename(temporary.c_str(), target.c_str()) != 0)
    error = errno ? errno : EIO, named = temporary;
  if (error)
    ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), FileErrorCode(error), named.c_str());
  if (released) ReloadOpenMissingPictures();
  return error == 0;
}

// The image's enhanced metafile written to the file.
bool WriteEnhancedPicture(const QImage& image, const std::string& path) {
  return WriteEnhancedFile(BitmapEnhancedMetafile(PixelsOf(image), PixelsToHimetricX(image.width()),
                                                  PixelsToHimetricY(image.height()), ScreenReference(),
                                                  MetafileDescription()),
                           path);
}

// The image's standard metafile behind a placeable header of the box (in
// the units per inch); a failure is reported.
bool WriteStandardPicture(const QImage& image, const std::string& path, QSize box, int unitsPerInch) {
  const MetafileBox placed{0, 0, static_cast<std::int16_t>(std::min(box.width(), 32767)),
                           static_cast<std::int16_t>(std::min(box.height(), 32767))};
  // Pictures showing the file let go of it while it is written.
  const bool released = ReleaseOpenPicturesOfFile(path);
  const bool written = WritePlaceableMetafile(BitmapWindowsMetafile(PixelsOf(image)), path, placed, unitsPerInch) == 1;
  if (released) ReloadOpenMissingPictures();
  if (!written) ReportWriteFailure(path);
  return written;
}

// The image in the raster format of the path's extension; a failure
// (an unknown extension too) is reported.
bool WriteRasterFile(const QImage& image, const std::string& path) {
  const bool released = ReleaseOpenPicturesOfFile(path);
  const bool written = SaveBitmapAsFile(path, image) == 0;
  if (released) ReloadOpenMissingPictures();
  if (!written) ReportWriteFailure(path);
  return written;
}

}  // namespace

int PixelsToHimetricX(int pixels) {
  const EmfReference r = ScreenReference();
  return PixelsToHimetric(pixels, r.millimetresX, r.pixelsX);
}

int PixelsToHimetricY(int pixels) {
  const EmfReference r = ScreenReference();
  return PixelsToHimetric(pixels, r.millimetresY, r.pixelsY);
}

bool CanExportPicture(const CMDIView& view) {
  switch (view.kind) {
    case kKindCircuit:
    case kKindPlot2D:
    case kKindPerformance:
    case kKindFFT:
    case kKindMonteCarlo:
    case kKindPlot3D:
      return true;
    default:
      return false;
  }
}

int& SavePictureFilterIndex() {
  static int index = 2;
  return index;
}

bool SaveRasterPicture(CMDIView& view, const std::string& path) {
  if (path.empty()) return false;
  QImage image;
  if (CCirWindowView* circuit = CircuitOf(view)) {
    // A page that cannot be rendered ends quietly (it said why).
    if (!CanRenderPageToBitmap(*circuit) || RenderPageToBitmap(*circuit, &image) != 0) return false;
  } else {
    image = CaptureWindowBitmap(view, false);
  }
  if (image.isNull()) return false;
  return WriteRasterFile(image, path);
}

bool WritePictureImage(const QImage& image, const std::string& path, int unitsPerInch) {
  if (path.empty()) return false;
  if (image.isNull()) {
    ReportWriteFailure(path);
    return false;
  }
  const std::string ext = ExtensionOf(path);
  if (ext == "emf") return WriteEnhancedPicture(image, path);
  if (ext == "wmf")
    return WriteStandardPicture(image, path, {image.width(), image.height()}, unitsPerInch);
  return WriteRasterFile(image, path);
}

void ExportPicture(CMDIView& view, int command, const std::string& name) {
  if (!CanExportPicture(view)) return;
  const int logPixelsX = view.logicalDpiX() > 0 ? view.logicalDpiX() : 96;
  bool enhanced = command == kCmdClipboardEmf;
  std::string path;
  if (command == kCmdPictureFile) {
    path = name;
    if (path.empty()) {
      path = DefaultPictureName(view);
      if (RunFileDialog(0, &view, nullptr, path, kFilterPictureSave, nullptr, "Save Picture", 1,
                        &SavePictureFilterIndex()) != 1 ||
          path.empty())
        return;
      // A name typed without extension takes the chosen file type's.
      if (ExtensionOf(path).empty())
        path += "." + FilterEntryExtension(BuildPictureFilter(kFilterPictureSave), SavePictureFilterIndex());
    }
    const std::string ext = ExtensionOf(path);
    if (ext != "emf" && ext != "wmf") {
      SaveRasterPicture(view, path);
      view.RefreshView(24);
      return;
    }
    enhanced = ext == "emf";
  } else if (command != kCmdClipboardWmf && command != kCmdClipboardEmf) {
    return;
  }
  const QImage image = MetafilePicture(view, enhanced);
  if (image.isNull()) {
    if (!path.empty()) ReportWriteFailure(path);
    return;
  }
  if (!path.empty()) {
    if (enhanced)
      WriteEnhancedPicture(image, path);
    else  // a circuit window in screen pixels per inch, other windows in thousandths of an inch
      WriteStandardPicture(image, path, view.size(), view.kind == kKindCircuit ? logPixelsX : 1000);
    view.RefreshView(24);
    return;
  }
  const PixelPicture pixels = PixelsOf(image);
  const int frameX = PixelsToHimetricX(image.width()), frameY = PixelsToHimetricY(image.height());
  auto* data = new QMimeData;
  if (enhanced) {
    const std::vector<unsigned char> emf = BitmapEnhancedMetafile(pixels, frameX, frameY, ScreenReference(), {});
    data->setData(kEmfMimeType, QByteArray(reinterpret_cast<const char*>(emf.data()), static_cast<int>(emf.size())));
  } else {
    // The clipboard's picture carries its size in hundredths of a millimetre.
    const std::vector<unsigned char> wmf = BitmapWindowsMetafile(pixels);
    std::vector<unsigned char> bytes = PlaceableHeader(
        {0, 0, static_cast<std::int16_t>(std::min(frameX, 32767)), static_cast<std::int16_t>(std::min(frameY, 32767))},
        kHimetricPerInch);
    bytes.insert(bytes.end(), wmf.begin(), wmf.end());
    data->setData(kWmfMimeType,
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
  }
  QApplication::clipboard()->setMimeData(data);
  view.RefreshView(24);
}

namespace {

// The picture file on the clipboard when it is a metafile: an enhanced one
// as it is, a placeable one with its box in hundredths of a millimetre.
void PutPictureFileOnClipboard(const std::string& path) {
  const std::string ext = ExtensionOf(path);
  QByteArray bytes;
  const char* type = nullptr;
  if (ext == "emf") {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(kMaxPictureBytes)) return;
    bytes = file.readAll();
    if (!IsEnhancedMetafile(std::vector<unsigned char>(bytes.begin(), bytes.end()))) return;
    type = kEmfMimeType;
  } else if (ext == "wmf") {
    std::vector<unsigned char> wmf;
    MetafileBox box;
    if (!ReadPlaceableMetafile(path, &wmf, &box)) return;
    const int w = std::abs(box.right - box.left), h = std::abs(box.bottom - box.top);
    const int himX = std::min(PixelsToHimetricX(w), 32767), himY = std::min(PixelsToHimetricY(h), 32767);
    std::vector<unsigned char> out = PlaceableHeader(
        {0, 0, static_cast<std::int16_t>(himX), static_cast<std::int16_t>(himY)}, kHimetricPerInch);
    out.insert(out.end(), wmf.begin(), wmf.end());
    bytes = QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<int>(out.size()));
    type = kWmfMimeType;
  } else {
    return;
  }
  auto* data = new QMimeData;
  data->setData(type, bytes);
  QApplication::clipboard()->setMimeData(data);
}

}  // namespace

void CopyPictureFilesToClipboard(CCirDoc& document, const std::string& folder) {
  for (CNode* n = document.circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemGraphicObject || !(item->style.flags & kStyleSelected)) continue;
    auto* object = static_cast<GraphicObjectItem*>(item);
    if (object->objectType == kObjectPicture && object->picture && !object->picture->embedded &&
        !object->picture->sourceName.empty())
      PutPictureFileOnClipboard(ResolvePictureName(object->picture->sourceName, folder));
  }
}

void CopyPlotPictureFilesToClipboard(CANDoc& document) {
  const std::string folder = document.PictureFolder();
  for (CNode* n = document.graphicObjects.head; n; n = n->next) {
    auto* object = static_cast<PlotGraphicObject*>(n);
    if (!(object->flags & kObjSelected) || object->objectKind != kObjPicture) continue;
    const PictureRecord* picture = object->GetPicture();
    if (picture && !picture->embedded && !picture->sourceName.empty())
      PutPictureFileOnClipboard(ResolvePictureName(picture->sourceName, folder));
  }
}

}  // namespace orvx
