/*
 * Builds the editing rules for plain text once and gives every caller the same shared, read-only
 * record.
 */
#include "varnel/widgets/scrivane/features.h"

namespace varnel {

const QLanguageFeaturesPtr &plainTextFeatures()
{
    // Built on the first call, so PLAIN_TEXT_FEATURES in the header can bind to it during static
    // initialization, whichever source file starts first.
    static const QLanguageFeaturesPtr features = [] {
        auto plain = std::make_shared<QLanguageFeatures>();
        // Prose uses apostrophes, so the single quote only wraps selections.
        plain->autoClosingPairs = {
            {QStringLiteral("("), QStringLiteral(")")},
            {QStringLiteral("["), QStringLiteral("]")},
            {QStringLiteral("{"), QStringLiteral("}")},
            {QStringLiteral("\""), QStringLiteral("\"")},
        };
        plain->surroundingPairs = {
            {QStringLiteral("("), QStringLiteral(")")}, {QStringLiteral("["), QStringLiteral("]")},
            {QStringLiteral("{"), QStringLiteral("}")}, {QStringLiteral("\""), QStringLiteral("\"")},
            {QStringLiteral("'"), QStringLiteral("'")},
        };
        // No quotes here, so Enter between two quotes gets no indent or split from these pairs.
        plain->brackets = {
            {QStringLiteral("("), QStringLiteral(")")},
            {QStringLiteral("["), QStringLiteral("]")},
            {QStringLiteral("{"), QStringLiteral("}")},
        };
        // An apostrophe ends a match: "don't" gives "don" and "t".
        plain->wordPattern = QStringLiteral("\\w+");
        return QLanguageFeaturesPtr(std::move(plain));
    }();
    return features;
}

} // namespace varnel
