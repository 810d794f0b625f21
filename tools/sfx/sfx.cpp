// kestrune-sfx: synthesises the game's sounds and writes them as WAV files.
//
//   kestrune-sfx OUTPUT_FOLDER
//
// Every sound is made from oscillators, noise and envelopes here, so the package
// ships nothing recorded or downloaded, and the same build writes the same bytes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Every voice fades in and out over a few milliseconds where it starts and where
// it is cut off, so no join of two notes steps from one sample to the next: a
// voice cut while it still rings would click.
constexpr double kFadeIn = 0.0015, kFadeOut = 0.008;

struct Buffer {
    int rate = 44100;
    std::vector<double> samples;
    /// The right channel of a stereo sound; empty for mono (`samples` is then the
    /// only channel, else the left one).
    std::vector<double> right;
    explicit Buffer(double seconds, int sampleRate = 44100, bool stereo = false)
        : rate(sampleRate), samples(static_cast<std::size_t>(seconds * sampleRate), 0.0) {
        if (stereo) right.assign(samples.size(), 0.0);
    }
    double duration() const { return static_cast<double>(samples.size()) / rate; }
    /// Adds `voice(t)` for t from `start` on, for `length` seconds; with `wrap`,
    /// what runs past the end comes in again at the start (a seamless loop). In a
    /// stereo buffer `pan` places it, -1 left to 1 right, at equal power.
    void Add(double start, double length, const std::function<double(double)>& voice, bool wrap = false,
             double pan = 0.0) {
        const long long n = static_cast<long long>(samples.size());
        const long long first = static_cast<long long>(std::lround(start * rate));
        const long long count = static_cast<long long>(length * rate);
        const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4;
        const double gl = right.empty() ? 1.0 : std::cos(angle) * std::sqrt(2.0);
        const double gr = std::sin(angle) * std::sqrt(2.0);
        for (long long i = 0; i < count; ++i) {
            long long at = first + i;
            if (wrap)
                at = ((at % n) + n) % n;
            else if (at < 0 || at >= n)
                continue;
            const double t = static_cast<double>(i) / rate;
            const double edge = std::min({1.0, t / kFadeIn, (length - t) / kFadeOut});
            const double v = voice(t) * std::max(edge, 0.0);
            samples[static_cast<std::size_t>(at)] += v * gl;
            if (!right.empty()) right[static_cast<std::size_t>(at)] += v * gr;
        }
    }
};

