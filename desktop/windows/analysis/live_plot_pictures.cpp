#include "desktop/windows/analysis/live_plot_pictures.h"

#include <QFile>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "catalog/analysis_kinds.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/image_table.h"
#include "circuit/picture_object.h"
#include "core/files/picture_files.h"
#include "core/services/picture_decoder.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/plot_view/plot_view_window.h"
#include "shell/documents/schematic_run.h"

namespace orvx {

namespace {

constexpr const char* kTypeNames[6] = {
    "Transient", "AC", "DC", "Harmonic Distortion", "Intermodulation Distortion", "Stability"};
// The result lists of a kind as the circuit keeps them, and the order the
// window list and the lookup take them in: 3D plots, performance plots,
// Monte Carlo, Fourier.
constexpr int kList3D = 0, kListMonteCarlo = 1, kListPerformance = 2, kListFourier = 3;
constexpr int kListOrder[4] = {kList3D, kListPerformance, kListMonteCarlo, kListFourier};

bool StartsWithNoCase(const std::string& text, const std::string& head) {
  if (head.empty() || text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(head[i])))
      return false;
  return true;
}

CPlotViewWnd* PlotViewOf(CDoc* doc) {
  if (!doc || !doc->view) return nullptr;
  if (auto* plot = dynamic_cast<CPlotViewWnd*>(doc->view)) return plot;
  for (QWidget* child : doc->view->findChildren<QWidget*>())
    if (auto* plot = dynamic_cast<CPlotViewWnd*>(child)) return plot;
  return nullptr;
}

// The window painted into a bitmap of the size (plot views draw themselves
// at that size; other windows are taken as they show, scaled).
QImage PaintWindow(CDoc& doc, int width, int height) {
  QImage image;
  if (CPlotViewWnd* plot = PlotViewOf(&doc)) {
    if (!RenderPlotViewToBitmap(*plot, width, height, &image)) return {};
    return image;
  }
  if (!doc.view) return {};
  image = doc.view->grab().toImage();
  if (image.isNull()) return {};
  return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The bitmap's size for an object: its extent in drawing units taken as
// pixels, held to the largest side keeping its shape.
void BitmapSize(const GraphicObjectItem& item, int* width, int* height) {
  long long w = std::llabs(static_cast<long long>(item.endX) - item.x);
  long long h = std::llabs(static_cast<long long>(item.endY) - item.y);
  const long long side = std::max(w, h);
  if (side > kMaxLivePictureSide) {
    w = std::max<long long>(1, w * kMaxLivePictureSide / side);
    h = std::max<long long>(1, h * kMaxLivePictureSide / side);
  }
  *width = static_cast<int>(w), *height = static_cast<int>(h);
}

// Saves the image as a JPEG in the temporary folder and binds its bytes to
// the picture; the file is removed once read. True when bound.
bool EmbedLiveImage(PictureRecord& picture, const QImage& image) {
  std::string path;
  if (MakeUniqueTempFile(&path, LivePictureFileName(picture.sourceName)) < 0) return false;
  if (!image.save(QString::fromStdString(path), "JPG")) return false;  // nothing written, nothing left
  QFile file(QString::fromStdString(path));
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly) && file.size() <= static_cast<qint64>(kMaxPictureBytes))
    bytes = file.readAll();
  file.close();
  std::remove(path.c_str());
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int row = bytes.isEmpty()
                      ? -1
                      : BindEmbeddedImage(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size()), name);
  if (row < 0) return false;
  picture.embedded = true;
  picture.imageRow = row;
  picture.loadTried = false;
  LoadPicture(picture, std::string());
  return true;
}

}  // namespace

const char* LiveAnalysisTypeName(int kind) { return kind >= 0 && kind < 6 ? kTypeNames[kind] : ""; }

std::vector<LiveWindowEntry> LiveWindowList(const CCTDoc& circuit, int currentKind) {
  std::vector<LiveWindowEntry> out;
  const char* performancePrefix = currentKind == kAnalysisHmDistortion   ? "Harmonic Distortion Plot:"
                                  : currentKind == kAnalysisImDistortion ? "Intermodulation Distortion Plot:"
                                                                         : "Performance:";
  for (int k = 0; k < 6; ++k) {
    const std::string type = kTypeNames[k];
    if (const CG2DDoc* main = circuit.analysisDocs[k])
      out.push_back({type + " Analysis", main->windowNumber});
    for (int list : kListOrder) {
      const char* label = list == kList3D            ? " Graph3D:"
                          : list == kListPerformance ? " "
                          : list == kListMonteCarlo  ? " Monte Carlo:"
                                                     : " Fourier:";
      for (const CANDoc* doc : circuit.resultDocs[k][list]) {
        if (!doc) continue;
        std::string text = type + label;
        if (list == kListPerformance) text += performancePrefix;
        out.push_back({text + GetTitleHead(doc->title), doc->windowNumber});
      }
    }
  }
  return out;
}

int LiveWindowSelection(const std::vector<LiveWindowEntry>& list, int windowNumber, const std::string& name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].windowNumber == windowNumber) return static_cast<int>(i);
  if (!name.empty())
    for (std::size_t i = 0; i < list.size(); ++i)
      if (str_equal_nocase(list[i].text, name)) return static_cast<int>(i);
  return -1;
}

int UpdateLivePlotPictures(CCirDoc& schematic, int kind, GraphicObjectItem* only) {
  if (kind < 0 || kind >= 6) return 0;
  CSchematicRunDoc* run = ExistingSchematicRunDocument(schematic);
  const std::string typeName = kTypeNames[kind];
  int result = 0;
  for (CNode* n = schematic.circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemGraphicObject) continue;
    auto* object = static_cast<GraphicObjectItem*>(item);
    if (only && object != only) continue;
    if (object->objectType != kObjectPicture || !object->picture || !object->autoCreatePic) continue;
    PictureRecord& picture = *object->picture;
    // The window: the kind's plot window while it holds the run, else an
    // open result window of the kind with that number (the last found).
    CDoc* window = nullptr;
    bool mainWindow = false;
    if (object->windowId != 0 && run) {
      if (CG2DDoc* main = run->analysisDocs[kind];
          main && main->windowNumber == object->windowId && main->HasPointData() && main->view) {
        window = main;
        mainWindow = true;
      }
      for (int list : kListOrder)
        for (CANDoc* doc : run->resultDocs[kind][list])
          if (doc && doc->windowNumber == object->windowId && doc->view) window = doc, mainWindow = false;
    }
    if (window) {
      ReleasePicture(picture);
      int w = 0, h = 0;
      BitmapSize(*object, &w, &h);
      const QImage image = w > 0 && h > 0 ? PaintWindow(*window, w, h) : QImage();
      if (!image.isNull()) {
        SetPictureName(picture, mainWindow ? typeName + " Analysis" : GetTitleHead(window->title));
        if (EmbedLiveImage(picture, image)) {
          schematic.modified = true;
          result = 1;
        }
      }
      continue;
    }
    // No such window: a picture of this kind's windows loses its image
    // (and asks for the run); pictures of other kinds keep theirs.
    if (StartsWithNoCase(picture.sourceName, typeName)) {
      ReleasePicture(picture);
      result = 1;
    }
  }
  return result;
}

void InstallLivePlotPictures() {
  LifecycleHooks().updateLivePlotPictures = [](CG2DDoc& document) -> bool {
    auto* run = dynamic_cast<CSchematicRunDoc*>(document.ownerDoc);
    return run && UpdateLivePlotPictures(run->Schematic(), document.analysisKind) == 1;
  };
}

}  // namespace orvx
