/*
 * Takes the parts of a proposal by value and moves them into the fields, so temporaries passed in
 * are not copied.
 */
#include "varnel/widgets/scrivane/extensions/completionitem.h"

#include <utility>

namespace varnel {

QCodeCompletionItem::QCodeCompletionItem(QString label, std::optional<QString> insertText,
                                         std::optional<QString> sortText, QIcon icon)
    : label(std::move(label))
    , insertText(std::move(insertText))
    , sortText(std::move(sortText))
    , icon(std::move(icon))
{ }

} // namespace varnel
