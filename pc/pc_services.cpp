// The lowest layer on the stand-in PC: every call goes to the machine that runs
// the program on this thread.
#include "platform/pc_services.h"

#include <cstdio>
#include <cstdlib>

#include "pc/machine.h"
#include "pc/running_machine.h"

namespace pc {
namespace {

// Each thread has its own pointer, so machines on different threads don't see each other. It is
// null while no scope is active on the thread.
thread_local Machine* running_machine = nullptr;

[[noreturn]] void NoMachine(const char* function) {
  std::fprintf(stderr, "%s: no stand-in PC is running a program on this thread\n", function);
  std::abort();
}

// Ends the process with a message that names the service, rather than let a call go through a null
// pointer.
Machine& Running(const char* function) {
  if (running_machine == nullptr) [[unlikely]]
    NoMachine(function);
  return *running_machine;
}

}  // namespace

// The old pointer is saved before the body replaces it, so scopes can nest.
RunningMachineScope::RunningMachineScope(Machine* machine) : previous_(running_machine) {
  running_machine = machine;
}

// Scopes on a thread must end in reverse order, or a pointer to the wrong machine comes back.
RunningMachineScope::~RunningMachineScope() {
  running_machine = previous_;
}

}  // namespace pc

uint8_t InPort(uint16_t port) {
  return pc::Running(__func__).InPort(port);
}

void OutPort(uint16_t port, uint8_t value) {
  pc::Running(__func__).OutPort(port, value);
}

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  return pc::Running(__func__).PeekByte(segment, offset);
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  pc::Running(__func__).PokeByte(segment, offset, value);
}

void MoveBytesUp(uint16_t segment, uint16_t destination, uint16_t source, uint16_t count) {
  pc::Running(__func__).MoveBytesUp(segment, destination, source, count);
}

void CallVideoBiosSetMode(uint8_t mode) {
  pc::Running(__func__).CallVideoBiosSetMode(mode);
}

bool KeyWaiting() {
  return pc::Running(__func__).KeyWaiting();
}

uint8_t TakeKey() {
  return pc::Running(__func__).TakeKey();
}

void WaitMilliseconds(uint16_t count) {
  pc::Running(__func__).WaitMilliseconds(count);
}

// The machine leaves this call by throwing, so the exception must be able to pass through here to
// reach Machine::Run.
void ExitProgram(uint8_t status) {
  pc::Running(__func__).ExitProgram(status);
}
