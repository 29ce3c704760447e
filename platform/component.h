// A component with an owner: the owner frees whatever it still owns when it is destroyed, and a
// component freed earlier removes itself from its owner's list. This is how cipher and hash
// objects are tied to the window that made them.
#pragma once

#include <vector>

class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return m_owner; }
    int ComponentCount() const { return static_cast<int>(m_owned.size()); }

private:
    TComponent* m_owner;
    std::vector<TComponent*> m_owned;
};
