// The older device family, served by libdunro_flash: driver "tolmu".
#pragma once

#include "programming/DeviceFamily.h"

const DeviceFamily& dunroFamily();
