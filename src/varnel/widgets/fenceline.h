#pragma once

#include "varnel/global.h"

#include <QFrame>
#include <QString>

namespace varnel {

/// A thin horizontal separator line whose colour is the theme palette's
/// COLOR_BACKGROUND_4, applied as the line's own style sheet when it is built and
/// again on every QTheme::changed (replacing any style sheet set on it meanwhile).
///
/// `lineWidth` fixes the height (the frame's own line width stays Qt's); with
/// `fixed` the width is fixed to `width`, otherwise the layout decides it. An empty
/// `objectName` leaves the object name unset.
class VARNEL_EXPORT QHLine : public QFrame
{
    Q_OBJECT

public:
    explicit QHLine(QWidget *parent = nullptr, int lineWidth = 1, bool fixed = true, int width = 12,
                    const QString &objectName = QString());
    ~QHLine() override;

public Q_SLOTS:
    /// Rewrites the line's style sheet from the theme's palette of this moment.
    void syncLivrey();
};

/// The vertical twin of QHLine: `lineWidth` fixes the width, `height` the length.
class VARNEL_EXPORT QVLine : public QFrame
{
    Q_OBJECT

public:
    explicit QVLine(QWidget *parent = nullptr, int lineWidth = 1, bool fixed = true, int height = 12,
                    const QString &objectName = QString());
    ~QVLine() override;

public Q_SLOTS:
    /// Rewrites the line's style sheet from the theme's palette of this moment.
    void syncLivrey();
};

} // namespace varnel
