// Password-protected circuit files: recognising them, and the call that turns
// their stored bytes into text (the cipher itself belongs to the circuit-file
// layer and is registered as a service).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace orvx {

// 1 when the stream begins with a binary header tagged "CRP", else 0; the
// stream position is restored.
int IsEncryptedCircuitFile(std::FILE* stream);

// Decrypts a protected file read whole into buffer (length bytes) in place and
// sets length to the plain length; returns 0 or a result code. Until the
// circuit-file layer registers its cipher this always fails.
int DecryptProtectedFile(std::FILE* stream, const char* presetPassword, std::string& passwordUsed,
                         char* buffer, std::int64_t& length);

}  // namespace orvx
