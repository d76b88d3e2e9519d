/*
 * Reads generator parameters from JSON and turns a level number into a drivable layout. The block
 * covering the level supplies ramps that are read at the level's place in the block, and seeded
 * dice choose the course pieces. The course is laid as a rear-axle path, the bus body is swept
 * along it, and obstacles are then placed against that sweep, so the sweep has to exist before
 * anything is placed. Each candidate is driven by the kinematic model, and a failed one is rebuilt
 * with wider clearances until it passes or the attempts run out.
 */
#include "tools/levelgen/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/levels/Footprint.h"
#include "tools/levelgen/KinematicDrive.h"
#include "tools/levelgen/PathBuilder.h"

namespace levelkit {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// splitmix64: tiny, fast and the same on every compiler, unlike std distributions.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53 to a
    // fraction from 0 to just under 1.
    double uniform(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53;
    }
    // n must be above zero, since the remainder is taken by it. Callers pass list sizes, so the
    // lists have to be checked for entries first.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    bool chance(double p) { return uniform(0, 1) < p; }
    int sign() { return chance(0.5) ? 1 : -1; }

  private:
    uint64_t state_;
};

// An unknown name is not reported; it falls back to a cone.
levels::Shape shapeFromName(const std::string& n) {
    for (size_t i = 0; i < levels::kShapeNames.size(); ++i)
        if (levels::kShapeNames[i] == n) return static_cast<levels::Shape>(i);
    return levels::Shape::Cone;
}

// How the lane's edge objects of one shape are sized, spaced and turned.
struct EdgeStyle {
    levels::Shape shape;
    levels::Float3 size;
    double spacing;     // metres along the path
    double yawOffset;   // degrees added to the path's heading
    double halfAcross;  // metres, half the extent across the lane
};

// halfAcross is the extent after yawOffset is applied, so it must be changed together with the
// size and the turn. Spacing leaves a small gap between long pieces: a 3.0 m wall every 3.2 m
// leaves 0.2 m.
EdgeStyle edgeStyle(const std::string& name) {
    levels::Shape s = shapeFromName(name);
    switch (s) {
        case levels::Shape::Cone:
            return {s, levels::defaultSize(s), 3.0, 0, 0.25};
        case levels::Shape::Bollard:
            return {s, levels::defaultSize(s), 2.6, 0, 0.125};
        case levels::Shape::Cylinder:
            return {s, levels::defaultSize(s), 3.0, 0, 0.3};  // oil drums
        case levels::Shape::Barrier:
            return {s, levels::defaultSize(s), 2.3, 90, 0.25};
        case levels::Shape::Wall:
            return {s, {0.3f, 1.2f, 3.0f}, 3.2, 0, 0.15};
        case levels::Shape::Car:
            return {s, levels::defaultSize(s), 5.6, 0, 0.95};
        case levels::Shape::Box:
            return {s, {2.4f, 2.6f, 6.0f}, 6.6, 0, 1.2};  // shipping containers
        case levels::Shape::Kerb:
            return {s, {0.3f, 0.4f, 2.0f}, 2.1, 0, 0.15};
    }
    return {s, levels::defaultSize(s), 3.0, 0, 0.25};
}

enum class Role { Lane, Gate, Quiet };  // quiet pieces get no lane edges (bays, manoeuvres)

struct Course {
    PathBuilder path;
    std::vector<Role> roles;  // per piece
    std::vector<std::string> names;
    explicit Course(double x, double z, double yaw) : path(x, z, yaw) {}
    // Call exactly once after each straight or arc added to path: laneEdges looks roles up by the
    // pose's piece number, so a missed call shifts the roles of the pieces that follow.
    void add(Role r) { roles.push_back(r); }
};

