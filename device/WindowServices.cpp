/*
 * Defines the program-wide services pointer, null until something assigns it.
 */
#include "device/WindowServices.h"

WindowServices* windowServices = nullptr;
