/* Hooks of the host registry that the rest of the layer calls. */
#ifndef PLATFORM_HOST_REGISTRY_INTERNAL_H
#define PLATFORM_HOST_REGISTRY_INTERNAL_H

/* Empties the registry, forgets every open key handle and clears the
   FailRegCreateKey switch. hostctl::Reset calls it (declared weak in internal.h). */
namespace host {
void ResetRegistry();
}

#endif
