// Parameter arrays of the digital primitives (timing models), the digital I/O
// model and the analog-digital converters.

#include "catalog/param_arrays.h"

namespace orvx {

// Analog-to-digital converter (row 20).
ModelParameter g_uadcParams[9] = {
    {"TPCSMN", 1e-8, 1e-8, 0, 1e-8, 0, 0, 1e-8, 0, 1, 'A', 0x205,
     "Minimum delay from rising edge of Convert to rising edge of Status", 0},
    {"TPCSTY", 1e-8, 1e-8, 0, 1e-8, 0, 0, 1e-8, 0, 1, 'A', 0x205,
     "Typical delay from rising edge of Convert to rising edge of Status", 0},
    {"TPCSMX", 1e-8, 1e-8, 0, 1e-8, 0, 0, 1e-8, 0, 1, 'A', 0x205,
     "Maximum delay from rising edge of Convert to rising edge of Status", 0},
    {"TPSDMN", 1e-8, 1e-8, 0, 1e-8, 0, 0, 1e-8, 0, 1, 'A', 0x205,
     "Minimum delay from rising edge of Status to valid data out", 0},
    {"TPSDTY", 1e-8, 1e-8, 0, 1e-8, 0, 0, 1e-8, 0, 1, 'A', 0x205,
     "Typical delay from rising edge of Status to valid data out", 0},
    {"TPSDMX", 1e-8, 1e-8, 0, 1e-8, 0, 0, 1e-8, 0, 1, 'A', 0x205,
     "Maximum delay from rising edge of Status to valid data out", 0},
    {"TPDSMN", 1e-8, 1e-8, 0, 1e-8, 0, 0, 1e-8, 0, 1, 'A', 0x205,
     "Minimum delay from data outputs valid to falling edge of Status", 0},
    {"TPDSTY", 1e-8, 1e-8, 0, 1e-8, 0, 0, 1e-8, 0, 1, 'A', 0x205,
     "Typical delay from data outputs valid to falling edge of Status", 0},
    {"TPDSMX", 1e-8, 1e-8, 0, 1e-8, 0, 0, 1e-8, 0, 1, 'A', 0x205,
     "Maximum delay from data outputs valid to falling edge of Status", 0},
};

// Digital-to-analog converter (row 21).
ModelParameter g_udacParams[3] = {
    {"TSWMN", 1e-8, 1e-8, 0, 1e-8, 0, 0, 1e-8, 0, 1, 'A', 0x205,
     "Minimum switching time from data change to stable analog output", 0},
    {"TSWTY", 1e-8, 1e-8, 0, 1e-8, 0, 0, 1e-8, 0, 1, 'A', 0x205,
     "Typical switching time from data change to stable analog output", 0},
    {"TSWMX", 1e-8, 1e-8, 0, 1e-8, 0, 0, 1e-8, 0, 1, 'A', 0x205,
     "Maximum switching time from data change to stable analog output", 0},
};

// Gate (row 22).
ModelParameter g_ugateParams[6] = {
    {"TPLHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay low to high, min", 0},
    {"TPLHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay low to high, nom", 0},
    {"TPLHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay low to high, max", 0},
    {"TPHLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay high to low, min", 0},
    {"TPHLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay high to low, nom", 0},
    {"TPHLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay high to low, max", 0},
};

// Tri-state gate (row 23).
ModelParameter g_utgateParams[18] = {
    {"TPLHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay low to high, min", 0},
    {"TPLHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay low to high, nom", 0},
    {"TPLHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay low to high, max", 0},
    {"TPHLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay high to low, min", 0},
    {"TPHLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay high to low, nom", 0},
    {"TPHLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay high to low, max", 0},
    {"TPLZMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay low to Z, min", 0},
    {"TPLZTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay low to Z, nom", 0},
    {"TPLZMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay low to Z, max", 0},
    {"TPHZMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay high to Z, min", 0},
    {"TPHZTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay high to Z, nom", 0},
    {"TPHZMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay high to Z, max", 0},
    {"TPZLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay Z to low, min", 0},
    {"TPZLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay Z to low, nom", 0},
    {"TPZLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay Z to low, max", 0},
    {"TPZHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay Z to high, min", 0},
    {"TPZHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay Z to high, nom", 0},
    {"TPZHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay Z to high, max", 0},
};

// Edge-triggered flip-flop (row 24).
ModelParameter g_ueffParams[30] = {
    {"TPPCQLHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :preb/clrb to q/qb low to hi, min", 0},
    {"TPPCQLHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :preb/clrb to q/qb low to hi, typ", 0},
    {"TPPCQLHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :preb/clrb to q/qb low to hi, max", 0},
    {"TPPCQHLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :preb/clrb to q/qb hi to low, min", 0},
    {"TPPCQHLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :preb/clrb to q/qb hi to low, typ", 0},
    {"TPPCQHLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :preb/clrb to q/qb hi to low, max", 0},
    {"TWPCLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "min preb/clrb width low, min", 0},
    {"TWPCLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "min preb/clrb width low, nom", 0},
    {"TWPCLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "min preb/clrb width low, max", 0},
    {"TPCLKQLHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :clk/clkb edge to q/qb low to hi, min", 0},
    {"TPCLKQLHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :clk/clkb edge to q/qb low to hi, typ", 0},
    {"TPCLKQLHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :clk/clkb edge to q/qb low to hi, max", 0},
    {"TPCLKQHLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :clk/clkb edge to q/qb hi to low, min", 0},
    {"TPCLKQHLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :clk/clkb edge to q/qb hi to low, typ", 0},
    {"TPCLKQHLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :clk/clkb edge to q/qb hi to low, max", 0},
    {"TWCLKLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min clk/clkb width low, min", 0},
    {"TWCLKLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min clk/clkb width low, nom", 0},
    {"TWCLKLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min clk/clkb width low, max", 0},
    {"TWCLKHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min clk/clkb width hi, min", 0},
    {"TWCLKHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min clk/clkb width hi, nom", 0},
    {"TWCLKHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min clk/clkb width hi, max", 0},
    {"TSUDCLKMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Setup j/k/d to clk/clkb edge, min", 0},
    {"TSUDCLKTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Setup j/k/d to clk/clkb edge, typ", 0},
    {"TSUDCLKMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Setup j/k/d to clk/clkb edge, max", 0},
    {"TSUPCCLKHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Setup preb/clrb hi to clk/clkb edge, min", 0},
    {"TSUPCCLKHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Setup preb/clrb hi to clk/clkb edge, typ", 0},
    {"TSUPCCLKHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Setup preb/clrb hi to clk/clkb edge, max", 0},
    {"THDCLKMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Hold j/k/d after clk/clkb edge, min", 0},
    {"THDCLKTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Hold j/k/d after clk/clkb edge, typ", 0},
    {"THDCLKMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Hold j/k/d after clk/clkb edge, max", 0},
};

// Gated flip-flop (row 25).
ModelParameter g_ugffParams[33] = {
    {"TPPCQLHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :preb/clrb to q/qb low to hi, min", 0},
    {"TPPCQLHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :preb/clrb to q/qb low to hi, typ", 0},
    {"TPPCQLHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :preb/clrb to q/qb low to hi, max", 0},
    {"TPPCQHLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :preb/clrb to q/qb hi to low, min", 0},
    {"TPPCQHLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :preb/clrb to q/qb hi to low, typ", 0},
    {"TPPCQHLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :preb/clrb to q/qb hi to low, max", 0},
    {"TWPCLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min preb/clrb to low, min", 0},
    {"TWPCLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min preb/clrb to low, nom", 0},
    {"TWPCLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min preb/clrb to low, max", 0},
    {"TPGQLHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :gate to q/qb low to hi, min", 0},
    {"TPGQLHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :gate to q/qb low to hi, typ", 0},
    {"TPGQLHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :gate to q/qb low to hi, max", 0},
    {"TPGQHLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :gate to q/qb hi to low, min", 0},
    {"TPGQHLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :gate to q/qb hi to low, typ", 0},
    {"TPGQHLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay :gate to q/qb hi to low, max", 0},
    {"TPDQLHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay s/r/d to q/qb low to hi, min", 0},
    {"TPDQLHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay s/r/d to q/qb low to hi, nom", 0},
    {"TPDQLHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay s/r/d to q/qb low to hi, max", 0},
    {"TPDQHLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay s/r/d to q/qb hi to low, min", 0},
    {"TPDQHLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay s/r/d to q/qb hi to low, nom", 0},
    {"TPDQHLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay s/r/d to q/qb hi to low, max", 0},
    {"TWGHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min gate width hi, min", 0},
    {"TWGHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min gate width hi, nom", 0},
    {"TWGHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min gate width hi, max", 0},
    {"TSUDGMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Setup s/r/d to gate edge, min", 0},
    {"TSUDGTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Setup s/r/d to gate edge, typ", 0},
    {"TSUDGMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Setup s/r/d to gate edge, max", 0},
    {"TSUPCGHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Setup preb/clrb hi to gate edge, min", 0},
    {"TSUPCGHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Setup preb/clrb hi to gate edge, typ ", 0},
    {"TSUPCGHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Setup preb/clrb hi to gate edge, max", 0},
    {"THDGMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Hold s/r/d after gate edge, min", 0},
    {"THDGTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Hold s/r/d after gate edge, typ", 0},
    {"THDGMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Hold s/r/d after gate edge, max", 0},
};

// Delay line (row 26).
ModelParameter g_udlyParams[3] = {
    {"DLYMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x5, "Delay min", 0},
    {"DLYTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x5, "Delay typical", 0},
    {"DLYMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x5, "Delay max", 0},
};

// Programmable logic array (row 27): delays, then the JEDEC fuse-map records.
ModelParameter g_upldParams[10] = {
    {"TPLHMN", -1, -1, 0, -1, 0, 0, -1, 0, 1, 'A', 0x205, "Delay: in to out, low to hi, min", 0},
    {"TPLHTY", -1, -1, 0, -1, 0, 0, -1, 0, 1, 'A', 0x205, "Delay: in to out, low to hi, typ", 0},
    {"TPLHMX", -1, -1, 0, -1, 0, 0, -1, 0, 1, 'A', 0x205, "Delay: in to out, low to hi, max", 0},
    {"TPHLMN", -1, -1, 0, -1, 0, 0, -1, 0, 1, 'A', 0x205, "Delay: in to out, hi to low, min", 0},
    {"TPHLTY", -1, -1, 0, -1, 0, 0, -1, 0, 1, 'A', 0x205, "Delay: in to out, hi to low, typ", 0},
    {"TPHLMX", -1, -1, 0, -1, 0, 0, -1, 0, 1, 'A', 0x205, "Delay: in to out, hi to low, max", 0},
    {"OFFSET", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'G', 0x205,
     "JEDEC file map: Address of first input and first gate program", 0},
    {"COMPOFFSET", 1, 1, 0, 1, 0, 0, 1, 0, 1, 'G', 0x205,
     "JEDEC file map: Address of complement of first input and first gate program", 0},
    {"INSCALE", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'G', 0x205,
     "JEDEC file map: Amount the JEDEC file address changes for each new input pin", 0},
    {"OUTSCALE", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'G', 0x205,
     "JEDEC file map: Amount the JEDEC file address changes for each new output pin (gate)", 0},
};

// ROM (row 28).
ModelParameter g_uromParams[18] = {
    {"TPADHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:address to data, low to hi min", 0},
    {"TPADHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:address to data, low to hi typ", 0},
    {"TPADHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:address to data, low to hi max", 0},
    {"TPADLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:address to data, hi to low min", 0},
    {"TPADLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:address to data, hi to low typ", 0},
    {"TPADLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:address to data, hi to low max", 0},
    {"TPEDHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hiZ to hi min", 0},
    {"TPEDHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hiZ to hi typ", 0},
    {"TPEDHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hiZ to hi max", 0},
    {"TPEDLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hiZ to low min", 0},
    {"TPEDLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hiZ to low typ", 0},
    {"TPEDLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hiZ to low max", 0},
    {"TPEDHZMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hi to hiZ min", 0},
    {"TPEDHZTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hi to hiZ typ", 0},
    {"TPEDHZMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hi to hiZ max", 0},
    {"TPEDLZMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, low to hiZ min", 0},
    {"TPEDLZTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, low to hiZ typ", 0},
    {"TPEDLZMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, low to hiZ max", 0},
};

// RAM (row 29); records 0-17 as the ROM.
ModelParameter g_uramParams[36] = {
    {"TPADHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:address to data, low to hi min", 0},
    {"TPADHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:address to data, low to hi typ", 0},
    {"TPADHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:address to data, low to hi max", 0},
    {"TPADLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:address to data, hi to low min", 0},
    {"TPADLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:address to data, hi to low typ", 0},
    {"TPADLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:address to data, hi to low max", 0},
    {"TPEDHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hiZ to hi min", 0},
    {"TPEDHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hiZ to hi typ", 0},
    {"TPEDHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hiZ to hi max", 0},
    {"TPEDLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hiZ to low min", 0},
    {"TPEDLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hiZ to low typ", 0},
    {"TPEDLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hiZ to low max", 0},
    {"TPEDHZMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hi to hiZ min", 0},
    {"TPEDHZTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hi to hiZ typ", 0},
    {"TPEDHZMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, hi to hiZ max", 0},
    {"TPEDLZMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, low to hiZ min", 0},
    {"TPEDLZTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, low to hiZ typ", 0},
    {"TPEDLZMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Delay:enable to data, low to hiZ max", 0},
    {"TSUDEWMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min setup time:data to write enable rise, min", 0},
    {"TSUDEWTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min setup time:data to write enable rise, typ", 0},
    {"TSUDEWMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min setup time:data to write enable rise, max", 0},
    {"TSUAEWMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min setup time:address to write enable rise, min",
     0},
    {"TSUAEWTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min setup time:address to write enable rise, typ",
     0},
    {"TSUAEWMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min setup time:address to write enable rise, max",
     0},
    {"TWEWHMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min width enable write hi, min", 0},
    {"TWEWHTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min width enable write hi, typ", 0},
    {"TWEWHMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min width enable write hi, max", 0},
    {"TWEWLMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min width enable write low, min", 0},
    {"TWEWLTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min width enable write low, typ", 0},
    {"TWEWLMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min width enable write low, max", 0},
    {"THDEWMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min hold time:write enable fall to data change min",
     0},
    {"THDEWTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min hold time:write enable fall to data change typ",
     0},
    {"THDEWMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Min hold time:write enable fall to data change max",
     0},
    {"THAEWMN", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205,
     "Min hold time:write enable fall to address change min", 0},
    {"THAEWTY", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205,
     "Min hold time:write enable fall to address change typ", 0},
    {"THAEWMX", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205,
     "Min hold time:write enable fall to address change max", 0},
};

// Digital I/O (row 31); the subcircuit names get their default texts at start-up.
ModelParameter g_uioParams[21] = {
    {"INLD", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Input load capacitance", 0},
    {"OUTLD", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Output load capacitance ", 0},
    {"DRVH", 50, 50, 0, 50, 0, 0, 50, 0, 1, 'A', 0x205, "Output high resistance", 0},
    {"DRVL", 50, 50, 0, 50, 0, 0, 50, 0, 1, 'A', 0x205, "Output low resistance ", 0},
    {"ATOD1", 0, 0, 0, 0, 0, 0, 0, 0, 3, 'A', 0x205, "(Level 1) Name of AtoD interface subcircuit", 0},
    {"DTOA1", 0, 0, 0, 0, 0, 0, 0, 0, 3, 'A', 0x205, "(Level 1) Name of DtoA interface subcircuit", 0},
    {"ATOD2", 0, 0, 0, 0, 0, 0, 0, 0, 3, 'A', 0x205, "(Level 2) Name of AtoD interface subcircuit", 0},
    {"DTOA2", 0, 0, 0, 0, 0, 0, 0, 0, 3, 'A', 0x205, "(Level 2) Name of DtoA interface subcircuit", 0},
    {"ATOD3", 0, 0, 0, 0, 0, 0, 0, 0, 3, 'A', 0x205, "(Level 3) Name of AtoD interface subcircuit", 0},
    {"DTOA3", 0, 0, 0, 0, 0, 0, 0, 0, 3, 'A', 0x205, "(Level 3) Name of DtoA interface subcircuit", 0},
    {"ATOD4", 0, 0, 0, 0, 0, 0, 0, 0, 3, 'A', 0x205, "(Level 4) Name of AtoD interface subcircuit", 0},
    {"DTOA4", 0, 0, 0, 0, 0, 0, 0, 0, 3, 'A', 0x205, "(Level 4) Name of DtoA interface subcircuit", 0},
    {"TSWLH1", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Switching time low to high for DtoA1", 0},
    {"TSWLH2", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Switching time low to high for DtoA2", 0},
    {"TSWLH3", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Switching time low to high for DtoA3", 0},
    {"TSWLH4", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Switching time low to high for DtoA4", 0},
    {"TSWHL1", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Switching time high to low for DtoA1", 0},
    {"TSWHL2", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Switching time high to low for DtoA2", 0},
    {"TSWHL3", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Switching time high to low for DtoA3", 0},
    {"TSWHL4", 0, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 0x205, "Switching time high to low for DtoA4", 0},
    {"DIGPOWER", 0, 0, 0, 0, 0, 0, 0, 0, 3, 'A', 0x205, "Name of power supply subcircuit", 0},
};

}  // namespace orvx