// Builds one level for one attempt. The dice are seeded from the seed and level alone, not from
// the clearance boost, so each attempt lays the same course and only the room around it widens. It
// keeps references to the parameters, which must outlive it.
class Generator {
  public:
    Generator(const GeneratorParams& p, const BlockParams& b, int level, double clearanceBoost)
        : p_(p), b_(b), level_(level), rng_(p.seed * 1000003ull + static_cast<uint64_t>(level) * 7919ull) {
        // Place in the block from 0 (easy) to 1 (hard): with first 5 and count 40, level 5 gives 0
        // and level 44 gives 39/39 = 1. A block of one level would divide by zero, so it takes 0.
        t_ = b.count > 1 ? std::clamp(static_cast<double>(level - b.first) / (b.count - 1), 0.0, 1.0) : 0.0;
        clearance_ = b.clearance.at(t_) + rng_.uniform(-0.05, 0.05) + clearanceBoost;
        gate_ = b.gateClearance.at(t_) + rng_.uniform(-0.03, 0.03) + clearanceBoost;
        // The bay widens at half the rate of the lane: a boost of 0.4 m adds 0.2 m here.
        bay_ = b.bayClearance.at(t_) + rng_.uniform(-0.03, 0.03) + clearanceBoost * 0.5;
        radius_ = b.turnRadius.at(t_) * rng_.uniform(0.97, 1.08);
        // No turn may need more than 80% of full steering lock, which leaves the autopilot some
        // angle for corrections.
        radius_ = std::max(radius_, p.bus.turnRadius(p.bus.maxSteerDeg * 0.8));
        speed_ = b.laneSpeed.at(t_);
    }

    double clearance() const { return clearance_; }

    levels::LevelData build() {
        levels::LevelData d;
        d.level = level_;
        d.theme = b_.theme;
        const BusShape& bus = p_.bus;

        // With reverseStartEvery at 5, the levels at offsets 4, 9, 14 and so on start in reverse;
        // 0 turns the feature off before the remainder is taken.
        bool reverseStart = b_.reverseStartEvery > 0 &&
                            (level_ - b_.first) % b_.reverseStartEvery == b_.reverseStartEvery - 1;
        d.isreveseCheck = reverseStart;
        d.start.position = {0, 0, 0};
        d.start.yaw = 0;
        // The level stores the start as the body centre, but the path is the track of the rear
        // axle, so the course begins behind the origin.
        Vec2d rear = bus.rearAxleOf(0, 0, 0);
        Course c(rear.x, rear.z, 0);
        std::vector<std::string> story;

        heading_ = 0;
        if (reverseStart) {
            // Parked nose-in: back out of the bay with a quarter turn, then drive off.
            int side = rng_.sign();
            c.path.straight(rng_.uniform(5, 7), -1, 1.4);
            c.add(Role::Quiet);
            c.path.arc(90 * side, radius_ * 1.05, -1, 1.4);
            c.add(Role::Quiet);
            heading_ = 0;  // the course is measured from where the bus faces once out of the bay
            c.path.straight(4, 1, speed_ * 0.6);
            c.add(Role::Quiet);
            story.push_back("reverse start");
        } else {
            c.path.straight(rng_.uniform(6, 9), 1, speed_);
            c.add(Role::Lane);
        }

        // Course length and reverse bays follow the ramp without dice, so the curve rises
        // steadily; the dice only pick what the pieces are.
        int n = std::max(1, static_cast<int>(std::lround(b_.pieces.at(t_))));
        for (int i = 0; i < n; ++i) {
            const std::string& kind =
                b_.pieceKinds[static_cast<size_t>(rng_.below(static_cast<int>(b_.pieceKinds.size())))];
            piece(c, kind);
            story.push_back(kind);
            // A straight after each piece keeps two bends from running directly into one another.
            c.path.straight(rng_.uniform(4, 7), 1, speed_);
            c.add(Role::Lane);
        }

        // The floor of the running total rises by one whenever another reverse bay is due. At a
        // constant share of 0.25 the totals 0.25, 0.5, 0.75 and 1.0 make the fourth level the
        // first with a reverse bay.
        const double share = b_.reverseBay.at(t_);
        const int k = level_ - b_.first;
        bool reverseBay = std::floor((k + 1) * share) > std::floor(k * share);
        size_t bayFrom = c.path.poses().size();
        if (reverseBay) {
            // Drive past the bay, then back into it with a quarter turn.
            int side = turnSide(90);
            c.path.straight(rng_.uniform(3, 5), 1, speed_ * 0.6);
            c.add(Role::Lane);
            // This slow stretch carries the bus beyond the bay mouth so that it has room to swing
            // back in. It is quiet because lane edges here would stand in the way of the
            // manoeuvre.
            c.path.straight(5, 1, 1.8);
            c.add(Role::Quiet);
            bayFrom = c.path.poses().size();
            c.path.arc(90 * side, radius_ * 1.05, -1, 1.3);
            c.add(Role::Quiet);
            heading_ += 90 * side;
            c.path.straight(5.5, -1, 1.2);
            c.add(Role::Quiet);
            story.push_back("reverse bay");
        } else {
            c.path.straight(11, 1, 2.0);
            c.add(Role::Quiet);
            story.push_back("bay");
        }
        (void)bayFrom;

        // The order from here on matters. Placement measures against swept_, endBay sets the bay
        // pose that decorate reads, decorate tests against d.obstacles, and frame measures the
        // finished set.
        sweep(c.path);
        std::vector<levels::Obstacle> obs;
        // Bays first: their neighbours matter more than a lane cone in the same spot.
        if (reverseStart) startBay(c, obs);
        endBay(c, d, obs, reverseBay);
        laneEdges(c, obs);
        d.obstacles = std::move(obs);
        d.route = c.path.waypoints(p_.waypointSpacing);
        decorate(c, d);
        frame(d);

        std::string title = b_.name;
        if (!title.empty()) title[0] = static_cast<char>(std::toupper(title[0]));
        d.name = title + " " + std::to_string(level_ - b_.first + 1) + ":";
        // For a block named "city" that starts at level 5, level 7 might read "City 3: turn, gate,
        // bay".
        for (size_t i = 0; i < story.size(); ++i) d.name += (i ? ", " : " ") + story[i];
        if (d.name.size() > 80) d.name.resize(80);
        return d;
    }

