// The highlighter serves a node inside a recently queried node from that node's
// captures instead of querying it again. This test highlights each row the plain
// way, querying the row's node on its own through the tree-sitter C API, and
// compares every block's format ranges and state with the highlighter's.

#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/glossmark.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>

#include <tree_sitter/api.h>

#include <map>

using namespace varnel;

namespace {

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

class EdgeGlossmark : public QAsyncTreeSitterGlossmark
{
public:
    EdgeGlossmark()
        : QAsyncTreeSitterGlossmark(pythonLanguage(), QString::fromUtf8(kEdgeQuery), QString(), Q_CODE_LIGHT)
    { }
    const QTokenPriorityMap &tokenPriority() const override { return _priority; }
    const QTokenFormatMap &tokenFormats() const override { return _formats; }
    void schemeChanged(const QCodeScheme &, const QCodeScheme &) override { }

private:
    QTokenPriorityMap _priority {{QStringLiteral("statement"), 60},
                                 {QStringLiteral("callee"), 50},
                                 {QStringLiteral("argument"), 40},
                                 {QStringLiteral("name"), 10},
                                 {QStringLiteral("method"), 70}};
    QTokenFormatMap _formats {{QStringLiteral("statement"), QColor(Qt::red)},
                              {QStringLiteral("callee"), QColor(Qt::green)},
                              {QStringLiteral("argument"), QColor(Qt::blue)},
                              {QStringLiteral("name"), QColor(Qt::gray)},
                              {QStringLiteral("method"), QColor(Qt::magenta)}};
};

struct RangeValue
{
    int start;
    int length;
    QString colour;
    bool operator==(const RangeValue &) const = default;
};

QString describe(const QList<RangeValue> &ranges)
{
    QStringList parts;
    for (const RangeValue &r : ranges)
        parts << QStringLiteral("[%1,%2)%3").arg(r.start).arg(r.start + r.length).arg(r.colour);
    return parts.join(u' ');
}

class Reference
{
public:
    Reference(const QTextDocumentEx &document, const QAsyncTreeSitterGlossmark &glossmark,
              const QString &query)
        : _document(document)
        , _glossmark(glossmark)
    {
        const QByteArray source = query.toUtf8();
        uint32_t offset = 0;
        TSQueryError error = TSQueryErrorNone;
        _query = ts_query_new(pythonLanguage(), source.constData(), uint32_t(source.size()), &offset, &error);
        _cursor = ts_query_cursor_new();
        _parser = ts_parser_new();
        ts_parser_set_language(_parser, pythonLanguage());
        QString text;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
            text += QAsyncTreeSitterGlossmark::_sanitizeUltraFast(b.text()) + QLatin1Char('\n');
        _rows = text.split(u'\n');
        _tree
            = ts_parser_parse_string_encoding(_parser, nullptr, reinterpret_cast<const char *>(text.utf16()),
                                              uint32_t(text.size() * 2), TSInputEncodingUTF16);
    }

    ~Reference()
    {
        ts_tree_delete(_tree);
        ts_parser_delete(_parser);
        ts_query_cursor_delete(_cursor);
        ts_query_delete(_query);
    }

    bool ready() const { return _query && _tree; }

