/*
 * Reads style-sheet text into an ordered list of rules, lets callers change them, and writes them
 * out again. A scanner splits the text at its structural characters, and parse() collects the
 * pieces between them into selectors and declarations. Parsed text and text given through the API
 * pass the same checks in rule() and setValues(), so neither can break out of its rule. An index
 * from selector to position keeps one rule for each selector, and what is malformed throws
 * ValueError.
 */
#include "varnel/widgets/stylesheetmodel.h"

#include "varnel/errors.h"

#include <QRegularExpression>

namespace varnel {

namespace {

const QString INDENT = QStringLiteral("    ");

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_';
}

// Walks style-sheet text while keeping quoted strings and url(...) whole, so that
// the characters that give a sheet its structure are only seen where they count.
class Scanner
{
public:
    explicit Scanner(QStringView text)
        : _text(text)
    { }

    bool atEnd() const { return _pos >= _text.size(); }
    qsizetype pos() const { return _pos; }

    // Reads the next piece. Returns the structural character ('{', '}', ';', ':')
    // found outside strings, or a null QChar after appending anything else to `out`:
    // blanks folded into one, strings and url(...) verbatim, comments as a blank.
    QChar next(QString &out)
    {
        // Callers must check atEnd() first, as this reads a character without testing the
        // position.
        const QChar c = _text[_pos];
        if (c == u'/' && _pos + 1 < _text.size() && _text[_pos + 1] == u'*') {
            const qsizetype end = _text.indexOf(u"*/", _pos + 2);
            if (end < 0)
                fail(QStringLiteral("unterminated comment"));
            _pos = end + 2;
            appendBlank(out);
            return QChar();
        }
        if (c == u'"' || c == u'\'') {
            out += _text.mid(_pos, stringLength(_pos));
            _pos += stringLength(_pos);
            return QChar();
        }
        // The character before must not belong to an identifier, or a word that merely ends in
        // "url(" would be taken for one.
        if ((c == u'u' || c == u'U') && _text.mid(_pos, 4).compare(u"url(", Qt::CaseInsensitive) == 0
            && (_pos == 0 || !isIdentifierChar(_text[_pos - 1]))) {
            const qsizetype length = urlLength(_pos);
            out += _text.mid(_pos, length);
            _pos += length;
            return QChar();
        }
        ++_pos;
        // The character is returned but not appended; a caller that wants a ':' in its text adds
        // it itself.
        if (c == u'{' || c == u'}' || c == u';' || c == u':')
            return c;
        if (c.isSpace())
            appendBlank(out);
        else
            out += c;
        return QChar();
    }

    [[noreturn]] void fail(const QString &what) const
    {
        // The offset is the scanner's current position. For an unterminated comment that is its
        // start, while for a structural character it is the place just behind it: a '}' at offset
        // 0 is reported at offset 1.
        throw ValueError(QStringLiteral("Style sheet: %1 at offset %2").arg(what).arg(_pos));
    }

private:
    static void appendBlank(QString &out)
    {
        if (!out.isEmpty() && !out.endsWith(u' '))
            out += u' ';
    }

    qsizetype stringLength(qsizetype start) const
    {
        const QChar quote = _text[start];
        for (qsizetype i = start + 1; i < _text.size(); ++i) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. The six characters "a\"b" with their outer quotes give a length of 6.
            if (_text[i] == u'\\')
                ++i;
            else if (_text[i] == quote)
                return i + 1 - start;
        }
        throw ValueError(QStringLiteral("Style sheet: unterminated string at offset %1").arg(start));
    }

    qsizetype urlLength(qsizetype start) const
    {
        for (qsizetype i = start + 4; i < _text.size(); ++i) {
            // A quoted part may hold a ')'. The jump lands on its closing quote, and the loop's
            // own step then moves past it.
            if (_text[i] == u'"' || _text[i] == u'\'')
                i += stringLength(i) - 1;
            else if (_text[i] == u')')
                return i + 1 - start;
        }
        throw ValueError(QStringLiteral("Style sheet: unterminated url( at offset %1").arg(start));
    }

    QStringView _text;
    qsizetype _pos = 0;
};

bool isPropertyName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^-?[A-Za-z_][A-Za-z0-9_-]*$"));
    return pattern.match(name).hasMatch();
}

