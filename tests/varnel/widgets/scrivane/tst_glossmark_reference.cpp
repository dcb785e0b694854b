// The highlighter serves a node inside a recently queried node from that node's
// captures instead of querying it again, and looks for captures of matches that
// start above a row's node only where the query's patterns allow them. This test
// highlights each row the plain way, querying the row's node and its top-level
// node on their own through the tree-sitter C API, and compares every block's
// format ranges and state with the highlighter's.

#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/glossmark.h"

#include "testlimits.h"

#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>

#include <tree_sitter/api.h>

#include <map>
#include <numeric>

using namespace varnel;

namespace {

// A raw string, so the escapes reach the parser as a backslash and a letter. It has no newline at
// its end, and its tail leaves a call unclosed so that rows inside and after erroneous text are
// compared too. Rows at column 0 inside parentheses give nodes that start above the row they are
// asked for.
const char *kSample = R"PY(import os, sys  # trailing comment
from collections import OrderedDict as OD

CONSTANT_VALUE = 42
_private = None


@decorator
@other.decorator(with_args=True)
class Example(Base, metaclass=Meta):
    """Docstring with an escape \n and
    a second row {not_interpolated}
    """

    attribute: int = 0
    NAMES = ["a", "b"]

    def method(self, value: str, *args, **kwargs) -> "Example":
        # a comment on its own row
        result = self.helper(value).strip().lower()
        text = f"value={value!r} and {len(args)} items {
            kwargs
        } end"
        other = (
            first
            .second
            .third()
        )
        items = [
            element
            for element in args
            if element is not None
        ]
        return Example(result) if result else None

    @staticmethod
    def helper(x):
        while True:
            try:
                return print(x, sep="")
            except (ValueError, TypeError) as error:
                raise RuntimeError("failed: %s" % error) from error
            finally:
                pass

    async def runner(self):
        async with self.lock as held:
            await held.wait()
        match self.state:
            case {"kind": "a", **rest}:
                pass
            case [first, *others] if first > 0:
                lambda y: y ** 2
            case _:
                del self.state


def outer():
    def inner(a, b=1, /, c=2, *, d):
        nonlocal_value = a + b - c * d // 2 % 3 @ matrix
        return nonlocal_value >= 0 and not a or b in c
    x = 'single' "implicit" '''triple
with rows'''
    y = b"bytes" rb'\d+'
    for i in range(10):
        if i == 1:
            continue
        elif i < 0:
            break
        else:
            yield i
    with open(path) as f, open(other):
        data = f.read()
    global ANOTHER
    assert data, "message"
    return data[1:2], {**data}, {1, 2}, (3,)


def edges():
    result = (
func
    )(1)
    r = (a
.b
())
    f(x)
    g(y, x)


broken = call(1, 2
value = 3.14e-10 + 0x1F + 1_000j
print(
x
)
)PY";

