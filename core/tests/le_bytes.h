// Test fixtures of binary files, laid out field by field in little-endian
// order. A test derives its own record forms from it:
//   struct Bytes : LeBytes<Bytes> { Bytes& Header(...) { ... } };
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace orvx::testing {

template <class Self>
struct LeBytes {
  std::string data;

  Self& I16(int v) {
    data += static_cast<char>(v & 0xff);
    data += static_cast<char>((v >> 8) & 0xff);
    return self();
  }
  Self& I32(std::int32_t v) {
    for (int k = 0; k < 4; ++k) data += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xff);
    return self();
  }
  Self& Raw(const void* bytes, std::size_t n) {
    data.append(static_cast<const char*>(bytes), n);
    return self();
  }
  Self& Raw(const std::string& bytes) { return Raw(bytes.data(), bytes.size()); }
  Self& F32(float v) { return Raw(&v, 4); }
  Self& F64(double v) { return Raw(&v, 8); }
  // A 16-bit length, then the bytes.
  Self& Counted(const std::string& text) {
    I16(static_cast<int>(text.size()));
    return Raw(text);
  }
  // The text cut or padded with NULs to exactly `width` bytes.
  Self& Fixed(const std::string& text, std::size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    return Raw(field);
  }
  Self& Zeros(std::size_t n) {
    data.append(n, '\0');
    return self();
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

}  // namespace orvx::testing
