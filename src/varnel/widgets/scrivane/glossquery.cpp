/*
 * Wraps a tree-sitter query: it compiles the query text, turns its text predicates into C++
 * checks, and works out where each capture sits below its pattern's root. The constructor runs
 * these stages in order, because reading the steps needs the capture names collected before it.
 * Afterwards holds() tests a predicate, first with a small bit-parallel matcher and then with a
 * cached QRegularExpression, while step() and highestRootAbove() use the recorded depths and node
 * types. If the step reader cannot follow the text, those two fall back to an unknown step and the
 * topmost ancestor.
 */
#include "varnel/widgets/scrivane/glossquery.h"

#include "varnel/errors.h"

#include <algorithm>
#include <bitset>
#include <string_view>

namespace varnel {

namespace {

QString errorKind(TSQueryError error)
{
    switch (error) {
    case TSQueryErrorSyntax:
        return QStringLiteral("syntax error");
    case TSQueryErrorNodeType:
        return QStringLiteral("unknown node type");
    case TSQueryErrorField:
        return QStringLiteral("unknown field");
    case TSQueryErrorCapture:
        return QStringLiteral("unknown capture");
    case TSQueryErrorStructure:
        return QStringLiteral("impossible pattern");
    case TSQueryErrorLanguage:
        return QStringLiteral("incompatible grammar");
    case TSQueryErrorNone:
        break;
    }
    return QStringLiteral("error");
}

// Reads one pattern of a query text and records, for every capture, how deep
// below the pattern's root it sits and the node types of the steps in between.
class StepReader
{
public:
    StepReader(const char *begin, const char *end)
        : _p(begin)
        , _end(end)
    { }

    bool read()
    {
        pattern(0);
        return _ok;
    }

    // capture name, depth, path, and the types a node may have at each depth from
    // the root down to the capture (an empty list: any type)
    struct Found
    {
        QByteArray name;
        int depth;
        std::vector<QByteArray> path;
        std::vector<std::vector<QByteArray>> types;
    };
    // For (call function: (attribute attribute: (identifier) @m)) this gets one entry: name m,
    // depth 2, path {attribute} and types {{call}, {attribute}, {identifier}}. path leaves out
    // both ends while types includes them, so types has depth + 1 lists.
    std::vector<Found> found;

private:
    bool atEnd() const { return _p >= _end; }

    void space()
    {
        while (!atEnd()) {
            if (*_p == ';') {
                while (!atEnd() && *_p != '\n')
                    ++_p;
            } else if (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r') {
                ++_p;
            } else {
                break;
            }
        }
    }

    static bool isNameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || c == '.' || c == '?' || c == '!' || c == '/';
    }

    QByteArray name()
    {
        const char *start = _p;
        while (!atEnd() && isNameChar(*_p))
            ++_p;
        if (_p == start)
            _ok = false;
        return QByteArray(start, _p - start);
    }

    // Skips a string literal and returns its text; an escape other than of a quote
    // or a backslash makes it null, standing for a text not read.
    QByteArray string()
    {
        ++_p; // opening quote
        // Starts empty but not null, because null is the mark for a text that was not read and has
        // to survive the characters that follow.
        QByteArray text("");
        while (!atEnd() && *_p != '"') {
            if (*_p == '\\') {
                ++_p;
                if (atEnd())
                    break;
                if (*_p != '"' && *_p != '\\')
                    text = QByteArray();
            }
            if (!text.isNull())
                text += *_p;
            ++_p;
        }
        if (atEnd())
            _ok = false;
        else
            ++_p;
        return text;
    }

    void close(char c)
    {
        space();
        if (atEnd() || *_p != c) {
            _ok = false;
            return;
        }
        ++_p;
    }

