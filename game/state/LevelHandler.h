// A data asset for the simple level picker: values are set where the asset is made
// and live with it (not in the preference store).
#pragma once

struct LevelHandler {
    int CurrentLevel = 0;
    int LevelsUnlocked = 0;
};
