// The picture of a picture object (graphic object type 10): where its image
// comes from (bytes kept with the document in the embedded store, or a file
// in the picture folders) and loading it for display. The image itself is
// the registered picture decoder's; the headless one gives none, and a
// picture without an image is drawn as a box naming what is missing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "circuit/drawing_item.h"

namespace orvx {

class CCirThread;

// Size of a picture object without an image, in pixels.
inline constexpr int kDefaultPictureWidth = 200, kDefaultPictureHeight = 100;

// Loads the picture's image: an embedded picture shares the store's
// decoded image and reads nothing from disk; otherwise the name is looked
// up in the picture folders (folder, the document's, first) and decoded.
// Without success the image stays null. Tried once until released.
void LoadPicture(PictureRecord& picture, const std::string& folder);
// Drops the image (and the picture's use of its embedded row); the name and
// the embedded flag stay.
void ReleasePicture(PictureRecord& picture);
// The picture's name; an empty one becomes "Image".
void SetPictureName(PictureRecord& picture, const std::string& name);
// Embeds a picture file: the file found in the picture folders is read
// whole (up to the decoder's limit) and bound to the store; the name kept
// is the file name alone (nameOnly) or the name given. False, with the
// picture no longer embedded, for an empty name or a file that cannot be
// read or decoded.
bool SetPictureFile(PictureRecord& picture, const std::string& folder, const std::string& name,
                    bool nameOnly);
// Writes the embedded picture's bytes, unchanged, to the file at path
// (through a temporary file and one rename): 0, or the file's result code;
// a picture with no embedded bytes writes nothing and gives the code of a
// missing file.
int WriteEmbeddedData(const PictureRecord& picture, const std::string& path);
// The image's pixel size, or 200 x 100 without one.
void GetPictureSize(const PictureRecord& picture, int* width, int* height);
// Makes `to` a picture of its own showing what `from` shows: the same name,
// embedded flag and embedded row (one more user of it). The image is not
// shared: the copy loads (and animates) its own when drawn.
void CopyPictureFrom(PictureRecord& to, const PictureRecord& from);
// Drops the image and the animation but keeps the embedded row, so that a
// picture set aside (in an undo record) loads the same bytes again.
void UnloadPictureImage(PictureRecord& picture);
// What the box of a picture without an image says (at most 299
// characters): live analysis pictures ask for the run, others name the
// missing file.
std::string MissingPictureMessage(const std::string& name, bool live);

// The file a picture name stands for: found in the picture folders, the
// document's folder first (the name itself when no folder has it).
std::string ResolvePictureName(const std::string& name, const std::string& folder);
// Releases the circuit's pictures named by file (embedded ones keep their
// bytes) that show the file at path, compared ignoring case, so that a
// writer of that file does not write under a held picture. True when one
// was released.
bool ReleasePicturesOfFile(CCirThread& circuit, const std::string& folder, const std::string& path);
// Loads each picture object of the circuit that has no image (a picture
// record is made for an object without one); true when one was loaded.
bool ReloadMissingPictures(CCirThread& circuit, const std::string& folder);

// Animation. A picture loaded from a name ending in ".gif" (any case) whose
// image has two or more frames animates; the animation timer runs exactly
// while at least one picture animates (the window layer's hook is told to
// start it with the first and to stop it when the last is released).
void SetupAnimation(PictureRecord& picture, const std::string& name);
// Moves on to the next frame once the current frame's delay (hundredths of
// a second; a frame without one counts 0) has passed since it was selected;
// true when the frame changed and the picture must be drawn again.
bool NextFrame(PictureRecord& picture, std::uint32_t now);
// The circuit's animated pictures one step on; true when any changed.
bool AdvanceAnimatedPictures(CCirThread& circuit, std::uint32_t now);
int AnimatedPictureCount();
void SetAnimationTimerHook(std::function<void(bool run)> hook);

}  // namespace orvx