// A selector or value given through the API: it must not end its declaration or
// rule, whatever else it holds. Returns the text as the sheet would read it back.
QString checkedFragment(const QString &text, bool colonAllowed, const char *what)
{
    Scanner scanner(text);
    QString out;
    while (!scanner.atEnd()) {
        const QChar c = scanner.next(out);
        if (c == u':' && colonAllowed)
            out += c;
        else if (!c.isNull())
            throw ValueError(QStringLiteral("Style sheet: %1 holds '%2': \"%3\"")
                                 .arg(QLatin1String(what), QString(c), text));
    }
    // Text made only of blanks and comments counts as empty too, since nothing but blanks can
    // reach `out` from it.
    if (out.trimmed().isEmpty())
        throw ValueError(QStringLiteral("Style sheet: empty %1").arg(QLatin1String(what)));
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// StyleRule

StyleRule::StyleRule(const QString &selector)
    : _selector(selector)
{ }

QString StyleRule::selector() const
{
    return _selector;
}

QList<std::pair<QString, QString>> StyleRule::properties() const
{
    return _properties;
}

bool StyleRule::isEmpty() const
{
    return _properties.isEmpty();
}

bool StyleRule::contains(QStringView name) const
{
    // A null string means absent here: setValues() refuses empty values, so a stored one is never
    // null.
    return !value(name).isNull();
}

QString StyleRule::value(QStringView name) const
{
    for (const auto &[key, text] : _properties) {
        if (key == name)
            return text;
    }
    return QString();
}

void StyleRule::setValue(const QString &name, const StyleValue &value)
{
    setValues({{name, value}});
}

void StyleRule::setValues(std::initializer_list<std::pair<QString, StyleValue>> values)
{
    // All entries are checked before the first is stored, so a ValueError leaves the rule as it
    // was. The checked text is dropped; values are stored as given.
    for (const auto &[name, value] : values) {
        if (!isPropertyName(name))
            throw ValueError(QStringLiteral("Style sheet: not a property name: \"%1\"").arg(name));
        checkedFragment(value.text(), true, "value");
    }
    for (const std::pair<QString, StyleValue> &entry : values) {
        const QString &name = entry.first;
        // A property set again keeps its old place in the list and only its text changes, which
        // keeps the written order stable.
        auto found = std::find_if(_properties.begin(), _properties.end(),
                                  [&name](const auto &property) { return property.first == name; });
        if (found != _properties.end())
            found->second = entry.second.text();
        else
            _properties.append({name, entry.second.text()});
    }
}

QString StyleRule::toString() const
{
    QString text = _selector + QStringLiteral(" {\n");
    for (const auto &[name, value] : _properties)
        text += INDENT + name + QStringLiteral(": ") + value + QStringLiteral(";\n");
    text += QStringLiteral("}\n");
    return text;
}

// ---------------------------------------------------------------------------------------------
// StyleSheet

StyleSheet::StyleSheet() = default;

StyleSheet StyleSheet::parse(QStringView text)
{
    StyleSheet sheet;
    Scanner scanner(text);
    QString piece;
    StyleRule *current = nullptr;
    // Where the first ':' of the current declaration fell in `piece`; -1 before it.
    qsizetype colon = -1;

    auto endDeclaration = [&] {
        const QString declaration = piece.trimmed();
        if (!declaration.isEmpty()) {
            // Stray semicolons never get here, as they leave an empty declaration; text without a
            // colon does and is refused.
            if (colon < 0)
                scanner.fail(QStringLiteral("declaration without ':' (\"%1\")").arg(declaration));
            // For "color: red" the colon is at 5, so the name is the first five characters and the
            // value starts at 6. The untrimmed piece is cut, because `colon` counts from its
            // start.
            const QString name = piece.left(colon).trimmed();
            const QString value = piece.mid(colon + 1).trimmed();
            if (!isPropertyName(name))
                scanner.fail(QStringLiteral("not a property name (\"%1\")").arg(name));
            if (value.isEmpty())
                scanner.fail(QStringLiteral("property \"%1\" without a value").arg(name));
            current->setValue(name, value);
        }
        piece.clear();
        colon = -1;
    };

    while (!scanner.atEnd()) {
        const QChar c = scanner.next(piece);
        if (c.isNull())
            continue;
        if (!current) {
            if (c == u':') {
                piece += c; // pseudo-states and sub-controls
            } else if (c == u'{') {
                const QString selector = piece.trimmed();
                if (selector.isEmpty())
                    scanner.fail(QStringLiteral("rule without a selector"));
                // A selector met before returns its existing rule, so the declarations of both
                // blocks merge at the place of the first. No rule is added while `current` is set,
                // so the pointer is not used across a change of the list.
                current = &sheet.rule(selector);
                piece.clear();
            } else {
                scanner.fail(QStringLiteral("'%1' outside a rule").arg(c));
            }
        } else if (c == u':') {
            // Only the first colon parts name from value; later ones stay in the value.
            if (colon < 0)
                colon = piece.size();
            piece += c;
        } else if (c == u';') {
            endDeclaration();
        } else if (c == u'}') {
            // The last declaration of a rule may lack its semicolon, so the brace ends it as well.
            // This must come before `current` is cleared, since the declaration is stored through
            // it.
            endDeclaration();
            current = nullptr;
        } else {
            scanner.fail(QStringLiteral("'{' inside a rule"));
        }
    }
    if (current)
        scanner.fail(QStringLiteral("rule without its closing '}'"));
    // Trailing blanks and comments are accepted; other text left here is a selector whose '{'
    // never came.
    if (!piece.trimmed().isEmpty())
        scanner.fail(QStringLiteral("selector without a rule (\"%1\")").arg(piece.trimmed()));
    return sheet;
}

StyleRule &StyleSheet::rule(const QString &selector)
{
    const auto found = _index.constFind(selector);
    if (found != _index.constEnd())
        return _rules[*found];
    // The check runs before the index or the list is touched, so a refused selector leaves the
    // sheet unchanged.
    checkedFragment(selector, true, "selector");
    // The size before appending is the position the new rule will get, so this line must stay
    // ahead of emplace_back().
    _index.insert(selector, _rules.size());
    return _rules.emplace_back(selector);
}

const StyleRule *StyleSheet::find(QStringView selector) const
{
    // The match is exact, spaces included, and unlike rule() a miss adds nothing and gives null.
    const auto found = _index.constFind(selector.toString());
    return found != _index.constEnd() ? &_rules[*found] : nullptr;
}

bool StyleSheet::contains(QStringView selector) const
{
    return find(selector) != nullptr;
}

QStringList StyleSheet::selectors() const
{
    QStringList list;
    list.reserve(qsizetype(_rules.size()));
    for (const StyleRule &rule : _rules)
        list.append(rule.selector());
    return list;
}

qsizetype StyleSheet::size() const
{
    return qsizetype(_rules.size());
}

QString StyleSheet::toString() const
{
    QString text;
    for (const StyleRule &rule : _rules)
        text += rule.toString();
    return text;
}

} // namespace varnel
