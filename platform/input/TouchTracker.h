// Turns a stream of pointer downs, moves and ups (arriving at any time between frames)
// into one frame's touches with phases and deltas. A contact that goes down and up
// between two frames is still reported: Began in one frame, Ended in the next, so a
// quick tap is never lost.
#pragma once

#include <vector>

#include "input/Touch.h"

namespace bp {

class TouchTracker {
  public:
    void down(int id, Vec2 position);
    void move(int id, Vec2 position);
    void up(int id, Vec2 position);
    void cancel(int id);
    void cancelAll();

    bool active(int id) const;  // down and not yet lifted
    // The smallest id >= `from` that no live contact uses.
    int freeId(int from = 0) const;

    // Appends this frame's touches and moves the tracker on to the next frame.
    void emit(std::vector<Touch>& out);

  private:
    struct Track {
        int id;
        Vec2 position, reported, start;
        bool begunReported = false;
        bool lifted = false;
        bool canceled = false;
        bool done = false;  // its end has been reported
    };
    Track* find(int id);
    const Track* find(int id) const;
    std::vector<Track> tracks_;
};

}  // namespace bp
