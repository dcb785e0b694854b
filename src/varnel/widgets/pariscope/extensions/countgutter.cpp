/*
 * Sets up the diff viewer's two line-number margins, each handing only its editor on to
 * LineNumbersPanel.
 */
#include "varnel/widgets/pariscope/extensions/countgutter.h"

namespace varnel {

DiffLineNumbersBasePanel::DiffLineNumbersBasePanel(QScrivane *editor, QPariscope *)
    : LineNumbersPanel(editor)
{ }

DiffLineNumbersBasePanel::~DiffLineNumbersBasePanel() = default;

// No pointer to the viewer is kept, so null works too.
DiffLineNumbersTargetPanel::DiffLineNumbersTargetPanel(QScrivane *editor, QPariscope *)
    : LineNumbersPanel(editor)
{ }

DiffLineNumbersTargetPanel::~DiffLineNumbersTargetPanel() = default;

} // namespace varnel
