// What the video module holds for the program that loads it (video_module.h):
// its version in an ELF note, which the program reads from the file before it
// loads it, so that a module of another version is never loaded and nothing in
// it runs; and one C symbol, looked up by name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "linux_host/recording/recording_encoder.h"

// The note: its name and type, and the longest version it holds.
inline constexpr char kVideoModuleNoteName[] = "kobaltmuehle95";
inline constexpr unsigned kVideoModuleNoteType = 1;
inline constexpr std::size_t kVideoModuleVersionBytes = 16;

// The note as the module lays it out: an ELF note header, the name and the
// version, each padded with zeros to a multiple of 4 bytes.
struct VideoModuleNote {
  std::uint32_t name_size = sizeof kVideoModuleNoteName;
  std::uint32_t version_size = kVideoModuleVersionBytes;
  std::uint32_t type = kVideoModuleNoteType;
  char name[(sizeof kVideoModuleNoteName + 3) / 4 * 4] = {};
  char version[kVideoModuleVersionBytes] = {};
};

// The note of a module built for the program `version` ("1.1.0").
template <std::size_t N>
constexpr VideoModuleNote MakeVideoModuleNote(const char (&version)[N]) {
  static_assert(N <= kVideoModuleVersionBytes, "the version is too long for the module's note");
  VideoModuleNote note;
  for (std::size_t i = 0; i < sizeof kVideoModuleNoteName; ++i)
    note.name[i] = kVideoModuleNoteName[i];
  for (std::size_t i = 0; i < N; ++i) note.version[i] = version[i];
  return note;
}

// The module's note, in an allocated note section, which the linker puts in a
// PT_NOTE segment: `VIDEO_MODULE_NOTE(kNote) = MakeVideoModuleNote("1.1.0");`.
#define VIDEO_MODULE_NOTE(name) \
  __attribute__((section(".note.kobaltmuehle95"), used, aligned(4))) const VideoModuleNote name

// The symbol's name, for dlsym.
inline constexpr char kVideoModuleEncoderSymbol[] = "kobaltmuehle95_video_encoder";

// Visible from the module, which hides all else.
extern "C" {
// The start of the module's encoder for `extension` (".mp4", in lower case), or
// nullptr for an extension it has no encoder for.
__attribute__((visibility("default"))) host::StartEncoder kobaltmuehle95_video_encoder(
    const char* extension);
}

// The type of kobaltmuehle95_video_encoder, as the program finds it.
using VideoModuleEncoderLookup = decltype(&kobaltmuehle95_video_encoder);
