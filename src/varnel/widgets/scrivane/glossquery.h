#pragma once

// Internal to the highlighter: a tree-sitter query with the text predicates that
// this tree-sitter's C API reports but does not apply, and what the query's
// patterns say about where a match starts relative to its captured nodes.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <tree_sitter/api.h>

#include <array>
#include <string>
#include <vector>

namespace varnel {

class GlossQuery
{
public:
    /// Compiles source for language; ValueError names the offset and kind of a
    /// rejected text.
    GlossQuery(const TSLanguage *language, const QString &source);
    ~GlossQuery();
    GlossQuery(const GlossQuery &) = delete;
    GlossQuery &operator=(const GlossQuery &) = delete;

    TSQuery *get() const { return _query; }

    int captureCount() const { return int(_captureNames.size()); }
    const QString &captureName(int id) const { return _captureNames.at(id); }
    /// The id of a capture name, or -1.
    int captureId(QStringView name) const;

    /// Predicates of the query that are not applied, in order of appearance.
    const QStringList &ignoredPredicates() const { return _ignored; }

    bool hasPredicates(uint32_t pattern) const { return !_predicates[pattern].empty(); }
    /// Whether every #match? / #not-match? of pattern is judged without a regular
    /// expression engine.
    bool matchesNatively(uint32_t pattern) const;

    /// Whether match satisfies its pattern's predicates; text(node) is the node's
    /// text as the parser read it.
    template<typename TextOf> bool accepts(const TSQueryMatch &match, TextOf &&text) const
    {
        for (const Predicate &p : _predicates[match.pattern_index]) {
            if (!satisfied(p, match, text))
                return false;
        }
        return true;
    }

    // Where a pattern's match starts: a captured node's match is rooted `depth`
    // parents above the node. `path` holds the node types of the steps strictly
    // between the root and the capture, an empty name standing for any type.
    struct Step
    {
        int depth = 0;
        std::vector<QByteArray> path;
    };
    /// False when some pattern could not be read, or one capture name sits at two
    /// depths of one pattern: callers then cannot tell roots from captures.
    bool stepsKnown() const { return _stepsKnown; }
    const Step &step(uint32_t pattern, uint32_t captureId) const;

    /// chain holds the types of a node and of its ancestors, nearest first. Of the
    /// ancestors, the index of the highest at which a match could start and capture
    /// the node, an ancestor below the match's start, or something inside the node
    /// (judged by node types alone); -1 when none could.
    int highestRootAbove(const std::vector<const char *> &chain) const;

private:
    enum class Kind { Match, NotMatch, Eq, NotEq, AnyOf, NotAnyOf };
    // Results of a regular expression by text, in a table of fixed size where a
    // text takes its hash's slot: names repeat throughout a file.
    struct Seen
    {
        size_t hash = 0;
        QString text;
        bool result = false;
    };

    // A regular expression simple enough to judge here, with the engine's verdict
    // on every text: "^" then ASCII literals and classes, each at most once, any
    // number of times or at least once, then an optional "$"; or "^(w1|w2|...)$"
    // over literal words.
    class NativeMatch
    {
    public:
        enum class Verdict { No, Yes, Unknown };
        /// Reads pattern; false (and nothing kept) when it lies outside the forms.
        bool read(QStringView pattern);
        bool isSet() const { return _form != Form::None; }
        /// Unknown where only the engine can tell (a lone surrogate it rejects).
        Verdict test(QStringView text) const;

    private:
        enum class Form { None, Sequence, Words };
        bool readSequence(QStringView pattern);
        bool readWords(QStringView pattern);
        uint64_t closure(uint64_t states) const;

        Form _form = Form::None;
        bool _toEnd = false; // "$"
        // Sequence: item i as bit i of a set of states, bit _items reached past the last.
        int _items = 0;
        uint64_t _optional = 0; // may be passed over
        uint64_t _repeats = 0; // may match again
        uint64_t _start = 0; // before the first character
        std::array<uint64_t, 128> _takes {}; // by ASCII character, the items it matches
        // Words: sorted.
        std::vector<std::u16string> _words;
    };

    struct Predicate
    {
        Kind kind = Kind::Match;
        uint32_t capture = 0;
        int otherCapture = -1; // eq? / not-eq? against a capture
        QString literal;
        QRegularExpression regex;
        NativeMatch native;
        QSet<QString> values;
        mutable std::vector<Seen> seen;
    };

    template<typename TextOf>
    bool satisfied(const Predicate &p, const TSQueryMatch &match, TextOf &text) const
    {
        // A copy: text() may reuse its buffer for the next node.
        QString other;
        if (p.otherCapture >= 0) {
            bool found = false;
            for (uint16_t i = 0; i < match.capture_count; ++i) {
                if (match.captures[i].index == uint32_t(p.otherCapture)) {
                    other = text(match.captures[i].node).toString();
                    found = true;
                    break;
                }
            }
            if (!found)
                return true;
        }
        // Every node of the capture must pass; a capture without nodes passes.
        for (uint16_t i = 0; i < match.capture_count; ++i) {
            if (match.captures[i].index != p.capture)
                continue;
            if (!holds(p, text(match.captures[i].node), other))
                return false;
        }
        return true;
    }
    bool holds(const Predicate &p, QStringView nodeText, QStringView other) const;

    void readPredicates(uint32_t pattern);
    void readSteps(const QByteArray &source);

    TSQuery *_query = nullptr;
    QStringList _captureNames;
    QStringList _ignored;
    std::vector<std::vector<Predicate>> _predicates;
    // Per pattern, per capture id present in it.
    std::vector<std::vector<std::pair<uint32_t, Step>>> _steps;
    // The step of pattern p and capture id c at p * captureCount() + c.
    std::vector<const Step *> _stepTable;
    // Every capture of every pattern with the types a node may have at each depth
    // from the pattern's root (index 0) down to the captured node (an empty list:
    // any), found by the root's type.
    struct Shape
    {
        int depth = 0;
        std::vector<std::vector<QByteArray>> types;
    };
    std::vector<Shape> _shapes;
    QHash<QByteArray, std::vector<uint32_t>> _shapesByRoot;
    std::vector<uint32_t> _shapesAnyRoot;
    bool _stepsKnown = true;
};

} // namespace varnel
