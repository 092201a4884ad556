/*
 * Makes recordings of a running machine's pictures on a second thread, so that encoding does not
 * hold up the intro. At each retrace start OnRetraceStart packs what differs from sent_ into a
 * Handover and Push queues it; Work takes them in order, applies each to picture_ and feeds the
 * recorders from that copy. As a handover holds only differences, none may be lost or reordered
 * once queued. Flags set under the queue's lock tell Work to drop recordings, and atomics tell the
 * intro's thread whether pictures are still wanted. OnRunEnd must come before Join, since its
 * handover is what ends Work.
 */
#include "linux_host/window/window_recording.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "linux_host/messages/program_name.h"
#include "linux_host/window/lower_priority.h"
#include "pc/keyboard_buffer.h"

namespace host {
namespace {

constexpr std::size_t kRowBytes = pc::kGraphicsWidth;
constexpr std::size_t kTextBytes = sizeof(pc::Picture::text);

// What the allocator keeps of a dropped encoder's memory goes back to the
// system, rather than staying resident for the rest of the run.
void GiveMemoryBack() {
  malloc_trim(0);
}

}  // namespace

// The members are built in the order the class declares them: tell_ copies `tell` before toggled_
// moves it away, and thread_ comes last, so that Work starts with every other member ready.
WindowRecording::WindowRecording(Recorder* run_recorder, const pc::Rom& rom,
                                 std::function<void(const std::string&)> tell)
    : run_recorder_(run_recorder),
      rom_(rom),
      tell_(tell),
      run_going_(run_recorder != nullptr),
      toggled_(std::move(tell)),
      thread_([this] { Work(); }) {}

WindowRecording::~WindowRecording() {
  Join();
}

void WindowRecording::OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) {
  // Several presses between two retraces count as one, since the exchange takes a flag and not a
  // number.
  const bool toggle = toggle_asked_.exchange(false);
  if (toggle) ++toggles_waiting_;
  if (!run_going_ && !toggled_going_ && toggles_waiting_ == 0) {
    // Nothing records, so the copies go stale; the next handover will carry the whole picture.
    in_step_ = false;
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    // The equality raises the flag when exactly 350 wait, not again at 351 and up, so one backlog
    // does not cost a recording at each retrace while it grows.
    if (waiting_.size() == kMaxWaiting) slow_ = true;
    if (waiting_.size() >= kMostWaiting) {
      // The changes stay in the next picture handed over, measured against
      // the last one that was.
      behind_ = true;
      if (toggle) {
        // The press is asked for again and will be counted anew at the next retrace, so its count
        // is taken back here.
        --toggles_waiting_;
        toggle_asked_ = true;
      }
      return;
    }
  }
  Handover handover = Changes(machine);
  handover.frame = frame;
  handover.key_waiting = pc::KeyboardBufferCount(machine.keyboard()) > 0;
  handover.toggle = toggle;
  Push(std::move(handover));
}

// Queued even when nothing records or the queue is full, because Work returns only on kEnd or
// kStopped.
void WindowRecording::OnRunEnd(const pc::Machine& machine, const pc::RunResult& result) {
  Handover handover = Changes(machine);
  handover.kind =
      result.end == pc::RunResult::End::kStopped ? Handover::Kind::kStopped : Handover::Kind::kEnd;
  handover.time = machine.Now();
  Push(std::move(handover));
}

void WindowRecording::Join() {
  // A second call, such as the destructor's after an explicit Join, finds nothing to join and
  // returns.
  if (thread_.joinable()) thread_.join();
}

WindowRecording::Handover WindowRecording::Changes(const pc::Machine& machine) {
  const pc::VgaCard& vga = machine.vga();
  Handover handover;
  // sent_ is brought up to date below along with the handover, so each call measures from the one
  // before.
  if (in_step_) {
    handover.changes = ChangesFrom(sent_, vga);
  } else {
    handover.changes.rows.set();
    handover.changes.palette = handover.changes.mode = handover.changes.text = true;
    in_step_ = true;
  }
  const PictureChanges& changes = handover.changes;
  handover.rows.reserve(changes.rows.count() * kRowBytes);
  for (int y = 0; y < pc::kGraphicsHeight; ++y) {
    if (!changes.rows.test(y)) continue;
    const std::uint8_t* row = &vga.graphics_memory[y * kRowBytes];
    // Changed rows are packed without gaps: with rows 2 and 5 changed, row 5 starts at kRowBytes.
    // Apply walks the same row set to unpack them.
    handover.rows.insert(handover.rows.end(), row, row + kRowBytes);
    std::memcpy(&sent_.pixels[y * kRowBytes], row, kRowBytes);
  }
  if (changes.palette) handover.dac = sent_.dac = vga.dac;
  handover.mode = sent_.mode = vga.mode;
  if (changes.text) {
    handover.text.assign(vga.text_memory.begin(), vga.text_memory.begin() + kTextBytes);
    std::memcpy(sent_.text.data(), vga.text_memory.data(), kTextBytes);
  }
  return handover;
}

void WindowRecording::Push(Handover handover) {
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(handover));
  }
  handed_over_.notify_one();
}

