#pragma once
// The monkey's scripted hand: a child who knows the game takes it over from wherever the monkey
// left it and must get on within a bounded game time: the spa's treatment to its end, a photo
// whose saved picture shows the look alone, or the way from any screen to an activity.
#include <cstdint>
#include <string>

#include "engine/geometry.h"
#include "platform/runner/finger.h"

namespace engine {
class Node;
}
class spa_screen_playarea;
class photo_view_playarea;

// What the hand needs of the monkey: its clock (one frame, the promises checked after it), its
// dice and its trail. The hand is touch 1, a finger whose frames are the monkey's and which stops
// at the first broken promise.
class Hand : public Finger {
public:
    Hand() : Finger(1, FrameClock{[this] { frame(); }, [this] { return !broken(); }}) {}
    virtual ~Hand() = default;
    virtual void frame() = 0;
    virtual bool broken() const = 0;  // a promise broke: the hand stops at once
    virtual int pick(int lo, int hi) = 0;
    virtual void note(const std::string& what) = 0;
    virtual uint64_t captures() const = 0;  // photos the photo view has taken so far
};

// Whether a point lies in the window.
bool in_window(engine::Vec2 p);

// Game time the hand may take: the spa from any step to its end, and one photo.
constexpr double kSpaHandSeconds = 240;
constexpr double kPhotoHandSeconds = 10;
// Game time the steamer and the third shower may take to finish while the finger keeps moving
// over the face once every drop has been passed.
constexpr double kScrubSeconds = 6;
// Game time the way to an activity may take from any screen.
constexpr double kWaySeconds = 90;

// Each returns what kept the hand from getting on (empty when it did, or when the screen was left
// under it, or a promise broke meanwhile).
std::string finish_spa(Hand& f, spa_screen_playarea& spa);
std::string finish_photo(Hand& f, photo_view_playarea& photo);

enum class Activity { Spa, Makeup, Dressup, Photo };
constexpr int kActivities = 4;
const char* screen_name(Activity a);  // the screen's class name
std::string reach_activity(Hand& f, Activity a);
