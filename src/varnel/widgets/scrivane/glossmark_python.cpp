/*
 * Sets up Python for an asynchronous tree-sitter highlighter: it hands the base class the grammar,
 * the highlight query and the fold query, and keeps two tables keyed by token name. One table
 * ranks the names, the other gives each a colour from the code scheme. Both are filled in the
 * constructor, and a scheme change rebuilds only the colours. The two tables hold the same set of
 * names and have to be extended together.
 */
#include "varnel/widgets/scrivane/glossmark.h"

#include "varnel_python_highlights.h"

#include <tree_sitter/api.h>

extern "C" const TSLanguage *tree_sitter_python(void);

namespace varnel {

// Line 13 names the Python version with full-width parentheses, as the query is given.
const QString PY_FOLD_QUERY = QStringLiteral("\n"
                                             "; ===== Folding =====\n"
                                             "\n"
                                             "(class_definition) @fold\n"
                                             "(function_definition) @fold\n"
                                             "\n"
                                             "(if_statement) @fold\n"
                                             "(for_statement) @fold\n"
                                             "(while_statement) @fold\n"
                                             "(with_statement) @fold\n"
                                             "(try_statement) @fold\n"
                                             "\n"
                                             "; match / case\uFF08Python 3.10+\uFF09\n"
                                             "(match_statement) @fold\n"
                                             "(case_clause) @fold\n");

const TSLanguage *pythonLanguage()
{
    return tree_sitter_python();
}

// The size is passed explicitly, so the length of the query does not depend on a terminating zero
// in the embedded data.
QString pythonHighlightsQuery()
{
    return QString::fromUtf8(kPythonHighlightsQuery, kPythonHighlightsQuerySize);
}

PythonGlossmark::PythonGlossmark(const QCodeScheme &scheme)
    : QAsyncTreeSitterGlossmark(pythonLanguage(), pythonHighlightsQuery(), PY_FOLD_QUERY, scheme)
{
    // Dotted names have entries of their own: constant.builtin ranks 75 where constant ranks 35. A
    // name added here also needs a colour in translateScheme().
    _tokenPriority = {
        {QStringLiteral("comment"), 100},
        {QStringLiteral("string"), 90},
        {QStringLiteral("number"), 80},
        {QStringLiteral("constant.builtin"), 75},
        {QStringLiteral("keyword"), 70},
        {QStringLiteral("operator"), 60},
        {QStringLiteral("function.builtin"), 55},
        {QStringLiteral("function"), 50},
        {QStringLiteral("function.method"), 50},
        {QStringLiteral("constructor"), 45},
        {QStringLiteral("type"), 40},
        {QStringLiteral("constant"), 35},
        {QStringLiteral("variable"), 30},
        {QStringLiteral("property"), 20},
        {QStringLiteral("embedded"), 10},
        {QStringLiteral("escape"), 5},
    };
    _tokenFormats = translateScheme(scheme);
}

PythonGlossmark::~PythonGlossmark() = default;

const QTokenPriorityMap &PythonGlossmark::tokenPriority() const
{
    return _tokenPriority;
}

const QTokenFormatMap &PythonGlossmark::tokenFormats() const
{
    return _tokenFormats;
}

// The priorities do not depend on the scheme, so only the formats are replaced. References handed
// out by tokenFormats() refer to the member and see the new contents after this call.
void PythonGlossmark::schemeChanged(const QCodeScheme &oldScheme, const QCodeScheme &newScheme)
{
    Q_UNUSED(oldScheme);
    _tokenFormats = translateScheme(newScheme);
}

// Builds the whole table afresh and touches no member, which lets the constructor and
// schemeChanged() share it. Several names share one scheme colour: escape and embedded are drawn
// like string, type like keyword.
QTokenFormatMap PythonGlossmark::translateScheme(const QCodeScheme &scheme) const
{
    // A text that QColor cannot parse gives an invalid colour rather than an exception.
    const auto color = [](const QString &text) { return QTokenFormat(QColor::fromString(text)); };
    return {
        {QStringLiteral("comment"), color(scheme.commentColor())},
        {QStringLiteral("string"), color(scheme.stringColor())},
        {QStringLiteral("escape"), color(scheme.stringColor())},
        {QStringLiteral("embedded"), color(scheme.stringColor())},
        {QStringLiteral("number"), color(scheme.numberColor())},
        {QStringLiteral("constant.builtin"), color(scheme.builtinColor())},
        {QStringLiteral("keyword"), color(scheme.keywordColor())},
        {QStringLiteral("operator"), color(scheme.normalColor())},
        {QStringLiteral("function.builtin"), color(scheme.builtinColor())},
        {QStringLiteral("function"), color(scheme.definitionColor())},
        {QStringLiteral("function.method"), color(scheme.definitionColor())},
        {QStringLiteral("constructor"), color(scheme.instanceColor())},
        {QStringLiteral("type"), color(scheme.keywordColor())},
        {QStringLiteral("constant"), color(scheme.instanceColor())},
        {QStringLiteral("variable"), color(scheme.normalColor())},
        {QStringLiteral("property"), color(scheme.definitionColor())},
    };
}

} // namespace varnel
