#include "pc/machine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pc/retrace.h"
#include "pc/running_machine.h"
#include "pc/trace.h"

namespace pc {
namespace {

constexpr std::uint8_t kBreakEcho[] = {'^', 'C', '\r', '\n'};

// Thrown to end a run; caught in Run, so the program's stack unwinds.
struct RunEnd {
  RunResult result;
};

}  // namespace

Machine::Machine(Clock& clock) : clock_(clock) {
  RomInit(rom_);
  // The power-on self test leaves the machine in text mode.
  VgaSetMode(vga_, 0x03);
}

Machine::~Machine() = default;

RunResult Machine::Run(const Program& program) {
  if (has_run_) {
    std::fprintf(stderr, "pc::Machine::Run: a machine runs one program only\n");
    std::abort();
  }
  has_run_ = true;
  const auto by_time = [](const TimedInput& a, const TimedInput& b) { return a.time < b.time; };
  const auto by_frame = [](const FrameInput& a, const FrameInput& b) { return a.frame < b.frame; };
  std::stable_sort(timed_inputs_.begin(), timed_inputs_.end(), by_time);
  std::stable_sort(frame_inputs_.begin(), frame_inputs_.end(), by_frame);
  FindNextEvent();

  RunningMachineScope running(this);
  RunResult result;
  try {
    CheckStopRequest();
    DeliverFrameInputs(0);
    CatchUp();
    program();
    // A program that returns ends as DOS ends it: with status 0.
    ExitProgram(0);
  } catch (const RunEnd& end) {
    result = end.result;
  }
  if (trace_ != nullptr) std::fflush(trace_);
  for (MachineObserver* observer : observers_) observer->OnRunEnd(*this, result);
  return result;
}

void Machine::ScheduleInput(When when, KeyInput input) {
  if (when.kind == When::Kind::kTime) {
    timed_inputs_.push_back({when.time, input});
  } else {
    frame_inputs_.push_back({when.frame, input});
  }
}

void Machine::SetTimeLimit(Dots limit) {
  time_limit_ = limit;
}

void Machine::SetPlannedEnd(Dots end) {
  planned_end_ = end;
}

void Machine::SetTrace(std::FILE* trace) {
  trace_ = trace;
}

void Machine::AddObserver(MachineObserver* observer) {
  observers_.push_back(observer);
}

void Machine::PressKey(PcKey key) {
  {
    const std::lock_guard lock(inbox_mutex_);
    inbox_.push_back({.is_break = false, .key = key});
    inbox_filled_.store(true, std::memory_order_release);
  }
  clock_.Interrupt();
}

void Machine::PressBreak() {
  {
    const std::lock_guard lock(inbox_mutex_);
    inbox_.push_back({.is_break = true, .key = {}});
    inbox_filled_.store(true, std::memory_order_release);
  }
  clock_.Interrupt();
}

void Machine::PowerOff() {
  RequestStop(kPowerOffRequest);
}

void Machine::Stop(int status) {
  RequestStop(status);
}

void Machine::RequestStop(int request) {
  int none = kNoStopRequest;
  stop_request_.compare_exchange_strong(none, request, std::memory_order_relaxed);
  clock_.Interrupt();
}

Dots Machine::Now() const {
  return clock_.Now();
}

std::uint64_t Machine::RetraceCount() const {
  return retrace_starts_;
}

Picture Machine::TakePicture() const {
  Picture picture;
  picture.mode = vga_.mode;
  std::copy_n(vga_.graphics_memory.begin(), picture.pixels.size(), picture.pixels.begin());
  picture.dac = vga_.dac;
  std::copy_n(vga_.text_memory.begin(), picture.text.size(), picture.text.begin());
  return picture;
}

// The program's side.

std::uint8_t Machine::InPort(std::uint16_t port) {
  CheckStopRequest();
  // The input status goes through the polling model below; the card answers
  // every other port itself, 0xFF for those that no device answers.
  const std::uint8_t value =
      port == kVgaInputStatusPort ? ReadInputStatus() : VgaReadPort(vga_, port, clock_.Now());
  if (trace_ != nullptr) [[unlikely]]
    TraceLine(trace_, clock_.Now(), "in %03x %02x", port, value);
  return value;
}

void Machine::OutPort(std::uint16_t port, std::uint8_t value) {
  CheckStopRequest();
  if (trace_ != nullptr) [[unlikely]]
    TraceLine(trace_, clock_.Now(), "out %03x %02x", port, value);
  VgaWritePort(vga_, port, value);  // the card drops what no device takes
}

std::uint8_t Machine::PeekByte(std::uint16_t segment, std::uint16_t offset) {
  CheckStopRequest();
  return ReadMemory(segment, offset);
}

void Machine::PokeByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  CheckStopRequest();
  WriteMemory(segment, offset, value);
}

