// The stand-in PC: a VGA card, the system ROM, the BIOS keyboard buffer, the DOS
// console services and a clock, under a program that drives them through the
// functions of platform/pc_services.h.
//
// Emulated: the mode 0x13 framebuffer and the 80 x 25 text screen, the DAC's
// write-index and data ports, the retrace bit of port 0x3DA on the real mode 0x13
// timing, the ROM font, the 15-key BIOS buffer, Ctrl-Break and the two DOS break
// tests, the teletype output of "^C". Not emulated: other ports (reads give 0xFF,
// writes are dropped), other memory, the CPU's own speed (code takes no time).
#pragma once

#include <cstdint>
#include <cstdio>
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

namespace pc {

class Machine;

// When a scheduled input arrives: a time since power-on, or the n-th retrace start.
struct When {
  enum class Kind { kTime, kFrame } kind = Kind::kTime;
  Dots time = 0;            // kTime
  std::uint64_t frame = 0;  // kFrame: 1 is the first retrace start
};

// How a run ended.
struct RunResult {
  enum class End {
    kExited,      // the program called ExitProgram(status)
    kTimeLimit,   // the clock reached the time limit first
    kPoweredOff,  // the host ended it (window closed); status is 255
  } end = End::kExited;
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
  RunResult Run(void (*program)());

  // Set-up before Run.
  void ScheduleInput(When when, KeyInput input);
  void SetTimeLimit(Dots limit);
  void SetTrace(std::FILE* trace);  // one line per event; nullptr for none
  void AddObserver(MachineObserver* observer);

  // Input from a host while the program runs; safe from any thread.
  void PressKey(PcKey key);
  void PressBreak();
  void PowerOff();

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
  // Implementation details are the stand-in's own; see machine.cpp.
  Clock& clock_;
  VgaCard vga_;
  Rom rom_;
  KeyboardBuffer keyboard_;
};

}  // namespace pc
