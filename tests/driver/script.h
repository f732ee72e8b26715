// Scenario scripts: one step a line, and the rule by which a step's text finds a text on show.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kesta::drive {

struct Step {
    int Line = 0;
    QString Text;  ///< the whole line, as written
    QString Verb;
    QString Rest;  ///< what follows the verb, trimmed
};

/// The steps of a script; comments and blank lines are left out. None, with the reason, if it cannot be read.
std::optional<std::vector<Step>> ReadScript(const std::filesystem::path& path, std::string& error);

/// A text as steps compare it: without "&", and with every run of blanks made one.
QString Normalised(const QString& text);

/// The candidate that the wanted text names: a whole match first, then the first that begins with it. -1 if none.
int FindMatch(const QString& wanted, const QStringList& candidates);

}  // namespace kesta::drive
