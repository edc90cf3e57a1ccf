// The 48 voices and the mixer: tones start with their level, pan, pitch and release; each
// voice resamples its decoded sample by linear interpolation into a stereo sum; the mixer
// adds the music, applies the player's volumes and the mono switch, and clamps. Also the
// frame loop's controls that stop, hold or freeze the game's sounds.
#include "sound/snd_internal.h"
#include "base/bytes.h"

#include <emmintrin.h>
#include <math.h>
#include <string.h>

SoundControls snd_controls = {1.0f, 1.0f, 0, 0, 0, 0};

// Release times in milliseconds by a tone's release rate index (byte 14, bits 0-4).
static const double SND_RELEASE_MS[32] = {100000, 100000, 118200, 101300, 88600, 70900, 59100, 50700,
                                          44300,  35500,  29600,  25300,  22200, 17700, 14800, 12700,
                                          11100,  8900,   7400,   6300,   5500,  4400,  3700,  3200,
                                          2800,   2200,   1800,   1600,   1400,  1100,  920,   790};

// The envelope falls by 11.05 nepers (about 96 dB) over the release time.
static float snd_release_multiplier(double ms) {
    return (float)exp(-11.05 / ((ms < 3.0 ? 3.0 : ms) * 44.1));
}

void snd_voice_release(SoundVoice* voice) {
    voice->release_multiplier = snd_release_multiplier(voice->release_time);
}
void snd_voice_quick_release(SoundVoice* voice) {
    voice->release_multiplier = snd_release_multiplier(5.0);
}

// A level product reduced to 8 bits, rounding up what is not below one step.
static uint32_t snd_level_product(uint32_t x, uint32_t factor) {
    uint32_t p = x * factor;
    return p < 128 ? p >> 7 : (p >> 7) + 1;
}

// The level's gain by its 7-bit step count ((255 - x) >> 1), made once before the program runs
// (the mixer asks for it for every voice it mixes).
static const struct LevelSteps {
    float gain[128];
    LevelSteps() {
        for (int k = 0; k < 128; k++)
            gain[k] = (float)pow(10.0, -0.375 * (double)k / 20.0);
    }
} g_level_steps;

float snd_level_gain(const SoundBank* bank, int a, int b, int c, int d) {
    uint32_t ua = (uint32_t)a & 0x7F, ub = (uint32_t)b & 0x7F;
    uint64_t length = bank->length;
    uint64_t table = length >= 44 ? bytes_le32(bank->image + 40) : length;
    // The table is indexed by the product of the first two levels: every read stays inside the
    // bank, and a bank without room for it uses the plain square law.
    uint64_t at = table + 4 + (uint64_t)ua * ub;
    if (table + 132 > length || at >= length) return (float)(ua * ua) / 16129.0f;
    uint32_t x = bank->image[at];
    x = snd_level_product(x, (uint32_t)c & 0x7F);
    x = snd_level_product(x, (uint32_t)d & 0x7F);
    x = snd_level_product(x, 127);
    if (x == 0) return 0.0f;
    return g_level_steps.gain[(255 - x) >> 1];
}

SoundVoice* snd_free_voice_or_next(void) {
    SoundModule& m = snd_module;
    for (SoundVoice& v : m.voices) {
        if (!v.active) return &v;
    }
    return &m.voices[m.voice_starts % SND_VOICES];
}

// The voice a tone takes: a free one, else the newest-numbered releasing one, else the next in
// turn.
static SoundVoice* snd_voice_for_tone(void) {
    SoundModule& m = snd_module;
    for (SoundVoice& v : m.voices) {
        if (!v.active) return &v;
    }
    for (int i = SND_VOICES - 1; i >= 0; i--) {
        if (m.voices[i].release_multiplier < 1.0f) return &m.voices[i];
    }
    return &m.voices[m.voice_starts % SND_VOICES];
}

static float snd_db_steps(int steps) {
    return (float)pow(10.0, -3.0 * steps / 20.0);
}