// Deterministic noise in [-1, 1].
struct Noise {
    // Must not be zero, because the shifts and XORs below would then give zero for good. Each new
    // Noise starts here, so each sound gets the same sequence on every run.
    std::uint32_t state = 0x9E3779B9u;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing by half of the largest 32-bit value gives 0 to 2, and the subtraction centres
        // it: the largest state, 4294967295, becomes exactly 1.
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

// Rises in a straight line to 1 over the attack, then falls to about 37% in every further decay
// seconds. An attack of 0 skips the rise and its division.
double Env(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// A sine whose frequency glides exponentially from f0 to f1 over `glide` seconds;
// the phase is the integral of the frequency, so the glide has no clicks.
double GlidePhase(double t, double f0, double f1, double glide) {
    // Equal frequencies would make k zero, and the formulas below divide by k.
    if (f0 == f1 || glide <= 0) return 2 * kPi * f0 * t;
    // Chosen so that f0 * exp(k * glide) is f1. Both frequencies must be positive.
    const double k = std::log(f1 / f0) / glide;
    if (t < glide) return 2 * kPi * f0 * (std::exp(k * t) - 1) / k;
    // The phase gathered during the glide plus a steady f1, so the curve is unbroken at t = glide.
    return 2 * kPi * (f0 * (std::exp(k * glide) - 1) / k + f1 * (t - glide));
}

// A bell or mallet: a few partials with their own decays.
double Bell(double t, double f, double decay, std::initializer_list<std::pair<double, double>> partials) {
    double v = 0;
    // Higher partials die sooner: with a decay of 0.03 s, the partial at 2.76 times the pitch
    // decays in about 0.011 s. Ratios must be above zero.
    for (auto [ratio, gain] : partials) v += gain * std::sin(2 * kPi * f * ratio * t) * Env(t, 0.002, decay / ratio);
    return v;
}

// Soft band-limited tones: odd harmonics (square-like) or all (saw-like), 1/n.
double Tone(double phase, int harmonics, bool odd) {
    double v = 0;
    // k counts the harmonics and n is their number: four of them are 1, 3, 5, 7 when odd is set
    // and 1, 2, 3, 4 otherwise.
    for (int n = 1, k = 0; k < harmonics; n += odd ? 2 : 1, ++k) v += std::sin(phase * n) / n;
    return v;
}

// Equal temperament around note 69 at 440 Hz; twelve notes up doubles it, so 81 is 880 Hz and 57
// is 220 Hz.
double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A one-pole filter that works in place and asks for the cutoff at each sample, so the cutoff can
// sweep with time.
void LowPass(std::vector<double>& s, int rate, const std::function<double(double)>& cutoffAt) {
    double y = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double fc = cutoffAt(static_cast<double>(i) / rate);
        // The share of the gap to the input closed per sample; a positive cutoff keeps it between
        // 0 and 1. At 1800 Hz and a rate of 44100 it is about 0.23.
        const double a = 1 - std::exp(-2 * kPi * fc / rate);
        y += a * (s[i] - y);
        s[i] = y;
    }
}

// The same filter over a loop: its state starts where the loop's end leaves it.
void LowPassLoop(std::vector<double>& s, int rate, double cutoff) {
    const double a = 1 - std::exp(-2 * kPi * cutoff / rate);
    double y = 0;
    // This pass changes no sample; it only brings y to the state at the loop's end, from which the
    // second pass starts.
    for (double v : s) y += a * (v - y);
    for (double& v : s) {
        y += a * (v - y);
        v = y;
    }
}

// The largest change from one sample to the next, of either channel.
double LargestStep(const Buffer& b) {
    double m = 0;
    for (const auto* ch : {&b.samples, &b.right})
        for (std::size_t i = 1; i < ch->size(); ++i) m = std::max(m, std::fabs((*ch)[i] - (*ch)[i - 1]));
    return m;
}

void Scale(Buffer& b, double peak);

// Scales the sound to `peak`, then softens its very top until no sample steps from
// the last by more than kMaxStep: a step larger than a clean tone can make is heard
// as a click, whatever caused it.
constexpr double kMaxStep = 0.095;
void Normalise(Buffer& b, double peak) {
    Scale(b, peak);
    for (double cutoff = 9000.0; LargestStep(b) > kMaxStep && cutoff > 1500.0; cutoff *= 0.85) {
        LowPass(b.samples, b.rate, [cutoff](double) { return cutoff; });
        if (!b.right.empty()) LowPass(b.right, b.rate, [cutoff](double) { return cutoff; });
        Scale(b, peak);
    }
}

void Scale(Buffer& b, double peak) {
    double m = 0;
    for (double v : b.samples) m = std::max(m, std::fabs(v));
    for (double v : b.right) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    for (double& v : b.samples) v *= peak / m;
    for (double& v : b.right) v *= peak / m;
    // A few milliseconds of fade at both ends: no click when a sound starts or stops.
    const std::size_t fade = static_cast<std::size_t>(b.rate * 0.002);
    for (std::size_t i = 0; i < fade && i < b.samples.size(); ++i) {
        const double g = static_cast<double>(i) / static_cast<double>(fade);
        b.samples[i] *= g;
        b.samples[b.samples.size() - 1 - i] *= g;
    }
}

bool WriteWav(const std::filesystem::path& path, const Buffer& b) {
    const bool stereo = !b.right.empty();
    const std::uint16_t channels = stereo ? 2 : 1;
    auto sample = [](double v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767)); };
    std::vector<std::int16_t> pcm;
    pcm.reserve(b.samples.size() * channels);
    for (std::size_t i = 0; i < b.samples.size(); ++i) { // interleaved: left, right
        pcm.push_back(sample(b.samples[i]));
        if (stereo) pcm.push_back(sample(b.right[i]));
    }
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&out](std::uint16_t v) {
        for (int i = 0; i < 2; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(channels);
    u32(static_cast<std::uint32_t>(b.rate));
    u32(static_cast<std::uint32_t>(b.rate * 2 * channels));
    u16(static_cast<std::uint16_t>(2 * channels));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::int16_t s : pcm) u16(static_cast<std::uint16_t>(s));
    return static_cast<bool>(out);
}