    // Skips the rest of a parenthesized form whose "(" is consumed.
    void skipForm()
    {
        int depth = 1;
        while (!atEnd() && depth > 0) {
            // Strings are skipped whole, so a parenthesis in a regular expression such as
            // "^(a|b)$" does not change the depth.
            if (*_p == '"') {
                string();
                continue;
            }
            if (*_p == '(')
                ++depth;
            else if (*_p == ')')
                --depth;
            ++_p;
        }
        if (depth != 0)
            _ok = false;
    }

    // Keeps the type last read at each depth, empty for any type. A later sibling overwrites the
    // entry, which works because captures below a node are recorded before its next sibling is
    // read.
    void setType(int depth, const QByteArray &type)
    {
        if (int(_types.size()) <= depth)
            _types.resize(depth + 1);
        _types[depth] = type;
    }

    void setAlternatives(int depth, std::vector<QByteArray> types)
    {
        if (int(_alternatives.size()) <= depth)
            _alternatives.resize(depth + 1);
        _alternatives[depth] = std::move(types);
    }

    std::vector<QByteArray> alternativesAt(int depth) const
    {
        return depth < int(_alternatives.size()) ? _alternatives[depth] : std::vector<QByteArray>();
    }

    // Reads the patterns of a list ("[...]") or of a group of siblings at depth up
    // to close; what each may stand for is gathered into the depth's types.
    void members(int depth, char close)
    {
        // An empty list means any type, so one member of unknown type makes the whole union
        // unrestricted. [(a) (b)] gives {a, b}, while [(a) _] gives an empty list.
        std::vector<QByteArray> all;
        bool any = false;
        for (space(); _ok && !atEnd() && *_p != close; space()) {
            if (*_p == '(' && _p + 1 < _end && _p[1] == '#') { // a predicate stands for no node
                pattern(depth);
                continue;
            }
            pattern(depth);
            const std::vector<QByteArray> one = alternativesAt(depth);
            if (one.empty())
                any = true;
            else
                all.insert(all.end(), one.begin(), one.end());
        }
        setAlternatives(depth, any ? std::vector<QByteArray>() : std::move(all));
    }

    void suffix(int depth)
    {
        for (;;) {
            space();
            if (atEnd())
                return;
            if (*_p == '*' || *_p == '+' || *_p == '?') {
                ++_p;
            } else if (*_p == '@') {
                ++_p;
                // Recorded once the captured form has been read, when the entries from depth 0 to
                // this depth describe its ancestors and itself. A form may carry several captures,
                // and each becomes an entry; quantifiers leave the depth as it is.
                Found f {name(), depth, {}, {}};
                for (int i = 1; i < depth; ++i)
                    f.path.push_back(i < int(_types.size()) ? _types[i] : QByteArray());
                for (int i = 0; i <= depth; ++i)
                    f.types.push_back(alternativesAt(i));
                found.push_back(std::move(f));
            } else {
                return;
            }
        }
    }