uint32_t snd_start_tone(SoundBank* bank, int tone, int velocity, int tag, int channel) {
    SoundModule& m = snd_module;
    if (tone < 0 || (uint32_t)tone >= bank->tone_count) return 0;
    const uint8_t* r = bank->image + bank->first_tone + (uint64_t)tone * SND_TONE_BYTES;
    if (r[2] >= bank->sample_count) return 0;
    SoundSample* sample = &bank->samples[r[2]];
    if (sample->length <= 1 || !snd_decode_sample(bank, sample)) return 0;

    int port = bank->port & 0xF;
    int group = (r[34] & 0x80) ? r[35] : -1;
    if (group >= 0) {
        for (SoundVoice& v : m.voices) {
            if (v.active && v.exclusive_group == group && v.port == port) snd_voice_release(&v);
        }
    }
    SoundVoice* voice = snd_voice_for_tone();

    float level = snd_level_gain(bank, velocity, r[8] >> 1, m.port_levels[port], 127);
    int attenuation = r[7] & 0xF;
    level = attenuation == 0 ? 0.0f : level * snd_db_steps(15 - attenuation);

    int pan = r[6];
    if (pan & 0x80) {
        int p = m.port_pans[port];
        if (p >= 64)
            pan = (p >> 2) - 16;
        else
            pan = (p >> 2) < 2 ? (15 | 0x10) : ((16 - (p >> 2)) | 0x10);
    }
    float other = (pan & 0xF) == 15 ? 0.0f : snd_db_steps(pan & 0xF);
    float left = level * ((pan & 0x10) ? 1.0f : other);
    float right = level * ((pan & 0x10) ? other : 1.0f);

    voice->sample = sample;
    voice->bank = bank;
    voice->position = 0.0;
    voice->step = pow(2.0, ((double)(int8_t)r[10] + r[11] / 64.0) / 12.0);
    voice->left_gain = left;
    voice->right_gain = right;
    voice->envelope = 1.0f;
    voice->release_multiplier = 1.0f;
    voice->loops = !(r[1] & 0x80) && sample->loop_end - sample->loop_start > 64;
    voice->active = 1;
    voice->tag = tag;
    voice->sequence_number = m.step.number;
    voice->held = 0;
    voice->keep = m.step.keep;
    voice->tone = tone;
    voice->release_time = SND_RELEASE_MS[r[14] & 0x1F];
    voice->exclusive_group = group;
    voice->port = port;
    voice->channel = channel & 0xF;
    voice->serial = m.step.serial;
    m.voice_starts++;
    return m.step.serial;
}

// The share of a voice's level that its port's channel volume leaves it.
static float snd_channel_factor(const SoundVoice& v) {
    const SoundBank* bank = v.bank;
    if (bank->port < 0) return 1.0f;
    int32_t volume = snd_module.channel_volumes[v.port][v.channel];
    if (volume >= 127) return 1.0f;
    float full = snd_level_gain(bank, 127, 127, 127, 127);
    // A bank whose table silences even the full level leaves nothing to scale.
    if (full <= 0.0f) return 0.0f;
    return snd_level_gain(bank, 127, 127, volume, 127) / full;
}

// One frame of a voice at position (its sample index already checked): the interpolated
// value (the product in double, truncated) times each side's gain, the channel factor and the
// envelope (single precision, in that order, truncated), added into the frame's two sums.
static inline void snd_mix_frame(const int16_t* s, int32_t* sum, double position, float left, float right,
                                 float f, float envelope) {
    int32_t i = (int32_t)position;
    int32_t a = s[i];
    int32_t value = a + (int32_t)((double)(s[i + 1] - a) * (position - i));
    sum[0] += (int32_t)((float)value * left * f * envelope);
    sum[1] += (int32_t)((float)value * right * f * envelope);
}

// A run of frames that cannot reach the sample's end: the same arithmetic as the checked path,
// without the end test. Returns the frames mixed; a releasing run stops after the frame whose
// envelope falls below the floor (ended set).
static uint32_t snd_mix_releasing(const int16_t* s, int32_t* sums, uint32_t n, double& position, double step,
                                  float left, float right, float f, float& envelope, float multiplier,
                                  int& ended) {
    for (uint32_t k = 0; k < n; k++) {
        snd_mix_frame(s, sums + 2 * k, position, left, right, f, envelope);
        position += step;
        envelope *= multiplier;
        if (envelope < 0.0005f) {
            ended = 1;
            return k + 1;
        }
    }
    return n;
}

