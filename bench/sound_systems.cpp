#include "sound_systems.h"

#include <thread>

#include "report.h"

SoundSystem::SoundSystem(Kind kind) {
  if (kind == Kind::pulseAudio)
    server_ = std::make_unique<PulseServer>();
  else
    capture_ = std::make_unique<AudioCapture>();
}

std::string SoundSystem::name() const {
  return server_ ? "PulseAudio" : "SDL disk driver";
}

std::optional<std::string> SoundSystem::unavailable() const {
  if (server_ && !server_->running())
    return "the PulseAudio server did not start: " + server_->log();
  return std::nullopt;
}

std::vector<std::string> SoundSystem::environment() const {
  if (!server_) return capture_->environment();
  std::vector<std::string> variables = server_->environment();
  variables.push_back("SDL_AUDIODRIVER=pulse");
  return variables;
}

bool SoundSystem::deviceOpen(pid_t pid) const {
  return server_ ? server_->hasStream("LETTERHUTSELS") : capture_->deviceOpen(pid);
}

SoundSystem::Sample SoundSystem::sample(pid_t game) const {
  Sample sample{sampleProcess(game), std::nullopt};
  if (server_) sample.server = sampleProcess(server_->pid());
  return sample;
}

void SoundSystem::reportUsage(const std::string& what, const Sample& before, const Sample& after,
                              const Goals& goals) const {
  Usage game = usageBetween(before.game, after.game);
  ::reportUsage(what, game, goals.gameCpu, goals.gameWakeups);
  if (!before.server || !after.server) return;
  Usage server = usageBetween(*before.server, *after.server);
  reading(what + ", the sound server: CPU", server.whole.cpuPercent, "%");
  reading(what + ", the sound server: wakeups a second", server.whole.wakeupsPerSecond, "/s");
  figure(what + ", game + server: CPU", game.whole.cpuPercent + server.whole.cpuPercent, "%",
         goals.wholeCpu);
  double wakeups = game.whole.wakeupsPerSecond + server.whole.wakeupsPerSecond;
  if (goals.wholeWakeups)
    figure(what + ", game + server: wakeups a second", wakeups, "/s", *goals.wholeWakeups);
  else
    reading(what + ", game + server: wakeups a second", wakeups, "/s");
}

void SoundSystem::reportServerAlone(const std::string& what,
                                    std::chrono::milliseconds duration) const {
  if (!server_) return;
  ProcessSample before = sampleProcess(server_->pid());
  std::this_thread::sleep_for(duration);
  Usage usage = usageBetween(before, sampleProcess(server_->pid()));
  reading(what + ", the sound server with no client (floor): CPU", usage.whole.cpuPercent, "%");
  reading(what + ", the sound server with no client (floor): wakeups a second",
          usage.whole.wakeupsPerSecond, "/s");
}

void withEachSoundSystem(
    const std::string& what,
    const std::function<void(const SoundSystem& sound, const std::string& run)>& measure) {
  for (SoundSystem::Kind kind : SoundSystem::kinds) {
    SoundSystem sound(kind);
    std::string run = what + ", " + sound.name();
    if (auto why = sound.unavailable())
      unmeasured(run, *why);
    else
      measure(sound, run);
  }
}
