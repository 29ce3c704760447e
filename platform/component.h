// A component with an owner: the owner frees whatever it still owns when it is destroyed, and a
// component freed earlier removes itself from its owner's list. This is how cipher and hash
// objects are tied to the window that made them.
#pragma once

#include <vector>

class Component {
public:
    explicit Component(Component* owner = nullptr);
    virtual ~Component();

    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Component* owner() const { return m_owner; }
    int componentCount() const { return static_cast<int>(m_owned.size()); }

private:
    Component* m_owner;
    std::vector<Component*> m_owned;
};
