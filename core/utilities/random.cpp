/*
 * Steps a linear congruential generator held in the caller's context and derives seeds from a
 * replaceable tick source. The generator touches only its context, but tick seeding also shares
 * the last tick and a repeat counter between contexts, under one global lock. Those two make seeds
 * differ when several are requested within one tick.
 */
#include "core/utilities/random.h"

#include <atomic>
#include <climits>

#include "core/sys/global_locks.h"
#include "core/sys/tick.h"

namespace orvx {
namespace {

constexpr int kMiddleValue = 0x3FFF;

std::uint32_t SystemTick() { return static_cast<std::uint32_t>(sys::TickMilliseconds()); }

// The last tick and the same-tick counter of SeedRandom, guarded by the
// program's random-seed lock.
std::uint32_t g_lastTick = 0;
int g_sameTickCount = 0;
std::atomic<RandomTickSource> g_tickSource{nullptr};

std::uint32_t Tick() {
  RandomTickSource source = g_tickSource.load();
  return source ? source() : SystemTick();
}

}  // namespace

int NextRandomInt(RandomContext* context) {
  if (context->nominalMode) return kMiddleValue;
  context->randomState = context->randomState * 214013u + 2531011u;
  return static_cast<int>((context->randomState >> 16) & 0x7FFF);
}

int SetRandomSeed(RandomContext* context, int seed) {
  int previous = static_cast<int>(context->randomState);
  context->randomState = static_cast<std::uint32_t>(seed);
  return previous;
}

int SeedRandom(RandomContext* context, int seed, int* out) {
  if (seed <= 0) {
    std::uint32_t c;
    {
      // The tick is read inside the lock, so comparing it with the last tick and updating the
      // counter form one step.
      sys::GlobalLockGuard hold(sys::GlobalLock::RandomSeeds);
      std::uint32_t t = Tick();
      if (t == g_lastTick) {
        // Wraps through INT_MIN; -1 goes on to 1 so it never divides by 0.
        g_sameTickCount = static_cast<int>(static_cast<std::uint32_t>(g_sameTickCount) + 1u);
        if (g_sameTickCount == 0) g_sameTickCount = 1;
        // A second request at tick 5 has count 2 and gives 4294967290 / 2 = 2147483645.
        c = ~t / static_cast<std::uint32_t>(g_sameTickCount);
      } else {
        g_sameTickCount = 1;
        // After the half swap below, tick 5 becomes seed 5, while tick 6 becomes 6 * 65536 =
        // 393216.
        c = (t & 1) ? t << 16 : t;
      }
      g_lastTick = t;
    }
    std::uint32_t swapped = (c << 16) | (c >> 16);
    seed = static_cast<int>(swapped);
    // INT_MIN has no positive int counterpart, so negating it would overflow.
    if (seed < 0 && seed != INT_MIN) seed = -seed;
  }
  if (out) *out = seed;
  return SetRandomSeed(context, seed);
}

void InitRandomState(RandomContext* context) {
  context->randomState = Tick();
  context->nominalMode = false;
}

void SetRandomTickSource(RandomTickSource source) { g_tickSource.store(source); }

}  // namespace orvx
