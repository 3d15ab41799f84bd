/* The world lock of the lock rule in internal.h, and the wake-up of every
   wait on a kernel object. */
#include "host/internal.h"

namespace host {

std::mutex g_lock;
std::condition_variable g_kernelCv;

} // namespace host
