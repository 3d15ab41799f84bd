/* Resource, control and command identifiers shared by the code and the resource script. */
#ifndef RES_RESOURCE_H
#define RES_RESOURCE_H

#define IDD_MAIN 101
#define IDI_MAIN 102
#define IDR_RESTART_MENU 103

#define IDC_SPEED_SLIDER 1001
#define IDC_SPEED_LABEL 1003
#define IDC_STOP 1004
#define IDC_START 1005
#define IDC_LAYOUT 1006
#define IDC_COUNT_SPIN 1007
#define IDC_COUNT_LABEL 1008
#define IDC_RESTART_CHECK 1011
#define IDC_MINUTES_LABEL 1015
#define IDC_MINUTES_SPIN 1016

#define IDM_RESTART 40001

#endif
