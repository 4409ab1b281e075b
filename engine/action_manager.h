#pragma once
// Runs the actions of every node. Actions of a node advance only while it is on stage and the
// frame loop runs.
#include <unordered_map>
#include <vector>

#include "engine/action.h"

namespace engine {

class ActionManager {
public:
    Action* add(Node* target, ActionPtr action, bool paused);
    void remove_all(Node* target);
    void pause(Node* target);
    void resume(Node* target);
    int count(Node* target) const;
    int total() const;
    void update(double dt);
    void clear();

private:
    struct Entry {
        Node* target = nullptr;
        std::vector<ActionPtr> actions;
        bool paused = false;
        bool dead = false;
    };
    Entry* find(Node* target) const;
    void compact();

    std::vector<Entry*> entries_;
    std::unordered_map<Node*, Entry*> index_;
    bool updating_ = false;
    bool needs_compact_ = false;
};

}  // namespace engine