    void pattern(int depth)
    {
        // _guard counts calls over the whole read and is never lowered, so it bounds both the
        // total work and the recursion depth. Once _ok is false, nested calls return at once.
        if (!_ok || ++_guard > 100000)
            return void(_ok = false);
        space();
        if (atEnd())
            return void(_ok = false);
        const char c = *_p;
        if (c == '[') {
            ++_p;
            members(depth, ']');
            close(']');
            setType(depth, QByteArray()); // alternatives: any of several types
            suffix(depth);
        } else if (c == '"') {
            const QByteArray text = string();
            setType(depth, QByteArray());
            setAlternatives(depth,
                            text.isEmpty() ? std::vector<QByteArray>() : std::vector<QByteArray> {text});
            suffix(depth);
        } else if (c == '_') {
            ++_p;
            setType(depth, QByteArray());
            setAlternatives(depth, {});
            suffix(depth);
        } else if (c == '(') {
            ++_p;
            space();
            if (atEnd())
                return void(_ok = false);
            if (*_p == '#') { // a predicate
                skipForm();
                return;
            }
            if (*_p == '(' || *_p == '[' || *_p == '"' || *_p == ')') { // a group of siblings
                // The members stand side by side, so they keep the group's own depth. In ((a) @x
                // (b) @y) both captures get depth 0 here; readSteps() adds the level of the
                // parent.
                members(depth, ')');
                close(')');
                suffix(depth);
                return;
            }
            QByteArray type = name();
            if (type == "_")
                type.clear();
            const std::vector<QByteArray> types
                = type.isEmpty() ? std::vector<QByteArray>() : std::vector<QByteArray> {type};
            setType(depth, type);
            setAlternatives(depth, types);
            for (space(); _ok && !atEnd() && *_p != ')'; space()) {
                if (*_p == '.') {
                    ++_p;
                    continue;
                }
                if (*_p == '!') {
                    ++_p;
                    name();
                    continue;
                }
                if (isNameChar(*_p) && *_p != '_') {
                    // A name is a field only if a colon follows. Otherwise the position goes back
                    // and pattern() meets the name itself, which it rejects.
                    const char *save = _p;
                    name();
                    space();
                    if (!atEnd() && *_p == ':') {
                        ++_p;
                        pattern(depth + 1);
                        setType(depth, type);
                        setAlternatives(depth, types);
                        continue;
                    }
                    _p = save;
                }
                pattern(depth + 1);
                setType(depth, type);
                setAlternatives(depth, types);
            }
            close(')');
            setType(depth, type);
            setAlternatives(depth, types);
            suffix(depth);
        } else {
            _ok = false;
        }
    }

