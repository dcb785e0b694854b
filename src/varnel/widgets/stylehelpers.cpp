/*
 * Turns C++ class names into the form that Qt style-sheet type selectors use, either from a
 * meta-object or from a bare name that is checked and then given the library's prefix.
 */
#include "varnel/widgets/stylehelpers.h"

#include "varnel/errors.h"

#include <QMetaObject>

#include <algorithm>

namespace varnel {

namespace {

// What a style-sheet type selector matches for a class of the library's namespace.
constexpr QLatin1StringView LIBRARY_SELECTOR_PREFIX("varnel--");

bool isPlainClassName(QStringView name)
{
    if (name.isEmpty() || name.front().isDigit())
        return false;
    // isLetterOrNumber() also accepts letters outside ASCII, hence the limit of 128. A name
    // holding "::" fails here, as ':' is neither letter, digit nor underscore.
    return std::all_of(name.begin(), name.end(),
                       [](QChar c) { return (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_'; });
}

} // namespace

QString styleSheetClassName(const QMetaObject *metaObject)
{
    if (!metaObject)
        return QString();
    return QString::fromLatin1(metaObject->className()).replace(QLatin1String("::"), QLatin1String("--"));
}

QString libraryStyleSheetClassName(QStringView className)
{
    if (!isPlainClassName(className))
        throw ValueError(QStringLiteral("Not a class name: \"%1\"").arg(className));
    return className.toString().prepend(LIBRARY_SELECTOR_PREFIX);
}

} // namespace varnel
