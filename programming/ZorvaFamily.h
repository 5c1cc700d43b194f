// The newer device family, served by libzorva_flash: drivers "tolmi" and "tolmir".
#pragma once

#include "programming/DeviceFamily.h"

const DeviceFamily& zorvaFamily();
