// The stand-in PC: a VGA card, the system ROM, the BIOS keyboard buffer, the DOS
// console services and a clock, under a program that drives them through the
// functions of platform/pc_services.h. The machine routes port numbers and
// segments to the card (vga_card.h) and the ROM, and keeps the time.
//
// Emulated: what the card emulates (vga_card.h), the ROM font, the 15-key BIOS
// buffer, Ctrl-Break and the two DOS break tests, the teletype output of "^C".
// Not emulated: other ports (reads give 0xFF, writes are dropped), other memory,
// the CPU's own speed (code takes no time).
//
// How a run ends: ExitProgram does not return, and neither does any service
// once the host powers the machine off or the time limit comes. Each of them
// throws an exception of the machine's own that Run catches, so the program's
// frames unwind and Run returns how the run ended. A program run here holds
// nothing that unwinding would have to release (the intro allocates nothing).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "pc/clock.h"
#include "pc/dot_clock.h"
#include "pc/keyboard_buffer.h"
#include "pc/keys.h"
#include "pc/picture.h"
#include "pc/rom.h"
#include "pc/vga_card.h"
#include "pc/when.h"

namespace pc {

class Machine;

// A program for the machine to run: the intro, or a test's own.
using Program = std::function<void()>;

// How a run ended.
struct RunResult {
  enum class End {
    kExited,      // the program called ExitProgram(status)
    kTimeLimit,   // the clock reached the time limit first
    kPlannedEnd,  // the clock reached the end the host planned for the run
    kPoweredOff,  // the host ended it (window closed); status is 255
    kStopped,     // the host stopped it with a status of its own (a signal)
  } end = End::kExited;
  // The program's exit status; 255 when powered off, the host's when stopped, 0
  // at the time limit and at the planned end.
  int status = 0;
};

// Told of what happens on the machine; called on the program's thread.
class MachineObserver {
 public:
  virtual ~MachineObserver() = default;
  // The n-th start of a vertical retrace (n from 1), before the program sees it.
  virtual void OnRetraceStart(const Machine& /*machine*/, std::uint64_t /*frame*/) {}
  // The start of the active display of a frame: the picture the monitor now scans.
  virtual void OnDisplayStart(const Machine& /*machine*/) {}
  // The run has ended; the machine holds its final state.
  virtual void OnRunEnd(const Machine& /*machine*/, const RunResult& /*result*/) {}
};

class Machine {
 public:
  explicit Machine(Clock& clock);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Runs `program` on this thread until it ends; one run per machine.
  RunResult Run(const Program& program);

  // Set-up before Run.
  void ScheduleInput(When when, KeyInput input);
  void SetTimeLimit(Dots limit);
  // An end of the run the host planned (headless --until), which the trace
  // names "until" where a time limit's is "timelimit".
  void SetPlannedEnd(Dots end);
  void SetTrace(std::FILE* trace);  // one line per event; nullptr for none
  void AddObserver(MachineObserver* observer);

  // Input from a host while the program runs; safe from any thread. A key or
  // the break key wakes the machine's wait, so that on a real clock it comes in
  // at the time real time has reached.
  void PressKey(PcKey key);
  void PressBreak();
  void PowerOff();
  // Ends the run as PowerOff does, at the program's next step, but as kStopped
  // with `status`. The first of PowerOff and Stop wins.
  void Stop(int status);

  // Inspection, for hosts (from observer calls) and tests.
  Dots Now() const;
  std::uint64_t RetraceCount() const;  // retrace starts since power-on
  const VgaCard& vga() const { return vga_; }
  const Rom& rom() const { return rom_; }
  const KeyboardBuffer& keyboard() const { return keyboard_; }
  Picture TakePicture() const;

  // The program's side, reached through platform/pc_services.h.
  std::uint8_t InPort(std::uint16_t port);
  void OutPort(std::uint16_t port, std::uint8_t value);
  std::uint8_t PeekByte(std::uint16_t segment, std::uint16_t offset);
  void PokeByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
  void MoveBytesUp(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
                   std::uint16_t count);
  void CallVideoBiosSetMode(std::uint8_t mode);
  bool KeyWaiting();
  std::uint8_t TakeKey();
  void WaitMilliseconds(std::uint16_t count);
  [[noreturn]] void ExitProgram(std::uint8_t status);

 private:
  static constexpr Dots kNever = std::numeric_limits<Dots>::max();

  struct TimedInput {
    Dots time;
    KeyInput input;
  };
  struct FrameInput {
    std::uint64_t frame;
    KeyInput input;
  };
  // What happens next on the machine's own timeline; equal times fire in this order.
  struct Event {
    enum class Kind { kRetraceStart, kDisplayStart, kInput, kTimeLimit, kPlannedEnd } kind;
    Dots time;
  };

  // How a wait may reach its time on a real clock: on time, or run ahead to it
  // (Clock::PassTo) when only the machine itself sees it pass.
  enum class Pace { kOnTime, kMayLead };

  // Moves time on to `target`, firing every event up to it in order.
  void WaitUntil(Dots target, Pace pace = Pace::kOnTime);
  // Fires the events that a clock of its own has already passed.
  void CatchUp();
  // Lets the clock reach `time`, taking in host input on the way.
  void SleepUntil(Dots time, Pace pace);
  void FireNextEvent();
  void FindNextEvent();
  void DeliverFrameInputs(std::uint64_t frame);
  void Deliver(const KeyInput& input);
  void EnterKey(PcKey key);
  void DrainInbox();
  void CheckStopRequest() {
    if (stop_request_.load(std::memory_order_relaxed) != kNoStopRequest) [[unlikely]]
      EndStopped();
  }
  // Ends the run as the host asked: powered off or stopped.
  [[noreturn]] void EndStopped();
  void RequestStop(int request);
  // DOS's break test: with a break pending, "^C" CR LF and exit status 255.
  void BreakTest();
  [[noreturn]] void End(RunResult::End how, int status);
  std::uint8_t ReadInputStatus();
  std::uint8_t ReadMemory(std::uint16_t segment, std::uint16_t offset) const;
  void WriteMemory(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);

  Clock& clock_;
  VgaCard vga_;
  Rom rom_;
  KeyboardBuffer keyboard_;

  std::FILE* trace_ = nullptr;
  std::vector<MachineObserver*> observers_;
  std::vector<TimedInput> timed_inputs_;  // by time once the run starts
  std::size_t next_timed_input_ = 0;
  std::vector<FrameInput> frame_inputs_;  // by frame once the run starts
  std::size_t next_frame_input_ = 0;
  Dots time_limit_ = kNever;
  Dots planned_end_ = kNever;
  bool has_run_ = false;

  std::uint64_t retrace_starts_ = 0;  // fired so far
  std::uint64_t display_starts_ = 0;  // fired so far; the first is at time 0
  Event next_event_{};
  int last_input_status_ = -1;  // what the last read of port 0x3DA returned
  bool break_pending_ = false;

  // Host input from other threads, taken in on the program's thread.
  std::mutex inbox_mutex_;
  std::vector<KeyInput> inbox_;
  std::atomic<bool> inbox_filled_ = false;
  // kNoStopRequest, kPowerOffRequest or the status that Stop gave.
  static constexpr int kNoStopRequest = -1;
  static constexpr int kPowerOffRequest = -2;
  std::atomic<int> stop_request_ = kNoStopRequest;
};

}  // namespace pc
