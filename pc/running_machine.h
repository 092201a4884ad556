// The machine that runs a program on this thread, which the functions of
// platform/pc_services.h forward to.
#pragma once

namespace pc {

class Machine;

// Makes `machine` the running one on this thread for the scope's lifetime.
class RunningMachineScope {
 public:
  explicit RunningMachineScope(Machine* machine);
  ~RunningMachineScope();
  RunningMachineScope(const RunningMachineScope&) = delete;
  RunningMachineScope& operator=(const RunningMachineScope&) = delete;

 private:
  Machine* previous_;
};

}  // namespace pc
