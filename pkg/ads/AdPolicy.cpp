/*
 * Finds an operation's rule in the table, then tests the gate and the reachability only where that
 * rule asks for them.
 */
#include "pkg/ads/AdPolicy.h"

namespace TarvoPkg {

const AdOpRule& adOpRule(AdOp op) {
    for (const auto& r : kAdOpRules) {
        if (r.op == op) return r;
    }
    return kAdOpRules[0];
}

bool adOpAllowed(AdOp op, bool gateClosed, int reachability) {
    const AdOpRule& r = adOpRule(op);
    if (r.consultsGate && gateClosed) return false;
    if (r.needsReach && !isReachable(reachability)) return false;
    return true;
}

}  // namespace TarvoPkg