// ---- the sounds ----

Buffer Button() {
    Buffer b(0.06);
    Noise noise;
    b.Add(0, 0.06, [](double t) { return std::sin(GlidePhase(t, 1400, 900, 0.03)) * Env(t, 0.001, 0.012); });
    // Four milliseconds of noise falling to zero make the tick at the front of the falling tone.
    // The noise is captured by reference so that its state moves on with each call.
    b.Add(0, 0.004, [&noise](double t) { return 0.3 * noise.Next() * (1 - t / 0.004); });
    Normalise(b, 0.5);
    return b;
}

Buffer Launch() {
    Buffer b(0.18);
    Noise noise;
    b.Add(0, 0.18, [](double t) { return std::sin(GlidePhase(t, 170, 520, 0.09)) * Env(t, 0.006, 0.045); });
    // The noise has a buffer of its own so that the filter dulls it alone and leaves the rising
    // tone as it is.
    Buffer air(0.18);
    air.Add(0, 0.05, [&noise](double t) { return 0.35 * noise.Next() * Env(t, 0.004, 0.012); });
    LowPass(air.samples, air.rate, [](double) { return 1800.0; });
    for (std::size_t i = 0; i < b.samples.size(); ++i) b.samples[i] += air.samples[i];
    Normalise(b, 0.45);
    return b;
}

// The upper partials are not whole multiples of the pitch, which gives a struck, metallic ring.
// The length is fixed at 0.09 s whatever the note.
Buffer Pin(int midi) {
    Buffer b(0.09);
    const double f = Note(midi);
    b.Add(0, 0.09, [f](double t) { return Bell(t, f, 0.03, {{1.0, 1.0}, {2.76, 0.35}, {5.4, 0.12}}); });
    Normalise(b, 0.4);
    return b;
}

Buffer Wheel() {
    Buffer b(0.13);
    Noise noise;
    b.Add(0, 0.13, [](double t) { return Bell(t, 480, 0.05, {{1.0, 1.0}, {1.52, 0.5}, {2.3, 0.2}}); });
    // The knock is 12 ms of noise, filtered apart from the bell for the same reason as the air in
    // Launch.
    Buffer knock(0.13);
    knock.Add(0, 0.012, [&noise](double t) { return 0.6 * noise.Next() * Env(t, 0.0005, 0.003); });
    LowPass(knock.samples, knock.rate, [](double) { return 2500.0; });
    for (std::size_t i = 0; i < b.samples.size(); ++i) b.samples[i] += knock.samples[i];
    Normalise(b, 0.45);
    return b;
}

Buffer Exit() {
    Buffer b(0.32);
    b.Add(0, 0.32, [](double t) { return 0.9 * Tone(GlidePhase(t, 330, 95, 0.28), 4, false) * Env(t, 0.008, 0.1); });
    // Falls from 2200 Hz to 600 Hz over the 0.32 s. It would reach zero at 0.44 s, so a longer
    // sound needs another slope.
    LowPass(b.samples, b.rate, [](double t) { return 2200.0 - 5000.0 * t; });
    Normalise(b, 0.4);
    return b;
}

