// The wheel model: per sub-step, one ray per wheel finds the ground; the spring and
// damper give the load; then a few sequential-impulse iterations make the tyres hold:
// rolling (brake and rolling resistance) and sideways grip, each bounded by the tyre
// friction, so a braked bus stands still and a rolling one follows its wheels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "physics/BulletEntry.h"

namespace bp {

using physics_detail::Entry;

namespace {

struct GroundRay : btCollisionWorld::ClosestRayResultCallback {
    GroundRay(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (co == self_ || (co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self_;
};

// The ray against a box, in closed form: the level's ground is one large slab, and
// Bullet's general convex ray test (an iterative cast with support points) is most of
// what a wheel ray costs. Same contract as Bullet's: the nearest entry into the box
// along the ray, no hit when the ray starts inside.
bool rayBox(const btVector3& from, const btVector3& to, const btCollisionObject& co, const btBoxShape& box,
            btScalar& fraction, btVector3& normal) {
    const btTransform& T = co.getWorldTransform();
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btVector3 a = T.invXform(from), b = T.invXform(to);
    const btVector3 d = b - a;
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < btScalar(1e-12)) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        const btScalar inv = 1 / d[i];
        btScalar t0 = (-half[i] - a[i]) * inv, t1 = (half[i] - a[i]) * inv;
        btScalar s = -1;  // the face the ray enters through, for t0
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = s;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (axis < 0) return false;  // starts inside
    btVector3 local(0, 0, 0);
    local[axis] = side;
    normal = T.getBasis() * local;
    fraction = enter;
    return true;
}

// The ray against a plane (the flat lot's ground), in closed form rather than through
// Bullet's two triangles spanning the ray. As Bullet's: a hit only where the segment
// crosses the plane, the normal facing the side the ray comes from.
bool rayPlane(const btVector3& from, const btVector3& to, const btCollisionObject& co,
              const btStaticPlaneShape& plane, btScalar& fraction, btVector3& normal) {
    const btTransform& T = co.getWorldTransform();
    const btVector3& n = plane.getPlaneNormal();
    const btScalar da = n.dot(T.invXform(from)) - plane.getPlaneConstant();
    const btScalar db = n.dot(T.invXform(to)) - plane.getPlaneConstant();
    if (da * db >= 0) return false;
    fraction = da / (da - db);
    normal = T.getBasis() * (da > 0 ? n : -n);
    return true;
}

// Bullet's ray test (its broadphase walk and filter), with boxes and planes answered in
// closed form.
struct WheelRayWalk : btBroadphaseRayCallback {
    WheelRayWalk(const btVector3& f, const btVector3& t, GroundRay& r) : from(f), to(t), result(r) {
        btVector3 dir = (to - from).normalized();
        m_rayDirectionInverse.setValue(dir[0] == 0 ? BT_LARGE_FLOAT : 1 / dir[0],
                                       dir[1] == 0 ? BT_LARGE_FLOAT : 1 / dir[1],
                                       dir[2] == 0 ? BT_LARGE_FLOAT : 1 / dir[2]);
        for (int i = 0; i < 3; ++i) m_signs[i] = m_rayDirectionInverse[i] < 0;
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == 0) return false;
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(co->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = co->getCollisionShape();
        const int type = shape->getShapeType();
        if (type == BOX_SHAPE_PROXYTYPE || type == STATIC_PLANE_PROXYTYPE) {
            btScalar f;
            btVector3 n;
            const bool hit =
                type == BOX_SHAPE_PROXYTYPE
                    ? rayBox(from, to, *co, *static_cast<const btBoxShape*>(shape), f, n)
                    : rayPlane(from, to, *co, *static_cast<const btStaticPlaneShape*>(shape), f, n);
            if (hit && f < result.m_closestHitFraction) {
                btCollisionWorld::LocalRayResult r(co, nullptr, n, f);
                result.addSingleResult(r, true);
            }
            return true;
        }
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), co, shape,
                                        co->getWorldTransform(), result);
        return true;
    }
    btVector3 from, to;
    GroundRay& result;
};

struct Contact {
    btVector3 r;  // from the centre of mass to the tyre's force point
    btVector3 fwd, side;
    btScalar massFwd, massSide;
    btScalar drive;      // impulse this sub-step
    btScalar rollLimit;  // brake + rolling resistance, impulse
    btScalar grip;       // sideways friction limit, impulse
    btScalar grip2;      // forward friction limit squared
    btScalar cfm;        // sideways compliance: slip velocity per impulse
    btScalar jFwd = 0, jSide = 0;
};

btScalar effectiveMass(const btRigidBody& rb, const btVector3& r, const btVector3& axis) {
    btVector3 rn = r.cross(axis);
    btScalar inv = rb.getInvMass() + (rb.getInvInertiaTensorWorld() * rn).dot(rn);
    return inv > 0 ? 1 / inv : 0;
}

}  // namespace

void WheelSolver::step(btCollisionWorld& world, Entry& e, const btVector3& gravity, btScalar h,
                       int iterations) {
    btRigidBody& rb = *e.rb();
    // The dampers read the motion the sub-step starts with; the tyres then work on the
    // velocity gravity is about to give, so what they hold stays held.
    const btVector3 v0 = rb.getLinearVelocity(), w0 = rb.getAngularVelocity();
    if (e.body->useGravity()) rb.setLinearVelocity(v0 + gravity * h);
    const btTransform& T = rb.getWorldTransform();
    const btMatrix3x3& basis = T.getBasis();
    const btVector3 up = basis.getColumn(1);
    const btVector3 com = T.getOrigin();

    // Kept between calls so the step allocates nothing once it has seen its wheels.
    static thread_local std::vector<Contact> contacts;
    contacts.clear();
    for (auto& slot : e.wheels) {
        WheelCollider& w = *slot.wheel;
        const WheelColliderDesc& d = w.desc_;
        const btScalar travel = std::max(0.f, d.suspensionDistance);
        const btScalar reach = travel + d.radius;
        const btVector3 hard = T * slot.hardPoint;
        const btVector3 to = hard - up * reach;
        GroundRay ray(hard, to, &rb);
        WheelRayWalk walk(hard, to, ray);
        world.getBroadphase()->rayTest(hard, to, walk);
        if (!ray.hasHit()) {
            w.grounded_ = false;
            w.load_ = 0;
            w.compression_ = 0;
            w.centre_ = fromBt(hard - up * travel);
            continue;
        }
        const btScalar dist = ray.m_closestHitFraction * reach;
        const btScalar hang = std::clamp(dist - d.radius, btScalar(0), travel);
        const btScalar compression = travel - hang;
        const btVector3 centre = hard - up * hang;
        const btVector3 r = centre - com;
        const btScalar rate = -(v0 + w0.cross(hard - com)).dot(up);

        const JointSpring& sp = d.suspensionSpring;
        btScalar force = sp.spring * (compression - sp.targetPosition * travel) + sp.damper * rate;
        // Past the end of travel the tyre itself takes the load, much stiffer.
        if (dist < d.radius) force += 10 * sp.spring * (d.radius - dist);
        force = std::max(btScalar(0), force);
        rb.applyImpulse(up * (force * h), r);

        w.grounded_ = true;
        w.load_ = force;
        w.compression_ = compression;
        w.centre_ = fromBt(centre);

        if (force <= 0) continue;
        const btVector3 n = ray.m_hitNormalWorld.normalized();
        const btScalar steer = w.steerAngle * kDeg2Rad;
        btVector3 heading = basis * btVector3(std::sin(steer), 0, std::cos(steer));
        btVector3 fwd = heading - n * n.dot(heading);
        if (fwd.length2() < 1e-8f) continue;
        fwd.normalize();
        const btVector3 side = n.cross(fwd);

        Contact& c = contacts.emplace_back();
        c.r = r;
        c.fwd = fwd;
        c.side = side;
        c.massFwd = effectiveMass(rb, r, fwd);
        c.massSide = effectiveMass(rb, r, side);
        // Slip angle ~ sideways / rolling speed, so the sideways damping is the
        // cornering stiffness over the rolling speed (1 m/s at least).
        const btScalar rolling = std::max(btScalar(1), std::abs(rb.getVelocityInLocalPoint(r).dot(fwd)));
        const btScalar damping = std::max(btScalar(1), btScalar(d.corneringStiffness) / rolling);
        c.cfm = 1 / (damping * h);
        const btScalar fwdLimit = d.forwardFriction * force * h;
        c.grip2 = fwdLimit * fwdLimit;
        c.grip = d.sidewaysFriction * force * h;
        const btScalar radius = std::max(1e-3f, d.radius);
        c.drive = std::clamp(btScalar(w.motorTorque / radius * h), -fwdLimit, fwdLimit);
        c.rollLimit =
            std::min(fwdLimit, (std::max(0.f, w.brakeTorque) / radius + d.rollingResistance * force) * h);
        if (c.drive != 0) rb.applyImpulse(fwd * c.drive, r);
    }

    for (int it = 0; it < iterations; ++it) {
        for (Contact& c : contacts) {
            btScalar vf = rb.getVelocityInLocalPoint(c.r).dot(c.fwd);
            btScalar old = c.jFwd;
            c.jFwd = std::clamp(old - vf * c.massFwd, -c.rollLimit, c.rollLimit);
            if (c.jFwd != old) rb.applyImpulse(c.fwd * (c.jFwd - old), c.r);

            btScalar along = c.drive + c.jFwd;
            btScalar limit =
                std::sqrt(std::max(btScalar(0), c.grip * c.grip - std::min(c.grip2, along * along)));
            btScalar vs = rb.getVelocityInLocalPoint(c.r).dot(c.side);
            old = c.jSide;
            const btScalar soft = 1 / (1 / std::max(c.massSide, btScalar(1e-6)) + c.cfm);
            c.jSide = std::clamp(old - (vs + old * c.cfm) * soft, -limit, limit);
            if (c.jSide != old) rb.applyImpulse(c.side * (c.jSide - old), c.r);
        }
    }

    // Spin from the rolling speed at the contact (an unloaded wheel keeps its spin).
    for (auto& slot : e.wheels) {
        WheelCollider& w = *slot.wheel;
        const btScalar steer = w.steerAngle * kDeg2Rad;
        btVector3 heading = basis * btVector3(std::sin(steer), 0, std::cos(steer));
        const btScalar radius = std::max(1e-3f, w.desc_.radius);
        btScalar v = w.grounded_ ? rb.getVelocityInLocalPoint(toBt(w.centre_) - com).dot(heading) : 0;
        // A brake stronger than the tyre's grip locks the wheel: it slides, not spins.
        if (w.grounded_ && w.brakeTorque / radius >= w.desc_.forwardFriction * w.load_) v = 0;
        w.rpm_ = float(v / (2 * SIMD_PI * radius) * 60);
        w.spin_ = std::fmod(w.spin_ + float(v / radius * h), 2 * kPi);
    }
}

void WheelSolver::writePoses(Entry& e) {
    const btTransform& T = e.rb()->getWorldTransform();
    const btVector3 up = T.getBasis().getColumn(1);
    const Quat bodyRot = fromBt(T.getRotation());
    for (auto& slot : e.wheels) {
        WheelCollider& w = *slot.wheel;
        const btVector3 hard = T * slot.hardPoint;
        const btScalar hang = w.desc_.suspensionDistance - w.compression_;
        w.centre_ = fromBt(hard - up * hang);
        w.rotation_ =
            bodyRot * AngleAxis(w.steerAngle, Vec3(0, 1, 0)) * AngleAxis(w.spin_ * kRad2Deg, Vec3(1, 0, 0));
        w.poseValid_ = true;
    }
}

}  // namespace bp
