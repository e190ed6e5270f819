#include "console/speaker.h"

// Silent until the sound device is wired up.
struct Speaker::Device {};

Speaker::Speaker() = default;
Speaker::~Speaker() = default;
void Speaker::open() {}
void Speaker::play(Clock::time_point, double, double) {}
void Speaker::close() {}
