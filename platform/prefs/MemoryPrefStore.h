// A preference store that lives only in memory: for tests and for headless runs that
// have no data directory. Commits do nothing; everything is gone when it is destroyed.
#pragma once

#include "prefs/PrefStore.h"
#include "prefs/PrefTable.h"

namespace bp {

class MemoryPrefStore final : public PrefStore {
  public:
    int getInt(std::string_view key, int def) const override { return table_.getInt(key, def); }
    float getFloat(std::string_view key, float def) const override { return table_.getFloat(key, def); }
    bool hasKey(std::string_view key) const override { return table_.find(key) != nullptr; }
    void setInt(std::string_view key, int value) override { table_.setInt(key, value); }
    void setFloat(std::string_view key, float value) override { table_.setFloat(key, value); }
    void commitFrame() override { table_.clearChanged(); }
    std::vector<Entry> entries() const override { return table_.entries(); }

  private:
    PrefTable table_;
};

}  // namespace bp