    const char *_p;
    const char *_end;
    bool _ok = true;
    int _guard = 0;
    std::vector<QByteArray> _types;
    std::vector<std::vector<QByteArray>> _alternatives;
};

// Whether "$" holds at the end of a text and before a final line feed only: the
// engine may be built to take other line ends too, and then its verdict is left
// to it.
bool dollarTakesLineFeedOnly()
{
    // The probes run once, on the first call, and the answer is kept for the life of the program.
    // If an ending besides a line feed is accepted, patterns with "$" go to the engine, since
    // test() knows only that one.
    static const bool lineFeedOnly = [] {
        const QRegularExpression re(QStringLiteral("^a$"), QRegularExpression::UseUnicodePropertiesOption);
        const auto takes
            = [&re](QStringView end) { return re.match(QStringLiteral("a").append(end)).hasMatch(); };
        if (!takes(u"") || !takes(u"\n"))
            return false;
        for (const char16_t *end : {u"\r", u"\r\n", u"\n\n", u"\v", u"\f", u"\u0085", u"\u2028", u"\u2029"}) {
            if (takes(end))
                return false;
        }
        return !takes(QStringView(u"\0", 1));
    }();
    return lineFeedOnly;
}

bool isWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// What stands for itself outside a class without a backslash.
bool isPlainLiteral(char16_t c)
{
    return isWordChar(c)
        || (c < 128 && std::u16string_view(u" !\"#%&',-/:;<=>@~").find(c) != std::u16string_view::npos);
}

// A backslash before ASCII punctuation takes away any special meaning.
bool isEscapedLiteral(char16_t c)
{
    // Letters, digits and the underscore are refused, because a backslash can give such characters
    // a meaning of its own, as in \d or \b.
    return c > u' ' && c < 127 && !isWordChar(c);
}

using CharSet = std::bitset<128>;

// Reads the class opening at pattern[i] into set, leaving i past its "]": word
// characters, ranges between them, and "-" first or last.
bool readClass(QStringView pattern, qsizetype &i, CharSet &set)
{
    const qsizetype n = pattern.size();
    qsizetype j = i + 1;
    if (j < n && (pattern[j] == u'^' || pattern[j] == u']'))
        return false;
    for (bool first = true; j < n; first = false) {
        const char16_t c = pattern[j].unicode();
        if (c == u']') {
            i = j + 1;
            return true;
        }
        if (isWordChar(c)) {
            // A hyphen makes a range only when something other than "]" follows it. [a-c_] sets a,
            // b, c and _, while in [_-] the hyphen is taken as a literal by the branch below.
            if (j + 2 < n && pattern[j + 1] == u'-' && pattern[j + 2] != u']') {
                const char16_t last = pattern[j + 2].unicode();
                if (!isWordChar(last) || last < c)
                    return false;
                for (char16_t k = c; k <= last; ++k)
                    set.set(k);
                j += 3;
            } else {
                set.set(c);
                ++j;
            }
        } else if (c == u'-' && (first || (j + 1 < n && pattern[j + 1] == u']'))) {
            set.set(c);
            ++j;
        } else {
            return false;
        }
    }
    return false;
}

bool hasSurrogate(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

} // namespace

bool GlossQuery::NativeMatch::read(QStringView pattern)
{
    *this = NativeMatch();
    // readWords() writes members only after it has accepted the pattern, so readSequence() starts
    // from the reset state. A failed readSequence() may leave masks behind, hence the second
    // reset.
    if (readWords(pattern) || readSequence(pattern))
        return true;
    *this = NativeMatch();
    return false;
}

bool GlossQuery::NativeMatch::readWords(QStringView pattern)
{
    QStringView inner;
    if (pattern.startsWith(u"^(?:"))
        inner = pattern.mid(4);
    else if (pattern.startsWith(u"^("))
        inner = pattern.mid(2);
    else
        return false;
    if (!inner.endsWith(u")$") || !dollarTakesLineFeedOnly())
        return false;
    inner.chop(2);
    std::vector<std::u16string> words;
    for (QStringView word : inner.tokenize(u'|')) {
        if (word.isEmpty()
            || !std::all_of(word.begin(), word.end(), [](QChar c) { return isWordChar(c.unicode()); }))
            return false;
        words.emplace_back(word.utf16(), size_t(word.size()));
    }
    if (words.empty())
        return false;
    // test() uses a binary search, so the words have to stay sorted in the same code unit order.
    // ^(if|in|if)$ is kept as {if, in}.
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    _words = std::move(words);
    _form = Form::Words;
    _toEnd = true;
    return true;
}

// Turns an anchored run of single characters and classes into bit masks, with one bit per item in
// pattern order. ^[A-Z]a+$ becomes three items: [A-Z] at bit 0, a at bit 1, and a second a at bit
// 2 that is both optional and repeating. A construct it does not recognise makes it return false,
// which leaves the pattern to the regular expression.
bool GlossQuery::NativeMatch::readSequence(QStringView pattern)
{
    const qsizetype n = pattern.size();
    if (n == 0 || pattern[0] != u'^')
        return false; // a search from every position: left to the engine
    for (qsizetype i = 1; i < n;) {
        const char16_t c = pattern[i].unicode();
        if (c == u'$') {
            if (i + 1 != n || !dollarTakesLineFeedOnly())
                return false;
            _toEnd = true;
            break;
        }
        CharSet set;
        if (c == u'[') {
            if (!readClass(pattern, i, set))
                return false;
        } else if (c == u'\\') {
            if (i + 1 >= n || !isEscapedLiteral(pattern[i + 1].unicode()))
                return false;
            set.set(pattern[i + 1].unicode());
            i += 2;
        } else if (isPlainLiteral(c)) {
            set.set(c);
            ++i;
        } else {
            return false;
        }
        const char16_t quantifier = i < n ? pattern[i].unicode() : u'\0';
        const bool quantified = quantifier == u'*' || quantifier == u'+' || quantifier == u'?';
        if (quantified) {
            ++i;
            // Lazy, possessive or counted forms are not read.
            if (i < n
                && (pattern[i] == u'*' || pattern[i] == u'+' || pattern[i] == u'?' || pattern[i] == u'{'))
                return false;
        }
        // "x+" is read as "xx*".
        const int copies = quantifier == u'+' ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            // Bits 0 to 62 are for items, because test() needs one further bit for the state after
            // the last item.
            if (_items >= 63)
                return false;
            const uint64_t bit = uint64_t(1) << _items;
            // For "+", only the second copy may be skipped or repeated; the first keeps at least
            // one match necessary.
            if (quantified && (quantifier == u'?' || copy == copies - 1))
                _optional |= bit;
            if (quantified && quantifier != u'?' && copy == copies - 1)
                _repeats |= bit;
            for (size_t k = 0; k < set.size(); ++k) {
                if (set.test(k))
                    _takes[k] |= bit;
            }
            ++_items;
        }
    }
    _start = closure(1);
    _form = Form::Sequence;
    return true;
}