void Machine::MoveBytesUp(std::uint16_t segment, std::uint16_t destination, std::uint16_t source,
                          std::uint16_t count) {
  CheckStopRequest();
  // Copying upwards byte by byte equals memmove when neither range wraps past
  // 0xFFFF and the destination does not start inside the source.
  const bool wraps = std::max(destination, source) + count > 0x10000;
  const bool smears = destination > source && destination < source + count;
  if (segment == kVgaGraphicsSegment && !wraps && !smears) [[likely]] {
    std::memmove(&vga_.graphics_memory[destination], &vga_.graphics_memory[source], count);
    return;
  }
  for (std::uint16_t i = 0; i < count; ++i) {
    WriteMemory(segment, static_cast<std::uint16_t>(destination + i),
                ReadMemory(segment, static_cast<std::uint16_t>(source + i)));
  }
}

void Machine::CallVideoBiosSetMode(std::uint8_t mode) {
  CheckStopRequest();
  if (trace_ != nullptr) TraceLine(trace_, clock_.Now(), "mode %02x", mode);
  VgaSetMode(vga_, mode);
}

bool Machine::KeyWaiting() {
  CheckStopRequest();
  DrainInbox();
  CatchUp();
  const bool waiting = KeyboardBufferCount(keyboard_) > 0;
  if (trace_ != nullptr) TraceLine(trace_, clock_.Now(), "keywaiting %d", waiting ? 1 : 0);
  return waiting;
}

std::uint8_t Machine::TakeKey() {
  CheckStopRequest();
  DrainInbox();
  CatchUp();
  for (;;) {
    BreakTest();
    if (const std::optional<PcKey> key = KeyboardBufferTake(keyboard_)) {
      if (trace_ != nullptr) {
        TraceLine(trace_, clock_.Now(), "takekey %02x %02x", key->code, key->scan);
      }
      return key->code;
    }
    // Nothing waits: sleep until something happens that may bring a key.
    WaitUntil(next_event_.time);
  }
}

void Machine::WaitMilliseconds(std::uint16_t count) {
  CheckStopRequest();
  if (trace_ != nullptr) TraceLine(trace_, clock_.Now(), "wait %u", unsigned{count});
  WaitUntil(clock_.Now() + count * kDotsPerMillisecond);
}

void Machine::ExitProgram(std::uint8_t status) {
  CheckStopRequest();
  DrainInbox();
  BreakTest();
  End(RunResult::End::kExited, status);
}

// Time and events.

void Machine::WaitUntil(Dots target, Pace pace) {
  CheckStopRequest();
  DrainInbox();
  while (next_event_.time <= target) {
    // The picture of a display start is the one the program left before it
    // waited; the host may take it a little before its time.
    SleepUntil(next_event_.time,
               next_event_.kind == Event::Kind::kDisplayStart ? Pace::kMayLead : Pace::kOnTime);
    FireNextEvent();
  }
  SleepUntil(target, pace);
}

void Machine::CatchUp() {
  const Dots now = clock_.Now();
  if (next_event_.time <= now) WaitUntil(now);
}

void Machine::SleepUntil(Dots time, Pace pace) {
  while (clock_.Now() < time) {
    if (pace == Pace::kMayLead) {
      clock_.PassTo(time);
    } else {
      clock_.WaitUntil(time);
    }
    CheckStopRequest();
    DrainInbox();
  }
}

void Machine::FindNextEvent() {
  next_event_ = {Event::Kind::kRetraceStart, RetraceStartTime(retrace_starts_ + 1)};
  const Dots display = display_starts_ * kDotsPerFrame;
  if (display < next_event_.time) next_event_ = {Event::Kind::kDisplayStart, display};
  if (next_timed_input_ < timed_inputs_.size()) {
    const Dots input = timed_inputs_[next_timed_input_].time;
    if (input < next_event_.time) next_event_ = {Event::Kind::kInput, input};
  }
  // At the same time as the time limit, the planned end is the one that came.
  if (planned_end_ < next_event_.time) next_event_ = {Event::Kind::kPlannedEnd, planned_end_};
  if (time_limit_ < next_event_.time) next_event_ = {Event::Kind::kTimeLimit, time_limit_};
}

