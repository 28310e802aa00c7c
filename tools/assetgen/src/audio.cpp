// Sound effects (16-bit mono WAV) and music (mono MP3 through LAME), synthesised from notes.
// Everything is computed from fixed numbers; the noise source is a seeded generator.
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "generate.h"
#include "plist_writer.h"

namespace assetgen {

namespace {

// Every duration and frequency below becomes samples through this rate, and both writers put it in
// their output. A partial above half of it, 11025 Hz, would fold back to a lower pitch.
constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

using Buffer = std::vector<float>;

// A linear congruential generator. Its whole state is `s`, so one seed gives one fixed sequence
// and each rebuild yields the same samples.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed) {}
    float next() {
        // The modulus is the natural wrap of unsigned 32-bit arithmetic, so the type must stay
        // `uint32_t`.
        s = s * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat after short periods in a generator of this kind. The
        // 24 bits left fit a float exactly: 0 gives -1, and 0xffffff gives just under 1.
        return static_cast<float>((s >> 8) & 0xffffff) / 8388608.0f - 1.0f;
    }
};

// The sample count is truncated: 0.07 s is 1543.5 samples and gives 1543. The mixing functions
// round instead, so they may run a sample past the end and rely on their bounds checks.
Buffer silence(double seconds) {
    return Buffer(static_cast<size_t>(seconds * kRate), 0.0f);
}

// Equal temperament with note 69 at 440 Hz. Twelve steps double the pitch, so 81 gives 880 Hz and
// 60 about 261.6 Hz.
double noteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Adds samples: f(t) for t in [0, dur), at time t0; wraps around when wrap is set (loops).
void add(Buffer& b, double t0, double dur, const std::function<double(double)>& f,
         bool wrap = false) {
    // Both values are rounded to whole samples once, so the loop works on integers and gathers no
    // timing error.
    long start = std::lround(t0 * kRate), n = std::lround(dur * kRate);
    for (long i = 0; i < n; ++i) {
        long k = start + i;
        // The modulo divides by the buffer size, so a wrapping call needs a non-empty buffer.
        if (wrap) k %= static_cast<long>(b.size());
        // Without wrap, whatever falls outside the buffer is dropped. Effects depend on this,
        // since their note tails often outlast the buffer.
        if (k < 0 || k >= static_cast<long>(b.size())) continue;
        // `f` receives the time since the note began, not the position in the buffer, so a wrapped
        // tail carries on in phase. Adding rather than assigning lets sounds overlap.
        b[static_cast<size_t>(k)] += static_cast<float>(f(static_cast<double>(i) / kRate));
    }
}

// A straight rise to 1 at `attack`, then an exponential fall. `decay` is a rate per second: at 6
// the level is down to 37 % one sixth of a second after the peak. With an attack of 0 the first
// branch is not taken for t >= 0, so nothing divides by zero.
double env(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) * decay);
}

// A bell: a few inharmonic partials that fade at different speeds.
void bell(Buffer& b, double t0, double hz, double amp, double decay = 6.0, bool wrap = false) {
    // The length follows the decay so that the cut is inaudible: at the default 6 it is 1.05 s,
    // when the envelope is near 0.2 %.
    add(
        b, t0, 6.0 / decay + 0.05,
        [=](double t) {
            double e = env(t, 0.003, decay);
            // The upper partials carry their own exponential on top of `e`, so they fade at about
            // two and three times the rate of the fundamental. The strike starts bright and ends
            // almost as a pure sine.
            return amp * e *
                   (std::sin(kTau * hz * t) +
                    0.35 * std::exp(-t * decay) * std::sin(kTau * hz * 2.01 * t) +
                    0.15 * std::exp(-t * decay * 2) * std::sin(kTau * hz * 3.98 * t));
        },
        wrap);
}

// A soft pluck: a few harmonics with a quick decay.
void pluck(Buffer& b, double t0, double hz, double amp, double decay, bool wrap = false) {
    // Cut at about 0.6 % of the peak. With the decay of 9 that `music` uses, a pluck lasts 0.58 s
    // and so rings on under the next one.
    add(
        b, t0, 5.0 / decay + 0.02,
        [=](double t) {
            double e = env(t, 0.004, decay);
            double s = std::sin(kTau * hz * t) +
                       0.3 * std::sin(kTau * hz * 2 * t) * std::exp(-t * decay) +
                       0.12 * std::sin(kTau * hz * 3 * t) * std::exp(-t * decay * 1.5);
            return amp * e * s;
        },
        wrap);
}

