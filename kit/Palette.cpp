#include "kit/Palette.h"

namespace orv
{
bool darkMode = false;
} // namespace orv
