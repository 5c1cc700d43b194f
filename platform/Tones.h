// Tones from the speaker: each call blocks for the tone's duration.
#pragma once

class Tones {
 public:
  virtual ~Tones() = default;
  virtual void beep(int frequencyHz, int durationMs) = 0;
};

// Plays a sine tone on the default ALSA device; without a sound device it waits silently for
// the same time, so the program's pacing does not depend on the hardware.
class AlsaTones : public Tones {
 public:
  void beep(int frequencyHz, int durationMs) override;
};
