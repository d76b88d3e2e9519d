#include "tools/levelcheck/LevelMap.h"

#include <algorithm>
#include <cmath>

#include "game/levels/BusShape.h"
#include "game/levels/Footprint.h"
#include "render/Bitmap.h"
#include "tools/levelcheck/LevelDrive.h"

namespace levelcheck {

namespace {

using bp::Bitmap;
using bp::Color;
using levelkit::Footprint;

struct View {
    double minX, maxZ, ppm;
    int w, h;
    // +X to the right, +Z up the picture.
    double px(double x) const { return (x - minX) * ppm; }
    double py(double z) const { return (maxZ - z) * ppm; }
};

void fillPolygon(Bitmap& b, const View& v, const std::vector<levelkit::Vec2d>& pts, Color c) {
    std::vector<std::pair<double, double>> p;
    for (auto& q : pts) p.push_back({v.px(q.x), v.py(q.z)});
    double y0 = 1e9, y1 = -1e9;
    for (auto& q : p) y0 = std::min(y0, q.second), y1 = std::max(y1, q.second);
    for (int y = std::max(0, static_cast<int>(y0)); y <= std::min(b.height() - 1, static_cast<int>(y1));
         ++y) {
        double sy = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < p.size(); ++i) {
            auto a = p[i], e = p[(i + 1) % p.size()];
            if ((a.second <= sy) != (e.second <= sy))
                xs.push_back(a.first + (sy - a.second) / (e.second - a.second) * (e.first - a.first));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = std::max(0, static_cast<int>(std::lround(xs[i])));
                 x < std::min(b.width(), static_cast<int>(std::lround(xs[i + 1]))); ++x)
                b.set(x, y, c);
    }
}

void fillFootprint(Bitmap& b, const View& v, const Footprint& f, Color c) {
    if (f.round) {
        std::vector<levelkit::Vec2d> circle;
        for (int i = 0; i < 16; ++i)
            circle.push_back({f.cx + f.hx * std::cos(i * 0.3927), f.cz + f.hx * std::sin(i * 0.3927)});
        fillPolygon(b, v, circle, c);
    } else {
        fillPolygon(b, v, levelkit::corners(f), c);
    }
}

void line(Bitmap& b, double x0, double y0, double x1, double y1, Color c) {
    int n = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= n; ++i) {
        int x = static_cast<int>(x0 + (x1 - x0) * i / n), y = static_cast<int>(y0 + (y1 - y0) * i / n);
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < b.width() && y + dy < b.height())
                    b.set(x + dx, y + dy, c);
    }
}

}  // namespace

bool writeLevelMap(const levels::LevelData& l, const std::string& path, double ppm) {
    View v;
    v.ppm = ppm;
    v.minX = l.groundCenterX - l.groundWidth / 2.0;
    v.maxZ = l.groundCenterZ + l.groundLength / 2.0;
    v.w = static_cast<int>(std::ceil(l.groundWidth * ppm));
    v.h = static_cast<int>(std::ceil(l.groundLength * ppm));
    Bitmap b(std::min(v.w, 4000), std::min(v.h, 4000), Color(0.80f, 0.80f, 0.78f, 1.f));

    for (const auto& d : l.decorations) {
        Footprint f{d.pose.position.x, d.pose.position.z, 0, 0, d.pose.yaw, false};
        if (d.kind == "bay_line") {
            f.hx = std::max(0.1, d.size.x / 2.0);
            f.hz = d.size.z / 2.0;
            fillFootprint(b, v, f, Color(1.f, 1.f, 1.f, 1.f));
        } else if (d.size.x > 0 && d.size.z > 0) {
            f.hx = d.size.x / 2.0;
            f.hz = d.size.z / 2.0;
            fillFootprint(b, v, f, Color(0.62f, 0.64f, 0.70f, 1.f));
        } else {
            f.round = true;
            f.hx = 1.0;
            fillFootprint(b, v, f, Color(0.55f, 0.68f, 0.50f, 1.f));
        }
    }
    fillFootprint(b, v, levelkit::footprintOf(l.finish), Color(0.30f, 0.80f, 0.35f, 1.f));
    for (const auto& t : l.triggers)
        fillFootprint(b, v, levelkit::footprintOf(t.volume), Color(0.98f, 0.85f, 0.30f, 1.f));

    const levelkit::BusShape bus = physicsBusShape();
    levelkit::Vec2d rear = bus.rearAxleOf(l.start.position.x, l.start.position.z, l.start.yaw);
    fillFootprint(b, v, bus.footprint(rear.x, rear.z, l.start.yaw), Color(0.95f, 0.75f, 0.15f, 1.f));
    // The bus's nose, so the start direction reads at a glance.
    levelkit::Vec2d nose = bus.centre(rear.x, rear.z, l.start.yaw);
    double s = std::sin(l.start.yaw * 3.14159265 / 180), c = std::cos(l.start.yaw * 3.14159265 / 180);
    fillFootprint(b, v, {nose.x + s * 4.9, nose.z + c * 4.9, 1.25, 1.1, l.start.yaw, false},
                  Color(0.6f, 0.4f, 0.05f, 1.f));

    for (const auto& o : l.obstacles)
        fillFootprint(b, v, levelkit::footprintOf(o), Color(0.85f, 0.25f, 0.15f, 1.f));
    for (const auto& o : l.afterBrake)
        fillFootprint(b, v, levelkit::footprintOf(o), Color(0.65f, 0.20f, 0.50f, 1.f));
    if (l.hasBarrier) {
        const auto& br = l.barrier;
        double bs = std::sin(br.pose.yaw * 3.14159265 / 180), bc = std::cos(br.pose.yaw * 3.14159265 / 180);
        // The arm lies along the post's +X: (cos, -sin) in the ground plane.
        line(b, v.px(br.pose.position.x), v.py(br.pose.position.z),
             v.px(br.pose.position.x + bc * br.armLength), v.py(br.pose.position.z - bs * br.armLength),
             Color(0.1f, 0.1f, 0.1f, 1.f));
    }
    for (size_t i = 1; i < l.route.size(); ++i) {
        const auto& a = l.route[i - 1];
        const auto& e = l.route[i];
        Color col = e.direction > 0 ? Color(0.15f, 0.35f, 0.85f, 1.f) : Color(0.85f, 0.1f, 0.1f, 1.f);
        line(b, v.px(a.x), v.py(a.z), v.px(e.x), v.py(e.z), col);
    }
    return b.writePng(path);
}

}  // namespace levelcheck