// Adds the states reached by skipping optional items, until nothing changes. For ^a?b?c the
// optional mask is 3, so state 1 grows to 3 and then to 7: a, b or c may come first. The state
// after the last item is not optional, so no bit is shifted out at the top.
uint64_t GlossQuery::NativeMatch::closure(uint64_t states) const
{
    for (;;) {
        const uint64_t more = states | ((states & _optional) << 1);
        if (more == states)
            return states;
        states = more;
    }
}

GlossQuery::NativeMatch::Verdict GlossQuery::NativeMatch::test(QStringView text) const
{
    const qsizetype n = text.size();
    if (_form == Form::Words) {
        const auto has = [this](QStringView word) {
            return std::binary_search(_words.begin(), _words.end(),
                                      std::u16string_view(word.utf16(), size_t(word.size())),
                                      [](std::u16string_view a, std::u16string_view b) { return a < b; });
        };
        // "$" holds before a final line feed too.
        const bool found = has(text) || (n > 0 && text[n - 1] == u'\n' && has(text.first(n - 1)));
        return found ? Verdict::Yes : Verdict::No;
    }
    if (_form != Form::Sequence)
        return Verdict::Unknown;

    // The items that may match next, all at once: every way through the
    // quantifiers is followed, so no choice needs to be undone.
    const uint64_t past = uint64_t(1) << _items;
    // For ^[A-Z]a+$ the state past the last item is bit 3. Reading Xaa takes the states from 1 to
    // 2, then to 12 and again 12, which contains bit 3, so the answer is Yes.
    uint64_t states = _start;
    for (qsizetype k = 0; k < n; ++k) {
        if (states & past) {
            if (!_toEnd) // a prefix suffices, but the engine rejects a text of broken UTF-16
                return hasSurrogate(text.sliced(k)) ? Verdict::Unknown : Verdict::Yes;
            // With "$", reaching the end state early counts only when a single line feed is left.
            // Otherwise the bit drops out below, as no item takes a character there.
            if (k == n - 1 && text[k] == u'\n')
                return Verdict::Yes;
        }
        const char16_t c = text[k].unicode();
        if (c >= 128)
            return Verdict::No;
        const uint64_t moved = states & _takes[c];
        states = closure((moved << 1) | (moved & _repeats));
        if (!states)
            return Verdict::No;
    }
    return (states & past) ? Verdict::Yes : Verdict::No;
}

GlossQuery::GlossQuery(const TSLanguage *language, const QString &source)
{
    // Byte offsets refer to this UTF-8 copy, both the one in the error message and the pattern
    // starts used by readSteps().
    const QByteArray text = source.toUtf8();
    uint32_t errorOffset = 0;
    TSQueryError error = TSQueryErrorNone;
    _query = ts_query_new(language, text.constData(), uint32_t(text.size()), &errorOffset, &error);
    if (!_query)
        throw ValueError(
            QStringLiteral("query rejected at byte %1: %2").arg(errorOffset).arg(errorKind(error)));

    const uint32_t captures = ts_query_capture_count(_query);
    for (uint32_t id = 0; id < captures; ++id) {
        uint32_t length = 0;
        const char *name = ts_query_capture_name_for_id(_query, id, &length);
        _captureNames << QString::fromUtf8(name, length);
    }
    const uint32_t patterns = ts_query_pattern_count(_query);
    _predicates.resize(patterns);
    for (uint32_t pattern = 0; pattern < patterns; ++pattern)
        readPredicates(pattern);
    readSteps(text);
}