void Machine::FireNextEvent() {
  switch (next_event_.kind) {
    case Event::Kind::kRetraceStart:
      ++retrace_starts_;
      if (trace_ != nullptr) {
        TraceLine(trace_, clock_.Now(), "retrace %llu",
                  static_cast<unsigned long long>(retrace_starts_));
      }
      for (MachineObserver* observer : observers_) observer->OnRetraceStart(*this, retrace_starts_);
      DeliverFrameInputs(retrace_starts_);
      break;
    case Event::Kind::kDisplayStart:
      ++display_starts_;
      for (MachineObserver* observer : observers_) observer->OnDisplayStart(*this);
      break;
    case Event::Kind::kInput:
      Deliver(timed_inputs_[next_timed_input_++].input);
      break;
    case Event::Kind::kTimeLimit:
      if (trace_ != nullptr) TraceLine(trace_, clock_.Now(), "timelimit");
      throw RunEnd{{RunResult::End::kTimeLimit, 0}};
    case Event::Kind::kPlannedEnd:
      if (trace_ != nullptr) TraceLine(trace_, clock_.Now(), "until");
      throw RunEnd{{RunResult::End::kPlannedEnd, 0}};
  }
  FindNextEvent();
}

std::uint8_t Machine::ReadInputStatus() {
  CatchUp();
  const Dots now = clock_.Now();
  std::uint8_t value = VgaReadPort(vga_, kVgaInputStatusPort, now);
  // A poll that would see no change sleeps until the bit changes, and sees the
  // change: a real clock may wake after the short retrace is already over, when
  // a CPU polling in a loop would still have caught it. The end of the retrace
  // only the program sees, and the next retrace start follows soon after: a real
  // clock runs ahead to it and sleeps once a frame, until that start.
  if (value == last_input_status_) {
    WaitUntil(NextRetraceChange(now), InRetrace(now) ? Pace::kMayLead : Pace::kOnTime);
    value ^= kVgaRetraceBit;
  }
  last_input_status_ = value;
  return value;
}

// Keyboard and console.

void Machine::DeliverFrameInputs(std::uint64_t frame) {
  while (next_frame_input_ < frame_inputs_.size() &&
         frame_inputs_[next_frame_input_].frame <= frame) {
    Deliver(frame_inputs_[next_frame_input_++].input);
  }
}

void Machine::Deliver(const KeyInput& input) {
  if (!input.is_break) {
    EnterKey(input.key);
    return;
  }
  if (trace_ != nullptr) TraceLine(trace_, clock_.Now(), "break");
  break_pending_ = true;
  EnterKey({0, 0});
}

void Machine::EnterKey(PcKey key) {
  // A full buffer drops the key; a real BIOS beeps.
  if (KeyboardBufferPut(keyboard_, key) && trace_ != nullptr) {
    TraceLine(trace_, clock_.Now(), "key %02x %02x", key.code, key.scan);
  }
}

void Machine::DrainInbox() {
  if (!inbox_filled_.load(std::memory_order_acquire)) [[likely]]
    return;
  std::vector<KeyInput> inputs;
  {
    const std::lock_guard lock(inbox_mutex_);
    inputs.swap(inbox_);
    inbox_filled_.store(false, std::memory_order_relaxed);
  }
  for (const KeyInput& input : inputs) Deliver(input);
}

void Machine::BreakTest() {
  if (!break_pending_) return;
  KeyboardBufferClear(keyboard_);
  for (const std::uint8_t character : kBreakEcho) VgaTeletype(vga_, rom_, character);
  if (trace_ != nullptr) {
    TraceLine(trace_, clock_.Now(), "console %02x %02x %02x %02x", kBreakEcho[0], kBreakEcho[1],
              kBreakEcho[2], kBreakEcho[3]);
  }
  End(RunResult::End::kExited, 255);
}

void Machine::EndStopped() {
  const int request = stop_request_.load(std::memory_order_relaxed);
  if (request == kPowerOffRequest) {
    if (trace_ != nullptr) TraceLine(trace_, clock_.Now(), "poweroff");
    End(RunResult::End::kPoweredOff, 255);
  }
  if (trace_ != nullptr) TraceLine(trace_, clock_.Now(), "stop");
  End(RunResult::End::kStopped, request);
}

void Machine::End(RunResult::End how, int status) {
  if (trace_ != nullptr) TraceLine(trace_, clock_.Now(), "exit %d", status);
  throw RunEnd{{how, status}};
}

// Memory.

// The ROM's segment here, every other one to the card, which answers its own
// and reads 0 and drops writes elsewhere: each segment is compared once.
std::uint8_t Machine::ReadMemory(std::uint16_t segment, std::uint16_t offset) const {
  if (segment == kRomSegment) return RomRead(rom_, offset);
  return VgaReadMemory(vga_, segment, offset);
}

void Machine::WriteMemory(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  VgaWriteMemory(vga_, segment, offset, value);
}

}  // namespace pc
