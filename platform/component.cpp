#include "platform/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : m_owner(owner) {
    if (m_owner)
        m_owner->m_owned.push_back(this);
}

TComponent::~TComponent() {
    // Free the owned components, last first; each one unlinks itself from m_owned.
    while (!m_owned.empty())
        delete m_owned.back();
    if (m_owner) {
        auto& list = m_owner->m_owned;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}