// A sustained tone with attack and release, for pads, bass and the melody.
void tone(Buffer& b, double t0, double dur, double hz, double amp, int harmonics, double vibrato,
          bool wrap = false) {
    // Release time in seconds. It is added after `dur`, so a tone takes up `dur` + 0.08 s, and
    // notes placed closer than that overlap.
    double rel = 0.08;
    add(
        b, t0, dur + rel,
        [=](double t) {
            // Rises over 20 ms, holds, then falls in a straight line once `dur` has passed. The
            // `max` keeps the level from going negative if rounding puts a sample beyond the
            // release.
            double a =
                std::min(1.0, t / 0.02) * (t > dur ? std::max(0.0, 1.0 - (t - dur) / rel) : 1.0);
            // The vibrato shifts the phase, in radians, 5.5 times a second and grows to full depth
            // over 0.3 s, so short notes stay almost steady. Zero switches it off.
            double ph = kTau * hz * t + vibrato * std::sin(kTau * 5.5 * t) * std::min(1.0, t / 0.3);
            double s = 0;
            // Multiplying the whole phase by `h` keeps the harmonics locked to the fundamental,
            // vibrato included. The weights are 1, 1/4, 1/9 and so on, which keeps the tone
            // mellow.
            for (int h = 1; h <= harmonics; ++h) s += std::sin(ph * h) / (h * h);
            return amp * a * s;
        },
        wrap);
}

// A sine whose pitch slides from f0 to f1.
void sweep(Buffer& b, double t0, double dur, double f0, double f1, double amp, double decay) {
    // The phase is summed sample by sample. Computing sin(kTau * f * t) with a moving `f` would
    // slide twice as far: a sweep from 480 to 820 Hz would end near 1160 Hz.
    double ph = 0;
    long start = std::lround(t0 * kRate), n = std::lround(dur * kRate);
    for (long i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate, f = f0 + (f1 - f0) * (t / dur);
        ph += kTau * f / kRate;
        long k = start + i;
        if (k >= 0 && k < static_cast<long>(b.size()))
            b[static_cast<size_t>(k)] +=
                static_cast<float>(amp * env(t, 0.004, decay) * std::sin(ph));
    }
}

// Low-passed noise with a moving cutoff: whooshes and booms.
void noise(Buffer& b, double t0, double dur, double c0, double c1, double amp, double decay,
           uint32_t seed) {
    // Each call owns its generator, so a sound does not depend on what was synthesised before it.
    Noise n(seed);
    double y = 0;
    long start = std::lround(t0 * kRate), len = std::lround(dur * kRate);
    for (long i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / kRate, c = c0 + (c1 - c0) * (t / dur);
        // The share of the gap to the new sample that the filter closes in one step, recomputed as
        // the cutoff moves. At 400 Hz it is about 0.11, a dull rumble; at 4000 Hz about 0.68,
        // close to plain noise.
        double a = 1.0 - std::exp(-kTau * c / kRate);
        // `y` is the filter's memory and lives outside the loop; resetting it would break the
        // low-pass. It advances even for samples that land outside the buffer.
        y += a * (n.next() - y);
        long k = start + i;
        if (k >= 0 && k < static_cast<long>(b.size()))
            b[static_cast<size_t>(k)] += static_cast<float>(amp * env(t, 0.01, decay) * y);
    }
}

// The last step of each sound, after all mixing, because the gain depends on the loudest sample of
// the sum. Scales that sample to `peak`, limits, and fades both ends.
void finish(Buffer& b, double peak = 0.7, double fade = 0.004) {
    // A tiny floor instead of 0, so an all-silent buffer does not divide by zero.
    float m = 1e-6f;
    for (float v : b) m = std::max(m, std::fabs(v));
    float g = static_cast<float>(peak) / m;
    long f = std::lround(fade * kRate);
    for (size_t i = 0; i < b.size(); ++i) {
        float e = 1.0f;
        // The first and last samples become exactly 0, which prevents a click at either end. The
        // default fade is 88 samples. If the fade rounds to 0, neither branch runs and nothing
        // divides by `f`.
        if (static_cast<long>(i) < f) e = static_cast<float>(i) / f;
        if (static_cast<long>(b.size() - 1 - i) < f)
            e = std::min(e, static_cast<float>(b.size() - 1 - i) / f);
        // The limiter lowers the final peak a little: with `peak` 0.7 the loudest sample becomes
        // tanh(0.77), about 0.65.
        b[i] = std::tanh(b[i] * g * 1.1f) * e;  // a gentle limiter keeps peaks round
    }
}