    // What the block holds after highlighting: its ranges, and its state.
    std::pair<QList<RangeValue>, int> expected(int row)
    {
        const TSNode root = ts_tree_root_node(_tree);
        const QTextBlock block = _document.findBlockByNumber(row);
        const uint32_t n = uint32_t(block.length() - 1);
        TSNode node = ts_node_descendant_for_point_range(root, {uint32_t(row), 0}, {uint32_t(row), 2 * n});
        auto cleared = [&](TSNode x) {
            return ts_node_is_null(ts_node_parent(x)) || ts_node_symbol(x) == TSSymbol(-1)
                || ts_node_is_missing(x);
        };
        if (cleared(node))
            return {{}, -1};
        auto captures = capturesOf(node);
        if (captures.empty()) {
            node = ts_node_parent(node);
            if (cleared(node))
                return {{}, -1};
            captures = capturesOf(node);
        }
        QList<RangeValue> ranges;
        std::vector<std::pair<std::pair<int, int>, int>> spans;
        for (const auto &[name, nodes] : captures) {
            const int priority = _glossmark.tokenPriority().value(name, 0);
            const auto format = _glossmark.tokenFormats().constFind(name);
            const QString colour = format == _glossmark.tokenFormats().constEnd()
                ? QStringLiteral("none")
                : std::get<QColor>(format.value()).name();
            for (const TSNode &c : nodes) {
                const TSPoint s = ts_node_start_point(c);
                const TSPoint e = ts_node_end_point(c);
                if (uint32_t(row) < s.row || uint32_t(row) > e.row)
                    continue;
                const int sc = uint32_t(row) == s.row ? int(s.column / 2) : 0;
                const int ec = uint32_t(row) == e.row ? int(std::min(e.column / 2, n)) : int(n);
                if (ec <= sc)
                    continue;
                auto seen = std::find_if(spans.begin(), spans.end(),
                                         [&](const auto &x) { return x.first == std::make_pair(sc, ec); });
                if (seen != spans.end() ? seen->second > priority : -1 > priority)
                    continue;
                if (seen != spans.end())
                    seen->second = priority;
                else
                    spans.push_back({{sc, ec}, priority});
                ranges << RangeValue {sc, ec - sc, colour};
            }
        }
        return {ranges, int(ts_node_symbol(node))};
    }

private:
    // The highlight query's captures on node: names in the order of their first
    // capture, each name's nodes in capture order.
    std::vector<std::pair<QString, std::vector<TSNode>>> capturesOf(TSNode node)
    {
        std::vector<std::pair<QString, std::vector<TSNode>>> captures;
        ts_query_cursor_exec(_cursor, _query, node);
        TSQueryMatch match;
        uint32_t index = 0;
        while (ts_query_cursor_next_capture(_cursor, &match, &index)) {
            if (!accepted(match)) {
                ts_query_cursor_remove_match(_cursor, match.id);
                continue;
            }
            uint32_t length = 0;
            const char *name = ts_query_capture_name_for_id(_query, match.captures[index].index, &length);
            const QString key = QString::fromUtf8(name, length);
            auto entry = std::find_if(captures.begin(), captures.end(),
                                      [&](const auto &e) { return e.first == key; });
            if (entry == captures.end()) {
                captures.push_back({key, {}});
                entry = captures.end() - 1;
            }
            entry->second.push_back(match.captures[index].node);
        }
        return captures;
    }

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
        for (uint32_t i = 0; i + 4 <= length; i += 4) {
            const QString op = stringAt(steps[i].value_id);
            if (op != u"match?")
                qFatal("unexpected predicate %s", qPrintable(op));
            const QString pattern = stringAt(steps[i + 2].value_id);
            for (uint16_t k = 0; k < match.capture_count; ++k) {
                if (match.captures[k].index != steps[i + 1].value_id)
                    continue;
                const TSNode c = match.captures[k].node;
                const TSPoint s = ts_node_start_point(c);
                const TSPoint e = ts_node_end_point(c);
                const QString text = s.row == e.row
                    ? _rows.at(s.row).mid(s.column / 2, (e.column - s.column) / 2)
                    : QString();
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
};

} // namespace

class TestGlossmarkReference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameRangesAsQueryingEachNode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("edgeQuery");
        const QString sample = QString::fromUtf8(kSample);
        QTest::newRow("module") << sample << false;
        // The same inside a class and a function: every row sits deeper.
        QString nested = QStringLiteral("class Outer:\n    def wrapper(self):\n");
        for (const QString &line : sample.split(u'\n'))
            nested += (line.isEmpty() ? QString() : QStringLiteral("        ") + line) + QLatin1Char('\n');
        nested += QStringLiteral("    after = 1\n");
        QTest::newRow("nested") << nested << false;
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
        std::unique_ptr<QAsyncTreeSitterGlossmark> highlighter;
        if (edgeQuery)
            highlighter = std::make_unique<EdgeGlossmark>();
        else
            highlighter = std::make_unique<PythonGlossmark>(Q_CODE_LIGHT);
        QAsyncTreeSitterGlossmark &glossmark = *highlighter;
        glossmark.setDocument(&document);
        glossmark.rehighlight();
        QElapsedTimer clock;
        clock.start();
        while (glossmark.isRunning() && clock.elapsed() < 30000)
            QCoreApplication::processEvents();

        Reference reference(document, glossmark,
                            edgeQuery ? QString::fromUtf8(kEdgeQuery) : pythonHighlightsQuery());
        QVERIFY(reference.ready());
        int compared = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            QList<RangeValue> actual;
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
            compared += !ranges.isEmpty();
        }
        QVERIFY(compared > 40);
    }
};

QTEST_MAIN(TestGlossmarkReference)
#include "tst_glossmark_reference.moc"
