// Parameter arrays of the digital output and input stages. Both repeat a
// group of records for each of the 20 digital states, so they are built by
// rule when the model-type table is filled.

#include <array>
#include <string>

#include "catalog/param_arrays.h"

namespace orvx {

ModelParameter g_doutputParams[64];
ModelParameter g_dinputParams[82];

namespace {

constexpr int kStates = 20;

// Names and descriptions live as long as the process.
std::array<std::string, 64> g_doutputNames, g_doutputTexts;
std::array<std::string, 82> g_dinputNames, g_dinputTexts;

ModelParameter Record(const char* name, double value, std::uint8_t valueType, char kind, std::uint32_t flags,
                      const char* description) {
  return {name, value, value, 0, value, 0, 0, value, 0, valueType, kind, flags, description, 0};
}

// "0" for state 0, "1" for state 1, else empty; stored as the character code
// until start-up completion turns it into a state-character slot.
double StateNameDefault(int n) { return n == 0 ? '0' : (n == 1 ? '1' : 0); }

void Set(ModelParameter* params, std::string* names, std::string* texts, int index, std::string name,
         std::string text, double value, std::uint8_t valueType, char kind) {
  names[index] = std::move(name);
  texts[index] = std::move(text);
  params[index] = Record(names[index].c_str(), value, valueType, kind, 0x5, texts[index].c_str());
}

}  // namespace

void InitDigitalStageArrays() {
  ModelParameter* out = g_doutputParams;
  out[0] = Record("RLOAD", 0, kValueNumber, 'A', 0x5, "Output resistor");
  out[1] = Record("CLOAD", 0, kValueNumber, 'A', 0x205, "Output capacitor");
  out[2] = Record("TIMESCALE", 1, kValueNumber, 'A', 0x5, "scale factor for TIMESTEP");
  for (int n = 0; n < kStates; ++n) {
    const std::string s = "S" + std::to_string(n);
    const std::string state = "State '" + std::to_string(n) + "' ";
    Set(out, g_doutputNames.data(), g_doutputTexts.data(), 3 + 3 * n, s + "NAME",
        state + "character abbreviation", StateNameDefault(n), kValueStateChar, 'D');
    Set(out, g_doutputNames.data(), g_doutputTexts.data(), 4 + 3 * n, s + "VLO", state + "low level voltage",
        n == 1 ? 0.8 : 0, kValueNumber, 'A');
    Set(out, g_doutputNames.data(), g_doutputTexts.data(), 5 + 3 * n, s + "VHI", state + "high level voltage",
        n == 0 ? 0.8 : (n == 1 ? 10 : 0), kValueNumber, 'A');
  }
  out[63] = Record("SXNAME", 0, kValueStateChar, 'D', 0x5,
                   "State to use when voltage is outside other state ranges.");

  ModelParameter* in = g_dinputParams;
  in[0] = Record("CLO", 0, kValueNumber, 'A', 0x205, "capacitance to low level node");
  in[1] = Record("CHI", 0, kValueNumber, 'A', 0x205, "capacitance to high level node");
  for (int n = 0; n < kStates; ++n) {
    const std::string s = "S" + std::to_string(n);
    const std::string state = "State '" + std::to_string(n) + "' ";
    Set(in, g_dinputNames.data(), g_dinputTexts.data(), 2 + 4 * n, s + "NAME",
        state + "character abbreviation", StateNameDefault(n), kValueStateChar, 'D');
    Set(in, g_dinputNames.data(), g_dinputTexts.data(), 3 + 4 * n, s + "TSW", state + "switching time",
        n == 0 ? 3.5e-9 : (n == 1 ? 5.5e-9 : 0), kValueNumber, 'A');
    Set(in, g_dinputNames.data(), g_dinputTexts.data(), 4 + 4 * n, s + "RLO",
        state + "resistance to low level node", n == 0 ? 7.13 : (n == 1 ? 467 : 0), kValueNumber, 'A');
    Set(in, g_dinputNames.data(), g_dinputTexts.data(), 5 + 4 * n, s + "RHI",
        state + "resistance to high level node", n == 0 ? 389 : (n == 1 ? 200 : 0), kValueNumber, 'A');
  }
}

}  // namespace orvx
