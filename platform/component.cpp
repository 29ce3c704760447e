#include "platform/component.h"

#include <algorithm>

Component::Component(Component* owner) : m_owner(owner) {
    if (m_owner)
        m_owner->m_owned.push_back(this);
}

Component::~Component() {
    // Free the owned components, last first; each one unlinks itself from m_owned.
    while (!m_owned.empty())
        delete m_owned.back();
    if (m_owner) {
        auto& list = m_owner->m_owned;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}
