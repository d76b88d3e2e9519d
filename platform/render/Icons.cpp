// The icon set, drawn from signed-distance shapes: each icon is a function giving, for a
// point of the square [-1, 1]^2 (y up), its distance to the shape (negative inside);
// rasterising that with a one-pixel ramp gives clean anti-aliased edges at any size.
#include "render/Icons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "core/Log.h"

namespace bp {

namespace {

using Sdf = std::function<float(Vec2)>;

float sdCircle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}
// `half` is the full half-size with the rounding included, so raising `round` trims the corners
// without growing the box. It should not exceed the smaller half-size. Outside, the length term
// gives the distance; inside, that term is zero and the min term gives a negative depth.
float sdBox(Vec2 p, Vec2 c, Vec2 half, float round = 0.f) {
    Vec2 q = glm::abs(p - c) - half + Vec2(round);
    return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - round;
}
float sdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
    Vec2 pa = p - a, ba = b - a;
    // Clamping h keeps the nearest point on the segment, which gives the stroke round ends of
    // radius r. The small floor covers a == b, where the result is a plain circle.
    float h = Clamp01(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-9f));
    return glm::length(pa - ba * h) - r;
}
// Any simple polygon (concave allowed).
float sdPolygon(Vec2 p, const std::vector<Vec2>& v) {
    // Needs at least one vertex, and no two neighbours may coincide, since each edge's squared
    // length is a divisor. Distances stay squared until the return, so one square root serves all
    // edges.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec2 e = v[j] - v[i], w = p - v[i];
        Vec2 b = w - e * Clamp01(glm::dot(w, e) / glm::dot(e, e));
        d = std::min(d, glm::dot(b, b));
        // Counts the edges crossed by a ray going right from p; each crossing flips the sign, so
        // an odd count means inside. Including one end of the y range and excluding the other
        // stops a shared vertex from counting twice. Either winding order works.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
float sdRing(Vec2 p, Vec2 c, float r, float halfThick) {
    return std::fabs(glm::length(p - c) - r) - halfThick;
}
// Ring from angle a0 counter-clockwise to a1 (radians), round ends.
float sdArc(Vec2 p, Vec2 c, float r, float halfThick, float a0, float a1) {
    Vec2 d = p - c;
    // atan2 gives an angle in [-pi, pi], so it is shifted by whole turns into [a0, a0 + 2 pi)
    // before the comparison with a1. With a0 = -0.9 and a1 = 0.9, an angle of -2 becomes about
    // 4.28 and lands in the gap. a1 must not be below a0.
    float a = std::atan2(d.y, d.x);
    while (a < a0) a += 2 * kPi;
    while (a >= a0 + 2 * kPi) a -= 2 * kPi;
    if (a <= a1) return std::fabs(glm::length(d) - r) - halfThick;
    // In the gap the nearest part of the arc is one of its two ends, treated as discs of radius
    // halfThick.
    Vec2 e0 = c + r * Vec2(std::cos(a0), std::sin(a0)), e1 = c + r * Vec2(std::cos(a1), std::sin(a1));
    return std::min(glm::length(p - e0), glm::length(p - e1)) - halfThick;
}
// Turns the point back by `angle` so the ellipse lies along the axes. The outline is exact, but
// distances away from it are approximate: scaling by the shorter half-axis understates them along
// the longer one, which slightly widens the soft edge there.
float sdEllipse(Vec2 p, Vec2 c, Vec2 ab, float angle) {
    float cs = std::cos(-angle), sn = std::sin(-angle);
    Vec2 d = p - c;
    d = Vec2(cs * d.x - sn * d.y, sn * d.x + cs * d.y);
    return (glm::length(d / ab) - 1.f) * std::min(ab.x, ab.y);
}
float unite(float a, float b) {
    return std::min(a, b);
}
// Removes b from a: negating b makes its inside positive, and the larger value wins. The arguments
// are not interchangeable.
float cut(float a, float b) {
    return std::max(a, -b);
}
[[maybe_unused]] std::vector<Vec2> rotated(std::vector<Vec2> pts, float deg) {
    float a = deg * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    for (auto& p : pts) p = Vec2(c * p.x - s * p.y, s * p.x + c * p.y);
    return pts;
}

// Starts at the top and steps 36 degrees, with outer tips on even indices and inner notches on odd
// ones. The downward shift balances the star in its square, as its lower tips reach just 0.81 of
// the outer radius: for 0.92 the tips span y from 0.87 to about -0.79.
std::vector<Vec2> starPoints(float outer, float inner) {
    std::vector<Vec2> v;
    for (int i = 0; i < 10; ++i) {
        float a = kPi / 2 + float(i) * kPi / 5;
        float r = (i % 2) ? inner : outer;
        v.emplace_back(r * std::cos(a), r * std::sin(a) - 0.05f);
    }
    return v;
}

float sdArrowRight(Vec2 p) {
    static const std::vector<Vec2> arrow = {{-0.62f, 0.17f}, {0.02f, 0.17f},  {0.02f, 0.52f},  {0.62f, 0.f},
                                            {0.02f, -0.52f}, {0.02f, -0.17f}, {-0.62f, -0.17f}};
    // Subtracting a constant from a distance grows the shape by that much and rounds its outer
    // corners, so the tip at x = 0.62 ends at 0.70. Allow for this growth when moving vertices.
    return sdPolygon(p, arrow) - 0.08f;
}

// w is the stroke's radius, so strokes are 2w wide.
float sdLetterF(Vec2 p, float w) {
    float d = sdSegment(p, {-0.2f, -0.42f}, {-0.2f, 0.42f}, w);
    d = unite(d, sdSegment(p, {-0.2f, 0.42f}, {0.26f, 0.42f}, w));
    return unite(d, sdSegment(p, {-0.2f, 0.02f}, {0.18f, 0.02f}, w));
}
float sdLetterR(Vec2 p, float w) {
    float d = sdSegment(p, {-0.22f, -0.42f}, {-0.22f, 0.42f}, w);
    d = unite(d, sdSegment(p, {-0.22f, 0.42f}, {0.04f, 0.42f}, w));
    d = unite(d, sdSegment(p, {-0.22f, 0.0f}, {0.04f, 0.0f}, w));
    // The bowl's centre and radius make its ends meet the two bars at y = 0 and y = 0.42; move all
    // three together.
    d = unite(d, sdArc(p, {0.04f, 0.21f}, 0.21f, w, -kPi / 2, kPi / 2));
    return unite(d, sdSegment(p, {0.0f, 0.0f}, {0.26f, -0.42f}, w));
}

// The rounded square frame around the gear letters.
float sdFrame(Vec2 p) {
    return std::fabs(sdBox(p, {0.f, 0.f}, {0.78f, 0.78f}, 0.24f)) - 0.08f;
}

// Spreads the grooves evenly over 1.3 times the half-height and cuts each out of the plate. It
// needs at least two grooves, because the spacing divides by grooves - 1. For half.y = 0.52 and
// four grooves they sit at about -0.338, -0.113, 0.113 and 0.338.
float sdPedal(Vec2 p, Vec2 half, int grooves) {
    float d = sdBox(p, {0.f, 0.f}, half, 0.18f);
    float span = half.y * 1.3f;
    for (int i = 0; i < grooves; ++i) {
        float y = -span / 2 + span * float(i) / float(grooves - 1);
        d = cut(d, sdSegment(p, {-half.x + 0.2f, y}, {half.x - 0.2f, y}, 0.045f));
    }
    return d;
}

float sdSpeaker(Vec2 p) {
    static const std::vector<Vec2> spk = {{-0.75f, 0.22f},  {-0.42f, 0.22f},  {-0.05f, 0.58f},
                                          {-0.05f, -0.58f}, {-0.42f, -0.22f}, {-0.75f, -0.22f}};
    return sdPolygon(p, spk) - 0.05f;
}

// The table of built-in icons, built on the first call. std::less<> lets a string_view be looked
// up without making a std::string. The functions run once per pixel, which is why fixed polygons
// inside them are static.
const std::map<std::string, Sdf, std::less<>>& shapes() {
    static const std::map<std::string, Sdf, std::less<>> m = {
        {"arrow_right", [](Vec2 p) { return sdArrowRight(p); }},
        {"arrow_left",
         [](Vec2 p) {
             return sdArrowRight({-p.x, p.y});
         }},
        {"arrow_up",
         [](Vec2 p) {
             // To turn the arrow, the sample point is turned the opposite way: (0, 0.62) maps to
             // (0.62, 0), the tip of the right arrow.
             return sdArrowRight({p.y, -p.x});
         }},
        {"arrow_down",
         [](Vec2 p) {
             return sdArrowRight({-p.y, p.x});
         }},
        {"pedal_accelerator",
         [](Vec2 p) {
             return sdPedal(p, {0.42f, 0.86f}, 6);
         }},
        {"pedal_brake",
         [](Vec2 p) {
             return sdPedal(p, {0.8f, 0.52f}, 4);
         }},
        {"pause",
         [](Vec2 p) {
             return unite(sdBox(p, {-0.3f, 0.f}, {0.17f, 0.62f}, 0.08f),
                          sdBox(p, {0.3f, 0.f}, {0.17f, 0.62f}, 0.08f));
         }},
        {"play",
         [](Vec2 p) {
             static const std::vector<Vec2> tri = {{-0.38f, 0.56f}, {0.56f, 0.f}, {-0.38f, -0.56f}};
             return sdPolygon(p, tri) - 0.1f;
         }},
        {"gear_f", [](Vec2 p) { return unite(sdFrame(p), sdLetterF(p, 0.1f)); }},
        {"gear_r", [](Vec2 p) { return unite(sdFrame(p), sdLetterR(p, 0.1f)); }},
        {"lock",
         [](Vec2 p) {
             float body = sdBox(p, {0.f, -0.3f}, {0.58f, 0.45f}, 0.12f);
             float shackle = sdArc(p, {0.f, 0.22f}, 0.34f, 0.09f, 0.f, kPi);
             // The legs run down to y = 0, below the body's top at 0.15, so no gap shows between
             // them.
             shackle = unite(shackle, sdSegment(p, {-0.34f, 0.22f}, {-0.34f, 0.f}, 0.09f));
             shackle = unite(shackle, sdSegment(p, {0.34f, 0.22f}, {0.34f, 0.f}, 0.09f));
             float hole =
                 unite(sdCircle(p, {0.f, -0.22f}, 0.12f), sdSegment(p, {0.f, -0.22f}, {0.f, -0.5f}, 0.05f));
             return cut(unite(body, shackle), hole);
         }},
        {"star", [](Vec2 p) { return sdPolygon(p, starPoints(0.92f, 0.42f)) - 0.04f; }},
        {"star_outline", [](Vec2 p) { return std::fabs(sdPolygon(p, starPoints(0.86f, 0.38f))) - 0.07f; }},
        {"steering_wheel",
         [](Vec2 p) {
             float d = sdRing(p, {0, 0}, 0.76f, 0.13f);
             d = unite(d, sdCircle(p, {0, 0}, 0.22f));
             d = unite(d, sdSegment(p, {-0.7f, 0.05f}, {0.7f, 0.05f}, 0.09f));
             d = unite(d, sdSegment(p, {0.f, 0.f}, {0.f, -0.7f}, 0.1f));
             // The centre hole has to be cut last, since the spokes pass through the hub and would
             // fill it again.
             return cut(d, sdCircle(p, {0, 0}, 0.08f));
         }},
        {"home",
         [](Vec2 p) {
             static const std::vector<Vec2> roof = {{-0.9f, 0.05f}, {0.f, 0.85f}, {0.9f, 0.05f}};
             float d = sdPolygon(p, roof) - 0.04f;
             d = unite(d, sdBox(p, {0.f, -0.35f}, {0.58f, 0.45f}, 0.06f));
             d = unite(d, sdBox(p, {0.52f, 0.55f}, {0.09f, 0.2f}));
             // The door reaches y = -0.82, just past the walls' bottom at -0.8, so it opens at the
             // lower edge.
             return cut(d, sdBox(p, {0.f, -0.5f}, {0.17f, 0.32f}, 0.05f));
         }},
        {"restart",
         [](Vec2 p) {
             float d = sdArc(p, {0, 0}, 0.6f, 0.13f, 0.55f, 2 * kPi - 0.05f);
             // The head sits on the arc's open end and points along it, clockwise into the gap.
             static const std::vector<Vec2> head = {{0.741f, 0.455f}, {0.678f, 0.041f}, {0.281f, 0.173f}};
             // The head's base is centred on the arc's start, about (0.511, 0.314), which is
             // radius 0.6 at 0.55 radians. Changing either number means moving the head too.
             return unite(d, sdPolygon(p, head) - 0.03f);
         }},
        {"settings",
         [](Vec2 p) {
             float d = sdCircle(p, {0, 0}, 0.6f);
             for (int i = 0; i < 8; ++i) {
                 float a = float(i) * kPi / 4;
                 Vec2 dir(std::cos(a), std::sin(a));
                 // Expresses p in the tooth's own frame, x outwards and y sideways, so one box
                 // serves all eight. Teeth start at 0.52, inside the 0.6 disc, and so join it
                 // without a seam.
                 Vec2 q(glm::dot(p, dir), glm::dot(p, Vec2(-dir.y, dir.x)));
                 d = unite(d, sdBox(q, {0.72f, 0.f}, {0.2f, 0.15f}, 0.05f));
             }
             return cut(d, sdCircle(p, {0, 0}, 0.26f));
         }},
        {"close",
         [](Vec2 p) {
             return unite(sdSegment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.14f),
                          sdSegment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.14f));
         }},
        {"check",
         [](Vec2 p) {
             return unite(sdSegment(p, {-0.62f, 0.02f}, {-0.18f, -0.45f}, 0.14f),
                          sdSegment(p, {-0.18f, -0.45f}, {0.66f, 0.5f}, 0.14f));
         }},
        {"sound_on",
         [](Vec2 p) {
             float d = sdSpeaker(p);
             d = unite(d, sdArc(p, {-0.05f, 0.f}, 0.38f, 0.075f, -0.9f, 0.9f));
             return unite(d, sdArc(p, {-0.05f, 0.f}, 0.68f, 0.075f, -0.9f, 0.9f));
         }},
        {"sound_off",
         [](Vec2 p) {
             float d = sdSpeaker(p);
             d = unite(d, sdSegment(p, {0.2f, -0.3f}, {0.75f, 0.3f}, 0.09f));
             return unite(d, sdSegment(p, {0.2f, 0.3f}, {0.75f, -0.3f}, 0.09f));
         }},
        {"music",
         [](Vec2 p) {
             float d = sdEllipse(p, {-0.42f, -0.52f}, {0.24f, 0.17f}, 0.45f);
             d = unite(d, sdEllipse(p, {0.44f, -0.36f}, {0.24f, 0.17f}, 0.45f));
             d = unite(d, sdSegment(p, {-0.22f, -0.48f}, {-0.22f, 0.52f}, 0.06f));
             d = unite(d, sdSegment(p, {0.64f, -0.32f}, {0.64f, 0.68f}, 0.06f));
             static const std::vector<Vec2> beam = {
                 {-0.28f, 0.46f}, {-0.28f, 0.7f}, {0.7f, 0.9f}, {0.7f, 0.66f}};
             // Both stems end inside the slanted beam, which hides their round tops.
             return unite(d, sdPolygon(p, beam));
         }},
        // A ring to circle a control, and a hand whose index finger points down at one.
        {"ring", [](Vec2 p) { return std::fabs(glm::length(p) - 0.8f) - 0.09f; }},
        {"hand_down",
         [](Vec2 p) {
             // The icon's y grows downwards: the finger hangs below the fist.
             float d = sdSegment(p, {-0.14f, 0.0f}, {-0.14f, 0.84f}, 0.15f);
             d = unite(d, sdBox(p, {0.1f, -0.34f}, {0.4f, 0.3f}, 0.22f));
             for (float x : {0.02f, 0.26f}) d = unite(d, sdSegment(p, {x, -0.1f}, {x, 0.12f}, 0.13f));
             d = unite(d, sdSegment(p, {-0.36f, -0.3f}, {-0.6f, -0.06f}, 0.13f));
             return d;
         }},
        {"video",
         [](Vec2 p) {
             float d = sdBox(p, {-0.18f, 0.f}, {0.55f, 0.42f}, 0.12f);
             static const std::vector<Vec2> lens = {{0.3f, 0.f}, {0.86f, 0.36f}, {0.86f, -0.36f}};
             d = unite(d, sdPolygon(p, lens) - 0.04f);
             static const std::vector<Vec2> tri = {{-0.36f, 0.2f}, {0.04f, 0.f}, {-0.36f, -0.2f}};
             return cut(d, sdPolygon(p, tri));
         }},
        // The settings' service switches: usage statistics, the daily reminder.
        {"chart",
         [](Vec2 p) {
             float d = sdSegment(p, {-0.78f, -0.72f}, {0.78f, -0.72f}, 0.07f);
             // The three bars share a bottom at y = -0.62, so centre and half-height must change
             // together: -0.36 - 0.26 equals -0.16 - 0.46.
             d = unite(d, sdBox(p, {-0.48f, -0.36f}, {0.15f, 0.26f}, 0.05f));
             d = unite(d, sdBox(p, {0.f, -0.16f}, {0.15f, 0.46f}, 0.05f));
             return unite(d, sdBox(p, {0.48f, 0.06f}, {0.15f, 0.68f}, 0.05f));
         }},
        {"bell",
         [](Vec2 p) {
             static const std::vector<Vec2> skirt = {
                 {-0.4f, 0.2f}, {0.4f, 0.2f}, {0.56f, -0.46f}, {-0.56f, -0.46f}};
             float d = unite(sdCircle(p, {0.f, 0.2f}, 0.4f), sdPolygon(p, skirt));
             d = unite(d, sdBox(p, {0.f, -0.5f}, {0.74f, 0.08f}, 0.07f));
             d = unite(d, sdCircle(p, {0.f, 0.68f}, 0.11f));
             // The clapper overlaps the rim, leaving its lower part showing.
             return unite(d, sdCircle(p, {0.f, -0.7f}, 0.15f));
         }},
    };
    return m;
}

