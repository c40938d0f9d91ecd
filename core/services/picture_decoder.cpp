/*
 * Gives access to the registered picture decoder, or to a headless one that answers whether bytes
 * or a file are acceptable without producing a picture. Callers must therefore expect ok to be
 * true with a null picture.
 */
#include "core/services/picture_decoder.h"

#include <cstdio>

namespace orvx {
namespace {

class HeadlessPictureDecoder : public IPictureDecoder {
 public:
  PictureDecodeResult DecodeBytes(const unsigned char* bytes, std::size_t size, std::string_view) override {
    // The contents are not examined: non-empty bytes up to the size limit pass.
    return {bytes && size > 0 && size <= kMaxPictureBytes, nullptr};
  }
  PictureDecodeResult DecodeFile(const std::string& path) override {
    // Opening for reading is the whole test, so a missing file gives ok = false.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::fclose(f);
    return {true, nullptr};
  }
};

IPictureDecoder* g_decoder = nullptr;

}  // namespace

IPictureDecoder& PictureDecoder() {
  static HeadlessPictureDecoder headless;
  return g_decoder ? *g_decoder : headless;
}

void SetPictureDecoder(IPictureDecoder* decoder) { g_decoder = decoder; }

}  // namespace orvx
