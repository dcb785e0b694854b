/*
 * Implements the colour record and its two shared presets. fields() is the one virtual listing of
 * names and values, and name lookup and hashing both go through it, so fields that a derived
 * record appends are covered there without more code. Copying and comparing do not use it: a
 * derived record has to override clone() and equals() itself.
 */
#include "varnel/widgets/scrivane/scheme.h"

#include <typeinfo>

namespace varnel {

QCodeScheme::QCodeScheme(Colors colors)
    : _colors(std::move(colors))
{ }

QCodeScheme::~QCodeScheme() = default;

QList<std::pair<QString, QString>> QCodeScheme::fields() const
{
    const Colors &c = _colors;
    // A colour added to Colors has to be added here too, or field() and the hash miss it while
    // equality still compares it.
    return {
        {QStringLiteral("backgroundColor"), c.backgroundColor},
        {QStringLiteral("normalColor"), c.normalColor},
        {QStringLiteral("caretLineColor"), c.caretLineColor},
        {QStringLiteral("borderColor"), c.borderColor},
        {QStringLiteral("sideAreaBackgroundColor"), c.sideAreaBackgroundColor},
        {QStringLiteral("sideAreaForegroundColor"), c.sideAreaForegroundColor},
        {QStringLiteral("matchedColor"), c.matchedColor},
        {QStringLiteral("selectionColor"), c.selectionColor},
        {QStringLiteral("commentColor"), c.commentColor},
        {QStringLiteral("stringColor"), c.stringColor},
        {QStringLiteral("numberColor"), c.numberColor},
        {QStringLiteral("builtinColor"), c.builtinColor},
        {QStringLiteral("keywordColor"), c.keywordColor},
        {QStringLiteral("definitionColor"), c.definitionColor},
        {QStringLiteral("instanceColor"), c.instanceColor},
    };
}

QStringList QCodeScheme::fieldNames() const
{
    QStringList names;
    for (const auto &[name, value] : fields())
        names << name;
    return names;
}

QString QCodeScheme::field(QStringView name) const
{
    for (const auto &[fieldName, value] : fields()) {
        if (fieldName == name)
            return value;
    }
    return {};
}

std::unique_ptr<QCodeScheme> QCodeScheme::clone() const
{
    // Makes a plain QCodeScheme, so a derived record that kept this version would lose its own
    // fields.
    return std::make_unique<QCodeScheme>(*this);
}

bool QCodeScheme::equals(const QCodeScheme &other) const
{
    // The type test comes first, so an override that gets true from here can cast other to its own
    // type.
    return typeid(*this) == typeid(other) && _colors == other._colors;
}

size_t qHash(const QCodeScheme &scheme, size_t seed) noexcept
{
    // Equal records have equal fields and the same type, so both feed the hash.
    size_t h = seed ^ qHash(QByteArrayView(typeid(scheme).name()));
    // The shifts mix in the hash so far, so the order of the values counts; the names are not
    // hashed.
    for (const auto &[name, value] : scheme.fields())
        h ^= qHash(value) + 0x9e3779b9 + (h << 6) + (h >> 2);
    return h;
}

const QCodeScheme &codeLightScheme()
{
    // Built on the first call, so Q_CODE_LIGHT can bind to it during static initialization,
    // whatever the order of the source files.
    static const QCodeScheme scheme {QCodeScheme::Colors {}};
    return scheme;
}

const QCodeScheme &codeDarkScheme()
{
    // Sets each member; one left out would silently take its light default.
    static const QCodeScheme scheme {QCodeScheme::Colors {
        .backgroundColor = QStringLiteral("#1e1f22"),
        .normalColor = QStringLiteral("#d4d4d4"),
        .caretLineColor = QStringLiteral("#26282e"),
        .borderColor = QStringLiteral("#393b40"),
        .sideAreaBackgroundColor = QStringLiteral("#1e1f22"),
        .sideAreaForegroundColor = QStringLiteral("#8b949e"),
        .matchedColor = QStringLiteral("#3d8bfd"),
        .selectionColor = QStringLiteral("#214283"),
        .commentColor = QStringLiteral("#7a7e85"),
        .stringColor = QStringLiteral("#6aab73"),
        .numberColor = QStringLiteral("#2aacb8"),
        .builtinColor = QStringLiteral("#c77dbb"),
        .keywordColor = QStringLiteral("#cf8e6d"),
        .definitionColor = QStringLiteral("#56a8f5"),
        .instanceColor = QStringLiteral("#e8ba36"),
    }};
    return scheme;
}

} // namespace varnel
