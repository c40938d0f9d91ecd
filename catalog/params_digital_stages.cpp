// Parameter arrays of the digital output and input stages. Both repeat a
// group of records for each of the 20 digital states, so they are built by
// rule when the model-type table is filled.

#include <array>
#include <cstddef>

#include "catalog/param_arrays.h"

namespace orvx {

ModelParameter g_doutputParams[64];
ModelParameter g_dinputParams[82];

namespace {

constexpr int kStates = 20;

// The per-state names ("S7VLO") and descriptions ("State '7' low level
// voltage") are worked out when the program is compiled and live in its
// constant data: made as strings at start-up they cost an allocation each.
struct StateText {
  char name[8] = {};
  char text[44] = {};
};

constexpr void Put(char* to, int& length, const char* text) {
  while (*text) to[length++] = *text++;
  to[length] = '\0';
}

constexpr void PutNumber(char* to, int& length, int n) {
  if (n >= 10) to[length++] = static_cast<char>('0' + n / 10);
  to[length++] = static_cast<char>('0' + n % 10);
  to[length] = '\0';
}

// Record k of state n at n * K + k.
template <std::size_t K>
constexpr std::array<StateText, kStates * K> StateTexts(const char* const (&suffixes)[K],
                                                        const char* const (&descriptions)[K]) {
  std::array<StateText, kStates * K> texts{};
  for (int n = 0; n < kStates; ++n)
    for (std::size_t k = 0; k < K; ++k) {
      StateText& t = texts[static_cast<std::size_t>(n) * K + k];
      int length = 0;
      Put(t.name, length, "S");
      PutNumber(t.name, length, n);
      Put(t.name, length, suffixes[k]);
      length = 0;
      Put(t.text, length, "State '");
      PutNumber(t.text, length, n);
      Put(t.text, length, "' ");
      Put(t.text, length, descriptions[k]);
    }
  return texts;
}

constexpr const char* kOutputSuffixes[] = {"NAME", "VLO", "VHI"};
constexpr const char* kOutputDescriptions[] = {"character abbreviation", "low level voltage",
                                               "high level voltage"};
constexpr auto kOutputTexts = StateTexts(kOutputSuffixes, kOutputDescriptions);

constexpr const char* kInputSuffixes[] = {"NAME", "TSW", "RLO", "RHI"};
constexpr const char* kInputDescriptions[] = {"character abbreviation", "switching time",
                                              "resistance to low level node",
                                              "resistance to high level node"};
constexpr auto kInputTexts = StateTexts(kInputSuffixes, kInputDescriptions);

ModelParameter Record(const char* name, double value, std::uint8_t valueType, char kind, std::uint32_t flags,
                      const char* description) {
  return {name, value, value, 0, value, 0, 0, value, 0, valueType, kind, flags, description, 0};
}

// "0" for state 0, "1" for state 1, else empty; stored as the character code
// until start-up completion turns it into a state-character slot.
double StateNameDefault(int n) { return n == 0 ? '0' : (n == 1 ? '1' : 0); }

ModelParameter StateRecord(const StateText& t, double value, std::uint8_t valueType, char kind) {
  return Record(t.name, value, valueType, kind, 0x5, t.text);
}

}  // namespace

void InitDigitalStageArrays() {
  ModelParameter* out = g_doutputParams;
  out[0] = Record("RLOAD", 0, kValueNumber, 'A', 0x5, "Output resistor");
  out[1] = Record("CLOAD", 0, kValueNumber, 'A', 0x205, "Output capacitor");
  out[2] = Record("TIMESCALE", 1, kValueNumber, 'A', 0x5, "scale factor for TIMESTEP");
  for (int n = 0; n < kStates; ++n) {
    const StateText* t = &kOutputTexts[static_cast<std::size_t>(n) * 3];
    out[3 + 3 * n] = StateRecord(t[0], StateNameDefault(n), kValueStateChar, 'D');
    out[4 + 3 * n] = StateRecord(t[1], n == 1 ? 0.8 : 0, kValueNumber, 'A');
    out[5 + 3 * n] = StateRecord(t[2], n == 0 ? 0.8 : (n == 1 ? 10 : 0), kValueNumber, 'A');
  }
  out[63] = Record("SXNAME", 0, kValueStateChar, 'D', 0x5,
                   "State to use when voltage is outside other state ranges.");

  ModelParameter* in = g_dinputParams;
  in[0] = Record("CLO", 0, kValueNumber, 'A', 0x205, "capacitance to low level node");
  in[1] = Record("CHI", 0, kValueNumber, 'A', 0x205, "capacitance to high level node");
  for (int n = 0; n < kStates; ++n) {
    const StateText* t = &kInputTexts[static_cast<std::size_t>(n) * 4];
    in[2 + 4 * n] = StateRecord(t[0], StateNameDefault(n), kValueStateChar, 'D');
    in[3 + 4 * n] = StateRecord(t[1], n == 0 ? 3.5e-9 : (n == 1 ? 5.5e-9 : 0), kValueNumber, 'A');
    in[4 + 4 * n] = StateRecord(t[2], n == 0 ? 7.13 : (n == 1 ? 467 : 0), kValueNumber, 'A');
    in[5 + 4 * n] = StateRecord(t[3], n == 0 ? 389 : (n == 1 ? 200 : 0), kValueNumber, 'A');
  }
}

}  // namespace orvx
