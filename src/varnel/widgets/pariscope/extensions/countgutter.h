#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extensions/countgutter.h"

namespace varnel {

class QPariscope;

/// The line-number margin of the diff viewer's base editor: the editor's own
/// LineNumbersPanel under a name of its own. The viewer is not used.
class VARNEL_EXPORT DiffLineNumbersBasePanel : public LineNumbersPanel
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("diff-line-numbers-base");

    DiffLineNumbersBasePanel(QScrivane *editor, QPariscope *viewer);
    ~DiffLineNumbersBasePanel() override;
};

/// The line-number margin of the diff viewer's target editor.
class VARNEL_EXPORT DiffLineNumbersTargetPanel : public LineNumbersPanel
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("diff-line-numbers-target");

    DiffLineNumbersTargetPanel(QScrivane *editor, QPariscope *viewer);
    ~DiffLineNumbersTargetPanel() override;
};

} // namespace varnel
