// The lines entered in the input line during this run, walked back and forth with Up and Down as
// a shell does: Up shows the line entered before the one shown, Down the one after; past the
// newest entry comes the line that was being written when the walk began.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class InputHistory {
public:
    // The entries kept; the oldest goes when a new one would exceed it.
    static constexpr qsizetype kKept = 200;

    // A line entered (its blanks at the ends trimmed): a new newest entry, unless it is empty
    // or repeats the newest. Ends any walk.
    void add(const QString& line);

    // The entry before the one shown; current is what the line holds now, kept as the line
    // being written when the walk begins here. Nothing at the oldest entry or without entries.
    std::optional<QString> older(const QString& current);
    // The entry after the one shown, or, past the newest, the line being written. Nothing when
    // no walk is going on.
    std::optional<QString> newer();

    qsizetype size() const { return m_entries.size(); }

private:
    QStringList m_entries;
    qsizetype m_shown = -1; // the entry shown; -1 when not walking
    QString m_draft;        // the line being written when the walk began
};
