// Per-frame touch phases from raw pointer events.
#include "input/TouchTracker.h"

#include <algorithm>

namespace bp {

TouchTracker::Track* TouchTracker::find(int id) {
    for (auto& t : tracks_)
        if (t.id == id) return &t;
    return nullptr;
}
const TouchTracker::Track* TouchTracker::find(int id) const {
    for (auto& t : tracks_)
        if (t.id == id) return &t;
    return nullptr;
}

// If the id is still tracked, its start and last reported position stay, so the jump to the new
// point shows up as that contact's delta.
void TouchTracker::down(int id, Vec2 p) {
    if (Track* t = find(id)) {
        // Lifted and pressed again before anyone saw the lift: one continued contact.
        t->lifted = t->canceled = false;
        t->position = p;
        return;
    }
    tracks_.push_back(Track{id, p, p, p});
}

// A move after the lift is ignored, so the end is reported where the lift happened.
void TouchTracker::move(int id, Vec2 p) {
    if (Track* t = find(id); t && !t->lifted) t->position = p;
}

void TouchTracker::up(int id, Vec2 p) {
    if (Track* t = find(id); t && !t->lifted) {
        t->position = p;
        t->lifted = true;
    }
}

// The contact keeps its last position; one already lifted still ends as Ended, not Canceled.
void TouchTracker::cancel(int id) {
    if (Track* t = find(id); t && !t->lifted) t->lifted = t->canceled = true;
}

void TouchTracker::cancelAll() {
    for (auto& t : tracks_)
        if (!t.lifted) t.lifted = t.canceled = true;
}

bool TouchTracker::active(int id) const {
    const Track* t = find(id);
    return t && !t->lifted;
}

// A lifted contact holds its id until emit() has reported its end, so a new contact can't land on
// a track that is still finishing.
int TouchTracker::freeId(int from) const {
    for (int id = from;; ++id)
        if (!find(id)) return id;
}

void TouchTracker::emit(std::vector<Touch>& out) {
    for (auto& t : tracks_) {
        Touch touch;
        touch.id = t.id;
        touch.position = t.position;
        touch.startPosition = t.start;
        if (!t.begunReported) {
            // The lift (if any) waits for the next frame so the press is seen first.
            touch.phase = TouchPhase::Began;
            // Down at (10, 10) and up at (14, 10) between frames gives Began at (10, 10), then
            // Ended at (14, 10) with delta (4, 0).
            touch.position = t.lifted ? t.start : t.position;
            t.begunReported = true;
            t.reported = touch.position;
        } else {
            // Measured from the last reported position, so moves within one frame merge: x going
            // 10, 13, 15 gives 5.
            touch.delta = t.position - t.reported;
            t.reported = t.position;
            if (t.lifted) {
                touch.phase = t.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
                t.done = true;
            } else
                touch.phase = touch.delta == Vec2(0.f) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        out.push_back(touch);
    }
    std::erase_if(tracks_, [](const Track& t) { return t.done; });
}

}  // namespace bp
