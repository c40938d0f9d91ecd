// Small texts and tests used all over the program: byte sizes, ordinals,
// rectangle intersection, and the key drain of long main-thread loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvx {

// A byte count as text through the size messages of the string table
// (15218 bytes, 15219 KB, 15221 MB, 15240 GB; "%1" is the number).
void FormatByteSize(std::string& out, std::uint64_t n);
void FormatByteSize32(std::string& out, std::uint32_t n);

// An elapsed time: string 15215 with the seconds below a minute, else 15216
// with the whole minutes, or 15217 with the minutes and the remaining seconds.
std::string FormatDuration(long long seconds);

// n with its English ordinal suffix (1st, 2nd, 11th, 21st); "none" for 0.
void OrdinalText(char* buffer, std::size_t size, int n);

// Window rectangle: right and bottom are outside it.
struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct POINT {
  int x = 0;
  int y = 0;
};

// 1 when the two rectangles have a non-empty intersection.
int RectsIntersect(const RECT* a, const RECT* b);

// Key code of the first key pressed since the last call, 0 when none; every
// other pending event is handled by the window layer's pump behind the key
// service (headless: never a key).
int PumpMessagesUntilKey();

}  // namespace orvx