  private:
    // A turn of `deg` to the side that keeps the course heading within a quarter turn
    // of its start, so the course never curls back over itself.
    int turnSide(double deg) {
        // The drawn side is flipped if it would leave the quarter turn: at heading 60 a 90 degree
        // turn to the plus side would reach 150, so it goes to -30 instead. The extra half degree
        // lets an exact 90 pass. If neither side fits, the turn goes back towards zero.
        int s = rng_.sign();
        if (std::fabs(heading_ + s * deg) > 90.5) s = -s;
        if (std::fabs(heading_ + s * deg) > 90.5) s = heading_ > 0 ? -1 : 1;
        return s;
    }

    void piece(Course& c, const std::string& kind) {
        // Caps v * v / radius at 0.6 m/s^2 of sideways acceleration: a 15 m radius gives sqrt(9) =
        // 3 m/s unless the lane speed is already lower.
        double vTurn = std::min(speed_, std::sqrt(0.6 * radius_));
        if (kind == "turn") {
            double deg = rng_.chance(0.3) ? 60 : 90;
            int s = turnSide(deg);
            c.path.arc(s * deg, radius_, 1, vTurn);
            c.add(Role::Lane);
            // Of the pieces here only this one changes heading_, because the others end facing the
            // way they began. A new piece with a net turn must update it too, or turnSide would
            // work from a stale heading.
            heading_ += s * deg;
        } else if (kind == "sbend" || kind == "chicane") {
            double deg = kind == "chicane" ? rng_.uniform(35, 50) : rng_.uniform(25, 40);
            double r = kind == "chicane" ? radius_ : radius_ * 1.2;
            // The second arc mirrors the first, so the piece shifts the lane sideways and leaves
            // the heading as it was.
            int s = turnSide(deg);
            c.path.arc(s * deg, r, 1, vTurn);
            c.add(Role::Lane);
            if (kind == "chicane") {
                c.path.straight(rng_.uniform(1, 3), 1, vTurn);
                c.add(Role::Lane);
            }
            c.path.arc(-s * deg, r, 1, vTurn);
            c.add(Role::Lane);
        } else if (kind == "slalom") {
            // Gives 2 or 3 waves at the easy end and 4 or 5 at the hard end.
            int waves = 2 + static_cast<int>(std::lround(t_ * 2 + rng_.uniform(0, 1)));
            double deg = rng_.uniform(22, 32);
            double r = radius_ * 1.1;
            int s = rng_.sign();
            // Half swings at both ends keep the weave centred on the lane. With 30 degrees and two
            // waves the heading runs +15, -15, +15 and then back to 0.
            c.path.arc(s * deg / 2, r, 1, vTurn);
            c.add(Role::Lane);
            for (int i = 0; i < waves; ++i) {
                s = -s;
                c.path.arc(s * deg, r, 1, vTurn);
                c.add(Role::Lane);
            }
            c.path.arc(-s * deg / 2, r, 1, vTurn);
            c.add(Role::Lane);
        } else if (kind == "gate") {
            c.path.straight(3, 1, speed_ * 0.8);
            c.add(Role::Lane);
            // The gate is a piece of its own because laneEdges puts the barriers at the first pose
            // of a gate piece; the lane pieces around it bring the bus in straight.
            c.path.straight(2.5, 1, speed_ * 0.8);
            c.add(Role::Gate);
            c.path.straight(3, 1, speed_ * 0.8);
            c.add(Role::Lane);
        } else {
            // Any other kind, including a misspelt one, becomes a straight of 8 to 14 m, stretched
            // by up to half at the hard end.
            c.path.straight(rng_.uniform(8, 14) * (1 + 0.5 * t_), 1, speed_);
            c.add(Role::Lane);
        }
    }