// Clamps before scaling, because a value beyond 1 would not fit 16 bits. Output of `finish`
// already lies within the range. Full scale is 32767 both ways, so -32768 does not occur.
std::vector<int16_t> pcm(const Buffer& b) {
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(b[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

bool writeWav(const std::string& path, const Buffer& b) {
    auto s = pcm(b);
    makeParentDirs(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Header numbers are written byte by byte, lowest first, as RIFF requires, whatever the byte
    // order of the host.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) std::fputc((v >> (8 * i)) & 0xff, f);
    };
    auto u16 = [&](uint16_t v) {
        std::fputc(v & 0xff, f);
        std::fputc(v >> 8, f);
    };
    uint32_t data = static_cast<uint32_t>(s.size() * 2);
    std::fputs("RIFF", f);
    // The RIFF size excludes its own 8-byte header: 4 bytes for "WAVE", 24 for the fmt chunk and 8
    // for the data header make 36. The click's 1543 samples give 3086 data bytes and a size of
    // 3122.
    u32(36 + data);
    std::fputs("WAVE", f);
    std::fputs("fmt ", f);
    // The fmt chunk, whose field order is fixed: 16 bytes long, format 1 (PCM), one channel,
    // sample rate, bytes per second, bytes per frame, bits per sample. The last three follow from
    // 16-bit mono and must change together with `pcm`.
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fputs("data", f);
    u32(data);
    std::fwrite(s.data(), 2, s.size(), f);
    // Buffered bytes may reach the disk only on close, so its result counts as part of the write.
    return std::fclose(f) == 0;
}

bool writeMp3(const std::string& path, const Buffer& b, int kbps) {
    auto s = pcm(b);
    lame_global_flags* gf = lame_init();
    if (!gf) return false;
    lame_set_num_channels(gf, 1);
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 2);
    // With the tag on, LAME reserves a first frame that has to be rewritten after encoding; this
    // stream goes out in one pass.
    lame_set_bWriteVbrTag(gf, 0);
    // Has to follow the setters and precede encoding, since it fixes the settings. On failure the
    // handle still has to be closed.
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    // LAME's worst case is 1.25 bytes per sample plus 7200; the second 7200 leaves room for the
    // flush.
    std::vector<unsigned char> out(s.size() * 5 / 4 + 7200 * 2);
    int n = lame_encode_buffer(gf, s.data(), s.data(), static_cast<int>(s.size()), out.data(),
                               static_cast<int>(out.size()));
    // The encoder holds back the last frames until flushed, so they are appended right after the
    // first `n` bytes. A negative `n` is an error code and must not be used as an offset.
    int m = n >= 0 ? lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n) : -1;
    lame_close(gf);
    if (n < 0 || m < 0) return false;
    // Reached only after a successful encode, so a failed one neither creates nor truncates the
    // target file.
    makeParentDirs(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(out.data(), 1, static_cast<size_t>(n + m), f);
    return std::fclose(f) == 0;
}

// --- effects

Buffer click() {
    Buffer b = silence(0.07);
    add(b, 0, 0.07, [](double t) {
        return env(t, 0.001, 70) * (std::sin(kTau * 1650 * t) + 0.5 * std::sin(kTau * 2480 * t));
    });
    noise(b, 0, 0.02, 4000, 2000, 0.25, 200, 7);
    finish(b, 0.5);
    return b;
}

Buffer swapWhoosh() {
    Buffer b = silence(0.2);
    noise(b, 0, 0.2, 400, 2600, 0.8, 14, 11);
    sweep(b, 0, 0.16, 480, 820, 0.3, 18);
    finish(b, 0.45);
    return b;
}

// Two falling notes. The second release would end at 0.32 s, past the 0.3 s buffer; the rest is
// dropped and the fade in `finish` smooths the cut.
Buffer swapError() {
    Buffer b = silence(0.3);
    tone(b, 0.0, 0.08, noteHz(64), 0.5, 3, 0);
    tone(b, 0.12, 0.12, noteHz(60), 0.5, 3, 0);
    finish(b, 0.32);
    return b;
}

Buffer pop(int n) {
    static const int notes[] = {72, 74, 76, 79, 81};
    // Values outside 1 to 5 use the nearest note. For 3 the note is 79, about 784 Hz, so the sweep
    // rises from 486 to 823 Hz and the pops climb in pitch with `n`.
    double f = noteHz(notes[std::clamp(n, 1, 5) - 1]);
    Buffer b = silence(0.22);
    sweep(b, 0, 0.2, f * 0.62, f * 1.05, 0.8, 16);
    bell(b, 0.015, f * 2, 0.18, 22);
    noise(b, 0, 0.03, 3000, 1200, 0.2, 120, 20u + static_cast<uint32_t>(n));
    finish(b, 0.6);
    return b;
}

Buffer dropThud() {
    Buffer b = silence(0.14);
    sweep(b, 0, 0.14, 300, 140, 0.9, 28);
    noise(b, 0, 0.03, 1800, 600, 0.25, 90, 31);
    finish(b, 0.5);
    return b;
}

Buffer specialMade() {
    Buffer b = silence(0.7);
    int notes[] = {84, 88, 91, 96};
    // Starts are 55 ms apart while each bell rings far longer, so the rising notes pile up into a
    // chord.
    for (int i = 0; i < 4; ++i) bell(b, i * 0.055, noteHz(notes[i]), 0.5, 7);
    finish(b, 0.55);
    return b;
}

Buffer stripeZap() {
    Buffer b = silence(0.45);
    sweep(b, 0, 0.4, 1700, 320, 0.55, 6);
    // Slightly offset in pitch and time from the first sweep, so the two beat against each other
    // and sound thicker than one.
    sweep(b, 0.01, 0.38, 1720, 330, 0.3, 7);
    noise(b, 0, 0.42, 5000, 700, 0.5, 7, 41);
    finish(b, 0.6);
    return b;
}

Buffer areaBoom(double len, uint32_t seed) {
    Buffer b = silence(len);
    // Decay rates are divided by `len`, so the shape stretches with the duration: the sweep ends
    // near 1 % of its peak whether `len` is 0.6 or 1.1.
    sweep(b, 0, len, 110, 38, 1.0, 4.5 / len);
    noise(b, 0, len * 0.8, 1500, 120, 0.9, 5 / len, seed);
    // `seed + 1` gives the opening crack a different sequence from the rumble beneath it.
    noise(b, 0, 0.05, 6000, 3000, 0.3, 60, seed + 1);
    finish(b, 0.75, 0.01);
    return b;
}

Buffer colourMagic() {
    Buffer b = silence(0.8);
    for (int i = 0; i < 3; ++i)
        sweep(b, 0, 0.6, 380.0 * (1 + i * 0.004), 1500.0 * (1 + i * 0.004), 0.25, 3);
    Noise n(53);
    // `next() + 1` lies between 0 and 2, so the bells fall between 1800 and 3600 Hz. One value is
    // drawn per bell, and the fixed seed makes the sparkle the same on each build.
    for (int i = 0; i < 9; ++i) bell(b, 0.05 + i * 0.065, 1800 + 900 * (n.next() + 1), 0.14, 14);
    finish(b, 0.6);
    return b;
}

Buffer starDing() {
    Buffer b = silence(0.9);
    bell(b, 0, noteHz(91), 0.6, 5);
    bell(b, 0.0, noteHz(98), 0.25, 7);
    finish(b, 0.6);
    return b;
}

Buffer winFanfare() {
    Buffer b = silence(1.9);
    int run[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        tone(b, i * 0.13, 0.11, noteHz(run[i]), 0.35, 4, 0);
        bell(b, i * 0.13, noteHz(run[i] + 12), 0.15, 8);
    }
    // The four notes of the run return together as a held chord at 0.55 s, just after the last run
    // note at 0.39 s.
    for (int n : {72, 76, 79, 84}) tone(b, 0.55, 0.95, noteHz(n), 0.22, 4, 0.004);
    tone(b, 0.55, 0.95, noteHz(48), 0.3, 2, 0);
    bell(b, 0.55, noteHz(96), 0.2, 3);
    finish(b, 0.65, 0.02);
    return b;
}

Buffer failSigh() {
    Buffer b = silence(1.8);
    int notes[] = {67, 66, 65, 64};
    for (int i = 0; i < 4; ++i)
        tone(b, i * 0.3, i == 3 ? 0.75 : 0.26, noteHz(notes[i]), 0.45, 3, i == 3 ? 0.01 : 0.004);
    tone(b, 0.9, 0.75, noteHz(52), 0.25, 2, 0);
    finish(b, 0.42, 0.02);
    return b;
}

Buffer fruitDown() {
    Buffer b = silence(0.6);
    sweep(b, 0, 0.16, 420, 900, 0.5, 10);
    bell(b, 0.12, noteHz(88), 0.45, 6);
    bell(b, 0.2, noteHz(93), 0.3, 6);
    finish(b, 0.6);
    return b;
}

Buffer achieve() {
    Buffer b = silence(1.3);
    int notes[] = {72, 76, 79, 83, 86, 91};
    for (int i = 0; i < 6; ++i) bell(b, i * 0.07, noteHz(notes[i]), 0.35, 4);
    for (int n : {60, 64, 67}) tone(b, 0.0, 0.9, noteHz(n), 0.12, 3, 0.003);
    finish(b, 0.6, 0.02);
    return b;
}

// --- music: a chord loop with bass, pad, arpeggio and a little melody. Note tails wrap
// around the end so the loop joins without a seam.
Buffer music(int bpm, const std::vector<std::vector<int>>& chords, const std::vector<int>& melody,
             uint32_t seed) {
    // Seconds per beat. At 104 bpm it is 0.577 s, so eight bars of four beats last about 18.5 s.
    double beat = 60.0 / bpm;
    int bars = static_cast<int>(chords.size());
    // Exactly as long as the loop. Tails that run past the end are wrapped to the start, where
    // they sound under the first bar on repeat.
    Buffer b = silence(bars * 4 * beat);
    for (int bar = 0; bar < bars; ++bar) {
        const auto& ch = chords[static_cast<size_t>(bar)];
        double t = bar * 4 * beat;
        // Bass: root on beats 1 and 3, fifth on the off-beats.
        for (int q = 0; q < 4; ++q) {
            // Built from the first note listed in the chord, two octaves down, so reordering a
            // chord changes the bass. For {60, 64, 67} it alternates 36 and 43.
            int n = ch[0] - 24 + (q % 2 ? 7 : 0);
            tone(b, t + q * beat, beat * 0.8, noteHz(n), 0.45, 3, 0, true);
        }
        // Pad: the chord, soft.
        for (int n : ch) tone(b, t, 4 * beat - 0.05, noteHz(n), 0.07, 2, 0.003, true);
        // Arpeggio in eighths.
        for (int e = 0; e < 8; ++e) {
            // Walks the first three chord notes, the next three an octave higher, then starts
            // over. {60, 64, 67} gives 60 64 67 72 76 79 60 64. Each chord therefore needs at
            // least three notes.
            int n = ch[static_cast<size_t>(e % 3 == 0   ? 0
                                           : e % 3 == 1 ? 1
                                                        : 2)] +
                    12 * ((e / 3) % 2);
            pluck(b, t + e * beat / 2, noteHz(n), 0.16, 9, true);
        }
    }
    // Melody: one note per beat (0 = rest), a bell-like lead.
    for (size_t i = 0; i < melody.size(); ++i) {
        // The index is the beat number, so a rest still takes up its slot. The list should hold
        // four entries per chord; extra ones would wrap onto the start.
        if (melody[i] == 0) continue;
        double t = static_cast<double>(i) * beat;
        tone(b, t, beat * 0.7, noteHz(melody[i]), 0.16, 3, 0.004, true);
        bell(b, t, noteHz(melody[i] + 12), 0.05, 6, true);
    }
    // Soft hats on the off-beats.
    Noise n(seed);
    for (int k = 0; k < bars * 8; ++k) {
        if (k % 2 == 0) continue;
        Buffer hat = silence(0.05);
        // `n` is never advanced here, so its state is still `seed` and each hat gets its own seed,
        // `seed + k`.
        noise(hat, 0, 0.05, 7000, 5000, 0.12, 80, n.s + static_cast<uint32_t>(k));
        long start = std::lround(k * beat / 2 * kRate);
        for (size_t i = 0; i < hat.size(); ++i)
            b[(static_cast<size_t>(start) + i) % b.size()] += hat[i];
    }
    // The same short fade is applied to both ends, so the loop point sits at zero level.
    finish(b, 0.6, 0.012);
    return b;
}

Buffer bg1() {
    // C - G - Am - F, twice, with a lighter second half.
    std::vector<std::vector<int>> ch = {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65},
                                        {60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {59, 62, 65}};
    // 32 entries, four for each of the eight chords.
    std::vector<int> mel = {76, 0, 79, 76, 74, 0, 71, 74, 72, 0,  76, 72, 77, 76, 74, 0,
                            76, 0, 79, 81, 79, 0, 74, 76, 72, 76, 79, 84, 83, 79, 74, 0};
    return music(104, ch, mel, 101);
}

Buffer bg2() {
    // F - Dm - Bb - C: brighter and a little faster for play.
    std::vector<std::vector<int>> ch = {{65, 69, 72}, {62, 65, 69}, {58, 62, 65}, {60, 64, 67},
                                        {65, 69, 72}, {62, 65, 69}, {58, 62, 65}, {60, 64, 67}};
    std::vector<int> mel = {77, 81, 84, 81, 79, 77, 74, 0, 74, 77, 82, 81, 79, 0,  76, 79,
                            77, 81, 84, 86, 84, 81, 77, 0, 79, 77, 74, 77, 76, 79, 72, 0};
    return music(116, ch, mel, 202);
}

const std::map<std::string, std::function<Buffer()>>& effects() {
    // Built once, on the first call. It stores functions rather than samples, so a sound is
    // synthesised only when an entry asks for it. Keys must equal the entry name in full, folder
    // and extension included.
    static const std::map<std::string, std::function<Buffer()>> m = {
        {"sounds/button_click.wav", click},
        {"sounds/swap.wav", swapWhoosh},
        {"sounds/swap_error.wav", swapError},
        {"sounds/pop1.wav", [] { return pop(1); }},
        {"sounds/pop2.wav", [] { return pop(2); }},
        {"sounds/pop3.wav", [] { return pop(3); }},
        {"sounds/pop4.wav", [] { return pop(4); }},
        {"sounds/pop5.wav", [] { return pop(5); }},
        {"sounds/drop.wav", dropThud},
        {"sounds/teshu_candy.wav", specialMade},
        {"sounds/tiao.wav", stripeZap},
        {"sounds/bz.wav", [] { return areaBoom(0.6, 61); }},
        {"sounds/cs.wav", colourMagic},
        {"sounds/bomb.mp3", [] { return areaBoom(1.1, 71); }},
        {"sounds/star.wav", starDing},
        {"sounds/win.wav", winFanfare},
        {"sounds/fail.wav", failSigh},
        {"sounds/xr_down.wav", fruitDown},
        {"sounds/achieve.wav", achieve},
        {"sounds/bg1.mp3", bg1},
        {"sounds/bg2.mp3", bg2},
    };
    return m;
}

}  // namespace

// Synthesises and writes the sound and music entries. A failure is reported through `ctx.fail` and
// the loop goes on, so one run shows every problem.
void generateAudio(BuildContext& ctx) {
    for (const auto& e : ctx.entries) {
        if (e.kind != "sound" && e.kind != "music") continue;
        auto it = effects().find(e.name);
        if (it == effects().end()) {
            ctx.fail("no synthesiser for " + e.name);
            continue;
        }
        Buffer b = it->second();
        std::string path = ctx.out + "/" + e.name;
        // The extension picks the encoder, not the kind: "sounds/bomb.mp3" is made by an effect
        // yet goes through LAME. The size test keeps the subtraction from underflowing on short
        // names.
        bool mp3 = e.name.size() > 4 && e.name.substr(e.name.size() - 4) == ".mp3";
        bool ok = mp3 ? writeMp3(path, b, e.kind == "music" ? 32 : 48) : writeWav(path, b);
        if (!ok) ctx.fail("cannot write " + path);
    }
}

}  // namespace assetgen
