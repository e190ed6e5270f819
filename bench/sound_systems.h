#pragma once
// Where the program's sound goes in a benchmark: a private PulseAudio server with a null sink, as
// a desktop's sound server takes it, or SDL's disk driver, which writes it into a file.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio_capture.h"
#include "process_stats.h"
#include "pulse_server.h"

class SoundSystem {
 public:
  enum class Kind { pulseAudio, diskDriver };
  static constexpr Kind kinds[] = {Kind::pulseAudio, Kind::diskDriver};

  // Starts the server, or prepares the file.
  explicit SoundSystem(Kind kind);

  std::string name() const;
  // Why the program cannot be measured with it (the server did not start), if it cannot.
  std::optional<std::string> unavailable() const;
  // For the program: the variables that send its sound here.
  std::vector<std::string> environment() const;
  // Whether the program's sound device is open on it now.
  bool deviceOpen(pid_t pid) const;

  // What the game and the sound server (where there is one) have used so far.
  struct Sample {
    ProcessSample game;
    std::optional<ProcessSample> server;
  };
  Sample sample(pid_t game) const;
  // The figures a run is held to: the game's alone, and the game's and the server's together.
  struct Goals {
    double gameCpu;
    std::optional<double> gameWakeups;
    double wholeCpu;
    std::optional<double> wholeWakeups;
  };
  // The game's usage between two samples; with a server, the server's and the sum beside it.
  void reportUsage(const std::string& what, const Sample& before, const Sample& after,
                   const Goals& goals) const;
  // The server with no client for `duration`: the floor under what it costs beside the game.
  void reportServerAlone(const std::string& what, std::chrono::milliseconds duration) const;

 private:
  std::unique_ptr<PulseServer> server_;
  std::unique_ptr<AudioCapture> capture_;
};

// Runs `measure` with each sound system in turn, `what` and the system's name naming the run; a
// system that is not available here is reported as such.
void withEachSoundSystem(
    const std::string& what,
    const std::function<void(const SoundSystem& sound, const std::string& run)>& measure);
