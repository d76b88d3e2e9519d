// Exact gaps between rectangles and circles: separated convex shapes are closest at a
// corner of one against an edge of the other, so the gap is the least of those
// corner-to-edge distances once the separating-axis test says they do not overlap.
#include "game/levels/Footprint.h"

#include <algorithm>
#include <cmath>

namespace levelkit {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

double segmentDistance(Vec2d p, Vec2d a, Vec2d b) {
    double vx = b.x - a.x, vz = b.z - a.z;
    double wx = p.x - a.x, wz = p.z - a.z;
    double len2 = vx * vx + vz * vz;
    double t = len2 > 0 ? std::clamp((wx * vx + wz * vz) / len2, 0.0, 1.0) : 0.0;
    double dx = wx - t * vx, dz = wz - t * vz;
    return std::sqrt(dx * dx + dz * dz);
}

// Distance from a point to a rectangle, negative inside (minus the depth to the nearest side).
double pointRectDistance(Vec2d p, const Footprint& r) {
    double s = std::sin(r.yaw * kDeg), c = std::cos(r.yaw * kDeg);
    double dx = p.x - r.cx, dz = p.z - r.cz;
    // Local axes: X = (c, -s), Z = (s, c) for a yaw that turns +Z towards +X.
    double lx = dx * c - dz * s, lz = dx * s + dz * c;
    double qx = std::fabs(lx) - r.hx, qz = std::fabs(lz) - r.hz;
    double ox = std::max(qx, 0.0), oz = std::max(qz, 0.0);
    double outside = std::sqrt(ox * ox + oz * oz);
    return outside > 0 ? outside : std::max(qx, qz);
}

bool rectsOverlap(const std::vector<Vec2d>& a, const std::vector<Vec2d>& b) {
    auto separated = [](const std::vector<Vec2d>& p, const std::vector<Vec2d>& q) {
        for (size_t i = 0; i < p.size(); ++i) {
            Vec2d e{p[(i + 1) % p.size()].x - p[i].x, p[(i + 1) % p.size()].z - p[i].z};
            Vec2d n{-e.z, e.x};
            double pmin = 1e300, pmax = -1e300, qmin = 1e300, qmax = -1e300;
            for (auto& v : p) {
                double d = v.x * n.x + v.z * n.z;
                pmin = std::min(pmin, d);
                pmax = std::max(pmax, d);
            }
            for (auto& v : q) {
                double d = v.x * n.x + v.z * n.z;
                qmin = std::min(qmin, d);
                qmax = std::max(qmax, d);
            }
            if (pmax < qmin || qmax < pmin) return true;
        }
        return false;
    };
    return !separated(a, b) && !separated(b, a);
}

}  // namespace

std::vector<Vec2d> corners(const Footprint& f) {
    double s = std::sin(f.yaw * kDeg), c = std::cos(f.yaw * kDeg);
    // World offset of local (lx, lz): lx * (c, -s) + lz * (s, c).
    auto at = [&](double lx, double lz) { return Vec2d{f.cx + lx * c + lz * s, f.cz - lx * s + lz * c}; };
    return {at(-f.hx, -f.hz), at(f.hx, -f.hz), at(f.hx, f.hz), at(-f.hx, f.hz)};
}

Footprint footprintOf(const levels::Obstacle& o) {
    Footprint f;
    f.cx = o.pose.position.x;
    f.cz = o.pose.position.z;
    f.yaw = o.pose.yaw;
    if (levels::isRound(o.shape)) {
        f.round = true;
        f.hx = f.hz = o.size.x / 2.0;
    } else {
        f.hx = o.size.x / 2.0;
        f.hz = o.size.z / 2.0;
    }
    return f;
}

Footprint footprintOf(const levels::Volume& v) {
    return {v.pose.position.x, v.pose.position.z, v.size.x / 2.0, v.size.z / 2.0, v.pose.yaw, false};
}

double gap(const Footprint& a, const Footprint& b) {
    if (a.round && b.round) return std::hypot(a.cx - b.cx, a.cz - b.cz) - a.hx - b.hx;
    if (a.round) return pointRectDistance({a.cx, a.cz}, b) - a.hx;
    if (b.round) return pointRectDistance({b.cx, b.cz}, a) - b.hx;
    auto pa = corners(a), pb = corners(b);
    if (rectsOverlap(pa, pb)) {
        double depth = 0;
        for (auto& p : pa) depth = std::min(depth, pointRectDistance(p, b));
        for (auto& p : pb) depth = std::min(depth, pointRectDistance(p, a));
        return std::min(depth, -1e-6);
    }
    double best = 1e300;
    for (size_t i = 0; i < 4; ++i) {
        for (auto& p : pb) best = std::min(best, segmentDistance(p, pa[i], pa[(i + 1) % 4]));
        for (auto& p : pa) best = std::min(best, segmentDistance(p, pb[i], pb[(i + 1) % 4]));
    }
    return best;
}

bool overlaps(const Footprint& a, const Footprint& b) {
    return gap(a, b) <= 0;
}

}  // namespace levelkit