// Writes white everywhere and puts the shape in alpha alone. Anything beyond the [-1, 1] square is
// clipped.
Bitmap rasterise(const Sdf& sdf, int size) {
    Bitmap b(size, size, Color(1.f, 1.f, 1.f, 0.f));
    float pxPerUnit = float(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples at pixel centres and flips y, because row 0 is the top of the picture while
            // shapes have y up.
            Vec2 p((float(x) + 0.5f) / pxPerUnit - 1.f, 1.f - (float(y) + 0.5f) / pxPerUnit);
            // The distance in pixels becomes coverage: half a pixel inside is opaque, half a pixel
            // outside is clear, and the edge itself gives 0.5. At size 64 a unit is 32 pixels, so
            // a distance of 0.0078125 is a quarter pixel, coverage 0.25 and alpha 64.
            float cov = Clamp01(0.5f - sdf(p) * pxPerUnit);
            b.at(x, y)[3] = uint8_t(std::lround(cov * 255.f));
        }
    b.touch();
    return b;
}

// Holds both registered sprites and built-in icons already rendered by find(). The placeholder
// stays outside the map, so neither find() nor names() reports it.
struct Registry {
    std::map<std::string, Sprite, std::less<>> sprites;
    std::set<std::string, std::less<>> warned;
    Sprite missing;
};
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