GlossQuery::~GlossQuery()
{
    ts_query_delete(_query);
}

int GlossQuery::captureId(QStringView name) const
{
    for (int id = 0; id < _captureNames.size(); ++id) {
        if (_captureNames.at(id) == name)
            return id;
    }
    return -1;
}

// Tree-sitter returns the predicates of a pattern as one flat array in which a Done step closes
// each form. (#eq? @a "x") arrives as string eq?, capture a, string x, Done, which gives count 3.
// Forms that are not understood go into _ignored and do not restrict the pattern.
void GlossQuery::readPredicates(uint32_t pattern)
{
    uint32_t length = 0;
    const TSQueryPredicateStep *steps = ts_query_predicates_for_pattern(_query, pattern, &length);
    auto stringAt = [this](uint32_t id) {
        uint32_t n = 0;
        const char *s = ts_query_string_value_for_id(_query, id, &n);
        return QString::fromUtf8(s, n);
    };

    for (uint32_t i = 0; i < length;) {
        uint32_t end = i;
        while (end < length && steps[end].type != TSQueryPredicateStepTypeDone)
            ++end;
        const TSQueryPredicateStep *form = steps + i;
        const uint32_t count = end - i;
        i = end + 1;
        if (count == 0 || form[0].type != TSQueryPredicateStepTypeString)
            continue;

        const QString op = stringAt(form[0].value_id);
        const bool captureFirst = count >= 2 && form[1].type == TSQueryPredicateStepTypeCapture;
        Predicate p;
        bool ok = false;
        if ((op == u"match?" || op == u"not-match?") && count == 3 && captureFirst
            && form[2].type == TSQueryPredicateStepTypeString) {
            p.kind = op == u"match?" ? Kind::Match : Kind::NotMatch;
            p.regex = QRegularExpression(stringAt(form[2].value_id),
                                         QRegularExpression::UseUnicodePropertiesOption);
            ok = p.regex.isValid();
            if (ok) {
                p.regex.optimize();
                p.native.read(p.regex.pattern());
            }
        } else if ((op == u"eq?" || op == u"not-eq?") && count == 3 && captureFirst) {
            p.kind = op == u"eq?" ? Kind::Eq : Kind::NotEq;
            if (form[2].type == TSQueryPredicateStepTypeCapture)
                p.otherCapture = int(form[2].value_id);
            else
                p.literal = stringAt(form[2].value_id);
            ok = true;
        } else if ((op == u"any-of?" || op == u"not-any-of?") && count >= 2 && captureFirst) {
            p.kind = op == u"any-of?" ? Kind::AnyOf : Kind::NotAnyOf;
            ok = true;
            for (uint32_t k = 2; k < count; ++k) {
                if (form[k].type != TSQueryPredicateStepTypeString)
                    ok = false;
                else
                    p.values.insert(stringAt(form[k].value_id));
            }
        }
        if (!ok) {
            // The operator string comes without its "#", which is put back for the list. Each name
            // is listed once, however many forms were set aside.
            const QString noted = QLatin1Char('#') + op;
            if (!_ignored.contains(noted))
                _ignored << noted;
            continue;
        }
        p.capture = form[1].value_id;
        _predicates[pattern].push_back(std::move(p));
    }
}

