// Sine tones through ALSA, with a silent wait as fallback. libasound is loaded at the first tone:
// most starts of the program play none, and its loading and relocations cost every start.
#include "platform/Tones.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/OnDemandLibrary.h"

namespace {

constexpr unsigned kSampleRate = 44100;

// ALSA reports a missing card on stderr; a missing sound device is normal here.
void silentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The ALSA functions a tone needs; all null when the library cannot be loaded.
struct Alsa {
  decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;
  decltype(&snd_pcm_open) open = nullptr;
  decltype(&snd_pcm_set_params) setParams = nullptr;
  decltype(&snd_pcm_writei) writei = nullptr;
  decltype(&snd_pcm_recover) recover = nullptr;
  decltype(&snd_pcm_drain) drain = nullptr;
  decltype(&snd_pcm_close) close = nullptr;

  bool loaded() const {
    return setErrorHandler && open && setParams && writei && recover && drain && close;
  }
};

// Loaded once, on the first call, and kept for the life of the process.
const Alsa* alsa() {
  static const Alsa functions = [] {
    Alsa found;
    QLibrary library(QStringLiteral("asound"), 2);
    if (!library.load()) return found;
    resolveFunction(library, "snd_lib_error_set_handler", found.setErrorHandler);
    resolveFunction(library, "snd_pcm_open", found.open);
    resolveFunction(library, "snd_pcm_set_params", found.setParams);
    resolveFunction(library, "snd_pcm_writei", found.writei);
    resolveFunction(library, "snd_pcm_recover", found.recover);
    resolveFunction(library, "snd_pcm_drain", found.drain);
    resolveFunction(library, "snd_pcm_close", found.close);
    return found;
  }();
  return functions.loaded() ? &functions : nullptr;
}

bool playSine(int frequencyHz, int durationMs) {
  const Alsa* snd = alsa();
  if (snd == nullptr) return false;
  snd->setErrorHandler(silentAlsaErrors);
  snd_pcm_t* pcm = nullptr;
  if (snd->open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
  bool played = false;
  if (snd->setParams(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                     50000) >= 0) {
    const auto frames = static_cast<size_t>(kSampleRate) * static_cast<size_t>(durationMs) / 1000;
    std::vector<int16_t> samples(frames);
    const double step = 2.0 * std::numbers::pi * frequencyHz / kSampleRate;
    for (size_t i = 0; i < frames; ++i)
      samples[i] = static_cast<int16_t>(8000.0 * std::sin(step * static_cast<double>(i)));
    size_t written = 0;
    played = true;
    while (written < frames) {
      const snd_pcm_sframes_t n = snd->writei(pcm, samples.data() + written, frames - written);
      if (n < 0 && snd->recover(pcm, static_cast<int>(n), 1) < 0) {
        played = false;
        break;
      }
      if (n > 0) written += static_cast<size_t>(n);
    }
    if (played) snd->drain(pcm);
  }
  snd->close(pcm);
  return played;
}

}  // namespace

void AlsaTones::beep(int frequencyHz, int durationMs) {
  if (durationMs <= 0) return;
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::milliseconds(durationMs);
  if (frequencyHz > 0) playSine(frequencyHz, durationMs);
  // Whether the tone played, failed part-way or had no device: the call lasts its duration.
  std::this_thread::sleep_until(end);
}
