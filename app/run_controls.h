/* The enabled state of the run controls. */
#ifndef APP_RUN_CONTROLS_H
#define APP_RUN_CONTROLS_H

#include "platform/platform.h"

/* Enables Start or Stop (buttons and menu entries) from IsFastForwardRunning(). */
void UpdateRunControls(void);

#endif
