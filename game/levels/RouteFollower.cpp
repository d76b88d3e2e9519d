/*
 * Cuts a route into runs that each keep one direction, resamples them at most 0.25 m apart, and
 * works out the controls that keep a bus on them. The constructor builds the runs and shape() adds
 * heading and curvature; update() then projects the bus onto the current run, steers from the
 * error there and the curvature a little ahead, and picks the pedals from the distance left. run_
 * and s_ carry the progress between calls, and the projection searches only near the last s_, so
 * update() has to be called regularly as the bus moves.
 */
#include "game/levels/RouteFollower.h"

#include <algorithm>
#include <cmath>

namespace levelkit {

namespace {
constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kStep = 0.25;  // metres between densified points
}  // namespace

RouteFollower::RouteFollower(const std::vector<levels::Waypoint>& route, const BusShape& bus,
                             FollowerTuning tuning)
    : bus_(bus), tune_(tuning) {
    // Waypoint i's direction is the gear used while driving towards it, so a run
    // starts at the last point of the previous one.
    for (size_t i = 1; i < route.size(); ++i) {
        const auto& a = route[i - 1];
        const auto& b = route[i];
        if (runs_.empty() || runs_.back().direction != b.direction) {
            // The previous waypoint opens the new run, so neighbouring runs share that point. A
            // route with fewer than two waypoints makes no run and counts as finished from the
            // start.
            runs_.push_back({b.direction, {{a.x, a.z, 0, b.speed}}});
        }
        Run& r = runs_.back();
        double len = std::hypot(b.x - a.x, b.z - a.z);
        // A leg of 0.6 m gives ceil(2.4) = 3 pieces of 0.2 m. The minimum of 1 keeps a zero-length
        // leg from dividing by zero below.
        int n = std::max(1, static_cast<int>(std::ceil(len / kStep)));
        double s0 = r.pts.back().s;
        for (int k = 1; k <= n; ++k) {
            double t = static_cast<double>(k) / n;
            r.pts.push_back({a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t, s0 + len * t, b.speed});
        }
        totalLength_ += len;
    }
    for (Run& r : runs_) shape(r);
}

void RouteFollower::shape(Run& r) {
    size_t n = r.pts.size();
    for (size_t i = 0; i < n; ++i) {
        size_t a = i == 0 ? 0 : i - 1, b = i + 1 < n ? i + 1 : i;
        if (a == b) continue;
        // Taken across both neighbours, or one side at the ends. atan2 gets x first, so 0 degrees
        // points along +z and 90 along +x, the same convention as the yaw passed to update().
        r.pts[i].heading = std::atan2(r.pts[b].x - r.pts[a].x, r.pts[b].z - r.pts[a].z) / kDeg;
    }
    if (n >= 2) r.pts[0].heading = r.pts[1].heading;
    // Curvature from the heading change over about a metre either side.
    const size_t w = 4;
    for (size_t i = 0; i < n; ++i) {
        size_t a = i >= w ? i - w : 0, b = std::min(n - 1, i + w);
        double ds = r.pts[b].s - r.pts[a].s;
        // remainder wraps the difference into -180..180: from 179 to -179 degrees it gives 2, not
        // -358, so crossing the seam makes no false bend.
        double dh = std::remainder(r.pts[b].heading - r.pts[a].heading, 360.0);
        r.pts[i].curvature = ds > 1e-6 ? dh * kDeg / ds : 0;
    }
}

double RouteFollower::remaining() const {
    if (finished()) return 0;
    return std::max(0.0, runs_[run_].length() - s_);
}

RouteFollower::Point RouteFollower::at(const Run& r, double s) const {
    if (s <= 0) return r.pts.front();
    if (s >= r.length()) {
        // Beyond the end: carry on along the last tangent, so the bus arrives straight.
        const Point& b = r.pts.back();
        // The constructor gives each run at least two points, so this index is valid.
        const Point& a = r.pts[r.pts.size() - 2];
        double seg = std::max(1e-9, b.s - a.s);
        double over = s - b.s;
        return {b.x + (b.x - a.x) / seg * over, b.z + (b.z - a.z) / seg * over, s, b.speed, b.heading, 0};
    }
    // Here s lies strictly between 0 and the run's length, so the search finds a point after the
    // first one and it - 1 exists.
    auto it =
        std::lower_bound(r.pts.begin(), r.pts.end(), s, [](const Point& p, double v) { return p.s < v; });
    const Point& b = *it;
    const Point& a = *(it - 1);
    double t = (s - a.s) / std::max(1e-9, b.s - a.s);
    return {a.x + (b.x - a.x) * t,
            a.z + (b.z - a.z) * t,
            s,
            b.speed,
            a.heading + std::remainder(b.heading - a.heading, 360.0) * t,
            a.curvature + (b.curvature - a.curvature) * t};
}

double RouteFollower::project(const Run& r, double x, double z, double from, double to) const {
    double best = from, bestD = 1e300;
    for (size_t i = 1; i < r.pts.size(); ++i) {
        const Point& a = r.pts[i - 1];
        const Point& b = r.pts[i];
        // Segments outside the window are skipped, so a route that passes close to itself cannot
        // pull the progress onto another stretch.
        if (b.s < from || a.s > to) continue;
        double vx = b.x - a.x, vz = b.z - a.z;
        double len2 = vx * vx + vz * vz;
        double t = len2 > 0 ? std::clamp(((x - a.x) * vx + (z - a.z) * vz) / len2, 0.0, 1.0) : 0;
        double px = a.x + vx * t, pz = a.z + vz * t;
        double d = (px - x) * (px - x) + (pz - z) * (pz - z);
        if (d < bestD) {
            bestD = d;
            best = a.s + (b.s - a.s) * t;
        }
    }
    // Past the end of the run, measure along its last tangent so arrival is exact.
    if (best >= r.length() - 1e-6 && r.pts.size() >= 2) {
        const Point& b = r.pts.back();
        const Point& a = r.pts[r.pts.size() - 2];
        double seg = std::max(1e-9, b.s - a.s);
        double along = ((x - b.x) * (b.x - a.x) + (z - b.z) * (b.z - a.z)) / seg;
        // A bus 0.3 m past the last point gets length + 0.3, which makes the distance left in
        // update() negative and still counts as arrived.
        best = b.s + std::max(0.0, along);
    }
    return best;
}

DriveCommand RouteFollower::update(double x, double z, double yawDeg, double speed) {
    DriveCommand cmd;
    if (finished()) {
        cmd.direction = runs_.empty() ? 1 : runs_.back().direction;
        cmd.brake = true;
        cmd.done = std::fabs(speed) < tune_.stopSpeed;
        return cmd;
    }
    const Run& r = runs_[run_];
    cmd.direction = r.direction;
    s_ = project(r, x, z, s_ - 1.0, s_ + 6.0);

    double left = r.length() - s_;
    // stopping_ latches the brake: a bus that drifts back out of the tolerance is still held until
    // it stands, and only then does the next run begin.
    if (stopping_ || left <= tune_.endTolerance) {
        stopping_ = true;
        cmd.brake = true;
        if (std::fabs(speed) < tune_.stopSpeed) {
            stopping_ = false;
            ++run_;
            s_ = 0;
            if (run_ < runs_.size()) {
                ++directionChanges_;
                // This step changes the direction with no pedal pressed; driving off starts with
                // the next call.
                cmd.brake = false;
                cmd.direction = runs_[run_].direction;
            } else {
                cmd.done = true;
            }
        }
        return cmd;
    }

    double v = std::fabs(speed);
    Point ref = at(r, s_);
    Point ahead = at(r, s_ + tune_.preview + 0.15 * v);
    // Errors in the frame of travel: in reverse the bus moves along its tail.
    double travel = r.direction > 0 ? yawDeg : yawDeg + 180;
    // The unit vector along the path. For heading 0 it is (0, 1), so lateral becomes simply x -
    // ref.x.
    double tx = std::sin(ref.heading * kDeg), tz = std::cos(ref.heading * kDeg);
    double lateral = (x - ref.x) * tz - (z - ref.z) * tx;  // + when right of the path
    double headingErr = std::remainder(travel - ref.heading, 360.0) * kDeg;
    double k1 = tune_.omega * tune_.omega, k2 = 2 * tune_.damping * tune_.omega;
    // With the default tuning k1 is 0.2025 and k2 is 0.9, so standing 1 m right of a straight path
    // asks for about -0.2 per metre, a turn to the left. The clamp limits that pull to what 2 m
    // would give, however far off the bus is.
    double kappa = ahead.curvature - k1 * std::clamp(lateral, -2.0, 2.0) - k2 * std::sin(headingErr);
    // Moving backwards the steering turns the path of travel the other way.
    double steer =
        std::atan(r.direction * bus_.wheelbase * kappa / std::max(0.2, std::cos(headingErr))) / kDeg;
    cmd.steerDeg = std::clamp(steer, -bus_.maxSteerDeg, bus_.maxSteerDeg);

    // Target speed: the route's, capped so the bus can stop at the run's end.
    double want = at(r, std::min(r.length(), s_ + 1.0)).speed;
    // The speed from which decel just stops the bus in the distance left: 3.65 m to go is 3.5 m
    // after the tolerance, so sqrt(2 * 0.7 * 3.5), about 2.2 m/s. creep keeps the target from
    // reaching zero before the bus has arrived.
    want = std::min(
        want, std::max(tune_.creep, std::sqrt(2 * tune_.decel * std::max(0.0, left - tune_.endTolerance))));
    bool wrongWay = speed * r.direction < -tune_.stopSpeed;
    // Rolling against the chosen direction is braked first. Between want and want + speedBand
    // neither pedal is pressed, so they do not alternate around the target.
    if (wrongWay || v > want + tune_.speedBand)
        cmd.brake = true;
    else if (v < want)
        cmd.accelerate = true;
    return cmd;
}

}  // namespace levelkit
