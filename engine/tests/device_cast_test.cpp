#include "engine/devices/device_cast.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/devices/expansion_records.h"

namespace orvx {
namespace {

// Two record classes that hold the same field class at different places and
// a class without it: the answer remembered for one class must never be
// given for another, nor for a pointer to another part of the object.
struct Padding {
  virtual ~Padding() = default;
  double words[5] = {};
};
class FieldsLate : public CDevice, public Padding, public CGeneratedFields {};
class FieldsEarly : public CGeneratedFields, public CDevice {};
class NoFields : public CDevice, public Padding {};

TEST(DeviceCast, AgreesWithDynamicCastForEveryClassAndThread) {
  FieldsLate late[2];
  FieldsEarly early;
  NoFields none;
  auto check = [&] {
    for (int round = 0; round < 3; ++round) {
      for (CDevice* d : {static_cast<CDevice*>(&late[0]), static_cast<CDevice*>(&early),
                         static_cast<CDevice*>(&late[1]), static_cast<CDevice*>(&none)})
        EXPECT_EQ(DeviceCast<CGeneratedFields>(d), dynamic_cast<CGeneratedFields*>(d));
      EXPECT_EQ(DeviceCast<CGeneratedFields>(&late[1]), static_cast<CGeneratedFields*>(&late[1]));
      EXPECT_EQ(DeviceCast<CGeneratedFields>(static_cast<CDevice*>(&none)), nullptr);
      EXPECT_EQ(DeviceCast<CGeneratedFields>(static_cast<CDevice*>(nullptr)), nullptr);
      // From a field class back to the device part.
      EXPECT_EQ(DeviceCast<CDevice>(static_cast<Padding*>(&late[0])), static_cast<CDevice*>(&late[0]));
      EXPECT_EQ(DeviceCast<CDevice>(static_cast<Padding*>(&none)), static_cast<CDevice*>(&none));
    }
  };
  check();
  std::thread other(check);
  other.join();
}

}  // namespace
}  // namespace orvx
