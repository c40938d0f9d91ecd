#include "circuit/picture_object.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/image_table.h"
#include "core/errors/error_texts.h"
#include "core/files/file_search.h"
#include "core/files/replace_file.h"
#include "core/files/search_paths.h"
#include "core/services/picture_decoder.h"
#include "core/str/str.h"

namespace orvx {
namespace {

std::string FoundPicturePath(const std::string& name, const std::string& folder) {
  std::string path = name;
  FindFileInPaths(path, kPathPicture, folder.empty() ? nullptr : folder.c_str());
  return path;
}

// The whole file, refused past the limit so that no file can ask for more.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size > 0 && static_cast<unsigned long>(size) <= kMaxPictureBytes &&
       std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes->resize(static_cast<std::size_t>(size));
    ok = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
  }
  std::fclose(f);
  return ok;
}

int g_animated = 0;
std::function<void(bool)>& TimerHook() {
  static std::function<void(bool)> hook;
  return hook;
}

bool EndsWithGif(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".gif";
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void LoadPicture(PictureRecord& picture, const std::string& folder) {
  if (picture.image || picture.loadTried) return;
  picture.loadTried = true;
  if (picture.imageRow >= 0) {
    picture.image = EmbeddedImagePicture(picture.imageRow);
    SetupAnimation(picture, EmbeddedImageName(picture.imageRow));
    return;
  }
  if (picture.sourceName.empty()) return;
  const std::string path = FoundPicturePath(picture.sourceName, folder);
  PictureDecodeResult decoded = PictureDecoder().DecodeFile(path);
  if (decoded.ok) picture.image = std::move(decoded.picture);
  SetupAnimation(picture, path);
}

void ReleasePicture(PictureRecord& picture) {
  UnloadPictureImage(picture);
  if (picture.imageRow >= 0) ReleaseEmbeddedImage(picture.imageRow);
  picture.imageRow = -1;
}

void UnloadPictureImage(PictureRecord& picture) {
  if (picture.animated && --g_animated == 0 && TimerHook()) TimerHook()(false);
  picture.animated = false;
  picture.currentFrame = 0;
  picture.image.reset();
  picture.loadTried = false;
}

void CopyPictureFrom(PictureRecord& to, const PictureRecord& from) {
  ReleasePicture(to);
  to.sourceName = from.sourceName;
  to.embedded = from.embedded;
  to.imageRow = from.imageRow >= 0 && AddImageUse(from.imageRow) ? from.imageRow : -1;
}

std::string MissingPictureMessage(const std::string& name, bool live) {
  char message[300];
  if (live && name.empty())
    std::snprintf(message, sizeof message, "Missing window name.");
  else if (live)
    std::snprintf(message, sizeof message, "Must run analysis to generate %s picture.", name.c_str());
  else if (name.empty())
    std::snprintf(message, sizeof message, "Missing file name.");
  else
    std::snprintf(message, sizeof message, "Missing Picture:for file %s.", name.c_str());
  return message;
}

void SetPictureName(PictureRecord& picture, const std::string& name) {
  picture.sourceName = name.empty() ? "Image" : name;
}

bool SetPictureFile(PictureRecord& picture, const std::string& folder, const std::string& name,
                    bool nameOnly) {
  ReleasePicture(picture);
  picture.embedded = false;
  if (name.empty()) return false;
  const std::string path = FoundPicturePath(name, folder);
  std::vector<unsigned char> bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  const std::string registered = nameOnly ? FileNameOf(path) : path.substr(0, 260);
  const int row = BindEmbeddedImage(bytes.data(), bytes.size(), registered);
  if (row < 0) return false;
  picture.imageRow = row;
  picture.embedded = true;
  picture.sourceName = nameOnly ? FileNameOf(path) : name;
  LoadPicture(picture, folder);
  return true;
}

void SetupAnimation(PictureRecord& picture, const std::string& name) {
  // Loaded again: the picture counts once.
  if (picture.animated || !picture.image || picture.image->frameCount < 2 || !EndsWithGif(name)) return;
  picture.animated = true;
  picture.currentFrame = 0;
  if (g_animated++ == 0 && TimerHook()) TimerHook()(true);
}

bool NextFrame(PictureRecord& picture, std::uint32_t now) {
  if (!picture.animated || !picture.image || picture.image->frameCount < 2) return false;
  const std::vector<int>& delays = picture.image->frameDelays;
  const std::size_t frame = static_cast<std::size_t>(picture.currentFrame);
  const std::uint32_t delay =
      frame < delays.size() && delays[frame] > 0 ? static_cast<std::uint32_t>(delays[frame]) : 0;
  if (picture.lastFrameTick + delay * 10 >= now) return false;
  picture.currentFrame = (picture.currentFrame + 1) % picture.image->frameCount;
  picture.lastFrameTick = now;
  return true;
}

bool AdvanceAnimatedPictures(CCirThread& circuit, std::uint32_t now) {
  bool changed = false;
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemGraphicObject) continue;
    auto* object = static_cast<GraphicObjectItem*>(item);
    if (object->objectType == kObjectPicture && object->picture && NextFrame(*object->picture, now))
      changed = true;
  }
  return changed;
}

std::string ResolvePictureName(const std::string& name, const std::string& folder) {
  return FoundPicturePath(name, folder);
}

namespace {

template <typename F>
void ForEachPictureObject(CCirThread& circuit, F&& f) {
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemGraphicObject) continue;
    auto* object = static_cast<GraphicObjectItem*>(item);
    if (object->objectType == kObjectPicture) f(*object);
  }
}

}  // namespace

bool ReleasePicturesOfFile(CCirThread& circuit, const std::string& folder, const std::string& path) {
  const std::string target = ResolvePictureName(path, folder);
  bool released = false;
  ForEachPictureObject(circuit, [&](GraphicObjectItem& object) {
    PictureRecord* picture = object.picture;
    if (!picture || picture->embedded || picture->sourceName.empty()) return;
    if (!str_equal_nocase(ResolvePictureName(picture->sourceName, folder), target)) return;
    ReleasePicture(*picture);
    released = true;
  });
  return released;
}

bool ReloadMissingPictures(CCirThread& circuit, const std::string& folder) {
  bool loaded = false;
  ForEachPictureObject(circuit, [&](GraphicObjectItem& object) {
    if (!object.picture) object.picture = new PictureRecord;
    PictureRecord& picture = *object.picture;
    if (picture.image) return;
    picture.loadTried = false;
    LoadPicture(picture, folder);
    if (picture.image) loaded = true;
  });
  return loaded;
}

int AnimatedPictureCount() { return g_animated; }

void SetAnimationTimerHook(std::function<void(bool)> hook) { TimerHook() = std::move(hook); }

void GetPictureSize(const PictureRecord& picture, int* width, int* height) {
  *width = picture.image ? picture.image->width : kDefaultPictureWidth;
  *height = picture.image ? picture.image->height : kDefaultPictureHeight;
}

int WriteEmbeddedData(const PictureRecord& picture, const std::string& path) {
  const std::vector<unsigned char> bytes =
      picture.imageRow >= 0 ? ImageBytes(picture.imageRow) : std::vector<unsigned char>{};
  if (bytes.empty()) return FileErrorCode(ENOENT);
  PendingFile pending;
  if (const int rc = OpenPendingFile(path, pending)) return rc;
  if (std::fwrite(bytes.data(), 1, bytes.size(), pending.stream) != bytes.size()) {
    const int error = errno ? errno : EIO;
    DiscardPendingFile(pending);
    return FileErrorCode(error);
  }
  return CommitPendingFile(pending);
}

}  // namespace orvx
