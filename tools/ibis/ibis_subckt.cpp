// SPICE text of one IBIS buffer: the behavioural buffer subcircuit, its four
// V-I table subcircuits and the test-fixture lines.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/files/text_file.h"
#include "engine/gen/spice_names.h"
#include "tools/ibis/ibis_translator.h"

namespace orvx {

namespace {

constexpr double kGminFloor = 1e-12;  // used when the GMIN option is not positive

// Comment text stays on its line.
std::string CommentText(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

// Only the first row is looked at; it speaks for the whole waveform.
bool HasCorner(const std::vector<IbisRow>& rows, int corner) {
  return !rows.empty() && rows.front().y.Given(IbisCornerSlot(corner));
}

// With which == 2 the higher fixture voltage is wanted, with any other value the lower, among the
// first two waveforms. Voltages 3.3 and 0 give list[1] for 1 and list[0] for 2. A single waveform,
// or the first of two with equal voltages, counts as the lower and there is no higher. If the
// choice has no values in this corner the result is null; the other waveform is not tried.
const IbisWaveform* SelectWaveform(const std::vector<IbisWaveform>& list, int which, int corner) {
  if (list.empty()) return nullptr;
  const IbisWaveform* chosen = nullptr;
  if (list.size() == 1) {
    chosen = which == 2 ? nullptr : &list[0];
  } else {
    const double a = WaveformVFixture(list[0], corner), b = WaveformVFixture(list[1], corner);
    if (which == 2) chosen = a == b ? nullptr : (b > a ? &list[1] : &list[0]);
    else chosen = b < a ? &list[1] : &list[0];
  }
  return chosen && HasCorner(chosen->rows, corner) ? chosen : nullptr;
}

// Tries the first waveform's fixture, then the ramp load, then 50. Zero counts as not given
// because the result is used as a divisor in the table subcircuits.
double FixtureResistance(const std::vector<IbisWaveform>& list, const IbisModel& m) {
  if (!list.empty() && list[0].rFixture.Given(0) && list[0].rFixture.v[0] != 0) return list[0].rFixture.v[0];
  if (m.ramp.present && m.ramp.rLoad.Given(0) && m.ramp.rLoad.v[0] != 0) return m.ramp.rLoad.v[0];
  return 50;
}

}  // namespace

// Names from the file go into subcircuit and instance names: characters
// SPICE reads as separators would break the netlist, so they become "_".
std::string IbisSafeName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Blanks and control characters fall under the first test; "DQ 1;A" becomes "DQ_1_A".
    if (u <= ' ' || u == ';' || u == '"' || std::strchr(kSpiceDelimiters, c)) c = '_';
  }
  return out;
}

// A missing corner value counts as 0; there is no fallback to slot 0 as in WaveformVFixture.
double PackageValueForCorner(const IbisTriple& value, int corner) {
  const int s = IbisCornerSlot(corner);
  return value.Given(s) ? value.v[s] : 0;
}

double WaveformVFixture(const IbisWaveform& wave, int corner) {
  const int s = IbisCornerSlot(corner);
  if (s && wave.vFixture.Given(s)) return wave.vFixture.v[s];
  return wave.vFixture.v[0];
}

// Does not test whether the value is given, so callers check that first, as FormatTablePoints
// does.
double TableRowValue(const IbisRow& row, int corner) { return row.y.v[IbisCornerSlot(corner)]; }

const IbisWaveform* SelectRisingWaveform(const IbisModel& model, int which, int corner) {
  return SelectWaveform(model.rising, which, corner);
}

const IbisWaveform* SelectFallingWaveform(const IbisModel& model, int which, int corner) {
  return SelectWaveform(model.falling, which, corner);
}

// A GMIN of 1e-12 gives 1e11 ohms.
double CIbisDlg::RComp() const { return 0.1 / (gmin > 0 ? gmin : kGminFloor); }

