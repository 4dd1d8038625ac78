#pragma once

namespace frontend {

// In address-sanitizer builds, marks every shared library loaded so far to
// stay loaded until the process ends; elsewhere it does nothing. The GL
// driver is opened at run time and closed again with the X display, before
// the leak check at exit. Its process-lifetime allocations, held from its
// static data, would then be reported as leaks from an unnamed module that no
// suppression can match; with the driver kept, they are reachable again.
void keepLoadedLibrariesForLeakCheck();

}  // namespace frontend
