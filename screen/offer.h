#pragma once
// What a wait offers besides the keyboard, for a screen that can be touched or pointed at
// (the web page): places on the text grid that stand for keys, and whether a touch
// anywhere goes on. Each wait is given its own offer, so none outlives its screen.
#include <optional>
#include <string>
#include <vector>

#include "screen/keys.h"

namespace screen {

// A rectangle of text cells (1-based row and column, its size in cells) and the keys that
// a touch on it stands for, pressed in this order.
struct Place {
    int row = 1;
    int column = 1;
    int rows = 1;
    int columns = 1;
    std::vector<std::string> keys;
    bool operator==(const Place&) const = default;
};

struct Offer {
    std::vector<Place> places;
    // The key that a touch outside every place stands for, where the wait takes any key.
    std::optional<std::string> any_key;
    // The game waits at a question (or inside its lifelines): the screen should stay on.
    bool question = false;
    bool operator==(const Offer&) const = default;
};

// A wait that takes any key and goes on: a touch anywhere stands for Enter.
inline Offer any_key_offer(bool question = false) {
    Offer o;
    o.any_key = keys::enter;
    o.question = question;
    return o;
}

}  // namespace screen
