// The backend used headless, in CI and whenever no sound device opens: it makes no
// sound but records every voice's clip and parameters, so tests can see what would be
// heard (which clip, at which gain and pitch, paused or not).
#pragma once

#include <string>
#include <vector>

#include "audio/AudioBackend.h"

namespace bp {

class SilentAudioBackend final : public AudioBackend {
  public:
    explicit SilentAudioBackend(int voices = 48);

    const char* name() const override { return "silent"; }
    bool silent() const override { return true; }
    int voiceCapacity() const override { return int(voices_.size()); }
    Voice acquire() override;
    void release(Voice v) override;
    void start(Voice v, const AudioClipPtr& clip, double offsetSeconds, const VoiceParams& p) override;
    void update(Voice v, const VoiceParams& p) override;
    void setPaused(Voice v, bool paused) override;
    // A silent voice ends exactly at its logical end: nothing is left to drain.
    bool sounding(Voice) const override { return false; }
    void setListener(const ListenerParams& l) override { listener_ = l; }

    struct VoiceView {
        Voice voice;
        std::string clip;  // clip name, empty when acquired but not started
        VoiceParams params;
        double startOffset;
        bool paused;
    };
    // Voices currently taken, in voice order.
    std::vector<VoiceView> activeVoices() const;
    const ListenerParams& listener() const { return listener_; }
    int startsSoFar() const { return starts_; }

  private:
    struct Slot {
        bool used = false;
        AudioClipPtr clip;
        VoiceParams params;
        double offset = 0;
        bool paused = false;
    };
    Slot* slot(Voice v);
    std::vector<Slot> voices_;
    ListenerParams listener_;
    int starts_ = 0;
};

}  // namespace bp