// Captures that a query of an enclosing node reports and the row's own node's
// query does not: a statement sharing its call's range, a callee's name.
const char *kEdgeQuery = R"SCM(
(expression_statement) @statement
(call function: (identifier) @callee)
(argument_list (identifier) @argument)
((identifier) @name (#match? @name "^[a-x]"))
(call function: (attribute attribute: (identifier) @method))
)SCM";

// Runs the edge query with a colour of its own for each capture name, so that a mismatch in the
// colours tells which capture was lost, added or put in the wrong order.
class EdgeGlossmark : public QAsyncTreeSitterGlossmark
{
public:
    EdgeGlossmark()
        : QAsyncTreeSitterGlossmark(pythonLanguage(), QString::fromUtf8(kEdgeQuery), QString(), Q_CODE_LIGHT)
    { }
    // Both maps are handed out by reference to members, so the references last as long as the
    // highlighter.
    const QTokenPriorityMap &tokenPriority() const override { return _priority; }
    const QTokenFormatMap &tokenFormats() const override { return _formats; }
    void schemeChanged(const QCodeScheme &, const QCodeScheme &) override { }

private:
    // Priorities matter where two captures cover exactly the same columns. In "f(x)" the
    // identifier f is both callee (50) and name (10): name after callee is dropped, while callee
    // after name is added on top of it.
    QTokenPriorityMap _priority {{QStringLiteral("statement"), 60},
                                 {QStringLiteral("callee"), 50},
                                 {QStringLiteral("argument"), 40},
                                 {QStringLiteral("name"), 10},
                                 {QStringLiteral("method"), 70}};
    // Each entry must hold a plain QColor, as Reference::expected() reads it with
    // std::get<QColor>.
    QTokenFormatMap _formats {{QStringLiteral("statement"), QColor(Qt::red)},
                              {QStringLiteral("callee"), QColor(Qt::green)},
                              {QStringLiteral("argument"), QColor(Qt::blue)},
                              {QStringLiteral("name"), QColor(Qt::gray)},
                              {QStringLiteral("method"), QColor(Qt::magenta)}};
};

// One format range of a block in a form that compares and prints easily. Start and length count
// UTF-16 units from the start of the block; the colour is a hex name, or "none" where no
// foreground is set.
struct RangeValue
{
    int start;
    int length;
    QString colour;
    bool operator==(const RangeValue &) const = default;
};

// The ranges as Qt is handed them: in the order in which they start, unless two
// that overlap would change places (where ranges overlap, the later one's
// properties win), so that laying out a row of many takes time linear in them.
QList<RangeValue> inStartOrder(const QList<RangeValue> &ranges)
{
    // Sorts positions rather than the ranges, so that the order in which two ranges came can still
    // be looked up after the sort.
    QList<qsizetype> order(ranges.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps ranges with the same start in the order they came, so the later one
    // still wins.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return ranges.at(a).start < ranges.at(b).start; });
    QList<RangeValue> sorted;
    for (qsizetype i = 0; i < order.size(); ++i) {
        for (qsizetype j = i + 1; j < order.size(); ++j) {
            const RangeValue &a = ranges.at(order.at(i));
            const RangeValue &b = ranges.at(order.at(j));
            // The ranges are half-open: [0,4) and [4,6) only touch and may change places, [0,5)
            // and [4,6) overlap.
            const bool overlap = a.start < b.start + b.length && b.start < a.start + a.length;
            // One swapped pair that overlaps gives up the sort for the whole row. With [4,6) first
            // and [0,10) second, sorting would put [4,6) on top although [0,10) came later, so the
            // list goes back as it was.
            if (overlap && order.at(i) > order.at(j))
                return ranges;
        }
        sorted << ranges.at(order.at(i));
    }
    return sorted;
}

// Prints ranges as half-open intervals: start 4, length 3 and red give "[4,7)#ff0000". An empty
// list gives an empty string.
QString describe(const QList<RangeValue> &ranges)
{
    QStringList parts;
    for (const RangeValue &r : ranges)
        parts << QStringLiteral("[%1,%2)%3").arg(r.start).arg(r.start + r.length).arg(r.colour);
    return parts.join(u' ');
}

// Works out what each block should hold from one full parse made in the constructor. It keeps
// references to the document and the highlighter, so both must outlive it, and the document must
// not change once it is built. From the highlighter it takes only the priorities and the formats.
class Reference
{
public:
    Reference(const QTextDocumentEx &document, const QAsyncTreeSitterGlossmark &glossmark,
              const QString &query)
        : _document(document)
        , _glossmark(glossmark)
    {
        const QByteArray source = query.toUtf8();
        // The API wants somewhere to put the error's place and kind. Neither is read: a query that
        // does not compile leaves _query null, which ready() reports.
        uint32_t offset = 0;
        TSQueryError error = TSQueryErrorNone;
        _query = ts_query_new(pythonLanguage(), source.constData(), uint32_t(source.size()), &offset, &error);
        _cursor = ts_query_cursor_new();
        _parser = ts_parser_new();
        ts_parser_set_language(_parser, pythonLanguage());
        QString text;
        // A newline after every block, the last included, makes a row of the tree the same number
        // as its block. Two blocks "a" and "b" become "a\nb\n".
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
            text += QAsyncTreeSitterGlossmark::_sanitizeUltraFast(b.text()) + QLatin1Char('\n');
        // Kept for the predicates, which need the text of a node; the tree itself stores only
        // positions.
        _rows = text.split(u'\n');
        // No old tree is passed, so this is a parse from scratch. The text goes in as UTF-16, two
        // bytes a unit, which is why columns are doubled on the way into the tree and halved on
        // the way out.
        _tree
            = ts_parser_parse_string_encoding(_parser, nullptr, reinterpret_cast<const char *>(text.utf16()),
                                              uint32_t(text.size() * 2), TSInputEncodingUTF16LE);
    }

    // The nodes in _topCaptures point into the tree but own nothing, so the tree can go before the
    // map.
    ~Reference()
    {
        ts_tree_delete(_tree);
        ts_parser_delete(_parser);
        ts_query_cursor_delete(_cursor);
        ts_query_delete(_query);
    }

    // To be checked before expected(), which uses the query and the tree without looking.
    bool ready() const { return _query && _tree; }

    // What the block holds after highlighting: its ranges, and its state.
    std::pair<QList<RangeValue>, int> expected(int row)
    {
        const TSNode root = ts_tree_root_node(_tree);
        const QTextBlock block = _document.findBlockByNumber(row);
        // A block's length counts its separator, so n is the length of the text alone and 0 for an
        // empty row.
        const uint32_t n = uint32_t(block.length() - 1);
        const uint32_t r = uint32_t(row);
        // The smallest node that spans the row from column 0 to its end. Indentation counts, so an
        // indented statement usually gives the block around it and not the statement.
        TSNode node = ts_node_descendant_for_point_range(root, {r, 0}, {r, 2 * n});
        // True for the root, an error node or a missing node. Such a node does not count as
        // covering the row, which decides between state -1 and a symbol when no range is left.
        auto uncoveredBy = [&](TSNode x) {
            return ts_node_is_null(ts_node_parent(x)) || ts_node_is_error(x) || ts_node_is_missing(x);
        };
        // The row's captures: outer ones first, then the node's in the order of
        // its captures map; on a row of the root, each top-level node's in turn.
        std::vector<std::pair<QString, TSNode>> list;
        bool uncovered = false;
        // Several top-level nodes can share a row, as the import and its trailing comment do in
        // the sample's first row; then only the root spans it. Each child that touches the row is
        // queried alone, and an empty row queries none.
        if (ts_node_eq(node, root)) {
            uncovered = true;
            for (uint32_t i = 0; n > 0 && i < ts_node_child_count(root); ++i) {
                const TSNode child = ts_node_child(root, i);
                if (ts_node_start_point(child).row <= r && r <= ts_node_end_point(child).row)
                    appendInMapOrder(list, capturesOf(child));
            }
        } else {
            uncovered = uncoveredBy(node);
            auto own = capturesOf(node);
            // A node without captures hands over to its parent, one step and no further. The
            // parent then also supplies the row's state, unless it is itself the root, an error or
            // missing: then the node stays and the row counts as uncovered.
            if (!uncovered && own.empty()) {
                const TSNode parent = ts_node_parent(node);
                if (uncoveredBy(parent)) {
                    uncovered = true;
                } else {
                    node = parent;
                    own = capturesOf(node);
                }
            }
            // Outer captures go in first because a later range wins where two overlap, so the
            // node's own captures are laid over them.
            for (const Capture &c : outerCaptures(node, own, r))
                list.push_back({c.name, c.node});
            appendInMapOrder(list, own);
        }

        QList<RangeValue> ranges;
        std::vector<std::pair<std::pair<int, int>, int>> spans;
        for (const auto &[name, c] : list) {
            // A capture name without a priority counts as 0.
            const int priority = _glossmark.tokenPriority().value(name, 0);
            const auto format = _glossmark.tokenFormats().constFind(name);
            // A name without a format still makes a range, which the test sees as one without a
            // foreground.
            const QString colour = format == _glossmark.tokenFormats().constEnd()
                ? QStringLiteral("none")
                : std::get<QColor>(format.value()).name();
            const TSPoint s = ts_node_start_point(c);
            const TSPoint e = ts_node_end_point(c);
            // A query of the node reports captures on all its rows, so those that miss this one
            // are passed over.
            if (r < s.row || r > e.row)
                continue;
            // Clips the capture to this row: a string over three rows covers its middle row from 0
            // to n. One that ends at column 0 of the row comes out empty and is dropped below.
            const int sc = r == s.row ? int(s.column / 2) : 0;
            const int ec = r == e.row ? int(std::min(e.column / 2, n)) : int(n);
            if (ec <= sc)
                continue;
            // Only the same start and end count as seen; ranges that merely overlap are all kept.
            auto seen = std::find_if(spans.begin(), spans.end(),
                                     [&](const auto &x) { return x.first == std::make_pair(sc, ec); });
            // Drops a capture of lower priority than the last one accepted on the same columns; an
            // equal one passes. Priorities 60, 10, 60 give two ranges, and 10, 50 give two as
            // well, since the earlier range is not taken back. On new columns the bar is -1.
            if (seen != spans.end() ? seen->second > priority : -1 > priority)
                continue;
            if (seen != spans.end())
                seen->second = priority;
            else
                spans.push_back({{sc, ec}, priority});
            ranges << RangeValue {sc, ec - sc, colour};
        }
        // -1 is the state Qt gives a block that was never set. A covered row without ranges still
        // gets its node's symbol.
        if (uncovered && ranges.isEmpty())
            return {{}, -1};
        return {inStartOrder(ranges), int(ts_node_grammar_symbol(node))};
    }

private:
    // A capture together with what tells it from others on the same node: its index in the query,
    // and the pattern that matched.
    struct Capture
    {
        QString name;
        TSNode node;
        uint32_t id;
        uint32_t pattern;
    };

    // The name is left out, as the capture's index already settles it.
    static bool same(const Capture &a, const Capture &b)
    {
        return ts_node_eq(a.node, b.node) && a.id == b.id && a.pattern == b.pattern;
    }

    // Names in the order of their first capture, each name's nodes in capture order.
    static void appendInMapOrder(std::vector<std::pair<QString, TSNode>> &list,
                                 const std::vector<Capture> &captures)
    {
        // Captures a1, b1, a2 come out as a1, a2, b1. The order counts, since it decides which of
        // two overlapping ranges lies on top.
        QStringList names;
        for (const Capture &c : captures) {
            if (!names.contains(c.name))
                names << c.name;
        }
        for (const QString &name : names) {
            for (const Capture &c : captures) {
                if (c.name == name)
                    list.push_back({name, c.node});
            }
        }
    }

    // Captures on row of the matches that start above node inside its top-level
    // node: the top-level node's, less node's own; outer ones first.
    std::vector<Capture> outerCaptures(TSNode node, const std::vector<Capture> &own, uint32_t row)
    {
        // Climbs until the next parent would be the root, which leaves the child of the root that
        // holds the node. A node that is that child already has nothing above it to add.
        TSNode top = node;
        for (TSNode p = ts_node_parent(top); !ts_node_is_null(p) && !ts_node_is_null(ts_node_parent(p));
             p = ts_node_parent(p))
            top = p;
        if (ts_node_eq(top, node))
            return {};
        // A working copy, so that each of the node's captures cancels one of the top-level node's
        // at most. If the top-level query reports the same capture twice and the node's own once,
        // one is left as outer.
        std::vector<Capture> left = own;
        std::vector<Capture> outer;
        // A top-level node can span many rows, so its captures are queried once and kept by node
        // id, which is unique within the one tree.
        auto cached = _topCaptures.find(top.id);
        if (cached == _topCaptures.end())
            cached = _topCaptures.emplace(top.id, capturesOf(top)).first;
        for (const Capture &c : cached->second) {
            if (ts_node_start_point(c.node).row > row || ts_node_end_point(c.node).row < row)
                continue;
            const auto mine
                = std::find_if(left.begin(), left.end(), [&](const Capture &o) { return same(o, c); });
            if (mine != left.end())
                left.erase(mine);
            else
                outer.push_back(c);
        }
        // An earlier start first, then the longer range, so that an enclosing node comes before
        // what it encloses: [0,20), [0,5), [3,4). Equal ranges keep their capture order.
        std::stable_sort(outer.begin(), outer.end(), [](const Capture &a, const Capture &b) {
            if (ts_node_start_byte(a.node) != ts_node_start_byte(b.node))
                return ts_node_start_byte(a.node) < ts_node_start_byte(b.node);
            return ts_node_end_byte(a.node) > ts_node_end_byte(b.node);
        });
        return outer;
    }

    // The highlight query's captures on node, in capture order.
    std::vector<Capture> capturesOf(TSNode node)
    {
        std::vector<Capture> captures;
        // Starts the shared cursor anew at this node, so matches that begin at its ancestors are
        // not found. Whatever the last query found has to be copied out by then, as the returned
        // vector does.
        ts_query_cursor_exec(_cursor, _query, node);
        TSQueryMatch match;
        uint32_t index = 0;
        while (ts_query_cursor_next_capture(_cursor, &match, &index)) {
            // Without the removal, the other captures of a rejected match would still come up
            // later in the loop.
            if (!accepted(match)) {
                ts_query_cursor_remove_match(_cursor, match.id);
                continue;
            }
            uint32_t length = 0;
            // The match may hold several captures; index says which of them is due now.
            const TSQueryCapture &capture = match.captures[index];
            const char *name = ts_query_capture_name_for_id(_query, capture.index, &length);
            captures.push_back(
                {QString::fromUtf8(name, length), capture.node, capture.index, match.pattern_index});
        }
        return captures;
    }

    // Strings in the query are held by id and come with their length, which is used instead of
    // looking for an end.
    QString stringAt(uint32_t id) const
    {
        uint32_t n = 0;
        const char *text = ts_query_string_value_for_id(_query, id, &n);
        return QString::fromUtf8(text, n);
    }

    // The grammar's query uses #match? alone.
    bool accepted(const TSQueryMatch &match)
    {
        uint32_t length = 0;
        const TSQueryPredicateStep *steps
            = ts_query_predicates_for_pattern(_query, match.pattern_index, &length);
        // A #match? predicate takes four steps: the operator, the capture, the pattern and an end
        // mark. For (#match? @name "^[a-x]") they are "match?", the id of name, "^[a-x]" and the
        // mark. A pattern without predicates has length 0 and is accepted.
        for (uint32_t i = 0; i + 4 <= length; i += 4) {
            const QString op = stringAt(steps[i].value_id);
            // Another operator could have a different number of steps and would be misread, so the
            // run ends here.
            if (op != u"match?")
                qFatal("unexpected predicate %s", qPrintable(op));
            const QString pattern = stringAt(steps[i + 2].value_id);
            // Every node captured under the predicate's name has to match. If the match has none
            // under it, the predicate holds.
            for (uint16_t k = 0; k < match.capture_count; ++k) {
                if (match.captures[k].index != steps[i + 1].value_id)
                    continue;
                const TSNode c = match.captures[k].node;
                const TSPoint s = ts_node_start_point(c);
                const TSPoint e = ts_node_end_point(c);
                // Columns are bytes: 8 to 14 is mid(4, 3). A node over several rows is tested as
                // an empty string.
                const QString text = s.row == e.row
                    ? _rows.at(s.row).mid(s.column / 2, (e.column - s.column) / 2)
                    : QString();
                // The search is not anchored unless the pattern is: "^[a-x]" takes "first" and
                // turns down "y".
                if (!QRegularExpression(pattern).match(text).hasMatch())
                    return false;
            }
        }
        return true;
    }

    const QTextDocumentEx &_document;
    const QAsyncTreeSitterGlossmark &_glossmark;
    TSQuery *_query = nullptr;
    TSQueryCursor *_cursor = nullptr;
    TSParser *_parser = nullptr;
    TSTree *_tree = nullptr;
    QStringList _rows;
    // Captures of the top-level nodes queried so far, by node id. They hold only for _tree, which
    // is never replaced.
    std::map<const void *, std::vector<Capture>> _topCaptures;
};

} // namespace

// Highlights each text with the real highlighter, then compares every block's ranges and state
// with what Reference expects.
class TestGlossmarkReference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameRangesAsQueryingEachNode_data()
    {
        QTest::addColumn<QString>("text");
        // Chooses the highlighter and the reference's query together; the two must stay the same
        // query.
        QTest::addColumn<bool>("edgeQuery");
        const QString sample = QString::fromUtf8(kSample);
        QTest::newRow("module") << sample << false;
        // The same inside a class and a function: every row sits deeper.
        QString nested = QStringLiteral("class Outer:\n    def wrapper(self):\n");
        // Eight spaces put the sample inside the method's body. Empty rows stay empty, so the case
        // of a row without text is kept.
        for (const QString &line : sample.split(u'\n'))
            nested += (line.isEmpty() ? QString() : QStringLiteral("        ") + line) + QLatin1Char('\n');
        nested += QStringLiteral("    after = 1\n");
        QTest::newRow("nested") << nested << false;
        // The sample has no newline at its end, so each copy's last ")" shares a row with the next
        // one's import, and the broken call comes before more code.
        QTest::newRow("repeated") << sample.repeated(6) << false;
        QTest::newRow("module, edge query") << sample << true;
        QTest::newRow("nested, edge query") << nested << true;
    }

    void sameRangesAsQueryingEachNode()
    {
        QFETCH(QString, text);
        QFETCH(bool, edgeQuery);
        QTextDocumentEx document;
        document.setPlainText(text);
        // Declared after the document, so it is destroyed first, while the document it is bound to
        // still exists.
        std::unique_ptr<QAsyncTreeSitterGlossmark> highlighter;
        if (edgeQuery)
            highlighter = std::make_unique<EdgeGlossmark>();
        else
            highlighter = std::make_unique<PythonGlossmark>(Q_CODE_LIGHT);
        QAsyncTreeSitterGlossmark &glossmark = *highlighter;
        // The whole parse in one go, so that no outcome depends on the machine.
        glossmark._setSliceBudget(0);
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        // Formats and states are read only once the highlighter is idle; if it never gets there,
        // the wait ends and the test fails.
        QVERIFY(testlimits::runUntil([&glossmark] { return !glossmark.isRunning(); }));

        Reference reference(document, glossmark,
                            edgeQuery ? QString::fromUtf8(kEdgeQuery) : pythonHighlightsQuery());
        QVERIFY(reference.ready());
        int compared = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            QList<RangeValue> actual;
            // Taken in the order the layout holds them, without sorting: the comparison covers the
            // order as well as the ranges.
            for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
                actual << RangeValue {range.start, range.length,
                                      range.format.hasProperty(QTextFormat::ForegroundBrush)
                                          ? range.format.foreground().color().name()
                                          : QStringLiteral("none")};
            }
            const auto [ranges, state] = reference.expected(block.blockNumber());
            const QString where = QStringLiteral("row %1: %2").arg(block.blockNumber()).arg(block.text());
            QVERIFY2(actual == ranges,
                     qPrintable(where + QStringLiteral("\n  got      ") + describe(actual)
                                + QStringLiteral("\n  expected ") + describe(ranges)));
            QVERIFY2(block.userState() == state, qPrintable(where));
            // Counts the rows that should have ranges. Without the check after the loop, a query
            // that matched nothing on either side would pass, as empty lists compare equal.
            compared += !ranges.isEmpty();
        }
        QVERIFY(compared > 40);
    }
};

QTEST_MAIN(TestGlossmarkReference)
#include "tst_glossmark_reference.moc"
