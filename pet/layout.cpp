/* Placeholder until the layout lands. */
#include "pet/layout.h"

void ToggleLayout(void)
{
}

void ArrangePets(void)
{
}

void StackPets(void)
{
}
