/*
 * Asks the system afresh on each call, and turns a failed read into 0 or "Unknown" instead of an
 * error.
 */
#include "device/DeviceInfo.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <fstream>

namespace bp {

int SystemDeviceInfo::systemMemoryMB() {
    struct sysinfo si {};
    if (sysinfo(&si) != 0) return 0;
    // totalram counts blocks of mem_unit bytes; widening first keeps the product from overflowing
    // a 32-bit long.
    const unsigned long long bytes = static_cast<unsigned long long>(si.totalram) * si.mem_unit;
    return static_cast<int>(bytes / (1024ull * 1024ull));
}

std::string SystemDeviceInfo::deviceModel() {
    std::ifstream in(dmiFile_);
    std::string line;
    if (in) std::getline(in, line);
    if (line.size() > 128) line.resize(128);
    const auto b = line.find_first_not_of(" \t\r\n");
    const auto e = line.find_last_not_of(" \t\r\n");
    if (b == std::string::npos) return "Unknown";
    return line.substr(b, e - b + 1);
}

std::string SystemDeviceInfo::deviceName() {
    char buf[256] = {};
    // The withheld last byte stays zero, so a truncated name still ends in a null.
    if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "Unknown";
    return buf;
}

}  // namespace bp
