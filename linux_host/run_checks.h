// The checks of a parsed command line that need it whole, made before anything
// runs: times beyond the time limit or the run's end, options that would go
// unused. Each check is one row of a table, in the order they are made; the
// first that fails gives the one line the program prints, with status 2.
#pragma once

#include <optional>
#include <string>

#include "linux_host/options.h"
#include "pc/dot_clock.h"
#include "pc/when.h"

namespace host {

// What the user gave, beyond the values in HostOptions.
struct GivenOptions {
  bool time_limit = false;   // --time-limit, else the default one
  bool record_size = false;  // --record-size
  // The times as typed, which messages quote.
  std::string until;        // --until
  std::string shot;         // --shot
  std::string record_from;  // --record-from
};

// Makes every check in turn; the first failure's line. A check may complete
// `options`: without --time-limit, the limit grows to cover a later --until or key.
std::optional<std::string> CheckBeforeTheRun(const GivenOptions& given, HostOptions& options);

// When a key or --until arrives on the virtual clock; a frame too far off for
// the clock never does.
std::optional<pc::Dots> ArrivalTime(const pc::When& when);

}  // namespace host