    void sweep(const PathBuilder& path) {
        swept_.clear();
        for (const PathPose& p : path.poses()) swept_.push_back(p_.bus.footprint(p.x, p.z, p.yaw));
    }

    // Whether a footprint keeps at least `want` metres from the bus anywhere along the
    // course. Samples whose bounding circles are already far enough are skipped, and
    // the first one too close ends the search.
    bool keepsClear(const Footprint& f, double want) const {
        // Adds the obstacle's half diagonal to a 6.2 m allowance for the bus. Skipping by distance
        // is only right while the bus's own half diagonal fits in that: a 12 by 2.5 m body has
        // about 6.13 m. A longer bus needs a larger figure.
        double reach = std::sqrt(f.hx * f.hx + f.hz * f.hz) + 6.2;
        for (const Footprint& b : swept_) {
            double dx = b.cx - f.cx, dz = b.cz - f.cz;
            double bound = std::sqrt(dx * dx + dz * dz) - reach;
            if (bound >= want) continue;
            if (gap(b, f) < want) return false;
        }
        return true;
    }

    bool clashes(const Footprint& f, const std::vector<levels::Obstacle>& obs, double minGap) const {
        for (const auto& o : obs)
            if (gap(footprintOf(o), f) < minGap) return true;
        return false;
    }

    // Moves an obstacle outward along `nx, nz` until it keeps `want` metres from the
    // swept bus; gives up (returns false) when that takes more than `maxPush`.
    bool settle(levels::Obstacle& o, double nx, double nz, double want, double maxPush) const {
        // Each trial starts from the original position, so the pushes do not add up, and zero is
        // tried first. The normal must have unit length for maxPush to be in metres. On failure
        // the obstacle is left unchanged.
        for (double push = 0; push <= maxPush; push += 0.05) {
            levels::Obstacle q = o;
            q.pose.position.x = static_cast<float>(o.pose.position.x + nx * push);
            q.pose.position.z = static_cast<float>(o.pose.position.z + nz * push);
            if (keepsClear(footprintOf(q), want)) {
                o = q;
                return true;
            }
        }
        return false;
    }

    static float wrapYaw(double y) {
        while (y > 180) y -= 360;
        while (y <= -180) y += 360;
        // The angle is first brought above -180 and up to 180, so 270 becomes -90, and then
        // rounded to hundredths to keep the stored value short.
        return static_cast<float>(std::round(y * 100) / 100);
    }

    void laneEdges(const Course& c, std::vector<levels::Obstacle>& obs) {
        const auto& poses = c.path.poses();
        const BusShape& bus = p_.bus;
        std::string edgeName =
            b_.edgeShapes[static_cast<size_t>(rng_.below(static_cast<int>(b_.edgeShapes.size())))];
        int lastPiece = -1;
        // Carried over from piece to piece, so the spacing does not restart at each joint.
        double nextS = 0;
        EdgeStyle style = edgeStyle(edgeName);
        for (const PathPose& p : poses) {
            // Negative piece numbers have no role, so they must be dropped before the lookup.
            if (p.piece < 0 || c.roles[static_cast<size_t>(p.piece)] == Role::Quiet) continue;
            Role role = c.roles[static_cast<size_t>(p.piece)];
            if (p.piece != lastPiece) {
                lastPiece = p.piece;
                // A new edge shape now and then, so longer courses read as several stretches.
                if (role == Role::Lane && rng_.chance(0.25))
                    style = edgeStyle(b_.edgeShapes[static_cast<size_t>(
                        rng_.below(static_cast<int>(b_.edgeShapes.size())))]);
                if (role == Role::Gate) {
                    gate(p, obs);
                    continue;
                }
            }
            if (role == Role::Gate || p.s < nextS) continue;
            // Advanced before placement is tried: a spot where nothing fits is left as a gap
            // instead of being retried at the next pose.
            nextS = p.s + style.spacing;
            Vec2d ctr = bus.centre(p.x, p.z, p.yaw);
            double rx = std::cos(p.yaw * kDeg), rz = -std::sin(p.yaw * kDeg);  // the bus's right
            for (int side : {-1, 1}) {
                // Measured to the object's centre. With a 2.5 m bus, 1 m clearance and a cone's
                // 0.25 m, the cone stands 2.5 m from the bus's centre line.
                double off = bus.width / 2 + clearance_ + style.halfAcross;
                levels::Obstacle o;
                o.shape = style.shape;
                o.size = style.size;
                o.pose.position = {static_cast<float>(ctr.x + side * rx * off), 0,
                                   static_cast<float>(ctr.z + side * rz * off)};
                o.pose.yaw = wrapYaw(p.yaw + style.yawOffset);
                // On bends the swept body reaches beyond its width at a single pose, so the object
                // may have to move out. After 4 m it is dropped, since it would no longer mark the
                // lane.
                if (!settle(o, side * rx, side * rz, clearance_, 4.0)) continue;
                // Keep neighbours from piling into each other where the lane bends.
                if (clashes(footprintOf(o), obs, 0.3)) continue;
                obs.push_back(o);
            }
        }
    }