// Writes the points as "+x,y" continuation lines, starting with a line break so that the text can
// follow "TABLE {...} =". Empty text means that the corner has no values or only zeros, and
// WriteTableSubckts then writes a plain source instead.
void CIbisDlg::FormatTablePoints(std::string& text, const std::vector<IbisRow>& rows, int c,
                                 const double* extension, bool vi) const {
  text.clear();
  const int s = IbisCornerSlot(c);
  bool allZero = true, rises = false;
  double vmax = -std::numeric_limits<double>::infinity();
  char buf[96];
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const IbisRow& r = rows[i];
    if (!r.y.Given(s)) continue;  // an "NA" that could not be completed
    double v = TableRowValue(r, c);
    if (v != 0) allZero = false;
    // The zero test above has to come first: once replaced by 1e-15, a zero would no longer count
    // towards an all-zero table.
    if (vi && v == 0) v = 1e-15;
    const double x = r.x.v[s];
    if (x > vmax) vmax = x;
    if (i > 0 && x > rows[i - 1].x.v[s]) rises = true;
    std::snprintf(buf, sizeof buf, "\n+%g,%g", x, v);
    text += buf;
  }
  if (allZero) {
    text.clear();
    return;
  }
  // If the reference lies beyond the largest x, one more point is added at twice the reference
  // with a current of 1p. With a reference of 3.3 and a last x of 1.8 that is "+6.6,1p". It goes
  // at the end of a rising table and at the front of a falling one, so x keeps its direction.
  if (extension && *extension > vmax) {
    std::snprintf(buf, sizeof buf, "\n+%g,1p ;added", 2 * *extension);
    text = rises ? text + buf : buf + text;
  }
}

// With a model name, the subcircuits are called safe name, corner name and table name joined by
// "_", and the names are collected in subcktNames. A null modelName gives bare names, collects
// nothing and adds a 1 ohm resistor to the clamps.
void CIbisDlg::WriteTableSubckts(CTextFile& sink, const std::string& pullup, const std::string& pulldown,
                                 const std::string& powerClamp, const std::string& gndClamp,
                                 const char* modelName, const IbisModel& model) {
  std::string prefix;
  if (modelName) prefix = IbisSafeName(modelName) + "_" + IbisCornerName(corner) + "_";
  const char* sep = libraryMode ? "*\n" : "\n";
  auto named = [&](const char* what) {
    std::string n = prefix + what;
    if (modelName && subcktNames) subcktNames->push_back(n);
    return n;
  };
  sink.Printf("%s", sep);
  // The table current flows into a 1 ohm resistor between nodes 1 and 2, so the voltage there
  // equals the current in number. That is how the buffer can read it as V(IPU) or V(IPD). Nodes 3
  // and 4 only sense the controlling voltage. Without a table, the fixture resistance gives a
  // straight line.
  auto drive = [&](const char* what, const std::string& list, const std::vector<IbisWaveform>& waves) {
    const std::string n = named(what);
    sink.Printf(".SUBCKT %s 1 2 3 4\n", n.c_str());
    sink.Printf("R1 1 2 1\n");
    if (!list.empty()) sink.Printf("G1 %s TABLE {V(3,4)} = %s\n", "2 1", list.c_str());
    else sink.Printf("G1 %s VALUE {V(3,4)/%g}\n", "2 1", FixtureResistance(waves, model));
    sink.Printf(".ENDS %s\n%s", n.c_str(), sep);
  };
  // These conditions must agree with those for XE4 and XE5 in WriteBufferSubckt, or an instance
  // would call a subcircuit that was never written.
  if (model.driver && !model.openLow) drive("PULLUP", pullup, model.rising);
  if (model.driver && !model.openHigh) drive("PULLDOWN", pulldown, model.falling);
  auto clamp = [&](const char* what, const std::string& list) {
    const std::string n = named(what);
    sink.Printf(".SUBCKT %s 1 2 3 4\n", n.c_str());
    if (!modelName) sink.Printf("R1 1 2 1\n");
    if (!list.empty()) sink.Printf("G1 1 2 TABLE {V(3,4)} = %s\n", list.c_str());
    else sink.Printf("G1 1 2 VALUE = {0}\n");
    sink.Printf(".ENDS %s\n%s", n.c_str(), sep);
  };
  clamp("POWER_CLAMP", powerClamp);
  clamp("GND_CLAMP", gndClamp);
}

