#pragma once

#include "varnel/global.h"

#include <QIcon>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

#include <optional>

namespace varnel {

/// One completion proposal, made by the host in answer to a completion request.
///
/// Items are shared, never copied, on their way from the host's list to the commit:
/// the list model holds the host's objects, the models hand them out under
/// Qt::UserRole, and the same object comes back when the user chooses it. Nothing in
/// the library changes a field of an item it has been given.
class VARNEL_EXPORT QCodeCompletionItem
{
public:
    /// There is no default for insertText: the host states it, if only as no value.
    QCodeCompletionItem(QString label, std::optional<QString> insertText,
                        std::optional<QString> sortText = std::nullopt, QIcon icon = QIcon());

    /// The text shown, matched against the typed word and inserted on commit.
    QString label;
    /// Kept for the host; the commit inserts label.
    std::optional<QString> insertText;
    /// The order key while no word is typed; no value or empty means the label.
    std::optional<QString> sortText;
    /// The row's decoration; a null icon means none.
    QIcon icon;
};

using QCodeCompletionItemPtr = QSharedPointer<QCodeCompletionItem>;

} // namespace varnel

Q_DECLARE_METATYPE(varnel::QCodeCompletionItemPtr)
