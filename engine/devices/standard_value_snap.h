// A resistor, inductor or capacitor whose FSV attribute names a
// standard-values file of its own: the value the family uses is the nearest
// of those standard values. The fitting engine sits above the engine and
// registers the loader at start-up; without one nothing snaps.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace orvx {

class CThread;

class StandardValueSnap {
 public:
  virtual ~StandardValueSnap() = default;
  // The nearest standard value; 0, negative and extreme values unchanged.
  virtual double Nearest(double value) const = 0;
};

// kind: the component type (2 resistor, 3 inductor, 4 capacitor); file: the
// attribute's text after definition expansion. 0 with *out set, or the
// loader's code (15055 once reported).
using StandardValueSnapLoader = std::function<int(CThread& context, int kind, const std::string& file,
                                                  std::shared_ptr<const StandardValueSnap>* out)>;
void SetStandardValueSnapLoader(StandardValueSnapLoader loader);
// 0 and *out null when no loader is registered.
int LoadStandardValueSnap(CThread& context, int kind, const std::string& file,
                          std::shared_ptr<const StandardValueSnap>* out);

}  // namespace orvx
