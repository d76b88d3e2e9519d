// One row of a bus's gear table.
#pragma once

namespace bp {

struct Gear {
    int gearNo = 0;      // for people reading the table; nothing reads it
    int speed = 0;       // shift speed, speed units: above it the next gear, below it the previous
    int gearTorque = 0;  // motor torque per driven wheel in this gear, N·m
};

}  // namespace bp
