#pragma once
// The CREATE settings live beside the producer, which reads them without the user interface.
#include "corvel/ai/CreateSettings.h"