Buffer Buff() {
    Buffer b(0.6);
    // Notes enter 45 ms apart and all ring to the end of the buffer: the fifth starts at 0.18 s
    // and lasts 0.42 s.
    const int notes[] = {84, 88, 91, 96, 100};
    for (int i = 0; i < 5; ++i)
        b.Add(0.045 * i, 0.6 - 0.045 * i, [f = Note(notes[i])](double t) {
            return Bell(t, f, 0.14, {{1.0, 1.0}, {2.0, 0.25}, {4.1, 0.1}});
        });
    Noise noise;
    Buffer shimmer(0.6);
    shimmer.Add(0, 0.5, [&noise](double t) {
        // The last factor makes the noise flutter 23 times a second between silence and full
        // level.
        return 0.12 * noise.Next() * Env(t, 0.05, 0.12) * (0.5 + 0.5 * std::sin(2 * kPi * 23 * t));
    });
    // Each sample gives way to the difference from its successor, and going upwards reads both
    // before either is overwritten. The last sample keeps its value, which is 0 because the noise
    // ends at 0.5 s.
    for (std::size_t i = 1; i < shimmer.samples.size(); ++i)
        shimmer.samples[i - 1] = shimmer.samples[i] - shimmer.samples[i - 1]; // high-passed
    for (std::size_t i = 0; i < b.samples.size(); ++i) b.samples[i] += shimmer.samples[i];
    Normalise(b, 0.42);
    return b;
}

Buffer Layout() {
    Buffer b(0.8);
    Noise noise;
    Buffer whoosh(0.8);
    // Swells and dies along half a sine in 0.75 s; the min holds it at the end of that half, where
    // a longer run would turn negative.
    whoosh.Add(0, 0.8, [&noise](double t) { return noise.Next() * std::sin(kPi * std::min(t / 0.75, 1.0)); });
    // The cutoff opens from 300 Hz to 3800 Hz at 0.4 s and closes again, so the noise brightens
    // and darkens as it swells.
    LowPass(whoosh.samples, whoosh.rate,
            [](double t) { return 300.0 + 3500.0 * std::sin(kPi * std::min(t / 0.8, 1.0)); });
    for (std::size_t i = 0; i < b.samples.size(); ++i) b.samples[i] += 0.8 * whoosh.samples[i];
    b.Add(0.05, 0.75, [](double t) { return 0.35 * std::sin(GlidePhase(t, 220, 880, 0.55)) * Env(t, 0.15, 0.25); });
    b.Add(0.45, 0.35, [](double t) { return 0.25 * Bell(t, Note(93), 0.12, {{1.0, 1.0}, {2.0, 0.3}}); });
    Normalise(b, 0.42);
    return b;
}

Buffer GameOver() {
    Buffer b(1.3);
    const int notes[] = {67, 63, 60};
    // Notes start every 0.3 s and the first two last 0.32 s, so each runs 20 ms into the next.
    for (int i = 0; i < 3; ++i) {
        const bool last = i == 2;
        const double len = last ? 0.85 : 0.32;
        b.Add(0.3 * i, len, [f = Note(notes[i]), last, len](double t) {
            // Only the last note wavers, and the min brings the wavering in over its first 0.3 s.
            const double vibrato = last ? 0.006 * std::sin(2 * kPi * 5.5 * t) * std::min(t / 0.3, 1.0) : 0;
            // Stays at 1 until 80 ms before the note's end, then runs down to 0, so that the note
            // does not break off with a click.
            const double release = std::clamp((len - t) / 0.08, 0.0, 1.0);
            return Tone(2 * kPi * f * t * (1 + vibrato), 4, true) * Env(t, 0.012, last ? 0.5 : 0.22) * release;
        });
    }
    LowPass(b.samples, b.rate, [](double) { return 1600.0; });
    Normalise(b, 0.4);
    return b;
}

Buffer Reward() {
    Buffer b(1.0);
    const int run[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i)
        b.Add(0.09 * i, 0.14,
              [f = Note(run[i])](double t) { return Tone(2 * kPi * f * t, 6, false) * Env(t, 0.005, 0.08); });
    // The three notes of the run return together with the octave on top, starting where a fourth
    // run note would (3 * 0.09 = 0.27) and lasting to the end of the buffer.
    for (int midi : {72, 76, 79, 84})
        b.Add(0.27, 0.73, [f = Note(midi)](double t) {
            const double release = std::clamp((0.73 - t) / 0.2, 0.0, 1.0);
            return 0.6 * Tone(2 * kPi * f * t, 6, false) * Env(t, 0.01, 0.45) * release;
        });
    // Starts at 4000 Hz and sinks towards 1500 Hz, so the run sounds brighter than the tail of the
    // chord.
    LowPass(b.samples, b.rate, [](double t) { return 1500.0 + 2500.0 * std::exp(-t * 3); });
    Normalise(b, 0.45);
    return b;
}

