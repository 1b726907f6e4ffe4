// Corvel's entry point: JUCE creates the application, runs its message loop and shuts it down.

#include "CorvelApplication.h"

START_JUCE_APPLICATION(CorvelApplication)