// Only the clamps are extended, both against refs[1], the value the buffer text gives for VCC.
void CIbisDlg::WriteModelTables(CTextFile& sink, const IbisModel& model) {
  double refs[4];
  IbisReferenceVoltages(model, corner, refs);
  std::string pu, pd, pc, gc;
  if (model.pullup.present) FormatTablePoints(pu, model.pullup.rows, corner, nullptr, true);
  if (model.pulldown.present) FormatTablePoints(pd, model.pulldown.rows, corner, nullptr, true);
  if (model.powerClamp.present) FormatTablePoints(pc, model.powerClamp.rows, corner, &refs[1], true);
  if (model.gndClamp.present) FormatTablePoints(gc, model.gndClamp.rows, corner, &refs[1], true);
  WriteTableSubckts(sink, pu, pd, pc, gc, model.name.c_str(), model);
}

// Writes the load as an optional inductor from die to inner, a resistor to the fixture source or
// ground, and an optional capacitor to ground. Only the voltage follows the corner; the R, L and C
// values come from slot 0.
void CIbisDlg::WriteFixture(CTextFile& sink, const IbisWaveform& wave, const char* number, const char* die,
                            const char* inner, const char* source, const IbisModel& model,
                            const char* supplySuffix) const {
  double v = WaveformVFixture(wave, corner);
  std::string src = source;
  bool toSupply = false;
  // The load of such a model returns to the supply node itself; setting v to 0 keeps a separate
  // fixture source from being written.
  if (model.openLow && model.fromRamp) {
    src = std::string("VCC") + supplySuffix;
    v = 0;
    toSupply = true;
  }
  const char* in = die;
  // With an inductor, the resistor and capacitor move to its far side; without one they sit on the
  // die node.
  if (wave.lFixture.Given(0) && wave.lFixture.v[0] != 0) {
    sink.Printf("L_FIXTURE%s %s %s %g\n", number, die, inner, wave.lFixture.v[0]);
    in = inner;
  }
  // At 0 V the resistor goes straight to ground and no source is written. For 1.5 V and 50 ohms in
  // buffer form the lines are "R_FIXTURE OUT V_FIX 50" and "V_FIXTURE V_FIX 0 1.5".
  if (wave.rFixture.Given(0))
    sink.Printf("R_FIXTURE%s %s %s %g\n", number, in, toSupply || v != 0 ? src.c_str() : "0", wave.rFixture.v[0]);
  if (v != 0) sink.Printf("V_FIXTURE%s %s 0 %g\n", number, src.c_str(), v);
  if (wave.cFixture.Given(0) && wave.cFixture.v[0] != 0)
    sink.Printf("C_FIXTURE%s 0 %s %g\n", number, in, wave.cFixture.v[0]);
}

void CIbisDlg::WriteCompAndFixture(CTextFile& sink, const IbisWaveform& wave, char number, char node,
                                   const IbisModel& model, bool bufferForm) const {
  // In buffer form the die capacitance and resistance are already written by WriteBufferSubckt,
  // and number and node are not used. Otherwise both go into the names, so that several fixtures
  // can stand in one netlist: node 'R' gives OUTAR, OUTBR and V_FIXR.
  if (bufferForm) {
    WriteFixture(sink, wave, "", "OUT", "OUTB", "V_FIX", model, "");
    return;
  }
  const std::string die = std::string("OUTA") + node, inner = std::string("OUTB") + node,
                    source = std::string("V_FIX") + node, num(1, number);
  sink.Printf("C_COMP%c 0 %s %g\n", number, die.c_str(), PackageValueForCorner(model.cComp, corner));
  sink.Printf("R_COMP%c 0 %s %g\n", number, die.c_str(), RComp());
  WriteFixture(sink, wave, num.c_str(), die.c_str(), inner.c_str(), source.c_str(), model, "");
}

