#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extension.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

namespace varnel {

class QPariscope;

/// Colours the differences of one side of the diff viewer inside its editor: the
/// lines of every difference block in the block type's background colour across
/// the text and, under "Highlight Characters", the changed characters in the
/// stronger tint of their difference's type; nothing under "No Highlight". The
/// colours come from the editor's QCodeDiffScheme; a plain code scheme, or an empty
/// colour, colours nothing.
///
/// The colours are decorations of the type DECORATION_TYPE, drawn by the editor's
/// code decorator (nothing without one). They are rebuilt on every change of the
/// viewer's comparison or highlight mode and of the editor's scheme, and follow the
/// text in between. Deleted while installed, it takes them away as deactivate() does.
class VARNEL_EXPORT DiffDecorator : public QCodeExtension
{
    Q_OBJECT

public:
    /// The decoration type under which the colours are set.
    static inline const QString DECORATION_TYPE = QStringLiteral("diff");

    ~DiffDecorator() override;

    void activate() override;
    /// Takes the colours away.
    void deactivate() override;

    /// Sets the colours anew from the viewer's comparison and highlight mode.
    void rebuild();

protected:
    /// isBase chooses the side's block numbers and positions.
    DiffDecorator(QScrivane *editor, QPariscope *viewer, bool isBase);

private:
    QPointer<QPariscope> _viewer;
    bool _isBase;
    QList<QMetaObject::Connection> _connections;
};

/// The diff decorator of the base editor.
class VARNEL_EXPORT DiffDecoratorBase : public DiffDecorator
{
    Q_OBJECT
    VARNEL_CODE_EXTENSION

public:
    static inline const QString A_NAME = QStringLiteral("diff-decorator-base");

    DiffDecoratorBase(QScrivane *editor, QPariscope *viewer);
    ~DiffDecoratorBase() override;
};

/// The diff decorator of the target editor.
class VARNEL_EXPORT DiffDecoratorTarget : public DiffDecorator
{
    Q_OBJECT
    VARNEL_CODE_EXTENSION

public:
    static inline const QString A_NAME = QStringLiteral("diff-decorator-target");

    DiffDecoratorTarget(QScrivane *editor, QPariscope *viewer);
    ~DiffDecoratorTarget() override;
};

} // namespace varnel