void WindowRecording::Work() {
  LowerThisThreadsPriority();
  while (true) {
    Handover handover;
    bool slow = false;
    bool behind = false;
    {
      std::unique_lock lock(mutex_);
      // The condition also covers a handover pushed before the wait began, whose notification
      // nobody heard.
      handed_over_.wait(lock, [this] { return !waiting_.empty(); });
      handover = std::move(waiting_.front());
      waiting_.pop_front();
      // Both flags are cleared as they are read, so each is acted on once, outside the lock.
      slow = std::exchange(slow_, false);
      behind = std::exchange(behind_, false);
    }
    // Applied before anything is dropped and whatever the kind, since later differences build on
    // it.
    Apply(handover);
    if (behind) {
      DropBehind();
    } else if (slow) {
      DropSlowest();
    }
    switch (handover.kind) {
      case Handover::Kind::kRetrace:
        if (handover.toggle) {
          std::filesystem::path folder;
          {
            const std::lock_guard lock(folder_mutex_);
            folder = folder_;
          }
          toggled_.Toggle(handover.frame, picture_, rom_, folder);
          // Counted down only after Toggle has run, so that pictures keep coming while the press
          // is waiting.
          --toggles_waiting_;
        }
        if (run_recorder_ != nullptr && run_going_) {
          run_recorder_->TakeRetrace(handover.frame, handover.key_waiting, picture_, rom_);
          DropFailed();
        }
        toggled_.TakeRetrace(handover.frame, handover.key_waiting, picture_, rom_);
        toggled_going_ = toggled_.going();
        break;
      case Handover::Kind::kEnd:
        if (run_recorder_ != nullptr) run_recorder_->StopWith(picture_, rom_, handover.time);
        toggled_.End(picture_, rom_, handover.time);
        return;
      case Handover::Kind::kStopped:
        // A signal: the recordings would be cut short, so they are dropped.
        if (run_recorder_ != nullptr) run_recorder_->Drop();
        toggled_.Drop();
        return;
    }
  }
}

void WindowRecording::Apply(const Handover& handover) {
  const std::uint8_t* row = handover.rows.data();
  for (int y = 0; y < pc::kGraphicsHeight; ++y) {
    if (!handover.changes.rows.test(y)) continue;
    std::memcpy(&picture_.pixels[y * kRowBytes], row, kRowBytes);
    row += kRowBytes;
  }
  if (handover.changes.palette) picture_.dac = handover.dac;
  picture_.mode = handover.mode;
  if (handover.changes.text) std::memcpy(picture_.text.data(), handover.text.data(), kTextBytes);
}

// "intro: cannot write "a.webm": No space left on device; stopped, and dropped;
// the other recordings go on".
void WindowRecording::DropFailed() {
  const std::vector<std::string> failed = run_recorder_->DropFailed();
  if (failed.empty()) return;
  // SlowestGoing has a value only while some file is still being made; this is settled first
  // because the ending of the lines below depends on it.
  run_going_ = run_recorder_->SlowestGoing().has_value();
  for (const std::string& line : failed) {
    Tell(line + (run_going_ || toggled_going_ ? "; stopped, and dropped; the other recordings go on"
                                              : "; stopped, and dropped"));
  }
  GiveMemoryBack();
}

// "intro: "a.webm" fell 5 s behind the intro; stopped, and dropped; the other
// recordings go on".
void WindowRecording::DropSlowest() {
  const std::optional<Recorder::Slowest> run_slowest =
      run_going_ ? run_recorder_->SlowestGoing() : std::nullopt;
  const std::optional<std::chrono::nanoseconds> toggled = toggled_.PerPicture();
  std::string path;
  const std::string fell =
      "fell " + std::to_string(kMaxWaiting / 70) + " s behind the intro; stopped, and dropped";
  // The greater time per picture loses, and a tie goes against the --record file: at 12 ms against
  // the GIF's 9 ms the file is dropped, at 8 ms the GIF is.
  if (run_slowest && (!toggled || run_slowest->per_picture >= *toggled)) {
    run_recorder_->DropOne(run_slowest->index, "it " + fell);
    path = run_slowest->path;
    run_going_ = run_recorder_->SlowestGoing().has_value();
    // Set for --record files only, not for the GIF; RunWindow reads it after Join and then returns
    // the failure status.
    fell_behind_ = true;
  } else if (std::optional<std::string> dropped = toggled_.Drop()) {
    path = *dropped;
    toggled_going_ = false;
  } else {
    return;
  }
  Tell(std::string(ProgramName()) + ": \"" + path + "\" " + fell +
       (run_going_ || toggled_going_ ? "; the other recordings go on" : ""));
  GiveMemoryBack();
}

// "intro: the recording fell 10 s behind the intro; stopped, "a.mp4" and "b.gif"
// dropped".
void WindowRecording::DropBehind() {
  std::vector<std::string> paths;
  if (run_going_) {
    paths = run_recorder_->Drop();
    run_going_ = false;
    fell_behind_ = true;
  }
  if (std::optional<std::string> path = toggled_.Drop()) paths.push_back(*path);
  toggled_going_ = false;
  if (paths.empty()) return;
  std::string files;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // Three paths come out as "a", "b" and "c": a comma before the second, "and" before the last.
    if (i > 0) files += i + 1 == paths.size() ? " and " : ", ";
    files += "\"" + paths[i] + "\"";
  }
  Tell(std::string(ProgramName()) + ": the recording fell " + std::to_string(kMostWaiting / 70) +
       " s behind the intro; stopped, " + files + " dropped");
  GiveMemoryBack();
}

// On the terminal, and in the title without the program's name.
void WindowRecording::Tell(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  if (tell_) tell_(WithoutProgramName(line));
}

}  // namespace host