    // Two road barriers across a straight with a narrow opening.
    void gate(const PathPose& p, std::vector<levels::Obstacle>& obs) {
        const BusShape& bus = p_.bus;
        Vec2d ctr = bus.centre(p.x, p.z, p.yaw);
        double rx = std::cos(p.yaw * kDeg), rz = -std::sin(p.yaw * kDeg);
        for (int side : {-1, 1}) {
            levels::Obstacle o;
            o.shape = levels::Shape::Barrier;
            o.size = {2.0f, 1.0f, 0.5f};
            // The last 1.0 is half of the 2 m barrier, which makes the opening the bus width plus
            // gate_ on each side.
            double off = bus.width / 2 + gate_ + 1.0;
            o.pose.position = {static_cast<float>(ctr.x + side * rx * off), 0,
                               static_cast<float>(ctr.z + side * rz * off)};
            o.pose.yaw = wrapYaw(p.yaw);
            // Barriers are placed without a clash test against what already stands; lane edges
            // added later are tested against them.
            if (settle(o, side * rx, side * rz, gate_, 1.0)) obs.push_back(o);
        }
    }

    // Neighbours either side of a parked bus and a wall at its nose.
    void parkedNeighbours(double x, double z, double yaw, double ahead, std::vector<levels::Obstacle>& obs,
                          bool wall) {
        const BusShape& bus = p_.bus;
        double fx = std::sin(yaw * kDeg), fz = std::cos(yaw * kDeg);
        double rx = std::cos(yaw * kDeg), rz = -std::sin(yaw * kDeg);
        levels::Shape neighbour =
            b_.theme == levels::Theme::PortNight ? levels::Shape::Box : levels::Shape::Car;
        levels::Float3 size = neighbour == levels::Shape::Box ? levels::Float3{2.4f, 2.6f, 6.0f}
                                                              : levels::defaultSize(levels::Shape::Car);
        for (int side : {-1, 1}) {
            // Cars stand two to a side, 2.6 m before and behind the bay's middle. A container uses
            // only the first pass and sits 1.3 m back from the middle.
            for (double along : {-2.6, 2.6}) {
                levels::Obstacle o;
                o.shape = neighbour;
                o.size = size;
                double off = bus.width / 2 + bay_ + size.x / 2;
                double a = neighbour == levels::Shape::Box ? along * 0.5 : along;
                o.pose.position = {static_cast<float>(x + side * rx * off + fx * a), 0,
                                   static_cast<float>(z + side * rz * off + fz * a)};
                o.pose.yaw = wrapYaw(yaw);
                if (neighbour == levels::Shape::Box && along > 0) continue;  // one container fills the side
                // settle may move the object, so the clash test has to come second to see where it
                // ended up.
                if (settle(o, side * rx, side * rz, bay_, 1.5) && !clashes(footprintOf(o), obs, 0.1))
                    obs.push_back(o);
            }
        }
        if (wall) {
            levels::Obstacle w;
            w.shape = levels::Shape::Wall;
            // The extra 4 m carries the wall 2 m past the bay on each side, so that it also closes
            // off the ends behind the neighbours.
            w.size = {static_cast<float>(bus.width + 2 * bay_ + 4.0), 1.2f, 0.3f};
            // The 0.15 is half the wall's thickness, so the face, not the middle, stands
            // clearanceBack() beyond the end of the bus.
            double d = ahead + clearanceBack() + 0.15;
            w.pose.position = {static_cast<float>(x + fx * d), 0, static_cast<float>(z + fz * d)};
            w.pose.yaw = wrapYaw(yaw);
            if (settle(w, fx, fz, clearanceBack(), 1.0)) obs.push_back(w);
        }
    }

