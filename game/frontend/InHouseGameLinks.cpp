/*
 * Passes a link button's address to the world's UrlOpener service, or logs a warning when there is
 * none.
 */
#include "game/frontend/InHouseGameLinks.h"

#include "core/Log.h"
#include "core/World.h"
#include "device/UrlOpener.h"

void InHouseGameLinks::open(const std::string& url) {
    bp::UrlOpener* opener = world().service<bp::UrlOpener>();
    if (!opener) {
        bp::logWarn("link: no way to open %s on this run", url.c_str());
        return;
    }
    opener->open(url);
}
