// The pictures of the default component buttons, drawn for this program: one
// 16 by 15 picture per named default, a character per pixel ('.' transparent,
// 'k' black, 'r' red, 'b' blue, 'g' green, 'd' dark grey).
#include "shell/bars/component_button_pictures.h"

#include <iterator>

namespace orvx {
namespace {

using Picture = const char* const[kButtonImageHeight];

// clang-format off
constexpr Picture kGround = {
    "................",
    ".......k........",
    ".......k........",
    ".......k........",
    ".......k........",
    ".......k........",
    "..kkkkkkkkkkk...",
    "................",
    "....kkkkkkk.....",
    "................",
    "......kkk.......",
    "................",
    ".......k........",
    "................",
    "................",
};
// Each row is a 16-character string. One character too few reads the string's terminator, which
// decodes as transparent; a still shorter row makes the compile-time decoding fail. The leads lie
// on row 6 and reach both side edges.
constexpr Picture kResistor = {
    "................",
    "................",
    "................",
    "................",
    "....k...k...k...",
    "...k.k.k.k.k.k..",
    "kkk...k...k...kk",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
};
// The plates are columns 6 and 9, and the two transparent columns between them are the gap. The
// leads on row 6 must stop at the plates, or the picture would read as a closed wire.
constexpr Picture kCapacitor = {
    "................",
    "......k..k......",
    "......k..k......",
    "......k..k......",
    "......k..k......",
    "......k..k......",
    "kkkkkkk..kkkkkkk",
    "......k..k......",
    "......k..k......",
    "......k..k......",
    "......k..k......",
    "......k..k......",
    "................",
    "................",
    "................",
};
constexpr Picture kInductor = {
    "................",
    "................",
    "................",
    "................",
    "..kk..kk..kk....",
    ".k..kk..kk..k...",
    "k....k...k...kkk",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
};
// The red body fills the triangle and interrupts the lead on row 6 at columns 7 to 9. Column 10 is
// the bar on the cathode side.
constexpr Picture kDiode = {
    "................",
    "................",
    "......k...k.....",
    "......kk..k.....",
    "......krk.k.....",
    "......krrkk.....",
    "kkkkkkkrrrkkkkkk",
    "......krrkk.....",
    "......krk.k.....",
    "......kk..k.....",
    "......k...k.....",
    "................",
    "................",
    "................",
    "................",
};
// The base lead ends at column 4, with column 5 left open before the bar at column 6. The extra
// pixels on rows 10 to 12 form the arrowhead on the lower lead; pointing away from the bar, it
// marks an NPN rather than a PNP.
constexpr Picture kNpn = {
    "..........k.....",
    "..........k.....",
    ".........k......",
    "........k.......",
    ".......k........",
    "......k.........",
    "kkkkk.k.........",
    "......k.........",
    "......k.........",
    ".......k........",
    "........k.k.....",
    ".........kk.....",
    "........kkk.....",
    "..........k.....",
    "..........k.....",
};
// Columns 5 and 6 stay transparent between the gate at column 4 and the channel at column 7, which
// shows the insulated gate.
constexpr Picture kNmos = {
    "...........k....",
    "...........k....",
    "...........k....",
    ".......kkkkk....",
    ".......k........",
    "....k..k........",
    "....k..k..k.....",
    "kkkkk..kbbkkkkk.",
    "....k..k..k..k..",
    "....k..k......k.",
    "....k..kkkkkkkk.",
    "...........k....",
    "...........k....",
    "...........k....",
    "................",
};
// The output leaves from the triangle's tip on row 7, halfway between the inputs on rows 3 and 11.
// A single red pixel beside each input marks them alike.
constexpr Picture kOpamp = {
    "...k............",
    "...kk...........",
    "...k.k..........",
    "kk.k..k.........",
    "...kr..k........",
    "...k....k.......",
    "...k.....k......",
    "...k......kkkkkk",
    "...k.....k......",
    "...k....k.......",
    "...kr..k........",
    "kk.k.k..........",
    "...kk...........",
    "...k............",
    "................",
};
// The green wave is high on row 3 and low on row 8, giving two full pulses inside the frame.
constexpr Picture kDClock = {
    "................",
    "kkkkkkkkkkkkkkkk",
    "k..............k",
    "k..ggg...ggg...k",
    "k..g.g...g.g...k",
    "k..g.g...g.g...k",
    "k..g.g...g.g...k",
    "k..g.g...g.g...k",
    "kggg.ggggg.ggg.k",
    "k..............k",
    "kkkkkkkkkkkkkkkk",
    "................",
    "................",
    "................",
    "................",
};
// Long plates at columns 6 and 10 alternate with short ones at 8 and 12. The single transparent
// columns between them keep the two cells of the battery apart.
constexpr Picture kBattery = {
    "................",
    "......k.........",
    "......k...k.....",
    "......k...k.....",
    "......k.k.k.k...",
    "......k.k.k.k...",
    "kkkkkkk.k.k.kkkk",
    "......k.k.k.k...",
    "......k.k.k.k...",
    "......k...k.....",
    "......k...k.....",
    "......k.........",
    "................",
    "................",
    "................",
};
// The circle and its leads are the same as in the voltage source and NFV pictures, so a change to
// the outline belongs in all three. Only the inside differs: here a red arrow pointing up.
constexpr Picture kCurrentSource = {
    ".......k........",
    ".......k........",
    ".....kkkkk......",
    "....k..r..k.....",
    "...k..rrr..k....",
    "...k.r.r.r.k....",
    "...k...r...k....",
    "...k...r...k....",
    "...k...r...k....",
    "....k..r..k.....",
    ".....kkkkk......",
    ".......k........",
    ".......k........",
    "................",
    "................",
};
// Red plus above, blue minus below, which gives the polarity: the upper lead is the positive one.
constexpr Picture kVoltageSource = {
    ".......k........",
    ".......k........",
    ".....kkkkk......",
    "....k..r..k.....",
    "...k..rrr..k....",
    "...k...r...k....",
    "...k.......k....",
    "...k..bbb..k....",
    "...k.......k....",
    "....k.....k.....",
    ".....kkkkk......",
    ".......k........",
    ".......k........",
    "................",
    "................",
};
// The box with its output on row 6 matches the fixed analog picture; the green 1 inside tells them
// apart.
constexpr Picture kFixedDigital = {
    "................",
    "................",
    "..kkkkkkkk......",
    "..k......k......",
    "..k...g..k......",
    "..k..gg..k......",
    "..k...g..kkkkkkk",
    "..k...g..k......",
    "..k..ggg.k......",
    "..k......k......",
    "..kkkkkkkk......",
    "................",
    "................",
    "................",
    "................",
};
constexpr Picture kFixedAnalog = {
    "................",
    "................",
    "..kkkkkkkk......",
    "..k......k......",
    "..k..bb..k......",
    "..k.b..b.k......",
    "..k.bbbb.kkkkkkk",
    "..k.b..b.k......",
    "..k.b..b.k......",
    "..k......k......",
    "..kkkkkkkk......",
    "................",
    "................",
    "................",
    "................",
};
// The letter N is drawn in dark grey, the one use of 'd' among these pictures.
constexpr Picture kNfv = {
    ".......k........",
    ".......k........",
    ".....kkkkk......",
    "....k.....k.....",
    "...k.d...d.k....",
    "...k.dd..d.k....",
    "...k.d.d.d.k....",
    "...k.d..dd.k....",
    "...k.d...d.k....",
    "....k.....k.....",
    ".....kkkkk......",
    ".......k........",
    ".......k........",
    "................",
    "................",
};
// clang-format on

constexpr const char* const* kPictures[] = {
    kGround, kResistor, kCapacitor,     kInductor,      kDiode,        kNpn,         kNmos, kOpamp,
    kDClock, kBattery,  kCurrentSource, kVoltageSource, kFixedDigital, kFixedAnalog, kNfv};

// These words keep red in the low byte, so 'r' is 0x0000FF. That is the reverse of the strip
// colours in button_picture_shapes.h, and the constants cannot be swapped between the two. Any
// character without a case, a mistyped one included, silently becomes transparent. It is constexpr
// because the decoding below runs during compilation.
constexpr std::uint32_t PixelOf(char c) {
  switch (c) {
    case 'k':
      return 0x000000;
    case 'r':
      return 0x0000FF;
    case 'b':
      return 0xFF0000;
    case 'g':
      return 0x008000;
    case 'd':
      return 0x808080;
    default:
      return kTransparentPixel;
  }
}

}  // namespace

// The names follow the same order as kPictures, and the two are tied only by index: index 5 is NPN
// in both. A new default button has to go at the same position in each.
const std::array<const char*, kComponentButtonCount>& DefaultComponentButtonNames() {
  // Built once and returned by reference, so the reference stays valid for the rest of the run.
  // The unnamed buttons hold empty strings; an entry left out at the end would be a null pointer
  // instead.
  static const std::array<const char*, kComponentButtonCount> names = {"Ground",
                                                                       "Resistor",
                                                                       "Capacitor",
                                                                       "Inductor",
                                                                       "Diode",
                                                                       "NPN",
                                                                       "NMOS",
                                                                       "Opamp",
                                                                       "DClock",
                                                                       "Battery",
                                                                       "Current Source",
                                                                       "Voltage Source",
                                                                       "Fixed Digital",
                                                                       "Fixed Analog",
                                                                       "NFV",
                                                                       "",
                                                                       "",
                                                                       "",
                                                                       "",
                                                                       ""};
  return names;
}

// Decoded when the program is compiled: every start resets the component
// buttons (twice), and decoding the pictures pixel by pixel was most of it.
constexpr auto kDecodedPictures = [] {
  // There is one image per entry in kPictures, 15 in all, not one per button.
  std::array<ButtonImage, std::size(kPictures)> images{};
  // At takes the column first, while the text is indexed row first. For button 1, row 4 of the
  // resistor has 'k' at character 4, so At(4, 4) becomes black.
  for (std::size_t button = 0; button < images.size(); ++button)
    for (int y = 0; y < kButtonImageHeight; ++y)
      for (int x = 0; x < kButtonImageWidth; ++x) images[button].At(x, y) = PixelOf(kPictures[button][y][x]);
  return images;
}();

ButtonImage DefaultComponentButtonImage(int button) {
  // Buttons 15 to 19 have no decoded image and get a default ButtonImage, as does any number out
  // of range. The negative test must come before the cast below, which would turn -1 into a huge
  // index.
  if (button < 0 || button >= static_cast<int>(kDecodedPictures.size())) return ButtonImage();
  // Returned by value, so a caller can alter its image without changing the default that a later
  // reset asks for.
  return kDecodedPictures[static_cast<std::size_t>(button)];
}

}  // namespace orvx
