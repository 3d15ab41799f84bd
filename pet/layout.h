/* Laying the pet windows out beside the dialog. */
#ifndef PET_LAYOUT_H
#define PET_LAYOUT_H

#include "platform/platform.h"

#define LAYOUT_ROW_PITCH 160
#define LAYOUT_COLUMN_PITCH 190
#define LAYOUT_MAX_PASSES 1000

/* Arranges on one press and stacks on the next; the caption names the next one. */
void ToggleLayout(void);
void ArrangePets(void);
void StackPets(void);

#endif
