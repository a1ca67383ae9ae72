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