// As above for a voice that is not releasing, two frames at a time: each lane does exactly
// the scalar path's operations (IEEE single and double, truncating conversions), so the sums
// are the same bits. With UNIT the factor and envelope are both 1.0 and their products, which
// would change nothing, are left out.
template <bool UNIT>
static void snd_mix_steady(const int16_t* s, int32_t* sums, uint32_t n, double& position, double step,
                           float left, float right, float f, float envelope) {
    const __m128 gains = _mm_setr_ps(left, right, left, right);
    const __m128 factor = _mm_set1_ps(f), level = _mm_set1_ps(envelope);
    uint32_t k = 0;
    for (; k + 2 <= n; k += 2) {
        double p0 = position, p1 = p0 + step;
        position = p1 + step;
        __m128d p = _mm_setr_pd(p0, p1);
        __m128i i = _mm_cvttpd_epi32(p);
        __m128d fraction = _mm_sub_pd(p, _mm_cvtepi32_pd(i));
        int32_t i0 = _mm_cvtsi128_si32(i), i1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1));
        int32_t a0 = s[i0], a1 = s[i1];
        __m128i difference = _mm_setr_epi32(s[i0 + 1] - a0, s[i1 + 1] - a1, 0, 0);
        __m128i delta = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(difference), fraction));
        __m128i value = _mm_add_epi32(delta, _mm_setr_epi32(a0, a1, 0, 0));
        __m128 both = _mm_cvtepi32_ps(_mm_shuffle_epi32(value, _MM_SHUFFLE(1, 1, 0, 0)));
        __m128 g = _mm_mul_ps(both, gains);
        if (!UNIT) g = _mm_mul_ps(_mm_mul_ps(g, factor), level);
        __m128i* at = (__m128i*)(sums + 2 * k);
        _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), _mm_cvttps_epi32(g)));
    }
    if (k < n) {
        snd_mix_frame(s, sums + 2 * k, position, left, right, f, envelope);
        position += step;
    }
}

// Mixes one voice for up to n frames; returns 0 when it ended.
static int snd_mix_voice(SoundVoice& v, int32_t* sums, uint32_t n) {
    const int16_t* s = v.sample->data;
    const float f = snd_channel_factor(v);
    const float left = v.left_gain, right = v.right_gain, multiplier = v.release_multiplier;
    const int32_t end = (v.loops ? v.sample->loop_end : v.sample->length) - 1;
    const double loop_length = (double)(v.sample->loop_end - v.sample->loop_start);
    const double step = v.step;
    const int releasing = multiplier < 1.0f;
    double position = v.position;
    float envelope = v.envelope;
    int ended = 0;
    uint32_t k = 0;
    while (k < n && !ended) {
        // Frames that stay a whole step short of the end, whatever the additions round to.
        double room = (double)end - 1.0 - position;
        double steps = step > 0.0 && room > 0.0 ? room / step - 1.0 : 0.0;
        uint32_t safe = steps >= (double)(n - k) ? n - k : steps >= 1.0 ? (uint32_t)steps : 0;
        if (safe > 0) {
            int32_t* at = sums + 2 * k;
            if (releasing) {
                k += snd_mix_releasing(s, at, safe, position, step, left, right, f, envelope, multiplier,
                                       ended);
                continue;
            }
            if (f == 1.0f && envelope == 1.0f)
                snd_mix_steady<true>(s, at, safe, position, step, left, right, f, envelope);
            else
                snd_mix_steady<false>(s, at, safe, position, step, left, right, f, envelope);
            k += safe;
            continue;
        }
        int32_t i = (int32_t)position;
        if (i >= end) {
            if (!v.loops) {
                ended = 1;
                break;
            }
            // A step longer than the loop still lands inside it.
            position -= (floor((position - end) / loop_length) + 1.0) * loop_length;
            i = (int32_t)position;
            while (i >= end) {
                position -= loop_length;
                i = (int32_t)position;
            }
            if (i < 0) {
                ended = 1;
                break;
            }
        }
        snd_mix_frame(s, sums + 2 * k, position, left, right, f, envelope);
        position += step;
        if (releasing) {
            envelope *= multiplier;
            if (envelope < 0.0005f) ended = 1;
        }
        k++;
    }
    v.position = position;
    v.envelope = envelope;
    return !ended;
}

void snd_mix_voices(int32_t* sums, uint32_t frames) {
    const int frozen = snd_controls.frozen_mix;
    for (SoundVoice& v : snd_module.voices) {
        if (!v.active || v.held || (frozen && !v.keep)) continue;
        if (!v.bank) {
            v.active = 0;
            continue;
        }
        if (!snd_mix_voice(v, sums, frames)) v.active = 0;
    }
}

