#pragma once
#include "screen/text.h"

namespace game {
namespace text = screen::text;
}
