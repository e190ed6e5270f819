#include "sound_systems.h"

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
