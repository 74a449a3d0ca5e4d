// kestran_sound_synth: makes the sample game's sound effects and music
// streams from code, so the game ships no recorded audio.
//
//   kestran_sound_synth PROJECT_FOLDER
//
// writes PROJECT_FOLDER/sound_fx/*.wav (16-bit mono) and
// PROJECT_FOLDER/streams/*.ogg (Vorbis, stereo, short loops that join
// without a click): oscillators and filtered noise shaped by envelopes.
// The output is the same on every run: the noise comes from a fixed-seed
// generator and the Ogg stream has a fixed serial.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <vorbis/vorbisenc.h>

namespace {
namespace fs = std::filesystem;

// Samples per second for every buffer here, WAV and Vorbis alike; render evaluates sample i at t =
// i / RATE.
constexpr int RATE = 44100;
constexpr double PI = 3.14159265358979323846;

// ---------------------------------------------------------------- building blocks

struct noise_source {
    // Every noise_source starts from the same state, so each effect draws the same noise sequence
    // on every run.
    uint32_t state = 0x12345678u;
    double next() // -1 .. 1
    {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32, which serves as the
        // generator's modulus.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits (0 .. 16777215) divided by 8388607.5 span 0 .. 2, so the result spans -1
        // .. 1: state 0 gives -1 and the top value gives exactly 1.
        return (double)(state >> 8) / 8388607.5 - 1.0;
    }
};

// One-pole low-pass filter; cutoff in Hz.
struct low_pass {
    double value = 0.0;
    double run(double in, double cutoff)
    {
        // The coefficient is recomputed on every call so the cutoff may change per sample; cutoff
        // 0 gives a = 0 (output holds), and 120 Hz gives a of about 0.017.
        double a = 1.0 - std::exp(-2.0 * PI * cutoff / RATE);
        value += a * (in - value);
        return value;
    }
};

// Phase is counted in cycles, not radians; only its fractional part matters, and duty is the
// fraction of each cycle spent high.
double square(double phase, double duty = 0.5) { return std::fmod(phase, 1.0) < duty ? 1.0 : -1.0; }
double triangle(double phase)
{
    double p = std::fmod(phase, 1.0);
    // p = 0 gives -1, 0.25 gives 0, 0.5 gives 1, and it falls back to -1 as p nears 1.
    return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
}
double saw(double phase) { return 2.0 * std::fmod(phase, 1.0) - 1.0; }

// An exponential glide from f0 to f1 over the length.
double glide(double f0, double f1, double t, double length)
{
    // Geometric rather than linear: halfway through a 1400 to 180 Hz glide the result is 1400 *
    // sqrt(180/1400), about 502 Hz; past the length t is clamped and f1 holds.
    return f0 * std::pow(f1 / f0, std::min(t / length, 1.0));
}

// Attack then exponential decay.
double envelope(double t, double attack, double decay_rate)
{
    // A linear ramp from 0 reaches 1 at t = attack, then falls by e^-decay_rate per second; a rate
    // of 16 halves the level about every 43 ms.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) * decay_rate);
}

// MIDI 69 is 440 Hz and each semitone multiplies by 2^(1/12), so 81 gives 880 Hz and 57 gives 220
// Hz.
double note_frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

void normalise(std::vector<float> &samples, float peak)
{
    float highest = 0.0f;
    for (float s : samples) highest = std::max(highest, std::fabs(s));
    // An all-silent buffer is left as it is rather than divided by zero.
    if (highest <= 0.0f) return;
    for (float &s : samples) s *= peak / highest;
}

// ---------------------------------------------------------------- sound effects

std::vector<float> render(double seconds, auto &&sample)
{
    // The sample count is truncated, e.g. 0.18 s gives 7938 samples.
    std::vector<float> out((size_t)(seconds * RATE));
    // The callable runs once per sample in increasing t, which lets callers keep phase and filter
    // state in captured variables that advance by one sample per call.
    for (size_t i = 0; i < out.size(); i++) out[i] = (float)sample((double)i / RATE);
    return out;
}

std::vector<float> shot()
{
    // Phase grows by frequency / RATE each sample rather than being f * t, so the wave stays
    // continuous while the frequency glides.
    double phase = 0.0;
    noise_source noise;
    return render(0.18, [&](double t) {
        phase += glide(1400.0, 180.0, t, 0.18) / RATE;
        // A burst of noise that fades linearly to nothing over the first 15 ms.
        double click = t < 0.015 ? noise.next() * (1.0 - t / 0.015) : 0.0;
        return (0.7 * square(phase, 0.3) + 0.4 * click) * envelope(t, 0.002, 16.0);
    });
}

std::vector<float> hit()
{
    double phase = 0.0;
    noise_source noise;
    low_pass filter;
    return render(0.16, [&](double t) {
        phase += glide(180.0, 55.0, t, 0.16) / RATE;
        double crunch = filter.run(noise.next(), glide(6000.0, 500.0, t, 0.16));
        return (0.8 * crunch + 0.6 * std::sin(2.0 * PI * phase)) * envelope(t, 0.001, 28.0);
    });
}

std::vector<float> explosion()
{
    double phase = 0.0;
    noise_source noise;
    low_pass filter, body;
    return render(1.1, [&](double t) {
        phase += glide(80.0, 30.0, t, 1.1) / RATE;
        double blast = filter.run(noise.next(), glide(3500.0, 150.0, t, 0.9));
        double rumble = body.run(noise.next(), 120.0) * 3.0;
        return (blast + 0.5 * rumble + 0.4 * std::sin(2.0 * PI * phase)) * envelope(t, 0.004, 3.8);
    });
}

std::vector<float> pickup()
{
    const int notes[] = {76, 79, 84}; // E5 G5 C6
    double phase = 0.0;
    return render(0.33, [&](double t) {
        // The note index is capped at 2, so the last note holds from 0.18 s to the end at 0.33 s;
        // local restarts the envelope on each note.
        int step = std::min((int)(t / 0.09), 2);
        double local = t - step * 0.09;
        double vibrato = 1.0 + 0.006 * std::sin(2.0 * PI * 7.0 * t);
        phase += note_frequency(notes[step]) * vibrato / RATE;
        // The final note decays at 9 per second against 22 for the first two, so it rings out.
        double tail = step == 2 ? 9.0 : 22.0;
        return (0.7 * triangle(phase) + 0.25 * square(phase, 0.25)) * envelope(local, 0.003, tail);
    });
}

std::vector<float> menu_move()
{
    double phase = 0.0;
    return render(0.09, [&](double t) {
        // The glide finishes at 0.05 s and 990 Hz holds for the remaining 40 ms.
        phase += glide(660.0, 990.0, t, 0.05) / RATE;
        return std::sin(2.0 * PI * phase) * envelope(t, 0.002, 35.0);
    });
}

std::vector<float> menu_select()
{
    double phase = 0.0;
    return render(0.2, [&](double t) {
        // The tone jumps from 880 to 1320 Hz at 0.07 s, and local resets there so the second tone
        // gets its own attack.
        double f = t < 0.07 ? 880.0 : 1320.0;
        phase += f / RATE;
        double local = t < 0.07 ? t : t - 0.07;
        return (0.6 * std::sin(2.0 * PI * phase) + 0.3 * square(phase, 0.5)) * envelope(local, 0.002, t < 0.07 ? 20.0 : 14.0);
    });
}

std::vector<float> enemy_shot()
{
    double phase = 0.0;
    return render(0.14, [&](double t) {
        phase += glide(700.0, 240.0, t, 0.14) / RATE;
        return (0.6 * square(phase, 0.5) + 0.4 * triangle(phase)) * envelope(t, 0.004, 18.0);
    });
}

std::vector<float> big_explosion()
{
    double phase = 0.0;
    noise_source noise;
    low_pass filter, body, crackle_filter;
    return render(1.9, [&](double t) {
        phase += glide(64.0, 24.0, t, 1.9) / RATE;
        // The blast cutoff falls over 1.6 s and then holds at 80 Hz to the end at 1.9 s.
        double blast = filter.run(noise.next(), glide(2600.0, 80.0, t, 1.6));
        double rumble = body.run(noise.next(), 90.0) * 4.0;
        // Secondary bursts a few tenths of a second apart.
        double burst = std::fmod(t, 0.23) < 0.03 && t > 0.2 && t < 1.2 ? 1.0 : 0.0;
        // The gate is on for the first 30 ms of each 0.23 s period between 0.2 and 1.2 s: at 0.23,
        // 0.46, 0.69, 0.92 and 1.15 s.
        double crackle = crackle_filter.run(noise.next(), 1800.0) * burst * 0.8;
        return (blast + 0.6 * rumble + 0.5 * std::sin(2.0 * PI * phase) + crackle) * envelope(t, 0.006, 2.2);
    });
}

std::vector<float> arpeggio(const int *notes, int count, double step, double tail, double duty)
{
    double phase = 0.0;
    // Each note but the last gets one step and the last gets the tail, e.g. power_up lasts 0.055 *
    // 4 + 0.25 = 0.47 s.
    return render(step * (count - 1) + tail, [&](double t) {
        // Capped at count - 1 so the final note holds through the tail.
        int n = std::min((int)(t / step), count - 1);
        double local = t - n * step;
        phase += note_frequency(notes[n]) * (1.0 + 0.005 * std::sin(2.0 * PI * 6.0 * t)) / RATE;
        // The last note decays at 4 / tail, so by the end of the tail it is down to about e^-4;
        // earlier notes decay at 10 per second.
        double decay = n == count - 1 ? 4.0 / tail : 10.0;
        return (0.6 * triangle(phase) + 0.3 * square(phase, duty)) * envelope(local, 0.003, decay);
    });
}

std::vector<float> power_up()
{
    const int notes[] = {72, 76, 79, 84, 88}; // C5 E5 G5 C6 E6
    return arpeggio(notes, 5, 0.055, 0.25, 0.25);
}

std::vector<float> extra_life()
{
    const int notes[] = {79, 84, 88, 91, 96}; // G5 C6 E6 G6 C7
    return arpeggio(notes, 5, 0.09, 0.6, 0.5);
}

std::vector<float> level_clear()
{
    const int notes[] = {72, 76, 79, 84, 79, 84}; // C5 E5 G5 C6 G5 C6
    return arpeggio(notes, 6, 0.14, 0.8, 0.5);
}

std::vector<float> game_over()
{
    const int notes[] = {69, 65, 62, 57}; // A4 F4 D4 A3
    // At 0.32 s a note plus a 0.9 s tail this lasts 1.86 s, the longest arpeggio here.
    return arpeggio(notes, 4, 0.32, 0.9, 0.5);
}

std::vector<float> smart_bomb()
{
    double phase = 0.0;
    noise_source noise;
    low_pass filter, body;
    return render(1.6, [&](double t) {
        // A swell that sucks in, then a long boom.
        double swell = t < 0.18 ? t / 0.18 : 1.0;
        // The cutoff rises from 300 to 4000 Hz during the 0.18 s swell, then falls to 90 Hz over
        // the next 1.3 s.
        double cutoff = t < 0.18 ? glide(300.0, 4000.0, t, 0.18) : glide(4000.0, 90.0, t - 0.18, 1.3);
        phase += glide(420.0, 35.0, t, 1.4) / RATE;
        double n = filter.run(noise.next(), cutoff) + 0.5 * body.run(noise.next(), 70.0) * 3.0;
        // The level rises quadratically to 1 over 0.18 s, then the boom decays at 2 per second
        // measured from the end of the swell.
        double level = t < 0.18 ? swell * swell : envelope(t - 0.18, 0.001, 2.0);
        return (n + 0.7 * std::sin(2.0 * PI * phase)) * level;
    });
}

std::vector<float> respawn()
{
    double phase = 0.0, sparkle = 0.0;
    return render(0.8, [&](double t) {
        phase += glide(200.0, 1250.0, t, 0.6) / RATE;
        // A second oscillator whose frequency swings between 1200 and 2800 Hz nine times a second.
        sparkle += (2000.0 + 800.0 * std::sin(2.0 * PI * 9.0 * t)) / RATE;
        double tremolo = 0.7 + 0.3 * std::sin(2.0 * PI * 14.0 * t);
        // A 50 ms fade-in and full level up to 0.6 s, then an exponential fade at 12 per second.
        double fade = t < 0.6 ? std::min(t / 0.05, 1.0) : std::exp(-(t - 0.6) * 12.0);
        // The comparison (t > 0.3) converts to 0 or 1, so the sparkle only enters after 0.3 s.
        return (0.6 * std::sin(2.0 * PI * phase) * tremolo + 0.15 * triangle(sparkle) * (t > 0.3)) * fade;
    });
}

std::vector<float> laser()
{
    double phase = 0.0, wobble = 0.0;
    noise_source noise;
    low_pass filter;
    return render(0.9, [&](double t) {
        // wobble is a 31 Hz modulator phase that swings the tone between 130 and 210 Hz.
        wobble += 31.0 / RATE;
        phase += (170.0 + 40.0 * std::sin(2.0 * PI * wobble)) / RATE;
        double hiss = noise.next() - filter.run(noise.next(), 3000.0);
        // A 40 ms fade-in times a linear fade from 1 at 0.75 s to 0 at 0.9 s, the end of the
        // render.
        double level = std::min(t / 0.04, 1.0) * (t > 0.75 ? (0.9 - t) / 0.15 : 1.0);
        // The square at 2.01 times the phase adds a slightly detuned octave above the saw.
        return (0.6 * saw(phase) + 0.3 * square(phase * 2.01, 0.3) + 0.25 * hiss) * level;
    });
}

std::vector<float> missile()
{
    double phase = 0.0;
    noise_source noise;
    low_pass filter;
    return render(0.5, [&](double t) {
        phase += glide(150.0, 620.0, t, 0.45) / RATE;
        double roar = filter.run(noise.next(), glide(800.0, 2500.0, t, 0.45));
        return (0.8 * roar + 0.35 * square(phase, 0.4)) * envelope(t, 0.01, 5.0);
    });
}

std::vector<float> block_break()
{
    noise_source noise;
    low_pass filter;
    const double partials[] = {523.0, 1382.0, 2210.0, 3170.0};
    return render(0.4, [&](double t) {
        double clank = 0.0;
        // Each higher partial dies faster (decay rates 14, 20, 26, 32); the frequencies are fixed,
        // so sin of f * t needs no phase accumulator.
        for (int k = 0; k < 4; k++) clank += std::sin(2.0 * PI * partials[k] * t) * std::exp(-t * (14.0 + k * 6.0));
        double crunch = filter.run(noise.next(), glide(5000.0, 600.0, t, 0.3)) * envelope(t, 0.001, 16.0);
        return 0.35 * clank + 0.9 * crunch;
    });
}

std::vector<float> alarm()
{
    double phase = 0.0;
    return render(1.0, [&](double t) {
        // 660 Hz for the first 0.25 s of each half second, 880 Hz for the second.
        double f = std::fmod(t, 0.5) < 0.25 ? 660.0 : 880.0;
        phase += f / RATE;
        // A 10 ms ramp in and out at each 0.25 s segment, so each change of tone starts and ends
        // at zero.
        double gate = std::min(std::fmod(t, 0.25) / 0.01, 1.0) * std::min((0.25 - std::fmod(t, 0.25)) / 0.01, 1.0);
        return (0.5 * square(phase, 0.5) + 0.4 * triangle(phase)) * gate * (t > 0.9 ? (1.0 - t) / 0.1 : 1.0);
    });
}

// ---------------------------------------------------------------- music

// A stereo loop whose length is a whole number of bars; sounds that ring past
// the end wrap to the start, so the loop joins without a click.
struct loop_buffer {
    std::vector<float> left, right;
    // Both channels get the same frame count, fixed for the buffer's life; add relies on
    // left.size() for the wrap.
    explicit loop_buffer(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    void add(size_t at, const std::vector<float> &voice, double gain, double pan) // pan -1 left .. 1 right
    {
        // Constant-power panning: pan 0 puts gain * 0.707 on each side, and pan -1 puts the whole
        // gain on the left.
        double l = gain * std::sqrt((1.0 - pan) / 2.0), r = gain * std::sqrt((1.0 + pan) / 2.0);
        for (size_t i = 0; i < voice.size(); i++) {
            // Frames past the end wrap modulo the loop length, so a voice starting near the end
            // finishes at the start.
            size_t f = (at + i) % left.size();
            left[f] += (float)(voice[i] * l);
            right[f] += (float)(voice[i] * r);
        }
    }
};

std::vector<float> kick()
{
    double phase = 0.0;
    return render(0.25, [&](double t) {
        // The kick's pitch drops from 130 to 42 Hz in 0.12 s and holds while the sound decays.
        phase += glide(130.0, 42.0, t, 0.12) / RATE;
        return std::sin(2.0 * PI * phase) * envelope(t, 0.001, 14.0);
    });
}

std::vector<float> snare()
{
    noise_source noise;
    low_pass filter;
    double phase = 0.0;
    return render(0.18, [&](double t) {
        phase += 190.0 / RATE;
        double n = noise.next() - filter.run(noise.next(), 900.0);
        return (0.8 * n + 0.35 * std::sin(2.0 * PI * phase)) * envelope(t, 0.001, 22.0);
    });
}

std::vector<float> hat()
{
    noise_source noise;
    low_pass filter;
    return render(0.05, [&](double t) {
        double n = noise.next();
        // Subtracting the low-passed copy of the same draw leaves the noise above about 5000 Hz.
        return (n - filter.run(n, 5000.0)) * envelope(t, 0.0005, 70.0);
    });
}

std::vector<float> bass_note(int midi, double length)
{
    double phase = 0.0;
    low_pass filter;
    double f = note_frequency(midi);
    return render(length, [&](double t) {
        phase += f / RATE;
        // A 20 ms linear ramp to zero at the end, so a note cut to its length does not click.
        double release = t > length - 0.02 ? (length - t) / 0.02 : 1.0;
        // The filter cutoff starts near 2200 Hz and settles toward 700 Hz, while the amplitude
        // decays slowly at 2 per second.
        return filter.run(saw(phase), 700.0 + 1500.0 * envelope(t, 0.002, 12.0)) * envelope(t, 0.004, 2.0) * release;
    });
}

std::vector<float> lead_note(int midi, double length, double duty)
{
    double phase = 0.0;
    double f = note_frequency(midi);
    return render(length, [&](double t) {
        phase += f * (1.0 + 0.004 * std::sin(2.0 * PI * 5.5 * t)) / RATE;
        double release = t > length - 0.015 ? (length - t) / 0.015 : 1.0;
        return square(phase, duty) * envelope(t, 0.003, 7.0) * release;
    });
}

std::vector<float> pad_chord(const int *notes, int count, double length)
{
    // Two oscillators per note, detuned 0.4% down and up, at index n * 2 + d.
    std::vector<double> phases((size_t)count * 2, 0.0);
    low_pass filter;
    return render(length, [&](double t) {
        double sum = 0.0;
        for (int n = 0; n < count; n++) {
            for (int d = 0; d < 2; d++) {
                double &p = phases[(size_t)(n * 2 + d)];
                p += note_frequency(notes[n]) * (d ? 1.004 : 0.996) / RATE;
                sum += saw(p);
            }
        }
        // 0.4 s fades at each end, so only a length above 0.8 s reaches full level.
        double swell = std::min(t / 0.4, 1.0) * std::min((length - t) / 0.4, 1.0);
        // Dividing by the 2 * count oscillators keeps the sum within -1 .. 1.
        return filter.run(sum / (2.0 * count), 1200.0) * swell;
    });
}

// Four chords a bar each (A minor, F, C, G), as root notes and triads.
const int chord_roots[4] = {45, 41, 48, 43};
// Indexed by bar alongside chord_roots; level_music and title_music both use them.
const int chord_triads[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};

void level_music(std::vector<float> &left, std::vector<float> &right)
{
    // 60 / 128 / 4 = 0.1171875 s per step.
    const double step = 60.0 / 128.0 / 4.0; // sixteenth notes at 128 beats a minute
    const int steps = 4 * 16 * 2;           // eight bars: the chords twice
    // 128 steps of 0.1171875 s are exactly 15 s, i.e. 661500 frames.
    loop_buffer out((size_t)std::llround(steps * step * RATE));
    std::vector<float> k = kick(), s = snare(), h = hat();
    for (int i = 0; i < steps; i++) {
        // Each onset is rounded from i * step, so rounding error never builds up across steps.
        size_t at = (size_t)std::llround(i * step * RATE);
        // The bar wraps every four bars, so bars 4 to 7 repeat the chords of bars 0 to 3.
        int bar = (i / 16) % 4, beat = i % 16;
        // Kick on every quarter (steps 0, 4, 8, 12); snare on beats two and four; hats on the odd
        // sixteenths.
        if (beat % 4 == 0) out.add(at, k, 0.9, 0.0);
        if (beat == 4 || beat == 12) out.add(at, s, 0.45, 0.1);
        if (beat % 2 == 1) out.add(at, h, 0.18, 0.4);
        // Bass on eighths, an octave jump on the off-beats.
        if (beat % 2 == 0) out.add(at, bass_note(chord_roots[bar] + (beat % 4 == 2 ? 12 : 0), step * 2), 0.35, -0.1);
        // The arpeggio runs up and down the chord; the second pass an octave higher.
        const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        // The second pass, steps 64 to 127, plays the arpeggio an octave higher.
        int octave = i >= 64 ? 12 : 0;
        // A fresh sixteenth-long note is rendered for each step, one triad note per step in
        // pattern order, an octave above the triad.
        out.add(at, lead_note(chord_triads[bar][pattern[beat % 8]] + 12 + octave, step, 0.25), 0.12, -0.35);
    }
    // Moving the channels out hands them to the caller without a copy.
    left = std::move(out.left);
    right = std::move(out.right);
}

// A metallic clank for the Foundry: inharmonic partials that die fast.
std::vector<float> clank()
{
    const double partials[] = {310.0, 817.0, 1293.0, 2141.0};
    return render(0.22, [&](double t) {
        double sum = 0.0;
        // Decay rates 18, 27, 36 and 45 per second, so the upper partials vanish first.
        for (int k = 0; k < 4; k++) sum += std::sin(2.0 * PI * partials[k] * t) * std::exp(-t * (18.0 + 9.0 * k));
        return sum * 0.5;
    });
}

// The Foundry: D minor, heavier and mechanical, with a sixteenth-note bass
// ostinato and clanks on the off-beats.
void foundry_music(std::vector<float> &left, std::vector<float> &right)
{
    const int roots[4] = {38, 34, 36, 33};                                      // D Bb C A
    const int triads[4][3] = {{62, 65, 69}, {58, 62, 65}, {60, 64, 67}, {57, 61, 64}}; // Dm Bb C A
    // 136 beats a minute: about 0.1103 s a step, giving a loop of about 14.12 s.
    const double step = 60.0 / 136.0 / 4.0;
    const int steps = 4 * 16 * 2;
    loop_buffer out((size_t)std::llround(steps * step * RATE));
    std::vector<float> k = kick(), s = snare(), h = hat(), c = clank();
    for (int i = 0; i < steps; i++) {
        size_t at = (size_t)std::llround(i * step * RATE);
        int bar = (i / 16) % 4, beat = i % 16;
        // Kicks on every quarter plus an extra one at sixteenth 10.
        if (beat % 4 == 0 || beat == 10) out.add(at, k, 0.95, 0.0);
        if (beat == 4 || beat == 12) out.add(at, s, 0.4, -0.1);
        // Clanks on sixteenths 2, 6, 10 and 14, panned right only on 6.
        if (beat % 4 == 2) out.add(at, c, 0.3, beat == 6 ? 0.5 : -0.5);
        // A hat on every step, twice as loud on the odd sixteenths.
        out.add(at, h, beat % 2 ? 0.16 : 0.08, 0.35);
        // Root, root, fifth, octave: the machine's rhythm.
        const int ostinato[4] = {0, 0, 7, 12};
        // A sixteenth-long bass note every step, its offset picked by the step's place in the
        // beat.
        out.add(at, bass_note(roots[bar] + ostinato[beat % 4], step), 0.33, -0.05);
        // Lead notes only in the second pass, on the last sixteenth of each beat (3, 7, 11, 15);
        // each lasts two steps, so it rings over the next downbeat.
        if (i >= 64 && beat % 4 == 3) {
            const int pattern[4] = {2, 1, 0, 1};
            // (beat / 4) % 4 runs 0 to 3 across the bar, picking triad notes 2, 1, 0, 1.
            out.add(at, lead_note(triads[bar][pattern[(beat / 4) % 4]] + 12, step * 2, 0.125), 0.1, -0.4);
        }
    }
    left = std::move(out.left);
    right = std::move(out.right);
}

// The boss: fast and tense, E minor against F, stabs on the chords.
void boss_music(std::vector<float> &left, std::vector<float> &right)
{
    const int roots[4] = {40, 41, 40, 47};                                    // E F E B
    const int triads[4][3] = {{64, 67, 71}, {65, 69, 72}, {64, 67, 71}, {63, 66, 71}}; // Em F Em B
    // 150 beats a minute gives exactly 0.1 s a step and a 12.8 s loop of 564480 frames.
    const double step = 60.0 / 150.0 / 4.0;
    const int steps = 4 * 16 * 2;
    loop_buffer out((size_t)std::llround(steps * step * RATE));
    std::vector<float> k = kick(), s = snare(), h = hat();
    for (int i = 0; i < steps; i++) {
        size_t at = (size_t)std::llround(i * step * RATE);
        int bar = (i / 16) % 4, beat = i % 16;
        if (beat % 4 == 0) out.add(at, k, 0.95, 0.0);
        // The last four steps (124 to 127) each get a snare; step 124 is also sixteenth 12 and
        // takes the softer fill gain.
        bool fill = i >= steps - 4; // a snare roll into the loop's start
        if (beat == 4 || beat == 12 || fill) out.add(at, s, fill ? 0.3 : 0.5, 0.1);
        out.add(at, h, 0.14, 0.4);
        // The bass alternates root and octave on every sixteenth.
        out.add(at, bass_note(roots[bar] + (beat % 2 ? 12 : 0), step), 0.32, -0.1);
        if (beat == 0 || beat == 3 || beat == 6 || beat == 10) {
            // Each stab plays the triad's three notes panned -1, 0 and 1, each lasting one and a
            // half steps.
            for (int n = 0; n < 3; n++) out.add(at, lead_note(triads[bar][n], step * 1.5, 0.5), 0.06, n - 1.0);
        }
        // Second pass only: a two-step lead note on each even sixteenth, with beat / 2 indexing
        // the eight-entry pattern.
        if (i >= 64 && beat % 2 == 0) {
            const int pattern[8] = {2, 1, 0, 1, 2, 0, 1, 0};
            out.add(at, lead_note(triads[bar][pattern[beat / 2]] + 12, step * 2, 0.25), 0.1, -0.3);
        }
    }
    left = std::move(out.left);
    right = std::move(out.right);
}

void title_music(std::vector<float> &left, std::vector<float> &right)
{
    // About 2.609 s a bar, so the four-bar loop lasts about 10.43 s.
    const double bar = 60.0 / 92.0 * 4.0; // four beats at 92 beats a minute
    loop_buffer out((size_t)std::llround(4 * bar * RATE));
    for (int b = 0; b < 4; b++) {
        size_t at = (size_t)std::llround(b * bar * RATE);
        // Each chord lasts 0.3 s past its bar and overlaps the next; the last bar's overlap wraps
        // into the loop's start.
        out.add(at, pad_chord(chord_triads[b], 3, bar + 0.3), 0.5, 0.0);
        // The bass sits an octave below the chord roots and stops 50 ms before the bar ends.
        out.add(at, bass_note(chord_roots[b] - 12, bar - 0.05), 0.3, 0.0);
        for (int n = 0; n < 8; n++) {
            size_t note_at = at + (size_t)std::llround(n * bar / 8.0 * RATE);
            // Eight eighth notes a bar cycle through the triad two octaves up, alternating left
            // and right.
            out.add(note_at, lead_note(chord_triads[b][n % 3] + 24, bar / 8.0, 0.5), 0.06, n % 2 ? 0.5 : -0.5);
        }
    }
    left = std::move(out.left);
    right = std::move(out.right);
}

// ---------------------------------------------------------------- files

bool replace_file(const fs::path &path, const std::vector<unsigned char> &bytes)
{
    // Writing to a ".tmp" sibling and renaming replaces an existing file only after a complete
    // write.
    fs::path temporary = path;
    temporary += ".tmp";
    FILE *file = fopen(temporary.string().c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Both the write and the close must succeed for ok to stay true.
    ok = fclose(file) == 0 && ok;
    std::error_code error;
    // The error_code overload reports a failed rename instead of throwing.
    if (ok) fs::rename(temporary, path, error);
    if (!ok || error) {
        // On any failure the temporary file is removed and false returned; an error from the
        // removal itself is not reported.
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

// Little-endian, low byte first, as WAV requires; put32 writes the low half first.
void put16(std::vector<unsigned char> &out, uint32_t v)
{
    out.push_back((unsigned char)(v & 255));
    out.push_back((unsigned char)((v >> 8) & 255));
}
void put32(std::vector<unsigned char> &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

bool write_wav(const fs::path &path, std::vector<float> samples)
{
    // Pulse waves of uneven duty carry a DC offset; a gentle high-pass takes
    // it out so an effect neither starts nor stops with a click.
    float previous_in = 0.0f, previous_out = 0.0f;
    for (float &s : samples) {
        // A first-order high-pass: y = x - previous x + 0.995 * previous y, which removes the
        // constant offset and leaves the audible range.
        float out = s - previous_in + 0.995f * previous_out;
        previous_in = s;
        s = previous_out = out;
    }
    // Normalised after the high-pass, since the filter changes the peak.
    normalise(samples, 0.85f);
    std::vector<unsigned char> out;
    uint32_t data_size = (uint32_t)samples.size() * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk and
    // 8 of the data header, plus the samples.
    put32(out, 36 + data_size);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, RATE);
    // Bytes per second and (next) bytes per frame: one 16-bit channel is 2 bytes a frame.
    put32(out, RATE * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, data_size);
    // Clamped, then scaled to 32767; the cast through int16_t keeps the two's-complement bit
    // pattern that put16 writes.
    for (float s : samples) put16(out, (uint16_t)(int16_t)std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    return replace_file(path, out);
}

bool write_ogg(const fs::path &path, std::vector<float> left, std::vector<float> right)
{
    float peak = 0.0f;
    // One peak across both channels keeps the stereo balance; right must be at least as long as
    // left.
    for (size_t i = 0; i < left.size(); i++) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    for (size_t i = 0; i < left.size() && peak > 0.0f; i++) {
        left[i] *= 0.8f / peak;
        right[i] *= 0.8f / peak;
    }
    std::vector<unsigned char> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Two channels at quality 0.3; on failure only info has been set up, so it alone is cleared.
    if (vorbis_encode_init_vbr(&info, 2, RATE, 0.3f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "kestran_sound_synth");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4B455354); // a fixed serial keeps the file the same on every run
    ogg_page page;
    ogg_packet packet;
    // A page is its header bytes followed by its body bytes.
    auto write_page = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, header_comment, header_code;
    // The three Vorbis header packets are queued and then flushed, so they end on their own pages
    // before any audio page.
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    while (ogg_stream_flush(&stream, &page) != 0) write_page();

    const size_t chunk = 4096;
    // The <= lets the loop make one more pass with n == 0 after the last chunk; that pass marks
    // the end of the stream, and for empty input it is the only pass.
    for (size_t done = 0; done <= left.size();) {
        size_t n = std::min(chunk, left.size() - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0); // the end of the stream
        } else {
            // The encoder's buffer holds one separate array per channel, so each channel is copied
            // whole rather than interleaved.
            float **buffer = vorbis_analysis_buffer(&dsp, (int)n);
            memcpy(buffer[0], &left[done], n * sizeof(float));
            memcpy(buffer[1], &right[done], n * sizeof(float));
            vorbis_analysis_wrote(&dsp, (int)n);
        }
        // After each write every finished block is analysed and its packets queued; pageout only
        // returns pages that are full.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) write_page();
            }
        }
        // Stop after the end-of-stream pass has drained its blocks.
        if (n == 0) break;
        done += n;
    }
    while (ogg_stream_flush(&stream, &page) != 0) write_page();
    // The encoder structures are cleared in the reverse order of their setup.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return replace_file(path, out);
}
} // namespace

int main(int argc, char **argv)
{
    // Exit status 2 for wrong usage, 1 for a failed write, 0 for success.
    if (argc != 2) {
        fprintf(stderr, "usage: kestran_sound_synth PROJECT_FOLDER\n");
        return 2;
    }
    fs::path project = argv[1];
    std::error_code error;
    // Errors from creating the folders are not reported here; a missing folder shows up as failed
    // writes below.
    fs::create_directories(project / "sound_fx", error);
    fs::create_directories(project / "streams", error);
    // Each effect's name becomes its file name under sound_fx.
    struct effect {
        const char *name;
        std::vector<float> (*make)();
    } effects[] = {{"shot", shot},
                   {"enemy_shot", enemy_shot},
                   {"hit", hit},
                   {"explosion", explosion},
                   {"big_explosion", big_explosion},
                   {"pickup", pickup},
                   {"power_up", power_up},
                   {"extra_life", extra_life},
                   {"smart_bomb", smart_bomb},
                   {"respawn", respawn},
                   {"menu_move", menu_move},
                   {"menu_select", menu_select},
                   {"laser", laser},
                   {"missile", missile},
                   {"block_break", block_break},
                   {"alarm", alarm},
                   {"level_clear", level_clear},
                   {"game_over", game_over}};
    bool ok = true;
    // A failed effect is reported and the loop goes on; ok records that at least one write failed.
    for (const effect &e : effects) {
        if (!write_wav(project / "sound_fx" / (std::string(e.name) + ".wav"), e.make())) {
            fprintf(stderr, "kestran_sound_synth: cannot write the effect '%s'\n", e.name);
            ok = false;
        }
    }
    // Each music generator fills a left and a right channel of equal length, which write_ogg then
    // encodes.
    struct music {
        const char *name;
        void (*make)(std::vector<float> &, std::vector<float> &);
    } streams[] = {{"title_music", title_music},
                   {"level1_music", level_music},
                   {"level2_music", foundry_music},
                   {"boss_music", boss_music}};
    for (const music &m : streams) {
        std::vector<float> left, right;
        m.make(left, right);
        if (!write_ogg(project / "streams" / (std::string(m.name) + ".ogg"), left, right)) {
            fprintf(stderr, "kestran_sound_synth: cannot write the stream '%s'\n", m.name);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
