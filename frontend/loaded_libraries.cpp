#include "frontend/loaded_libraries.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORVATH_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVATH_LEAK_CHECKED 1
#endif
#endif

#ifdef KORVATH_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace frontend {

void keepLoadedLibrariesForLeakCheck() {
#ifdef KORVATH_LEAK_CHECKED
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && *info->dlpi_name) static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &names);
  // Opened outside the walk, which holds the loader's lock. RTLD_NOLOAD only
  // raises the flags of a library already there; the handle stays open.
  for (const auto& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace frontend
