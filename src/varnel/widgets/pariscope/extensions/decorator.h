#pragma once

#include "varnel/global.h"
#include "varnel/gui/textdecoration.h"
#include "varnel/widgets/scrivane/extension.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTextCursor>

#include <map>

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
/// code decorator (nothing without one). Only the blocks around the rows in view
/// are coloured, a page either side: the others are coloured as the view reaches
/// them, before it is painted. They are rebuilt on every change of the viewer's
/// comparison or highlight mode and of the editor's scheme, and follow the text in
/// between: blocks reached after an edit are coloured where it moved them, except a
/// block the edit touched, which waits for the next comparison. Deleted while
/// installed, it takes them away as deactivate() does.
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

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Colours the blocks around the rows in view, unless they are coloured already
    /// (or rebuild is set).
    void _decorateView(bool rebuild = false);

    /// The colours of one block of the comparison.
    struct BulkColours
    {
        QList<QTextDecoration> lines;
        QList<QTextDecoration> characters;
    };
    /// The blocks coloured, by their index in the comparison.
    std::map<qsizetype, BulkColours> _colours;
    /// The first and last row of the stretch whose blocks are coloured; they move
    /// with the text. Null while nothing is coloured.
    QTextCursor _windowTop;
    QTextCursor _windowBottom;
    /// A block that an edit since the comparison reached was left out: all are
    /// coloured again once the texts are those compared.
    bool _incomplete = false;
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