// With write false only the buffer's name is recorded, in outputModels or inputModels, and no text
// is written. Both passes build the name in the same way and set lastBufferName.
void CIbisDlg::WriteBufferSubckt(CTextFile& sink, const IbisPin& pin, const IbisModel& model, bool write,
                                 int variant) {
  const bool isGolden = golden && model.driver;
  const bool hasPackage = component && component->hasPackage;
  // Without the rising waveform for this variant there is nothing to load the buffer with, so
  // neither name nor text is produced.
  if (hasPackage && isGolden && !SelectRisingWaveform(model, variant, corner)) return;
  if (write && libraryMode) sink.Printf("*\n");
  const std::string modelName = IbisSafeName(model.name);
  std::string name;
  // Golden names leave out the pin, since no pin values go into such a buffer, and tell the
  // variants apart by fixture voltage. For an open model variant 1 takes the high suffix and
  // variant 2 none.
  if (isGolden) {
    const char* suffix = "";
    if (variant == 1) suffix = model.open ? "_HIGHVFIX" : "_LOWVFIX";
    else if (variant == 2) suffix = model.open ? "" : "_HIGHVFIX";
    name = modelName + "_" + IbisCornerName(corner) + suffix;
  } else {
    name = modelName + "_" + IbisSafeName(pin.pin) + "_" + IbisCornerName(corner);
  }
  if (noSupplyPins) name += "_NOSP";
  lastBufferName = name;
  if (!write) {
    (model.driver ? outputModels : inputModels).push_back(name);
    return;
  }
  if (componentMode && switchToBufferText) switchToBufferText(sink);
  const char* n = name.c_str();
  if (noSupplyPins) sink.Printf(model.driver ? ".SUBCKT %s IN EN OUT\n" : ".SUBCKT %s IN\n", n);
  else if (model.driver) sink.Printf(isGolden ? ".SUBCKT %s TRIG IN EN OUT VCC VEE\n" : ".SUBCKT %s IN EN OUT VCC VEE\n", n);
  else sink.Printf(".SUBCKT %s IN VCC VEE\n", n);
  if (component) {
    sink.Printf("* Component:    %s\n", CommentText(component->name).c_str());
    sink.Printf("* Manufacturer: %s\n", CommentText(component->manufacturer).c_str());
  }
  sink.Printf("* Model:        %s\n", CommentText(model.name).c_str());
  sink.Printf("* Pin:          %s\n", CommentText(pin.pin).c_str());
  double refs[4];
  IbisReferenceVoltages(model, corner, refs);
  if (componentMode) {
    if (noSupplyPins) {
      sink.Printf("VC VCC 0 %g\n", refs[1]);
      sink.Printf("VE VEE 0 %g\n", refs[3]);
    } else {
      sink.Printf("* Requires external VCC= %g\n", refs[1]);
      sink.Printf("* Requires external VEE= %g\n", refs[3]);
    }
  }
  // Inputs without thresholds of their own use 2.0 and 0.8 V.
  const double vinh = model.vinh.Given(0) ? model.vinh.v[0] : 2.0;
  const double vinl = model.vinl.Given(0) ? model.vinl.v[0] : 0.8;
  if (model.driver) {
    sink.Printf("C1T TRIG 0 .1P\n");
    // R1T and R2T work as switches of 1 ohm or about 1E12 ohms. With thresholds 2.0 and 0.8, an
    // input of 3 V pulls TRIG to VTPWR at 2.2 V and 0 V pulls it to ground. In between both are
    // open and C1T holds the last level, so a slow edge switches once. The inverting form swaps
    // the two directions.
    if (model.polarity == 1) {
      sink.Printf("* Polarity = Non-Inverting\n");
      sink.Printf("R1T VTPWR TRIG {(V(IN)<%g)*1E12+1}\n", vinh);
      sink.Printf("R2T TRIG 0 {(V(IN)>=%g)*1E12+1}\n", vinl);
    } else {
      sink.Printf("* Polarity = Inverting\n");
      sink.Printf("R1T VTPWR TRIG {(V(IN)>=%g)*1E12+1}\n", vinl);
      sink.Printf("R2T TRIG 0 {(V(IN)<%g)*1E12+1}\n", vinh);
    }
    sink.Printf("V2T VTPWR 0 %g\n", 1.1 * vinh);
  }
  // A golden buffer carries no pin R, L and C, so its die is the OUT node itself.
  const char* die = isGolden ? "OUT" : "DIE";
  sink.Printf("C_COMP %s VEE %g\n", die, PackageValueForCorner(model.cComp, corner));
  sink.Printf("R_COMP %s VEE %g\n", die, RComp());
  if (model.driver) {
    sink.Printf("C1TE EN1 VEE .1P\n");
    // Same switch scheme as for TRIG, driven by EN and fed from the same VTPWR source.
    if (model.enable == 1) {
      sink.Printf("* Enable = ACTIVE-HIGH\n");
      sink.Printf("R1TE VTPWR EN1 {(V(EN)<%g)*1E12+1}\n", vinh);
      sink.Printf("R2TE EN1 0 {(V(EN)>=%g)*1E12+1}\n", vinl);
    } else {
      sink.Printf("* Enable = ACTIVE-LOW\n");
      sink.Printf("R1TE VTPWR EN1 {(V(EN)>=%g)*1E12+1}\n", vinl);
      sink.Printf("R2TE EN1 0 {(V(EN)<%g)*1E12+1}\n", vinh);
    }
    // Half of vinh lies about midway in the 0 to 1.1 * vinh swing of TRIG and EN1.
    const double t = 0.5 * vinh;
    // Comparisons yield 1 or 0, so the sum picks the rising factor while TRIG is high and the
    // falling one while it is low. That factor scales the table current read from IPD, and the EN1
    // term turns the source off when disabled. G2 does the same towards VCC with the pull-up.
    if (!model.openHigh)
      sink.Printf("G1 %s VEE VALUE = {(V(IPD)*(V(XVKDR.VKDR)*(V(TRIG)>=%g)+V(XVKDF.VKDF)*(V(TRIG)<%g)))*(V(EN1)>=%g)}\n",
                  die, t, t, t);
    if (!model.openLow)
      sink.Printf("G2 %s VCC VALUE = {(V(IPU)*(V(XVKUR.VKUR)*(V(TRIG)>=%g)+V(XVKUF.VKUF)*(V(TRIG)<%g)))*(V(EN1)>=%g)}\n",
                  die, t, t, t);
  }
  if (hasPackage) {
    if (isGolden) {
      if (const IbisWaveform* w = SelectRisingWaveform(model, variant, corner))
        WriteCompAndFixture(sink, *w, 0, 0, model, true);
    } else {
      const char* node = model.driver ? "OUT" : "IN";
      auto value = [&](const IbisTriple& own, const IbisTriple& pkg) {
        // A value given for the pin itself is used in each corner; only the package value varies
        // with the corner.
        return own.Given(0) ? own.v[0] : PackageValueForCorner(pkg, corner);
      };
      sink.Printf("L_PIN %s 12 %g\n", die, value(pin.lPin, component->lPkg));
      sink.Printf("R_PIN %s 12 %g\n", node, value(pin.rPin, component->rPkg));
      sink.Printf("C_PIN 0 %s %g\n", node, value(pin.cPin, component->cPkg));
    }
  }
  // Must be built exactly as the prefix in WriteTableSubckts, because the calls below find the
  // tables by these names.
  const std::string p = modelName + "_" + IbisCornerName(corner) + "_";
  const char* pp = p.c_str();
  sink.Printf("*** COMMON TO ALL PINS IN THE PACKAGE\n");
  // The last two nodes set the sensed voltage: VCC minus die for the pull-up, die minus VEE for
  // the pull-down. The clamps sense the same way but draw their current directly from the die node
  // to the rail.
  if (model.driver && !model.openLow) sink.Printf("XE4 IPU 0 VCC %s %sPULLUP\n", die, pp);
  if (model.driver && !model.openHigh) sink.Printf("XE5 IPD 0 %s VEE %sPULLDOWN\n", die, pp);
  sink.Printf("XGC %s VEE %s VEE %sGND_CLAMP\n", die, die, pp);
  sink.Printf("XPC %s VCC VCC %s %sPOWER_CLAMP\n", die, die, pp);
  if (model.driver) {
    sink.Printf("*** PWLs\n");
    // G1 and G2 read nodes inside these instances, such as V(XVKUR.VKUR), so the instance names
    // must stay in step with those expressions.
    if (!model.openLow) sink.Printf("XVKUR TRIG 10 IN EN1 %sVKUR\n", pp);
    if (!model.openHigh) sink.Printf("XVKDR TRIG 14 IN EN1 %sVKDR\n", pp);
    if (!model.openLow) sink.Printf("XVKUF TRIG 11 IN EN1 %sVKUF\n", pp);
    if (!model.openHigh) sink.Printf("XVKDF TRIG 15 IN EN1 %sVKDF\n", pp);
  }
  sink.Printf(".ENDS %s\n%s", n, libraryMode ? "*\n" : "\n");
}

}  // namespace orvx
