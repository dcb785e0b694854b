#pragma once

#include "varnel/global.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <deque>
#include <initializer_list>
#include <utility>

namespace varnel {

/// One property value of a style rule: a text as given ("0px", "none", "#2B2D30")
/// or a number, which a sheet writes as its decimal digits without a unit (Qt reads
/// a bare length as pixels).
class VARNEL_EXPORT StyleValue
{
public:
    StyleValue(const QString &text) // NOLINT: values convert where a rule takes them
        : _text(text)
    { }
    StyleValue(const char16_t *text) // NOLINT
        : _text(QString::fromUtf16(text))
    { }
    StyleValue(int number) // NOLINT
        : _text(QString::number(number))
        , _number(true)
    { }

    /// The value as the sheet writes it.
    QString text() const { return _text; }
    bool isNumber() const { return _number; }

private:
    QString _text;
    bool _number = false;
};

/// One rule of a StyleSheet: its selector text and its properties in the order in
/// which they were first set.
class VARNEL_EXPORT StyleRule
{
public:
    explicit StyleRule(const QString &selector);

    QString selector() const;

    /// The properties as (Qt property name, value text) pairs, in order.
    QList<std::pair<QString, QString>> properties() const;
    bool isEmpty() const;
    bool contains(QStringView name) const;
    /// The value of the property, or a null text when the rule does not set it.
    QString value(QStringView name) const;

    /// Sets the property under its Qt name ("border-radius"): a property the rule
    /// already has keeps its place and takes the new value, a new one is appended.
    /// Throws ValueError for a name that is not a property name or a value that is
    /// empty or would end the declaration or the rule ("red; }").
    void setValue(const QString &name, const StyleValue &value);
    /// setValue for each pair in order. Checks every pair before it changes anything.
    void setValues(std::initializer_list<std::pair<QString, StyleValue>> values);

    /// "selector {", one indented "name: value;" line per property, "}", each line
    /// ending with a line feed.
    QString toString() const;

private:
    QString _selector;
    QList<std::pair<QString, QString>> _properties;
};

/// A style sheet as an ordered set of rules, keyed by their exact selector text: a
/// comma-separated group ("QSplitter::handle, QSplitter::handle:hover") is one key,
/// apart from rules for its members. Rules keep the order in which they were created,
/// first those of the parsed text, then those added, and render in that order.
class VARNEL_EXPORT StyleSheet
{
public:
    StyleSheet();

    /// Reads a Qt style sheet: comments are dropped, quoted strings and url(...) are
    /// kept as they stand (a ';' or a brace inside them ends nothing), runs of blanks
    /// and line breaks become one blank. A selector that occurs again adds its
    /// properties to its first rule. Throws ValueError, naming the offset, for text
    /// that is not a sequence of "selector { name: value; ... }" rules.
    static StyleSheet parse(QStringView text);

    /// The rule whose selector is exactly `selector`; a new, empty rule appended to
    /// the sheet when it has none. The reference stays valid while the sheet lives.
    /// Throws ValueError for an empty selector or one holding a brace or a ';'.
    StyleRule &rule(const QString &selector);
    StyleRule &operator[](const QString &selector) { return rule(selector); }

    /// The rule with exactly that selector, or null; never creates one.
    const StyleRule *find(QStringView selector) const;
    bool contains(QStringView selector) const;

    /// Every selector, in rule order.
    QStringList selectors() const;
    qsizetype size() const;

    /// Every rule in order, each as StyleRule::toString() writes it, with nothing
    /// between them; an empty sheet gives an empty text.
    QString toString() const;

private:
    std::deque<StyleRule> _rules;
    QHash<QString, std::size_t> _index;
};

} // namespace varnel