// Draws afresh on each call and knows just the built-in shapes, not registered sprites. An unknown
// name or a size of zero or less gives an empty bitmap.
Bitmap Icons::render(std::string_view name, int size) {
    auto it = shapes().find(name);
    if (it == shapes().end() || size <= 0) return {};
    return rasterise(it->second, size);
}

// Looks in the registry first, so a registered sprite overrides a built-in icon of the same name.
// Otherwise a built-in is rendered at kSize on first request and kept. Adding other entries to the
// map does not move this one, so the returned pointer stays valid.
const Sprite* Icons::find(std::string_view name) {
    Registry& r = registry();
    auto it = r.sprites.find(name);
    if (it != r.sprites.end()) return &it->second;
    if (shapes().find(name) == shapes().end()) return nullptr;
    Sprite s;
    s.bitmap = std::make_shared<Bitmap>(render(name, kSize));
    return &r.sprites.emplace(std::string(name), std::move(s)).first->second;
}

const Sprite& Icons::get(std::string_view name) {
    if (const Sprite* s = find(name)) return *s;
    Registry& r = registry();
    // insert() reports whether the name is new, which limits the warning to once per name. The
    // length is passed along because a string_view need not end in a null.
    if (r.warned.insert(std::string(name)).second)
        logWarn("icon \"%.*s\" does not exist", int(name.size()), name.data());
    if (!r.missing.bitmap) r.missing.bitmap = std::make_shared<Bitmap>(8, 8, Color(1.f, 0.f, 1.f, 1.f));
    return r.missing;
}

void Icons::registerSprite(std::string name, Sprite sprite) {
    // Replaces any sprite under that name in place, including a cached built-in, so pointers from
    // find() then see the new one.
    registry().sprites[std::move(name)] = std::move(sprite);
}

std::vector<std::string> Icons::names() {
    std::vector<std::string> out;
    for (auto& [k, v] : shapes()) out.push_back(k);
    // The registry also holds built-ins cached by find(), so names already listed are skipped.
    // Each group is sorted, but the combined list need not be.
    for (auto& [k, v] : registry().sprites)
        if (shapes().find(k) == shapes().end()) out.push_back(k);
    return out;
}

}  // namespace bp
