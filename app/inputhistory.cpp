// The input history's walk.
#include "app/inputhistory.h"

void InputHistory::add(const QString& line) {
    m_shown = -1;
    m_draft.clear();
    const QString entry = line.trimmed();
    if (entry.isEmpty() || (!m_entries.isEmpty() && m_entries.back() == entry))
        return;
    m_entries.append(entry);
    if (m_entries.size() > kKept)
        m_entries.removeFirst();
}

std::optional<QString> InputHistory::older(const QString& current) {
    if (m_entries.isEmpty() || m_shown == 0)
        return std::nullopt;
    // A walk begins here: the line being written is kept, and starting one past the end makes the
    // decrement below land on the newest entry.
    if (m_shown < 0) {
        m_draft = current;
        m_shown = m_entries.size();
    }
    --m_shown;
    return m_entries.at(m_shown);
}

std::optional<QString> InputHistory::newer() {
    if (m_shown < 0)
        return std::nullopt;
    ++m_shown;
    if (m_shown < m_entries.size())
        return m_entries.at(m_shown);
    // Stepping past the newest entry ends the walk and gives back the saved draft, which is
    // cleared so the next walk saves its own.
    m_shown = -1;
    QString draft = m_draft;
    m_draft.clear();
    return draft;
}
