#pragma once

#include "varnel/global.h"
#include "varnel/gui/textdecoration.h"
#include "varnel/widgets/scrivane/extension.h"
#include "varnel/widgets/scrivane/pacemete.h"

#include <QList>
#include <QString>

#include <utility>
#include <variant>

namespace varnel {

/// The kinds of decoration the library itself sets.
enum class QTextDecoratorType {
    /// The matches of the find panel's search.
    SearchResult,
};

/// A decoration type: one of the library's kinds or a host's own name.
using QDecorationType = std::variant<QTextDecoratorType, QString>;

/// Keeps the editor's decorations by type and draws them under the text, the types
/// in the order they were first set, each type's decorations in list order.
///
/// Each change of a type runs one decoration pass, timed as "editor.decorate" (with
/// the number of decorations) while tracing is on. Deactivating the decorator, or
/// deleting it while installed, takes its drawing away.
class VARNEL_EXPORT CodeDecorator : public QCodeExtension
{
    Q_OBJECT
    VARNEL_CODE_EXTENSION

public:
    static inline const QString A_NAME = QStringLiteral("code-decorator");

    explicit CodeDecorator(QScrivane *editor);
    ~CodeDecorator() override;

    /// Replaces the decorations of type.
    void setDecorations(const QDecorationType &type, const QList<QTextDecoration> &decorations);
    /// Removes the decorations of type; an unknown type changes nothing.
    void unsetDecorations(const QDecorationType &type);
    /// The decorations of type; empty for an unknown type.
    QList<QTextDecoration> decorations(const QDecorationType &type) const;
    /// The types set, in the order they were first set.
    QList<QDecorationType> decorationTypes() const;

    void setPerfTracing(bool enable);
    bool isPerfTracing() const;
    /// The tracer of the decoration passes.
    PacemeterPtr pacemeter() const;

    void deactivate() override;

    /// One decoration pass: draws the decorations that lie in the document the editor
    /// shows, in place of those drawn before. The editor runs one when it shows
    /// another document.
    void decorate();

private:
    QList<std::pair<QDecorationType, QList<QTextDecoration>>> _decorations;
    PacemeterPtr _pacemeter;
    bool _perfTracing = false;
};

} // namespace varnel
