/*
 * Splits a script into verb-and-rest steps, without checking that a verb exists, and matches a
 * step's text, case-sensitively, against candidate texts after normalising both.
 */
#include "script.h"

#include <QFile>
#include <QRegularExpression>

namespace kesta::drive {

std::optional<std::vector<Step>> ReadScript(const std::filesystem::path& path, std::string& error)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    std::vector<Step> steps;
    int line = 0;
    while (!file.atEnd()) {
        // Counts skipped lines too, so a step's number is its place in the file, from 1.
        ++line;
        QString text = QString::fromUtf8(file.readLine());
        if (text.endsWith('\n')) text.chop(1);
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
        // A verb standing alone gives -1 here and an empty Rest.
        const qsizetype blank = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
        Step step{.Line = line, .Text = trimmed};
        step.Verb = blank < 0 ? trimmed : trimmed.left(blank);
        step.Rest = blank < 0 ? QString() : trimmed.mid(blank).trimmed();
        steps.push_back(step);
    }
    return steps;
}

QString Normalised(const QString& text)
{
    QString result = text;
    // Goes before simplified(), which then closes the gap left: "Cut & Paste" becomes "Cut Paste".
    result.remove('&');
    return result.simplified();
}

int FindMatch(const QString& wanted, const QStringList& candidates)
{
    const QString key = Normalised(wanted);
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (Normalised(candidates[i]) == key) return static_cast<int>(i);
    }
    // Every text starts with an empty key, so the prefix pass would return the first candidate.
    if (key.isEmpty()) return -1;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (Normalised(candidates[i]).startsWith(key)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace kesta::drive
