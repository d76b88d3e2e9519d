/*
 * Strings straights and arcs together into a dense run of rear-axle poses, then thins that run
 * into the waypoints a level stores. Each segment starts from the last stored pose, so the order
 * of the calls is the shape of the route. Position, yaw and arc length carry over from piece to
 * piece, while a running piece number marks where one ends, which the thinning relies on.
 */
#include "tools/levelgen/PathBuilder.h"

#include <algorithm>
#include <cmath>

namespace levelkit {

namespace {
constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kStep = 0.2;  // metres between poses
}  // namespace

// The start pose has piece -1, so it belongs to no segment, and the pose list is never empty when
// a segment asks for its last entry.
PathBuilder::PathBuilder(double x, double z, double yawDeg) {
    poses_.push_back({x, z, yawDeg, 1, 0, 0, -1});
}

PathBuilder& PathBuilder::straight(double length, int direction, double speed) {
    PathPose p = poses_.back();
    // Rounding up keeps steps at or under kStep and lands the last pose on the exact end: 1.1 m
    // becomes 6 steps of about 0.183 m.
    int n = std::max(1, static_cast<int>(std::ceil(length / kStep)));
    double ds = length / n;
    double fx = std::sin(p.yaw * kDeg), fz = std::cos(p.yaw * kDeg);
    for (int i = 1; i <= n; ++i) {
        PathPose q = p;
        q.x = p.x + direction * fx * ds * i;
        q.z = p.z + direction * fz * ds * i;
        q.direction = direction;
        q.speed = speed;
        q.s = p.s + ds * i;
        q.piece = piece_;
        poses_.push_back(q);
    }
    ++piece_;
    return *this;
}

PathBuilder& PathBuilder::arc(double turnDeg, double radius, int direction, double speed) {
    PathPose p = poses_.back();
    double length = std::fabs(turnDeg) * kDeg * radius;
    int n = std::max(1, static_cast<int>(std::ceil(length / kStep)));
    double ds = length / n;
    double dyaw = turnDeg / n;
    PathPose q = p;
    for (int i = 1; i <= n; ++i) {
        // Chord of the arc step, along the mean heading of the step.
        double mid = q.yaw + dyaw / 2;
        // Using the chord instead of the arc length keeps the poses on the true circle however
        // coarse the step.
        double chord = 2 * radius * std::sin(std::fabs(dyaw) * kDeg / 2);
        q.x += direction * chord * std::sin(mid * kDeg);
        q.z += direction * chord * std::cos(mid * kDeg);
        q.yaw += dyaw;
        q.direction = direction;
        q.speed = speed;
        q.s = p.s + ds * i;
        q.piece = piece_;
        poses_.push_back(q);
    }
    ++piece_;
    return *this;
}

std::vector<levels::Waypoint> PathBuilder::waypoints(double spacing) const {
    std::vector<levels::Waypoint> out;
    auto push = [&](const PathPose& p) {
        out.push_back(
            {static_cast<float>(p.x), static_cast<float>(p.z), p.direction, static_cast<float>(p.speed)});
    };
    push(poses_.front());
    if (poses_.size() > 1) {
        // The start pose was made before any gear or speed was known, so it borrows those of the
        // first driven pose.
        out.front().direction = poses_[1].direction;
        out.front().speed = static_cast<float>(poses_[1].speed);
    }
    double lastS = 0;
    for (size_t i = 1; i < poses_.size(); ++i) {
        const PathPose& p = poses_[i];
        bool pieceEnd = i + 1 == poses_.size() || poses_[i + 1].piece != p.piece;
        // The small tolerance stops rounding from pushing a point one pose further. Points fall on
        // existing poses, so 1.5 m spacing over 0.2 m steps gives one every 1.6 m.
        if (pieceEnd || p.s - lastS >= spacing - 1e-9) {
            // A waypoint closer than the writer's resolution would read back as a duplicate.
            if (p.s - lastS < 0.05) continue;
            push(p);
            lastS = p.s;
        }
    }
    return out;
}

}  // namespace levelkit