    // Never below 0.6 m: a bay_ of 0.3 gives 0.6, and 0.5 gives 0.7.
    double clearanceBack() const { return std::max(0.6, bay_ + 0.2); }

    void startBay(const Course& c, std::vector<levels::Obstacle>& obs) {
        const PathPose& p = c.path.poses().front();
        Vec2d ctr = p_.bus.centre(p.x, p.z, p.yaw);
        parkedNeighbours(ctr.x, ctr.z, p.yaw, p_.bus.length / 2, obs, true);
    }

    void endBay(const Course& c, levels::LevelData& d, std::vector<levels::Obstacle>& obs, bool reverse) {
        const PathPose& p = c.path.last();
        const BusShape& bus = p_.bus;
        // Face of the bus that enters the bay first, and the bay's axis pointing inwards.
        double yaw = reverse ? p.yaw + 180 : p.yaw;
        // Uses the real heading, not the flipped one: the body centre lies ahead of the rear axle
        // whichever way the bay faces.
        Vec2d ctr = bus.centre(p.x, p.z, p.yaw);
        parkedNeighbours(ctr.x, ctr.z, yaw, bus.length / 2, obs, true);
        // The finish sits at the back of the bay: touching it means the bus is all the way in.
        double fx = std::sin(yaw * kDeg), fz = std::cos(yaw * kDeg);
        double depth = 1.2;
        // Puts the far face of the finish 0.1 m past the end of the parked bus. For a 12 m bus the
        // centre is at 5.5 m and the volume spans 4.9 to 6.1 m.
        double d0 = bus.length / 2 - depth / 2 + 0.1;
        d.finish.pose.position = {static_cast<float>(ctr.x + fx * d0), 0,
                                  static_cast<float>(ctr.z + fz * d0)};
        d.finish.pose.yaw = wrapYaw(yaw);
        d.finish.size = {static_cast<float>(bus.width + 2 * bay_ * 0.5), 3.0f, static_cast<float>(depth)};
        // Kept for decorate, which paints the bay lines from this pose.
        bayCentre_ = ctr;
        bayYaw_ = yaw;
    }

    void decorate(const Course& c, levels::LevelData& d) {
        (void)c;
        // Painted bay lines at the finish: drawn only, nothing collides with them.
        double rx = std::cos(bayYaw_ * kDeg), rz = -std::sin(bayYaw_ * kDeg);
        for (int side : {-1, 1}) {
            double off = p_.bus.width / 2 + bay_ * 0.5;
            d.decorations.push_back({"bay_line",
                                     {{static_cast<float>(bayCentre_.x + side * rx * off), 0,
                                       static_cast<float>(bayCentre_.z + side * rz * off)},
                                      wrapYaw(bayYaw_)},
                                     {0.15f, 0.01f, static_cast<float>(p_.bus.length + 1)}});
        }
        // The bay lines are already in place, so a block without scenery still gets them.
        if (b_.decorations.empty()) return;
        // Scenery scattered round the course, kept well off the path and the obstacles.
        double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
        for (const Footprint& f : swept_) {
            minX = std::min(minX, f.cx);
            maxX = std::max(maxX, f.cx);
            minZ = std::min(minZ, f.cz);
            maxZ = std::max(maxZ, f.cz);
        }
        // Longer courses get more scenery: sides of 60 and 60 m give 10 + 10 = 20 items.
        int want = 10 + static_cast<int>((maxX - minX + maxZ - minZ) / 12);
        // The cap of six tries per item ends the loop when the surroundings are too crowded. The
        // extra 2 stands for the bay lines, which are already in the list.
        for (int tries = 0; tries < want * 6 && static_cast<int>(d.decorations.size()) < want + 2; ++tries) {
            const std::string& kind =
                b_.decorations[static_cast<size_t>(rng_.below(static_cast<int>(b_.decorations.size())))];
            levels::Float3 size = decorationSize(kind);
            // Buildings and cranes stand back from the lane; street furniture may come close.
            bool big = size.x > 3 || size.z > 3;
            double reach = big ? 24 : 14;
            double x = rng_.uniform(minX - reach, maxX + reach), z = rng_.uniform(minZ - reach, maxZ + reach);
            // Large items turn in quarter steps, so buildings line up with one another; small ones
            // may face any way.
            double yaw = big ? 90.0 * rng_.below(4) : rng_.uniform(-180, 180);
            Footprint spot = big ? Footprint{x, z, size.x / 2.0, size.z / 2.0, yaw, false}
                                 : Footprint{x, z, 1.5, 1.5, 0, true};
            if (!keepsClear(spot, big ? 8.0 : 3.0) || clashes(spot, d.obstacles, 1.5)) continue;
            // The follow camera starts about 15 m behind and 6.5 m above the bus: scenery
            // there would fill the first picture of the level.
            if (gap(spot, kCameraCorridor) < 1.0) continue;
            bool crowded = false;
            for (const auto& e : d.decorations) {
                // Thin items count as at least 3 m across, which also keeps scenery off the
                // painted bay lines.
                Footprint other{e.pose.position.x,
                                e.pose.position.z,
                                std::max(1.5, e.size.x / 2.0),
                                std::max(1.5, e.size.z / 2.0),
                                e.pose.yaw,
                                false};
                crowded = crowded || gap(spot, other) < 1.0;
            }
            if (crowded) continue;
            d.decorations.push_back(
                {kind, {{static_cast<float>(x), 0, static_cast<float>(z)}, wrapYaw(yaw)}, size});
        }
    }