// Tells whether one predicate accepts a node's text. other is the text of the second capture and
// matters only when p.otherCapture is zero or more. Although the method is const, the regular
// expression path fills the cache in p.seen, so calls for one predicate must not overlap across
// threads.
bool GlossQuery::holds(const Predicate &p, QStringView nodeText, QStringView other) const
{
    switch (p.kind) {
    case Kind::Match:
    case Kind::NotMatch: {
        if (p.native.isSet()) {
            const NativeMatch::Verdict verdict = p.native.test(nodeText);
            if (verdict != NativeMatch::Verdict::Unknown)
                return (verdict == NativeMatch::Verdict::Yes) == (p.kind == Kind::Match);
        }
        // The table has 16384 slots and is allocated for the first text that needs the engine. The
        // count must stay a power of two, because the mask kSlots - 1 picks the slot from the low
        // 14 bits of the hash.
        constexpr size_t kSlots = 1 << 14;
        if (p.seen.empty())
            p.seen.resize(kSlots);
        const size_t hash = qHash(nodeText);
        Seen &slot = p.seen[hash & (kSlots - 1)];
        // Equal hashes do not prove equal texts, so both are compared. On a miss the older text in
        // the slot is replaced, which keeps the number of entries fixed.
        if (slot.hash != hash || slot.text != nodeText) {
            slot.hash = hash;
            slot.text = nodeText.toString();
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
            slot.result = p.regex.matchView(nodeText).hasMatch();
#else
            slot.result = p.regex.match(nodeText).hasMatch();
#endif
        }
        return slot.result == (p.kind == Kind::Match);
    }
    case Kind::Eq:
        return p.otherCapture >= 0 ? nodeText == other : nodeText == p.literal;
    case Kind::NotEq:
        return p.otherCapture >= 0 ? nodeText != other : nodeText != p.literal;
    case Kind::AnyOf:
        return p.values.contains(nodeText.toString());
    case Kind::NotAnyOf:
        return !p.values.contains(nodeText.toString());
    }
    return true;
}

// True also for a pattern without match predicates. It does not promise that the engine stays
// unused: for a pattern without "$", test() returns Unknown when the rest of the text contains
// surrogates, and holds() then runs the regular expression.
bool GlossQuery::matchesNatively(uint32_t pattern) const
{
    return std::all_of(_predicates[pattern].begin(), _predicates[pattern].end(), [](const Predicate &p) {
        return (p.kind != Kind::Match && p.kind != Kind::NotMatch) || p.native.isSet();
    });
}

// Reads the query text a second time, pattern by pattern, to learn the depth and types of the
// captures. Each early return leaves _stepsKnown false and _stepTable unfilled, so partial results
// in _steps and _shapes are not used.
void GlossQuery::readSteps(const QByteArray &source)
{
    const uint32_t patterns = ts_query_pattern_count(_query);
    _steps.resize(patterns);
    for (uint32_t pattern = 0; pattern < patterns; ++pattern) {
        const uint32_t begin = ts_query_start_byte_for_pattern(_query, pattern);
        const uint32_t end = pattern + 1 < patterns ? ts_query_start_byte_for_pattern(_query, pattern + 1)
                                                    : uint32_t(source.size());
        if (begin >= end || end > uint32_t(source.size())) {
            _stepsKnown = false;
            return;
        }
        StepReader reader(source.constData() + begin, source.constData() + end);
        if (!reader.read()) {
            _stepsKnown = false;
            return;
        }
        // A pattern of siblings starts at their parent, one level above them.
        const int lift = ts_query_is_pattern_rooted(_query, pattern) ? 0 : 1;
        auto &steps = _steps[pattern];
        for (StepReader::Found &f : reader.found) {
            const int id = captureId(QString::fromUtf8(f.name));
            if (id < 0) {
                _stepsKnown = false;
                return;
            }
            // A pattern of siblings starts at a parent of any type.
            if (lift)
                f.types.insert(f.types.begin(), std::vector<QByteArray>());
            // Taken before the push_back below, so it is the index the shape will get. A root with
            // alternatives is filed under each type: [(a) (b)] @x goes under both a and b.
            const uint32_t shape = uint32_t(_shapes.size());
            if (f.types.front().empty()) {
                _shapesAnyRoot.push_back(shape);
            } else {
                for (const QByteArray &root : f.types.front())
                    _shapesByRoot[root].push_back(shape);
            }
            _shapes.push_back(Shape {f.depth + lift, std::move(f.types)});
            Step step {f.depth + lift, std::move(f.path)};
            if (lift)
                step.path.insert(step.path.begin(), QByteArray());
            const auto same = std::find_if(steps.begin(), steps.end(),
                                           [id](const auto &entry) { return entry.first == uint32_t(id); });
            if (same == steps.end()) {
                steps.emplace_back(uint32_t(id), std::move(step));
            } else if (same->second.depth != step.depth) {
                // A Step holds a single depth, so a capture used at two depths of one pattern
                // gives up the step data for the whole query.
                _stepsKnown = false;
                return;
            } else {
                // Same depth through different types: any type may stand between.
                for (size_t k = 0; k < step.path.size() && k < same->second.path.size(); ++k) {
                    if (same->second.path[k] != step.path[k])
                        same->second.path[k].clear();
                }
            }
        }
    }
    const size_t captures = size_t(_captureNames.size());
    // One row per pattern and one column per capture id; null marks a capture the pattern does not
    // use. The entries point into _steps, which therefore must not change once the table is
    // filled.
    _stepTable.assign(size_t(patterns) * captures, nullptr);
    for (uint32_t pattern = 0; pattern < patterns; ++pattern) {
        for (const auto &[id, step] : _steps[pattern])
            _stepTable[size_t(pattern) * captures + id] = &step;
    }
}

