// Paste Image: a bitmap or an enhanced metafile on the clipboard becomes
// an embedded picture object on the schematic page. The
// bytes pass through a file in the temporary folder ("Clipboard.bmp",
// "Clipboard.emf", or the name of a file copied with the bitmap) that is
// removed once the store holds them.
#pragma once

#include <QImage>
#include <string>

namespace orvx {

class CCirHostView;

// What the clipboard holds of pictures.
struct ClipboardPictures {
  bool bitmap = false, enhanced = false, tiff = false, files = false;
  bool Any() const { return bitmap || enhanced || tiff; }
};
ClipboardPictures ClipboardPictureFormats();

// Writes the image in the format of the path's extension: 0, or 15055
// when the format is unknown or the file cannot be written.
int SaveBitmapAsFile(const std::string& path, const QImage& image);

// The clipboard's picture into the embedded store: the entry's index, or
// -1 when nothing was pasted. tempName: the temporary file used (already
// removed); sourceName: where the picture came from (a copied file's name,
// else the temporary file's); dataName: the entry's name.
int PasteImageFromClipboard(std::string* tempName, std::string* sourceName, std::string* dataName);

// The circuit window's Paste Image: one undo step "Paste Image Picture",
// then the entry placed as a new picture object, selected, its size the
// picture's.
void PasteImageIntoCircuit(CCirHostView& view);

}  // namespace orvx