    // Behind the start (at the origin, facing +Z), where the camera opens the level.
    static constexpr Footprint kCameraCorridor{0.0, -12.0, 5.0, 13.0, 0.0, false};

    // Sizes for the scenery whose extent matters to the layout; the rest take the art's own.
    static levels::Float3 decorationSize(const std::string& kind) {
        // A kind added here with a side over 3 m is treated as big by decorate: it then stands 8 m
        // clear of the bus and is tested with its true outline instead of a 1.5 m circle.
        if (kind == "office_tower") return {14, 32, 14};
        if (kind == "warehouse") return {18, 9, 26};
        if (kind == "crane") return {10, 34, 10};
        if (kind == "container_stack") return {2.4f, 5.2f, 6.1f};
        if (kind == "bus_shelter") return {1.6f, 2.6f, 4.0f};
        return {};
    }

    void frame(levels::LevelData& d) {
        double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
        auto take = [&](double x, double z) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minZ = std::min(minZ, z);
            maxZ = std::max(maxZ, z);
        };
        // The course and the obstacles count by their centres only, so the 12 m margin has to
        // cover their bodies as well; scenery can be larger and is measured by its corners.
        for (const Footprint& f : swept_) take(f.cx, f.cz);
        for (const auto& o : d.obstacles) take(o.pose.position.x, o.pose.position.z);
        for (const auto& o : d.decorations) {
            Footprint f{o.pose.position.x, o.pose.position.z, o.size.x / 2.0,
                        o.size.z / 2.0,    o.pose.yaw,        false};
            for (const Vec2d& c : corners(f)) take(c.x, c.z);
        }
        double m = 12;
        // The margin is added on both sides: a 40 m extent gives 40 + 24 = 64 m of ground.
        d.groundWidth = static_cast<float>(std::ceil(maxX - minX + 2 * m));
        d.groundLength = static_cast<float>(std::ceil(maxZ - minZ + 2 * m));
        // Rounding to whole metres can move the ground by up to half a metre, which the margin
        // absorbs.
        d.groundCenterX = static_cast<float>(std::round((minX + maxX) / 2));
        d.groundCenterZ = static_cast<float>(std::round((minZ + maxZ) / 2));
    }

    const GeneratorParams& p_;
    const BlockParams& b_;
    int level_;
    Rng rng_;
    double t_ = 0, clearance_ = 1, gate_ = 1, bay_ = 1, radius_ = 20, speed_ = 4;
    double heading_ = 0;
    // Written by endBay and read by decorate, like bayYaw_ below.
    Vec2d bayCentre_;
    double bayYaw_ = 0;
    std::vector<Footprint> swept_;
};

// Reads [easy, hard] into a Ramp.
bool readRamp(const nlohmann::json& j, const char* key, Ramp& out, std::string& error,
              const std::string& where) {
    auto it = j.find(key);
    // A missing key is not an error: the ramp keeps its default. A key that is present must hold
    // exactly two numbers.
    if (it == j.end()) return true;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
        error = where + "/" + key + ": expected [easy, hard] numbers";
        return false;
    }
    out = {(*it)[0].get<double>(), (*it)[1].get<double>()};
    return true;
}

}  // namespace

