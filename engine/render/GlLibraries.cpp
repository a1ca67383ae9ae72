#include "engine/render/GlLibraries.h"

#include <dlfcn.h>
#include <link.h>

namespace Engine {

namespace {
int Pin(dl_phdr_info* info, size_t, void*) {
    // RTLD_NOLOAD only touches libraries already loaded; the handle is kept on purpose.
    if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
} // namespace

void GlLibraries::PinLoaded() {
    dl_iterate_phdr(&Pin, nullptr);
}

} // namespace Engine

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer's exit scan also reads the dynamic thread-local blocks its __tls_get_addr hook
// recorded. With the software rasteriser's threads going down at exit, one recorded range can be
// garbage, and the scan then crashes after every test has passed (seen on two cores). Without the
// hook the scan skips those blocks; the driver's libraries are pinned, so nothing they hold is
// reported. Options given in ASAN_OPTIONS still apply on top.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