// A cup note; each take a whole step above the last, so a combo climbs.
Buffer CupTake(int take) {
    Buffer b(0.55);
    const int root = 67 + 2 * take - (take >= 3 ? 1 : 0) - (take >= 7 ? 1 : 0); // a major scale from G
    b.Add(0.0, 0.2, [f = Note(root)](double t) {
        return 0.8 * Bell(t, f, 0.09, {{1.0, 1.0}, {2.0, 0.3}, {3.0, 0.12}});
    });
    b.Add(0.07, 0.48, [f = Note(root + 5)](double t) {
        return Bell(t, f, 0.22, {{1.0, 1.0}, {2.0, 0.35}, {3.0, 0.15}});
    });
    Normalise(b, 0.5);
    return b;
}

// One coin of the count-up: a short bright double ping.
Buffer Coin() {
    Buffer b(0.16);
    b.Add(0.0, 0.08, [](double t) { return Bell(t, Note(88), 0.03, {{1.0, 1.0}, {2.5, 0.2}}); });
    b.Add(0.04, 0.12, [](double t) { return Bell(t, Note(93), 0.05, {{1.0, 1.0}, {2.5, 0.2}}); });
    Normalise(b, 0.35);
    return b;
}

// A new stage: a rising fanfare of three chords.
Buffer Stage() {
    Buffer b(1.4);
    const int chords[3][3] = {{60, 64, 67}, {65, 69, 72}, {67, 71, 74}};
    for (int c = 0; c < 3; ++c) {
        const double start = 0.16 * c, len = c == 2 ? 1.2 : 0.22;
        for (int midi : chords[c])
            b.Add(start, len, [f = Note(midi + 12), len](double t) {
                const double release = std::clamp((len - t) / 0.06, 0.0, 1.0);
                return 0.5 * Tone(2 * kPi * f * t, 5, false) * Env(t, 0.008, len > 1 ? 0.5 : 0.12) * release;
            });
    }
    LowPass(b.samples, b.rate, [](double t) { return 3200.0 - 1500.0 * std::min(t, 1.0); });
    Normalise(b, 0.45);
    return b;
}

// A skin unlocked: a sparkling run up and a bell on top.
Buffer Unlock() {
    Buffer b(1.2);
    const int run[] = {76, 79, 83, 86, 88, 91};
    for (int i = 0; i < 6; ++i)
        b.Add(0.05 * i, 0.4, [f = Note(run[i])](double t) { return 0.7 * Bell(t, f, 0.1, {{1.0, 1.0}, {3.0, 0.2}}); });
    b.Add(0.32, 0.85, [](double t) { return Bell(t, Note(96), 0.35, {{1.0, 1.0}, {2.76, 0.3}, {5.4, 0.1}}); });
    Normalise(b, 0.45);
    return b;
}

// A piece found: two soft chimes.
Buffer Piece() {
    Buffer b(0.6);
    b.Add(0.0, 0.3, [](double t) { return Bell(t, Note(91), 0.09, {{1.0, 1.0}, {2.0, 0.3}}); });
    b.Add(0.1, 0.5, [](double t) { return Bell(t, Note(98), 0.16, {{1.0, 1.0}, {2.0, 0.3}}); });
    Normalise(b, 0.42);
    return b;
}