// chain runs from the node at index 0 up to its topmost ancestor. The result is the largest index
// at which some pattern could have its root and reach towards the node, or -1 when there is no
// ancestor or none fits. Only types are compared, so a hit means a possible match, not a certain
// one.
int GlossQuery::highestRootAbove(const std::vector<const char *> &chain) const
{
    const int top = int(chain.size()) - 1;
    if (top < 1)
        return -1;
    if (!_stepsKnown)
        return top;
    const auto fits = [](const std::vector<QByteArray> &types, const char *type) {
        return types.empty() || std::find(types.begin(), types.end(), type) != types.end();
    };
    // Going from the top down makes the first hit the highest. With the single shape {call},
    // {attribute}, {identifier} and the chain identifier, attribute, call, module, index 3 fails
    // because no shape is rooted at module, and index 2 fits at both steps, giving 2.
    for (int j = top; j >= 1; --j) {
        // The shape, rooted at chain[j], follows the chain down to the node, or
        // down to its capture above the node.
        const auto reaches = [&](uint32_t index) {
            const Shape &shape = _shapes[index];
            // A capture deeper than the node is followed only as far as the node, because the
            // chain says nothing about what lies below. Depth 0 leaves no steps to check, so the
            // root type alone decides.
            const int steps = std::min(shape.depth, j);
            for (int s = 1; s <= steps; ++s) {
                if (!fits(shape.types[size_t(s)], chain[size_t(j - s)]))
                    return false;
            }
            return true;
        };
        if (std::any_of(_shapesAnyRoot.begin(), _shapesAnyRoot.end(), reaches))
            return j;
        const auto found = _shapesByRoot.constFind(
            QByteArray::fromRawData(chain[size_t(j)], qsizetype(qstrlen(chain[size_t(j)]))));
        if (found != _shapesByRoot.constEnd() && std::any_of(found->begin(), found->end(), reaches))
            return j;
    }
    return -1;
}

const GlossQuery::Step &GlossQuery::step(uint32_t pattern, uint32_t captureId) const
{
    static const Step unknown {};
    const size_t index = size_t(pattern) * size_t(_captureNames.size()) + captureId;
    // captureId is checked on its own, since one that is too large could still give an index
    // inside the table, in the row of a later pattern.
    if (captureId >= uint32_t(_captureNames.size()) || index >= _stepTable.size() || !_stepTable[index])
        return unknown;
    return *_stepTable[index];
}

} // namespace varnel