std::optional<GeneratorParams> readParams(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the file";
        return std::nullopt;
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        error = path + ": not valid JSON: " + e.what();
        return std::nullopt;
    }
    GeneratorParams p;
    try {
        // at() throws when a required key is missing and value() falls back to a default; a wrong
        // type throws in both cases and ends up in the handler below.
        p.seed = j.at("seed").get<uint64_t>();
        p.firstGenerated = j.value("firstGenerated", 5);
        p.waypointSpacing = j.value("waypointSpacing", 1.5);
        if (auto b = j.find("bus"); b != j.end()) {
            p.bus.length = b->value("length", p.bus.length);
            p.bus.width = b->value("width", p.bus.width);
            p.bus.wheelbase = b->value("wheelbase", p.bus.wheelbase);
            p.bus.rearAxle = b->value("rearAxle", p.bus.rearAxle);
            p.bus.maxSteerDeg = b->value("maxSteerDeg", p.bus.maxSteerDeg);
        }
        size_t i = 0;
        for (const auto& bj : j.at("blocks")) {
            std::string where = path + ": blocks/" + std::to_string(i++);
            BlockParams b;
            b.name = bj.at("name").get<std::string>();
            b.first = bj.at("first").get<int>();
            b.count = bj.value("count", 40);
            std::string theme = bj.at("theme").get<std::string>();
            bool found = false;
            for (size_t k = 0; k < levels::kThemeNames.size(); ++k)
                if (levels::kThemeNames[k] == theme) {
                    b.theme = static_cast<levels::Theme>(k);
                    found = true;
                }
            if (!found) {
                error = where + "/theme: unknown theme " + theme;
                return std::nullopt;
            }
            // The chain stops at the first bad ramp, so error names that one.
            if (!readRamp(bj, "clearance", b.clearance, error, where) ||
                !readRamp(bj, "gateClearance", b.gateClearance, error, where) ||
                !readRamp(bj, "bayClearance", b.bayClearance, error, where) ||
                !readRamp(bj, "turnRadius", b.turnRadius, error, where) ||
                !readRamp(bj, "pieces", b.pieces, error, where) ||
                !readRamp(bj, "laneSpeed", b.laneSpeed, error, where) ||
                !readRamp(bj, "reverseBay", b.reverseBay, error, where))
                return std::nullopt;
            b.reverseStartEvery = bj.value("reverseStartEvery", 0);
            b.pieceKinds = bj.at("pieceKinds").get<std::vector<std::string>>();
            b.edgeShapes = bj.at("edgeShapes").get<std::vector<std::string>>();
            b.decorations = bj.value("decorations", std::vector<std::string>{});
            // The generator draws from both lists with below(), which would divide by zero on an
            // empty one. Decorations may be empty, because decorate checks for that.
            if (b.pieceKinds.empty() || b.edgeShapes.empty()) {
                error = where + ": pieceKinds and edgeShapes need at least one entry";
                return std::nullopt;
            }
            p.blocks.push_back(std::move(b));
        }
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return std::nullopt;
    }
    return p;
}

GeneratedLevel generateLevel(const GeneratorParams& params, int level) {
    GeneratedLevel out;
    const BlockParams* block = nullptr;
    // There is no early exit, so where blocks overlap the last one listed wins.
    for (const auto& b : params.blocks)
        if (level >= b.first && level < b.first + b.count) block = &b;
    if (!block) {
        out.error = "no block covers level " + std::to_string(level);
        return out;
    }
    // Widen the layout a step at a time until the autopilot drives it clean on the
    // ideal bus; the physics bus is then checked by levelcheck.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A fresh generator restarts the dice. The boost runs from 0 on the first attempt to 0.7 m
        // on the eighth.
        Generator g(params, *block, level, 0.1 * attempt);
        out.data = g.build();
        out.clearance = g.clearance();
        out.attempts = attempt + 1;
        DriveFigures f = driveKinematic(out.data, params.bus);
        // Reaching the finish is not enough: the ideal bus must also keep more than 0.25 m from
        // every obstacle, which leaves some margin for the physics bus.
        if (f.finished && f.minClearance > 0.25) {
            out.error.clear();
            return out;
        }
        out.error = "level " + std::to_string(level) + ": " + (f.failure.empty() ? "too tight" : f.failure);
    }
    // After eight failures the last layout is still returned, with error set. Callers have to test
    // error, since the presence of data does not mean success.
    return out;
}

}  // namespace levelkit