// The music: 32 bars at 100 beats a minute (76.8 s), in four sections that loop
// without a seam. A: the chords under a plucked arpeggio that runs from one
// speaker to the other. B: new chords, a melody and a busier bass. A': the
// arpeggio again with a counter-melody an octave up. C: pads alone, then soft
// drums that lead back to A. Everything that rings past the end is folded back
// to the start, and each channel's filter starts where the loop's end leaves it.
Buffer Music() {
    constexpr int rate = 22050;
    constexpr double beat = 0.6, bar = 4 * beat;
    Buffer b(32 * bar, rate, true);
    using Chord = std::array<int, 3>;
    const Chord am{57, 60, 64}, f{53, 57, 60}, c{48, 52, 55}, g{55, 59, 62}, em{52, 55, 59}, dm{50, 53, 57};
    // Two bars a chord.
    const Chord a[4] = {am, f, c, g};
    const Chord bs[4] = {f, g, em, am};
    const Chord cs[4] = {dm, am, f, g};
    std::vector<Chord> chords;
    for (const Chord* section : {a, bs, a, cs})
        for (int i = 0; i < 4; ++i) chords.push_back(section[i]);

    auto pad = [&](double start, double len, const Chord& chord, double gain) {
        for (int v = 0; v < 3; ++v) {
            const double fq = Note(chord[static_cast<std::size_t>(v)]);
            // The two detuned halves of each voice sit on opposite sides: a wide pad.
            for (int side = -1; side <= 1; side += 2)
                b.Add(
                    start - 0.4, len + 0.8,
                    [fq, len, gain, side](double t) {
                        const double fade = std::clamp(t / 0.8, 0.0, 1.0) * std::clamp((len + 0.8 - t) / 0.8, 0.0, 1.0);
                        const double d = 1.0 + 0.0025 * side;
                        return gain * fade * (std::sin(2 * kPi * fq * d * t) + 0.15 * std::sin(4 * kPi * fq * d * t));
                    },
                    true, 0.6 * side);
        }
    };
    auto bass = [&](double start, int midi, double len, double gain) {
        b.Add(
            start, len + 0.3,
            [fq = Note(midi), gain](double t) {
                return gain * (std::sin(2 * kPi * fq * t) + 0.25 * std::sin(4 * kPi * fq * t)) * Env(t, 0.008, 0.45);
            },
            true);
    };
    auto pluck = [&](double start, int midi, double gain, double pan) {
        b.Add(
            start, 1.0,
            [fq = Note(midi), gain](double t) {
                return gain * Bell(t, fq, 0.25, {{1.0, 1.0}, {2.0, 0.2}});
            },
            true, pan);
    };
    auto lead = [&](double start, int midi, double len, double gain, double pan) {
        b.Add(
            start, len + 0.25,
            [fq = Note(midi), len, gain](double t) {
                const double vib = 1 + 0.004 * std::sin(2 * kPi * 5.2 * t) * std::min(t / 0.3, 1.0);
                const double release = std::clamp((len + 0.25 - t) / 0.25, 0.0, 1.0);
                return gain * Tone(2 * kPi * fq * t * vib, 5, true) * Env(t, 0.03, 0.9) * release;
            },
            true, pan);
    };
    Noise noise;
    auto hat = [&](double start, double gain, double pan) {
        b.Add(
            start, 0.06, [&noise, gain](double t) { return gain * noise.Next() * Env(t, 0.001, 0.012); }, true, pan);
    };
    auto kick = [&](double start, double gain) {
        b.Add(
            start, 0.35,
            [gain](double t) { return gain * std::sin(GlidePhase(t, 120, 45, 0.12)) * Env(t, 0.003, 0.12); }, true);
    };

    const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    // Melodies, one note a beat (0: rest), for B and for A' (an octave up).
    const int melodyB[32] = {72, 0, 69, 72, 74, 0, 72, 71, 74, 0, 71, 67, 69, 0, 71, 72,
                             71, 0, 67, 64, 67, 0, 69, 71, 72, 0, 71, 69, 69, 0, 0,  0};
    const int counter[32] = {0, 0, 84, 83, 81, 0, 79, 0, 0, 0, 81, 84, 84, 0, 83, 0,
                             0, 0, 79, 81, 83, 0, 86, 0, 0, 0, 83, 81, 79, 0, 0,  0};
    for (int pair = 0; pair < 16; ++pair) { // two bars each
        const int section = pair / 4;       // 0 A, 1 B, 2 A', 3 C
        const Chord& chord = chords[static_cast<std::size_t>(pair)];
        const double start = pair * 2 * bar, len = 2 * bar;
        pad(start, len, chord, section == 3 ? 0.11 : 0.08);
        const int root = chord[0] - 12;
        for (int k = 0; k < 2; ++k) {
            const double at = start + k * bar;
            if (section == 1) { // the busier bass: root, fifth, octave
                bass(at, root, beat * 1.5, 0.3);
                bass(at + beat * 1.5, root + 7, beat, 0.22);
                bass(at + beat * 2.5, root + 12, beat, 0.2);
                bass(at + beat * 3.5, root + 7, beat * 0.5, 0.18);
            } else if (section != 3 || pair >= 14) {
                bass(at, root, beat * 3, 0.32);
            }
        }
        if (section == 0 || section == 2) {
            for (int step = 0; step < 16; ++step) {
                const int tone = chord[static_cast<std::size_t>(arp[step % 8])] + 12 + (step % 8 == 5 ? 12 : 0);
                const double gain = step % 2 == 0 ? 0.2 : 0.13;
                const double pan = std::sin(kPi * step / 8.0) * 0.7; // across and back every bar
                pluck(start + step * beat * 0.5, tone, gain, pan);
            }
        }
        if (section == 1 || section == 2) {
            const int* tune = section == 1 ? melodyB : counter;
            for (int i = 0; i < 8; ++i) {
                const int midi = tune[(pair % 4) * 8 + i];
                if (midi)
                    lead(start + i * beat, midi, beat * 0.9, section == 1 ? 0.09 : 0.05, section == 1 ? -0.3 : 0.35);
            }
        }
        // Drums: soft in B and A', and the build at the end of C that leads back in.
        const bool drums = section == 1 || section == 2 || pair == 15;
        if (drums) {
            for (int k = 0; k < 2; ++k) {
                const double at = start + k * bar;
                kick(at, 0.35);
                kick(at + 2 * beat, 0.25);
                for (int e = 0; e < 8; ++e) hat(at + e * beat * 0.5, e % 2 ? 0.05 : 0.08, 0.5);
            }
        }
    }
    LowPassLoop(b.samples, rate, 3200.0);
    LowPassLoop(b.right, rate, 3200.0);
    double m = 0;
    for (double v : b.samples) m = std::max(m, std::fabs(v));
    for (double v : b.right) m = std::max(m, std::fabs(v));
    for (double& v : b.samples) v *= 0.5 / m; // no fades: the ends meet
    for (double& v : b.right) v *= 0.5 / m;
    return b;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrune-sfx OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::vector<std::pair<const char*, std::function<Buffer()>>> sounds = {
        {"button", Button},
        {"launch", Launch},
        {"pin1", [] { return Pin(86); }},
        {"pin2", [] { return Pin(88); }},
        {"pin3", [] { return Pin(91); }},
        {"wheel", Wheel},
        {"cup1", [] { return CupTake(0); }},
        {"cup2", [] { return CupTake(1); }},
        {"cup3", [] { return CupTake(2); }},
        {"cup4", [] { return CupTake(3); }},
        {"cup5", [] { return CupTake(4); }},
        {"cup6", [] { return CupTake(5); }},
        {"cup7", [] { return CupTake(6); }},
        {"cup8", [] { return CupTake(7); }},
        {"coin", Coin},
        {"stage", Stage},
        {"unlock", Unlock},
        {"piece", Piece},
        {"exit", Exit},
        {"buff", Buff},
        {"layout", Layout},
        {"gameover", GameOver},
        {"reward", Reward},
        {"music", Music},
    };
    int failed = 0;
    for (const auto& [name, make] : sounds) {
        const auto path = dir / (std::string(name) + ".wav");
        if (!WriteWav(path, make())) {
            std::fprintf(stderr, "kestrune-sfx: cannot write %s\n", path.string().c_str());
            ++failed;
        }
    }
    // The folder is this tool's output only: a sound it no longer makes (a renamed one in
    // a warm build tree) must not stay behind to be packaged or checked.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const auto stem = entry.path().stem().string();
        const bool ours = std::any_of(sounds.begin(), sounds.end(), [&](const auto& s) { return stem == s.first; });
        if (entry.path().extension() == ".wav" && !ours) std::filesystem::remove(entry.path(), ec);
    }
    return failed ? 1 : 0;
}
