// The inputs of the diff benchmarks: made-up Python, and two 20,000-line files
// that differ by 200 scattered line edits, and the rows a line-level comparison of
// two texts marks (the tests' own exact line diff). One of each, so that every
// benchmark compares the same texts against the same measure.
#pragma once

#include "linediff.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace diffinputs {

// The text of a real file, or of files under a directory joined in the order given.
inline QString readSide(const QString &path, const QStringList &files)
{
    const auto read = [](const QString &name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    if (!QFileInfo(path).isDir())
        return read(path);
    QString text;
    for (const QString &file : files)
        text += read(QDir(path).filePath(file));
    return text;
}

// The real pair given to a benchmark: VARNEL_BENCH_DIFF_BASE and
// VARNEL_BENCH_DIFF_TARGET name two files, or two directories with
// VARNEL_BENCH_DIFF_FILES listing (white space between) the files under both to
// join in that order, a file missing on one side giving nothing there. Nothing
// when none is given.
inline std::optional<std::pair<QString, QString>> givenPair()
{
    const QString basePath = qEnvironmentVariable("VARNEL_BENCH_DIFF_BASE");
    const QString targetPath = qEnvironmentVariable("VARNEL_BENCH_DIFF_TARGET");
    if (basePath.isEmpty() || targetPath.isEmpty())
        return std::nullopt;
    const QStringList files = qEnvironmentVariable("VARNEL_BENCH_DIFF_FILES")
                                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return std::pair(readSide(basePath, files), readSide(targetPath, files));
}

inline const QStringList kWords {
    QStringLiteral("value"),  QStringLiteral("index"),  QStringLiteral("node"),
    QStringLiteral("buffer"), QStringLiteral("result"), QStringLiteral("item"),
    QStringLiteral("count"),  QStringLiteral("parent"), QStringLiteral("offset")};
inline const QStringList kOtherWords {QStringLiteral("alpha"), QStringLiteral("beta"),
                                      QStringLiteral("gamma"), QStringLiteral("delta"),
                                      QStringLiteral("omega"), QStringLiteral("sigma")};

inline QString identifier(QRandomGenerator &random, const QStringList &words)
{
    return words.at(random.bounded(int(words.size()))) + u'_' + QString::number(random.bounded(500));
}

// One line of made-up Python, indented.
inline QString pythonLine(QRandomGenerator &random, const QStringList &words)
{
    const QString indent(4 * random.bounded(4), u' ');
    switch (random.bounded(9)) {
    case 0:
        return QStringLiteral("def %1(self, %2, %3):")
            .arg(identifier(random, words), identifier(random, words), identifier(random, words));
    case 1:
        return indent
            + QStringLiteral("if %1 > %2:").arg(identifier(random, words), identifier(random, words));
    case 2:
        return indent
            + QStringLiteral("return %1 + %2").arg(identifier(random, words)).arg(random.bounded(100));
    case 3:
        return indent
            + QStringLiteral("# %1 %2 %3")
                  .arg(words.at(random.bounded(int(words.size()))),
                       words.at(random.bounded(int(words.size()))), identifier(random, words));
    case 4:
        return QString();
    case 5:
        return indent
            + QStringLiteral("for %1 in range(%2):").arg(identifier(random, words)).arg(random.bounded(64));
    default:
        return indent
            + QStringLiteral("%1 = %2(%3, %4)")
                  .arg(identifier(random, words), identifier(random, words), identifier(random, words))
                  .arg(random.bounded(1000));
    }
}

inline QStringList pythonLines(quint32 seed, int count, const QStringList &words)
{
    QRandomGenerator random(seed);
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << pythonLine(random, words);
    return lines;
}

/// One line edit at line at, drawn from random: the line changed, a line inserted
/// before it, or the line removed.
inline void editLine(QStringList &lines, int at, QRandomGenerator &random)
{
    switch (random.bounded(3)) {
    case 0:
        lines[at] += QStringLiteral("  # changed");
        break;
    case 1:
        lines.insert(at, pythonLine(random, kWords));
        break;
    default:
        lines.removeAt(at);
    }
}

/// Two Python files (base, target) of rowCount lines that differ by editCount
/// scattered line edits: a line changed, one inserted or one removed.
inline std::pair<QString, QString> scatteredLineEdits(int rowCount = 20000, int editCount = 200)
{
    QStringList lines = pythonLines(1, rowCount, kWords);
    const QString base = lines.join(u'\n') + u'\n';
    QRandomGenerator random(2);
    QList<int> places;
    while (places.size() < editCount) {
        const int at = random.bounded(int(lines.size()));
        if (!places.contains(at))
            places << at;
    }
    std::sort(places.begin(), places.end(), std::greater<int>());
    for (const int at : places)
        editLine(lines, at, random);
    return {base, lines.join(u'\n') + u'\n'};
}

/// Unrelated made-up Python of at least size UTF-16 units.
inline QString pythonText(quint32 seed, const QStringList &words, qsizetype size)
{
    QRandomGenerator random(seed);
    QString text;
    while (text.size() < size)
        text += pythonLine(random, words) + u'\n';
    return text;
}

/// The median time of runs calls of work in milliseconds, after warmup calls.
inline double medianMs(int warmup, int runs, const std::function<void()> &work)
{
    for (int i = 0; i < warmup; ++i)
        work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

/// Rows of a made-up module: mostly lines of their own, a quarter of them the
/// lines that every module repeats (blank rows, returns, else branches).
inline QStringList moduleRows(QRandomGenerator &random, int count)
{
    static const QStringList common {QString(), QStringLiteral("        return None"),
                                     QStringLiteral("            continue"), QStringLiteral("        else:"),
                                     QStringLiteral("    pass")};
    QStringList rows;
    for (int i = 0; i < count; ++i) {
        rows << (random.bounded(4) == 0 ? common.at(random.bounded(int(common.size())))
                                        : pythonLine(random, kWords));
    }
    return rows;
}

/// Two releases of a long source made of modules of about rowsPerModule rows
/// (base, target), shaped as real releases differ: most modules with scattered
/// line edits, one in ten removed, one in ten cut to a stub, one in ten moved to
/// the end, and one in ten followed by a new module.
inline std::pair<QString, QString> moduleReleases(quint32 seed, int modules, int rowsPerModule)
{
    QRandomGenerator random(seed);
    QStringList base;
    QStringList target;
    QStringList moved;
    for (int i = 0; i < modules; ++i) {
        const QStringList module
            = moduleRows(random, random.bounded(rowsPerModule / 2, rowsPerModule * 3 / 2));
        base += module;
        switch (random.bounded(10)) {
        case 0:
            break;
        case 1:
            target += module.mid(0, 6);
            target << QStringLiteral("    pass");
            break;
        case 2:
            moved += module;
            break;
        default: {
            QStringList edited = module;
            for (int e = 0; e < int(module.size()) / 25; ++e)
                editLine(edited, random.bounded(int(edited.size())), random);
            target += edited;
            if (random.bounded(7) == 0)
                target += moduleRows(random, rowsPerModule);
        }
        }
    }
    target += moved;
    return {base.join(u'\n') + u'\n', target.join(u'\n') + u'\n'};
}

using linediff::lineLevelMarks;

} // namespace diffinputs