static int16_t snd_clamp16(int32_t x) {
    return (int16_t)(x < -32768 ? -32768 : x > 32767 ? 32767 : x);
}

static int32_t g_voice_sums[2 * SND_CHUNK];
static int32_t g_music_sums[2 * SND_CHUNK];
uint64_t snd_mix_longest_hold;

static void snd_lock_for_mix(uint64_t* since) {
    snd_lock();
    *since = snd_counter();
}

static void snd_unlock_after_mix(uint64_t since) {
    const uint64_t held = snd_counter() - since;
    snd_unlock();
    if (held > snd_mix_longest_hold) snd_mix_longest_hold = held;
}

void snd_mix(int16_t* out, uint32_t frames) {
    SoundControls& c = snd_controls;
    static_assert(SND_HOLD_FRAMES <= SND_CHUNK, "a hold's frames fit the sum buffers");
    while (frames > 0) {
        uint32_t n = frames < SND_HOLD_FRAMES ? frames : SND_HOLD_FRAMES;
        uint64_t since = 0;
        memset(g_voice_sums, 0, sizeof(int32_t) * 2 * n);
        memset(g_music_sums, 0, sizeof(int32_t) * 2 * n);
        const float music_gain = snd_load_float(&c.music_gain);
        const float effects_gain = snd_load_float(&c.effects_gain);
        const int mono = snd_load_word(&c.mono);
        if (snd_load_word(&c.game_frozen)) {
            snd_lock_for_mix(&since);
            c.frozen_mix = 1;
            snd_mix_sounds(g_voice_sums, n);
            c.frozen_mix = 0;
            snd_unlock_after_mix(since);
            for (uint32_t k = 0; k < 2 * n; k += 2) {
                int16_t l = snd_clamp16((int32_t)((float)g_voice_sums[k] * effects_gain));
                int16_t r = snd_clamp16((int32_t)((float)g_voice_sums[k + 1] * effects_gain));
                if (mono) l = r = (int16_t)((l + r) / 2);
                out[k] = l;
                out[k + 1] = r;
            }
        } else {
            snd_lock_for_mix(&since);
            if (!snd_load_word(&c.held_under_menu)) snd_music_mix(g_music_sums, n);
            snd_mix_sounds(g_voice_sums, n);
            for (uint32_t k = 0; k < 2 * n; k += 2) {
                int32_t l =
                    (int32_t)((float)g_music_sums[k] * music_gain + (float)g_voice_sums[k] * effects_gain);
                int32_t r = (int32_t)((float)g_music_sums[k + 1] * music_gain +
                                      (float)g_voice_sums[k + 1] * effects_gain);
                if (mono) l = r = (l + r) / 2;
                g_voice_sums[k] = l;
                g_voice_sums[k + 1] = r;
            }
            snd_unlock_after_mix(since);
            for (uint32_t k = 0; k < 2 * n; k++)
                out[k] = snd_clamp16(g_voice_sums[k]);
        }
        out += 2 * n;
        frames -= n;
    }
}

void snd_set_volumes(int music, int effects, int mono) {
    SoundControls& c = snd_controls;
    snd_store_float(&c.music_gain, (float)(music * music) * 0.16f / 100.0f);
    snd_store_float(&c.effects_gain, (float)(effects * effects) * 0.16f / 100.0f);
    snd_store_word(&c.mono, mono ? 1 : 0);
}

void snd_stop_game_sounds(void) {
    SoundModule& m = snd_module;
    if (!m.initialised) return;
    snd_lock();
    for (SoundVoice& v : m.voices) {
        if (!v.keep) v.active = 0;
    }
    for (SoundSequence& s : m.sequences) {
        if (!s.keep) s.active = 0;
    }
    snd_unlock();
}

void snd_hold_game_sounds(int flag) {
    SoundModule& m = snd_module;
    if (!m.initialised) {
        snd_store_word(&snd_controls.held_under_menu, flag ? 1 : 0);
        return;
    }
    snd_lock();
    for (SoundVoice& v : m.voices)
        v.held = flag && v.active ? 1 : 0;
    for (SoundSequence& s : m.sequences)
        s.held = flag && s.active ? 1 : 0;
    snd_store_word(&snd_controls.held_under_menu, flag ? 1 : 0);
    snd_unlock();
}

void snd_set_game_frozen(int flag) {
    snd_store_word(&snd_controls.game_frozen, flag ? 1 : 0);
}
