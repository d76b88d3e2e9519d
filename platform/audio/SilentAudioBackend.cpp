// Voice bookkeeping without sound.
#include "audio/SilentAudioBackend.h"

namespace bp {

// A count of zero or less still gives one slot.
SilentAudioBackend::SilentAudioBackend(int voices) : voices_(size_t(voices > 0 ? voices : 1)) {}

// A voice is its slot index plus one, which leaves 0 free to mean no voice. For 0, a number past
// the end or a slot not acquired this gives null, and the callers then do nothing.
SilentAudioBackend::Slot* SilentAudioBackend::slot(Voice v) {
    return v >= 1 && v <= voices_.size() && voices_[v - 1].used ? &voices_[v - 1] : nullptr;
}

// Hands out the lowest free slot, so a released number comes round again; 0 means all are taken.
AudioBackend::Voice SilentAudioBackend::acquire() {
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].used) {
            voices_[i] = Slot{};
            voices_[i].used = true;
            return Voice(i + 1);
        }
    }
    return 0;
}

void SilentAudioBackend::release(Voice v) {
    if (Slot* s = slot(v)) *s = Slot{};
}

void SilentAudioBackend::start(Voice v, const AudioClipPtr& clip, double offsetSeconds,
                               const VoiceParams& p) {
    if (Slot* s = slot(v)) {
        s->clip = clip;
        s->params = p;
        s->offset = offsetSeconds;
        // Starting again on a paused voice clears the pause.
        s->paused = false;
        ++starts_;
    }
}

void SilentAudioBackend::update(Voice v, const VoiceParams& p) {
    if (Slot* s = slot(v)) s->params = p;
}

void SilentAudioBackend::setPaused(Voice v, bool paused) {
    if (Slot* s = slot(v)) s->paused = paused;
}

std::vector<SilentAudioBackend::VoiceView> SilentAudioBackend::activeVoices() const {
    std::vector<VoiceView> out;
    for (size_t i = 0; i < voices_.size(); ++i) {
        const Slot& s = voices_[i];
        if (!s.used) continue;
        out.push_back({Voice(i + 1), s.clip ? s.clip->name() : std::string(), s.params, s.offset, s.paused});
    }
    return out;
}

}  // namespace bp
