#include "game/vehicle/BusManualSetting.h"

#include "core/Log.h"

namespace bp {

Buse& BusManualSetting::GetCurrentSetting(int /*busNo*/) {
    if (Buses.empty()) {
        // A scene without a record would leave the bus without brakes or gears: drive on
        // a harmless one (no torque) and say so.
        Log::get().error("BusManualSetting: Buses is empty; using a record with one idle gear");
        Buses.push_back(Buse{.Gears = {Gear{}}});
    }
    Buse& record = Buses.front();
    record.TurnForce += 0.8f;
    record.BackToNormalTurnForce += 0.8f;
    return record;
}

}  // namespace bp
