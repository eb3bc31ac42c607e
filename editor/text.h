#pragma once
#include "screen/text.h"

namespace editor {
namespace text = screen::text;
}
