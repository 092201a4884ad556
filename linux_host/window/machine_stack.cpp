/*
 * Runs a function as a coroutine on a heap-allocated stack: RunToNextWait switches in, and
 * SleepUntil or the function's end switches back out. The inner side leaves its result in
 * deadline_ or failure_ before it switches, and the outer side reads it afterwards. A turn that
 * returns an instant has more to run; one that returns nothing was the last. The two sides never
 * run at once, so just woken_, which other threads may set, is atomic.
 */
#include "linux_host/window/machine_stack.h"

#include <cstdint>
#include <utility>

#include "pc/steady_time.h"

#if defined(__SANITIZE_ADDRESS__)
#define INTRO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INTRO_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef INTRO_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace host {
namespace {

// AddressSanitizer's side of a switch: told before it, about the stack it goes
// to (no fake stack to keep when the stack it leaves is done), and after it.
void StartSwitch([[maybe_unused]] void** fake_stack, [[maybe_unused]] const void* bottom,
                 [[maybe_unused]] std::size_t size) {
#ifdef INTRO_ADDRESS_SANITIZER
  __sanitizer_start_switch_fiber(fake_stack, bottom, size);
#endif
}

void FinishSwitch([[maybe_unused]] void* fake_stack, [[maybe_unused]] const void** from_bottom,
                  [[maybe_unused]] std::size_t* from_size) {
#ifdef INTRO_ADDRESS_SANITIZER
  __sanitizer_finish_switch_fiber(fake_stack, from_bottom, from_size);
#endif
}

}  // namespace

MachineStack::MachineStack(std::function<void()> run)
    : run_(std::move(run)), stack_(new unsigned char[kStackBytes]) {}

std::optional<std::uint64_t> MachineStack::RunToNextWait() {
  if (!started_) {
    getcontext(&machine_);
    machine_.uc_stack.ss_sp = stack_.get();
    machine_.uc_stack.ss_size = kStackBytes;
    machine_.uc_link = nullptr;
    // makecontext passes ints: the pointer goes in two halves.
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    makecontext(&machine_, reinterpret_cast<void (*)()>(&Enter), 2,
                static_cast<unsigned>(self >> 32), static_cast<unsigned>(self));
    started_ = true;
  }
  // Cleared each turn, so that a run that ends without sleeping again returns no instant.
  deadline_.reset();
  void* fake_stack = nullptr;
  StartSwitch(&fake_stack, stack_.get(), kStackBytes);
  swapcontext(&caller_, &machine_);
  FinishSwitch(fake_stack, nullptr, nullptr);
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return deadline_;
}

void MachineStack::Enter(unsigned high, unsigned low) {
  auto* const self = reinterpret_cast<MachineStack*>((static_cast<std::uintptr_t>(high) << 32) |
                                                     static_cast<std::uintptr_t>(low));
  FinishSwitch(nullptr, &self->caller_bottom_, &self->caller_size_);
  try {
    self->run_();
  } catch (...) {
    // Kept for RunToNextWait to rethrow, since unwinding cannot cross from this stack to the
    // caller's.
    self->failure_ = std::current_exception();
  }
  // Leaves for good: with uc_link null, returning from here would end the thread instead of
  // resuming the caller.
  self->SwitchToCaller(true);
}

void MachineStack::SwitchToCaller(bool ending) {
  void* fake_stack = nullptr;
  StartSwitch(ending ? nullptr : &fake_stack, caller_bottom_, caller_size_);
  swapcontext(&machine_, &caller_);
  FinishSwitch(fake_stack, &caller_bottom_, &caller_size_);
}

std::uint64_t MachineStack::NowNs() {
  return pc::SteadyNanoseconds();
}

bool MachineStack::SleepUntil(std::uint64_t deadline_ns) {
  // A wake that came before this sleep is used up here, without ending the turn.
  if (woken_.exchange(false, std::memory_order_relaxed)) return true;
  deadline_ = deadline_ns;
  SwitchToCaller(false);
  // Back in a later turn: true when Wake was called in between, false when the caller simply
  // resumed the run.
  return woken_.exchange(false, std::memory_order_relaxed);
}

}  // namespace host
