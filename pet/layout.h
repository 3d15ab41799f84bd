/* Laying the pet windows out beside the dialog. */
#ifndef PET_LAYOUT_H
#define PET_LAYOUT_H

/* Arranges on one press and stacks on the next; the caption names the next one. */
void ToggleLayout(void);

#endif
